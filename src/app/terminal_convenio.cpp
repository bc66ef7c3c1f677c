// The agreement account in the running terminal: the financial card from
// the toolbar, PageDown and the utilities menu, its cheque dialog, and the
// receipt of an agreement payment.
#include <QApplication>

#include "app/terminal.h"
#include "closing/pagamentos.h"
#include "closing/ui/tfrmbuscaforma.h"
#include "convenio/cheque.h"
#include "convenio/ui/tfrmcadcheque.h"
#include "convenio/ui/tfrmconvenio.h"
#include "convenio/ui/tfrmreciboconvenio.h"
#include "data/sqltext.h"
#include "printing/ui/tfrmtipoimpresso.h"

namespace balcora::app {

void Terminal::abreConvenio() {
    Tdm& dm = inicio_->tdm();
    data::Operador& op = inicio_->operador();
    data::Acesso acesso(dm.banco(), *prompt_, op);
    if (!acesso.temacesso(convenio::kAcessoConvenio)) {
        prompt_->beep();
        prompt_->alerta("Usuário não autorizado a efetuar a operação !", data::Mensagem, "* * *");
        return;
    }
    convenio::FichaFinanceira ficha(dm.banco(), *prompt_, op, ambiente_);
    ficha.recebe = [this](const convenio::PagamentoConvenio& p) { return recebeConvenio(p); };

    convenio::ui::AcoesConvenio a;
    a.buscaCliente = [this] { return buscaCliente(); };
    a.tipoImpressao = [] {
        printing::ui::Tfrmtipoimpresso d(QApplication::activeModalWidget());
        d.exec();
        return d.tipo_de_impresso();
    };
    a.impressao = impressao_.get();
    a.previa = dm.dblocal().scalar("SELECT " + data::isTrue("preview") + " FROM path").toBool();
    a.pasta = dm.workdir();
    a.gravaArquivo = [this](const QString& caminho, const QByteArray& bytes) {
        return ambiente_.gravaArquivo(caminho, bytes);
    };
    a.cheque = [this](int cliente) {
        Tdm& dm = inicio_->tdm();
        convenio::CadastroCheque cadastro(dm.banco(), *prompt_, ambiente_, caixa(), cliente, inicio_->operador().quem);
        const auto buscaForma = [this]() -> QString {
            closing::ui::Tfrmbuscaforma d(closing::Forma::todas(inicio_->tdm().banco()), *prompt_,
                                          QApplication::activeModalWidget());
            d.exec();
            return d.escolhida() ? d.escolhida()->descricao : QString();
        };
        convenio::ui::Tfrmcadcheque(cadastro, *prompt_, ambiente_, buscaForma, dm.workdir(),
                                    QApplication::activeModalWidget())
            .exec();
    };
    convenio::ui::Tfrmconvenio tela(dm.banco(), *prompt_, ficha, std::move(a), venda_->Venda_Codigo_Cliente,
                                    tela_.get());
    tela.exec();
    // Leaving the card leaves the sale without the customer it paid for.
    venda_->Venda_Codigo_Cliente = 0;
    venda_->Venda_Nome_Cliente.clear();
    op.autorAtendente();
}

bool Terminal::recebeConvenio(const convenio::PagamentoConvenio& p) {
    // The sale screen shows who is paying.
    venda_->Venda_Codigo_Cliente = p.cliente;
    if (const auto nome = convenio::FichaFinanceira(inicio_->tdm().banco(), *prompt_, inicio_->operador(), ambiente_)
                              .nomeCliente(p.cliente))
        venda_->Venda_Nome_Cliente = *nome;
    // The closing screen does not take payments of an account in this
    // terminal: the operator is told that nothing was received.
    prompt_->beep();
    prompt_->alerta("O recebimento do convênio não foi realizado !", data::Mensagem,
                    "Nenhum valor foi recebido nem baixado.");
    return false;
}

void Terminal::reciboConvenio(double movimento, int tipo_documento) {
    Tdm& dm = inicio_->tdm();
    convenio::ui::AmbienteRecibo a;
    a.banco = &dm.banco();
    a.prompt = prompt_.get();
    a.impressao = impressao_.get();
    a.previa = dm.dblocal().scalar("SELECT " + data::isTrue("preview") + " FROM path").toBool();
    a.pasta = dm.workdir();
    a.agora = [this] { return agora(); };
    convenio::ui::Tfrmreciboconvenio::mostra(a, movimento, tipo_documento, QApplication::activeModalWidget());
}

}  // namespace balcora::app
