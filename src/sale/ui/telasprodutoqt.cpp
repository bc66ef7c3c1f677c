#include "sale/ui/telasprodutoqt.h"

#include <QApplication>

#include "link/retaguarda.h"
#include "sale/ui/tfrmconsultapreco.h"
#include "sale/ui/tfrmsimilares.h"

namespace balcora::sale {

ArquivosProduto arquivosDaRetaguarda(link::Retaguarda& retaguarda, const QString& pastadados) {
    ArquivosProduto a;
    const QString documentos = pastadados + QStringLiteral("/documentos");
    const QString imagens = pastadados + QStringLiteral("/imagens");
    a.lenotas = [&retaguarda, documentos](const QString& arquivo) {
        return retaguarda.recebetexto(documentos, arquivo);
    };
    a.baixaimagem = [&retaguarda, imagens](const QString& arquivo) {
        return retaguarda.baixaarquivo(imagens, arquivo) ? retaguarda.arquivobaixado(arquivo)
                                                         : QString();
    };
    return a;
}

TelasProdutoQt::TelasProdutoQt(data::Database& banco, data::OperatorPrompt& prompt,
                               ConfiguracaoPesquisa configuracao, QWidget* janela)
    : banco_(banco), prompt_(prompt), cfg_(std::move(configuracao)), janela_(janela) {}

QWidget* TelasProdutoQt::janela() const {
    return janela_ ? janela_.data() : QApplication::activeWindow();
}

int TelasProdutoQt::pesquisa(const FiltroProdutos& filtro, int atual) {
    Tfrmbuscaprod tela(banco_, prompt_, cfg_, janela());
    tela.abre(filtro, ordem_, atual);
    tela.exec();
    ordem_ = tela.ordem();
    return tela.escolhido();
}

int TelasProdutoQt::similares(int codigo) {
    Tfrmsimilares tela(banco_, codigo, cfg_.pastatrabalho, janela());
    tela.exec();
    return tela.escolhido();
}

bool TelasProdutoQt::consultapreco(int codigo) {
    Tfrmconsultapreco tela(banco_, codigo, janela());
    tela.exec();
    return tela.vender();
}

}  // namespace balcora::sale
