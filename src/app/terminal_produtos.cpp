// The product screens of the running terminal: the history and the notes
// (from the product search and the sale screen's toolbar), the stock count
// and the mass promotion (from the utilities menu).

#include <QApplication>
#include <QDir>

#include "app/terminal.h"
#include "link/retaguarda.h"
#include "produtos/inventario.h"
#include "produtos/notas.h"
#include "produtos/promocao.h"
#include "produtos/ui/tfrmhistprod.h"
#include "produtos/ui/tfrminventario.h"
#include "produtos/ui/tfrmobsprod.h"
#include "produtos/ui/tfrmpromocaomassa.h"

namespace balcora::app {

// The history is reachable from both the product search and the sale screen's toolbar through the
// same method. Notes are reachable only from the search.
void Terminal::ligaProdutos() {
    sale::GanchosPesquisa g;
    g.editaobservacoes = [this](int codigo) { editaObservacoes(codigo); };
    g.historico = [this](int codigo) { abreHistorico(codigo); };
    telas_->setGanchos(std::move(g));
    tela_->abreHistorico = [this](int codigo) { abreHistorico(codigo); };
}

void Terminal::abreHistorico(int codigo) {
    Tdm& dm = inicio_->tdm();
    // The screen gets today's date from the environment and is pointed at the product before it is
    // shown.
    produtos::Tfrmhistprod tela(dm.banco(), dm.dblocal(), *prompt_, dm.workdir(), ambiente_.hoje(),
                                QApplication::activeModalWidget() ? QApplication::activeModalWidget() : tela_.get());
    tela.abre(codigo);
    tela.exec();
}

void Terminal::editaObservacoes(int codigo) {
    Tdm& dm = inicio_->tdm();
    // Notes files live under "documentos" in the data folder. They are read and written through
    // the back-office link, not the local disk.
    const QString documentos = QDir(inicio_->pastadados()).filePath(QStringLiteral("documentos"));
    produtos::ArquivosNotas arquivos;
    arquivos.le = [this, documentos](const QString& arquivo) {
        return inicio_->retaguarda().recebetextointeiro(documentos, arquivo);
    };
    arquivos.grava = [this, documentos](const QString& texto, const QString& arquivo) {
        return inicio_->retaguarda().enviaarquivo(texto, documentos, arquivo);
    };
    produtos::NotasProduto notas(dm.banco(), *prompt_, std::move(arquivos));
    produtos::Tfrmobsprod(notas, codigo,
                          QApplication::activeModalWidget() ? QApplication::activeModalWidget() : tela_.get())
        .exec();
}

// "1 - Inventário": the checks, the count dialog and the count; the menu
// closes when the dialog was confirmed.
bool Terminal::abreInventario() {
    // The context bundles the databases, access checks, the price-update setting and the sale's
    // attendant and seller codes for the count.
    Tdm& dm = inicio_->tdm();
    data::Acesso acesso(dm.banco(), *prompt_, inicio_->operador());
    produtos::ContextoInventario c{dm.banco(),
                                   dm.dblocal(),
                                   *prompt_,
                                   acesso,
                                   ambiente_,
                                   dm.workdir(),
                                   inicio_->estado().terminal_atualizar_preco_inventario,
                                   venda_->Venda_Atendente_Codigo,
                                   venda_->Venda_Vendedor_Codigo};
    // The checks also get the number of any order loaded on the sale screen. An empty result stops
    // here, with the menu left open.
    const std::optional<int> numero = produtos::iniciainventario(c, tela_->numero_os_carregada());
    // Runs before the early return, so a signature asked during the checks never outlives them.
    inicio_->operador().autorAtendente();
    if (!numero) return false;
    // The dialog's parent is only the active modal widget, which may be none.
    produtos::Tfrminventario dialogo(QApplication::activeModalWidget());
    dialogo.exec();
    if (!dialogo.inventario_confirmado) return false;
    // The sale is cleared only when the count succeeds. True is returned either way, because the
    // dialog was confirmed.
    if (produtos::inventario(c, *numero, dialogo.obs())) {
        venda_->limpaDadosVenda();
        venda_->novoprod();
        venda_->soma();
    }
    return true;
}

// "G - Criar promoções": the promotion screen; the menu closes afterwards.
bool Terminal::abrePromocao() {
    // Promotions are created through the callback, which may run more than once while the screen
    // is open.
    produtos::Tfrmpromocaomassa tela(
        ambiente_.hoje(),
        [this](const produtos::PeriodoPromocao& p) {
            Tdm& dm = inicio_->tdm();
            return produtos::criapromocao(dm.banco(), dm.dblocal(), *prompt_, p);
        },
        QApplication::activeModalWidget());
    tela.exec();
    // The sale is reset only when something was saved. The menu closes either way.
    if (tela.salvo()) {
        venda_->limpaDadosVenda();
        venda_->novoprod();
        venda_->soma();
    }
    return true;
}

}  // namespace balcora::app
