#pragma once
// The product screens of the running terminal: the lookup logic opens the
// search, the similar products and the price check through this class.
// Each call creates its screen over `janela` (the sale screen; null: the
// window in front), shows it modally and releases it.
//
// The search screen opens in the ordering it was last left in. A call raises
// DatabaseError when the database fails before its screen opens; once open,
// the search screen tells a failure to the operator itself.
//
// Thread: user-interface thread only.
// REQUIRES: the Database and the prompt outlive this object; so does the
// Retaguarda given to arquivosDaRetaguarda().

#include <QPointer>
#include <QWidget>

#include "sale/telasproduto.h"
#include "sale/ui/tfrmbuscaprod.h"

namespace balcora::link {
class Retaguarda;
}

namespace balcora::sale {

// The notes and pictures of the data folder `pastadados` (Retaguarda::
// pastadados) through the back-office link: notes from its "documentos",
// pictures from its "imagens" into the working folder's "temp".
ArquivosProduto arquivosDaRetaguarda(link::Retaguarda& retaguarda, const QString& pastadados);

class TelasProdutoQt : public TelasProduto {
  public:
    // `configuracao.pastatrabalho` is the working folder, where the screens
    // keep their grid layouts.
    TelasProdutoQt(data::Database& banco, data::OperatorPrompt& prompt,
                   ConfiguracaoPesquisa configuracao, QWidget* janela = nullptr);

    int pesquisa(const FiltroProdutos& filtro, int atual) override;
    int similares(int codigo) override;
    bool consultapreco(int codigo) override;

    // The later screens the search screen opens (notes editor, labels,
    // product history), when they exist.
    void setGanchos(GanchosPesquisa ganchos) { cfg_.ganchos = std::move(ganchos); }
    GanchosPesquisa& ganchos() { return cfg_.ganchos; }

  private:
    QWidget* janela() const;

    data::Database& banco_;
    data::OperatorPrompt& prompt_;
    ConfiguracaoPesquisa cfg_;
    QPointer<QWidget> janela_;
    Ordem ordem_ = Ordem::Descricao;
};

}  // namespace balcora::sale
