#pragma once
// Widget pieces shared by the product screens: the read-only grid over a
// TabelaLinhas (whole rows selected, white on the active-caption colour,
// stock colours), its layout file, and the key map each screen declares.
//
// Thread: user-interface thread only.

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <functional>
#include <vector>

namespace balcora::sale {

class TabelaLinhas;
class GradeProdutos;

// A grid named `nome` over `modelo`, its columns movable and resizable.
// With `cores`, rows are drawn in the colour of their stock situation:
// maroon when the minimum is reached, grey when nothing is left.
QTableView* criaGrade(TabelaLinhas* modelo, const QString& nome, bool cores, QWidget* parent);

// The header role under which a grid's model names the field of a column
// (the name its layout file keeps); TabelaLinhas needs none.
inline constexpr int kCampoRole = Qt::UserRole + 100;

// The grid's column order and widths from and to a layout file (layoutgrade.h).
void aplicaLayout(QTableView* grade, const QString& arquivo);
void salvaLayout(QTableView* grade, const QString& arquivo);

// The search screens' typing: a printable key in `grade` goes, upper-cased,
// to the end of the search text `busca`; in `busca` the moving keys go on
// to `grade`. True when the key was used.
bool digitaNaBusca(QLineEdit* busca, QTableView* grade, QObject* origem, const QKeyEvent& e);

// Near the top of a key-paged grid the rows before its window are read,
// and the grid keeps showing the same rows.
void carregaAnteriores(GradeProdutos& modelo, QTableView* grade);

// The grid's current row becomes the one the key-paged model settled on
// (same column, centred); no current row when the model has none.
void mostraLinhaAtual(GradeProdutos& modelo, QTableView* grade);

// A choice of a search screen's group ("Ordenação", the filter's choices):
// set by its key, so it never takes the focus.
QRadioButton* opcao(const QString& texto, const QString& nome, QWidget* parent);

// The top of a search screen: the search field under its caption
// ("lblbusca", "edtbusca") and, beside it, the "Ordenação" box ("rgordem")
// that receives one `opcao` per ordering. `topo` goes into the screen's layout.
struct TopoBusca {
    QHBoxLayout* topo;
    QLineEdit* busca;
    QGroupBox* ordem;
    QHBoxLayout* ordens;
};
TopoBusca topoBusca(const QString& legenda, QWidget* parent);

// One screen's keys: each key (with its modifiers) to what it does; the
// action is told which widget had the key. The keypad's Enter counts as
// Enter.
class MapaTeclas {
  public:
    using Acao = std::function<void(QObject* origem)>;
    MapaTeclas& liga(int tecla, Qt::KeyboardModifiers mods, Acao acao);
    MapaTeclas& liga(int tecla, Acao acao) { return liga(tecla, Qt::NoModifier, std::move(acao)); }
    // Runs the key's action; false when the key is not in the map.
    bool trata(QObject* origem, const QKeyEvent& e) const;

  private:
    struct Atalho {
        int tecla;
        Qt::KeyboardModifiers mods;
        Acao acao;
    };
    std::vector<Atalho> atalhos_;
};

}  // namespace balcora::sale
