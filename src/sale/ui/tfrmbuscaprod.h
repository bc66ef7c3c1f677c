#pragma once
// The product search ("Pesquisa de produtos"): the search text `edtbusca`,
// the ordering "Ordenação", the product grid, the pages "Produtos similares"
// and "Estoques" of the current product, its notes box and its picture.
//
// Keyboard first. In the grids every printable key goes, upper-cased, to the
// end of the search text, Backspace takes its last character off and F12
// empties it; each change locates or filters (PesquisaProdutos::busca).
// F8, F7, F9 and F6 order by description, reference, brand and similar code;
// F5 goes to the similar products; Enter or a double click chooses (from the
// similar grid: the similar product); Esc leaves with nothing chosen;
// Ctrl+Home and Ctrl+End go to the first and the last product. F2,
// F3 and Ctrl+E/I/J hand the current product to the notes editor, the
// label screen and the product history through GanchosPesquisa.
//
// The grids' layouts live in "gridbuscaprodwq.cnf" and
// "gridbuscaprodsimilarwq.cnf" of the working folder: loaded when the screen
// opens, saved when it closes.
//
// A database that fails while the screen is open is told to the operator
// and the screen stays; abre() raises DatabaseError.
//
// Created for one use: abre(), exec(), then escolhido() (0: nothing).
// Thread: user-interface thread only.
// REQUIRES: the Database and the prompt outlive the screen.

#include <functional>

#include "sale/pesquisaprodutos.h"
#include "sale/telasproduto.h"
#include "ui/telalista.h"

class QPlainTextEdit;
class QTabWidget;

namespace balcora::data {
class OperatorPrompt;
}

namespace balcora::sale {

// The files of the data folder that the search screen shows.
struct ArquivosProduto {
    // The text of a file of the data folder's "documentos"; empty when it
    // does not exist or did not come.
    std::function<QString(const QString& arquivo)> lenotas;
    // Fetches a file of the data folder's "imagens" into the working
    // folder's "temp"; its local path, or empty when it did not come.
    std::function<QString(const QString& arquivo)> baixaimagem;
};

// The screens the search screen opens on the current product. An empty
// member does nothing.
struct GanchosPesquisa {
    std::function<void(int codigo)> editaobservacoes;           // F2
    // F3: the label screen, with the rows the search shows (its filter and
    // ordering column) for the labels of every product.
    std::function<void(int codigo, int quantidade, const busca::Filtro& filtro, const QString& ordem)> etiquetas;
    std::function<void(int codigo)> historico;                  // Ctrl+E, Ctrl+I, Ctrl+J
};

struct ConfiguracaoPesquisa {
    QString pastatrabalho;   // where the layout files are
    bool infosprod = false;  // `path.WQ_infos_prod`: the notes box follows the product
    ArquivosProduto arquivos = {};
    GanchosPesquisa ganchos = {};
};

class Tfrmbuscaprod : public ui::TelaLista {
    Q_OBJECT
  public:
    Tfrmbuscaprod(data::Database& banco, data::OperatorPrompt& prompt,
                  ConfiguracaoPesquisa configuracao, QWidget* parent = nullptr);

    // The products of `filtro` (all when empty) in `ordem`, on `atual` when
    // it is one of them.
    void abre(const FiltroProdutos& filtro, Ordem ordem, int atual);
    Ordem ordem() const { return logica_.ordem(); }

  private:
    void mostraAtual();
    void similar();
    void etiquetas();
    void observacoes();
    void historico();
    void imagem();

    data::Database& banco_;
    data::OperatorPrompt& prompt_;
    ConfiguracaoPesquisa cfg_;
    PesquisaProdutos logica_;
    busca::TabelaLinhas* similares_;
    busca::TabelaLinhas* estoques_;
    int mostrado_ = -1;  // the product whose pages are shown

    QTabWidget* pgpaginas_;
    QTableView* gridsimilares_;
    QPlainTextEdit* memoobs_;
};

}  // namespace balcora::sale
