#pragma once
// The list screen every search and list of the terminal is declared as:
// a grid of rows, Enter or a double click chooses the current row, Esc
// leaves with nothing chosen. A screen says what it shows and what its keys
// do in a DeclaracaoLista; the list does the rest once:
//
// - the rows: a key-paged search (busca::Pesquisa, any size of register)
//   under the search heading ("Procurar por …", "Ordenação"), where every
//   printable key in the grid goes, upper-cased, to the search text,
//   Backspace takes its last character off and F12 empties it; or a plain
//   list read once from a bound query (or given rows), where typing can
//   go to the first row whose field begins with the text (a beep when none
//   does);
// - the grid (ui::criaGrade) with the columns' captions and widths, and its
//   layout file, loaded when the screen is built and saved when it closes
//   (for the screen's other grids too);
// - the key map: the screen's own keys first, then the orderings' keys,
//   the foot's commands and the optional editor (Insert, F2), Enter, Esc;
// - a database that fails under the open screen is told in an alert
//   (`falha`) and the screen stays.
//
// A declaring screen builds its own widgets (details, pages, notes), puts
// them in the declaration (above, beside or below the grid) and calls
// declara() once, at the end of its constructor.
//
// Thread: user-interface thread only.
// REQUIRES: the prompt, the database and the search outlive the screen.

#include <QDialog>
#include <QTableView>
#include <functional>
#include <optional>
#include <utility>

#include "busca/pesquisa.h"
#include "data/prompt.h"
#include "data/sqltext.h"
#include "ui/mapateclas.h"

class QLineEdit;
class QRadioButton;

namespace balcora::ui {

// An ordering of a key-paged list: its choice in "Ordenação" and its key.
// Its place in DeclaracaoLista::ordenacoes is its index in the search's
// orderings (busca::Consulta::ordens).
struct Ordenacao {
    QString legenda;  // "F8 - Nome"
    QString nome;     // the choice's object name, "rbnome"
    int tecla = 0;
};

// A button of the screen's foot, a key, or both, that do the same.
struct Comando {
    QString legenda;  // the button's caption; empty: a key only
    QString nome;     // the button's object name
    int tecla = 0;    // 0: a button only
    Qt::KeyboardModifiers mods = Qt::NoModifier;
    std::function<void()> faz;
};

// Where the foot's buttons stand; with buttons there are always "ENTER - Ok"
// and "ESC - Voltar" first.
enum class Botoes { Nenhum, AEsquerda, ADireita };

// Editing the list's register: "INS - Novo" (Insert) and "F2 - Alterar"
// (F2). Each gets the current row's code and gives the code to show
// afterwards (the list is read again), or 0 when nothing changed.
struct Editor {
    std::function<int(int atual)> novo;
    std::function<int(int atual)> altera;
};

struct DeclaracaoLista {
    QString nome;    // the dialog's object name
    QString titulo;  // its caption
    QSize tamanho;
    QString grade = QStringLiteral("gridlista");  // the grid's object name
    bool cores = false;                           // rows in their stock colours

    // A key-paged search (the screen keeps it) with its heading ...
    busca::Pesquisa* pesquisa = nullptr;
    QString legendaBusca;  // "Procurar por (F12 - Limpar )"
    QList<Ordenacao> ordenacoes;
    // ... or a plain list: these columns over the rows of a bound query
    // read from `banco` (or over `linhas` as given). Each row has a `codigo`.
    QList<busca::Coluna> colunas;
    data::Database* banco = nullptr;
    data::BoundStatement consulta;
    data::Rows linhas;
    QString procura;  // typing goes to the first row whose field begins with the text
    std::function<void(const QString& texto)> mostraProcura;

    QString layout;  // the grid's layout file; empty: none
    QList<std::pair<QTableView*, QString>> outrasGrades;  // the screen's other grids and their layout files
    QString falha;  // the first line of the alert when the database fails

    MapaTeclas teclas;  // the screen's own keys, before the list's
    Botoes botoes = Botoes::AEsquerda;
    Editor editor;
    QList<Comando> comandos;  // after Enter, Esc and the editor

    // Enter: on no row, `semLinha` is alerted (empty: nothing happens; with
    // `fechaVazio` the screen closes with nothing chosen). On a row the
    // row's code is chosen, or what `aoEscolher` gives: a code (0: the
    // screen closes with nothing chosen), or nothing to keep it open.
    QString semLinha;
    bool fechaVazio = false;
    std::function<std::optional<int>(const data::Row& linha)> aoEscolher;
    // A key the list has no use for (the payment forms' letters).
    std::function<bool(const QKeyEvent& e)> outraTecla;
    std::function<void()> aoMover;  // the current row changed

    QList<QWidget*> acima, lado, abaixo;  // the screen's widgets around the grid
};

class TelaLista : public QDialog {
    Q_OBJECT
  public:
    // `prompt` may be null: then nothing is guarded and nothing beeps.
    explicit TelaLista(data::OperatorPrompt* prompt, QWidget* parent = nullptr);

    // Builds the screen; once.
    void declara(DeclaracaoLista declaracao);

    // The code of the row chosen (0: nothing) and the row itself.
    int escolhido() const { return escolhido_; }
    const std::optional<data::Row>& escolhida() const { return escolhida_; }
    QString textoProcura() const { return procura_; }

    QTableView* grade() const { return grade_; }
    QLineEdit* campoBusca() const { return busca_; }
    busca::TabelaLinhas* modelo() const { return modelo_; }
    // The current row (null when none) and its code (0 when none).
    const data::Row* linhaAtual() const;
    int atual() const;

    // The grid shows the row the search settled on, and "Ordenação" the
    // ordering in use.
    void posiciona();
    void ordena(int ordem);
    void primeiro();
    void ultimo();
    // The rows read again, on the row of `codigo` (the current one when 0).
    void recarrega(int codigo);
    // Enter on the current row; `escolheCodigo` chooses a code of another grid.
    void escolhe();
    void escolheCodigo(int codigo);
    void sai();
    // Runs a screen's action under the guard.
    void protege(const std::function<void()>& acao);

    void done(int r) override;

  protected:
    bool eventFilter(QObject* obj, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;

  private:
    void montaBusca();
    void montaBotoes(QLayout* layout);
    void montaTeclas();
    void procuraTexto(const QString& texto);
    bool digita(QObject* obj, const QKeyEvent& e);
    void alerta(const QString& texto, const QString& detalhe = QStringLiteral("* * *"));

    data::OperatorPrompt* prompt_;
    DeclaracaoLista d_;
    busca::TabelaLinhas* modelo_ = nullptr;
    QTableView* grade_ = nullptr;
    QLineEdit* busca_ = nullptr;
    QList<QRadioButton*> ordens_;
    QString procura_;
    int escolhido_ = 0;
    std::optional<data::Row> escolhida_;
};

}  // namespace balcora::ui
