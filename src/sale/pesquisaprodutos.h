#pragma once
// What the product screens compute, apart from their widgets: the search
// screen's orderings, its search-text rule (locate, else word search within
// the base filter), the similar group and the stock per branch of a product,
// the product's picture and notes file, and the product shown by the price
// check.
//
// Qt Core and Sql only. Thread: user-interface thread.
// REQUIRES: the Database outlives every object here.

#include <functional>
#include <optional>

#include "busca/pesquisa.h"
#include "sale/telasproduto.h"

namespace balcora::sale {

// The orderings of the search screen and the column (index) each one uses.
enum class Ordem { Descricao, Referencia, Marca, Similar };
QString colunaOrdem(Ordem ordem);

using busca::combina;
using busca::padraobusca;

// A file name as stored by the back office, reduced to its last part: no
// folder, whichever separator, and never "." or "..".
QString nomeBase(const QString& arquivo);

// The stock quantity that the label screen starts from: the fraction
// dropped, toward zero.
int qtdeEtiqueta(double qtde);

// The notes file of a product in the data folder's "documentos".
QString arquivoObs(int codigo);

// The products of the similar group of `codigo`, by code; none when the
// product has no group. Every field the similar grids show is read.
data::Rows similaresDe(data::Database& banco, int codigo);

// The product's stock per branch (`prod2`), with the branch's name: the
// company register of the branch (`integra.nome` by `filial`), else the
// shop's own trade name when the branch is the shop (`sistema.filial`).
data::Rows estoquesDe(data::Database& banco, int codigo);

// The product as the price check shows it; nullopt when it does not exist.
std::optional<data::Row> produtoConsulta(data::Database& banco, int codigo);

// The titles of the two complement columns (`sistema.desc_compl1_prod`,
// `desc_compl2_prod`), with a plain title where the shop left them empty.
QStringList titulosComplementos(data::Database& banco);

// A product picture made ready to show: `caminho` is the local copy, which
// the caller deletes after showing it. `erro` is the message when there is
// nothing to show.
struct ImagemProduto {
    QString arquivo;  // the base name
    QString titulo;   // the viewer's caption
    QString caminho;
    QString erro;
};
// `baixa` fetches a file of the data folder's "imagens" and gives the local
// path, or an empty text when it did not come.
ImagemProduto buscaImagem(data::Database& banco, int codigo,
                          const std::function<QString(const QString&)>& baixa);

// The search screen's rule (busca::Pesquisa) over the catalogue: the
// base filter it was opened with, the ordering (by its column's index) and
// the search text, which locates on the ordering column or else searches
// the products' words (`produtos.produto`).
class PesquisaProdutos : public busca::Pesquisa {
  public:
    PesquisaProdutos(data::Database& banco, QList<busca::Coluna> colunas);

    // Shows the products of `base` (all when empty) in `ordem`, positioned
    // on `atual` when it is one of them, else on the first.
    void abre(const FiltroProdutos& base, Ordem ordem, int atual) { Pesquisa::abre(base, int(ordem), atual); }
    void ordena(Ordem ordem, int atual) { Pesquisa::ordena(int(ordem), atual); }
    Ordem ordem() const { return Ordem(indiceOrdem()); }
};

}  // namespace balcora::sale
