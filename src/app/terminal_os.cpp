// The terminal's service orders and service sales: the toolbar's "Vender
// serviço" ("Venda de serviços"), and the utilities' "O - Lançar para OS"
// (the sale moved into an order), "P - Carregar OS" (an order released for
// closing loaded and closed as a sale, operation type 4) and "Q - Lançar
// adiantamento em OS" (an advance through the closing screen, type 5).

#include <QApplication>

#include "app/terminal.h"
#include "closing/operacoes.h"
#include "os/ordemservico.h"
#include "os/ui/buscas.h"
#include "os/ui/tfrmos.h"
#include "os/ui/tfrmvendamo.h"

namespace balcora::app {

// Helper built fresh by ligaOS for each key press. It holds only a reference to the Terminal and
// reaches its members inicio_, prompt_, venda_ and tela_ directly, so it must not outlive the call
// that made it.
struct OSTerminal {
    Terminal& t;

    Tdm& dm() { return t.inicio_->tdm(); }
    data::OperatorPrompt& prompt() { return *t.prompt_; }
    sale::VendaAtual& venda() { return *t.venda_; }
    // Dialog parent: the modal widget on top when there is one, such as the utilities menu,
    // otherwise the sale screen. This keeps each new screen stacked over whatever is showing.
    QWidget* pai() {
        return QApplication::activeModalWidget() ? QApplication::activeModalWidget() : t.tela_.get();
    }

    // Every refusal in this struct goes through here: a beep, then a message alert with "* * *" as
    // its detail.
    void avisa(const QString& texto) {
        prompt().beep();
        prompt().alerta(texto, data::Mensagem, QStringLiteral("* * *"));
    }

    // The register of a new order; its number, 0 when not saved.
    int novaOS() {
        // The register gets today's date from the terminal's clock, and customer and employee
        // lookups through the terminal's own searches.
        os::ui::Tfrmos::Ambiente a{dm().banco(), prompt(), dm().workdir(), t.agora().date(),
                                   [this] { return t.buscaCliente(); }, [this] { return t.buscaFuncionario(); }};
        os::ui::Tfrmos tela(std::move(a), pai());
        tela.exec();
        return tela.numero();
    }

    // "Ordens de Serviço": the order chosen, 0 for none.
    int escolheOS(os::FiltroOS filtro, bool fechamento) {
        // The search screen can register a new order through novaOS. The `fechamento` flag is
        // passed through unchanged.
        os::ui::Tfrmbuscaos tela(dm().banco(), prompt(), dm().workdir(), filtro, fechamento,
                                 [this] { return novaOS(); }, pai());
        tela.exec();
        return tela.ordem();
    }

    // Refusals come first. A sale already loaded from an order is refused, and so is one with
    // returns, with a CR amount, or with no positive total in cents.
    bool lancaParaOS() {
        sale::VendaAtual& v = venda();
        if (os::osDaVenda(dm().dblocal()) > 0) {
            avisa(QStringLiteral("Operação não permitida. Dados procedentes de OS !"));
            return false;
        }
        // Totals are recomputed before they are read, so the checks below see the current items.
        v.soma();
        const sale::TotaisVenda& tot = v.totais();
        // The total is compared in cents. For example, 0.004 rounds to 0 and is refused, while
        // 0.01 gives 1 and passes.
        if (tot.Venda_Total_Devolucao != 0 || tot.Venda_Total_CR != 0 || qRound64(tot.total * 100) <= 0) {
            avisa(QStringLiteral("Não é possível realizar esta operação !"));
            return false;
        }
        // Only orders not yet released are offered. An empty choice (0) leaves the sale untouched.
        const int numero = escolheOS(os::FiltroOS::NaoLiberadas, false);
        if (numero <= 0) return false;
        // The order is credited to the sale's seller when one is set, otherwise to the attendant.
        // For example, seller 0 and attendant 12 give 12.
        os::lancaParaOS(dm().banco(), dm().dblocal(), numero,
                        v.Venda_Vendedor_Codigo > 0 ? v.Venda_Vendedor_Codigo : v.Venda_Atendente_Codigo);
        // The sale went into the order: a new one starts, as after losses.
        v.limpaDadosVenda();
        v.novoprod();
        v.soma();
        t.tela_->focaCampo(sale::Foco::Codigo);
        return true;
    }

    // Loading needs an empty local sale table, because the order's items are brought into it. A
    // single row already present refuses the load.
    bool carregaOS() {
        sale::VendaAtual& v = venda();
        if (dm().dblocal().scalar("SELECT count(*) FROM venda").toInt() > 0) {
            avisa(QStringLiteral("Não é possível realizar esta operação !"));
            return false;
        }
        // Only orders released for closing are listed, and the search runs in closing mode.
        const int numero = escolheOS(os::FiltroOS::ParaFechar, true);
        if (numero <= 0) return false;
        // An empty result means the order was closed or taken after it was chosen.
        const auto c = os::carregaOS(dm().banco(), dm().dblocal(), numero, v.Venda_Atendente_Codigo,
                                     v.Venda_Atendente_Nome);
        if (!c) {
            avisa(QStringLiteral("A Ordem de Serviço não está mais aberta !"));
            return false;
        }
        v.Venda_Codigo_Cliente = c->cliente;
        v.Venda_Nome_Cliente = c->nomeCliente;
        // The order's employee replaces the seller only when it has one. With 0, the current
        // seller stays.
        if (c->funcion > 0) {
            v.Venda_Vendedor_Codigo = c->funcion;
            v.Venda_Vendedor_Nome = c->nomeFuncion;
        }
        // The sale screen is refreshed only after soma, so it shows the loaded items' totals.
        v.soma();
        t.tela_->mostraVenda();
        t.tela_->atualizaRodape();
        // With its payment plan the order closes at once.
        if (c->pagamentos) t.tela_->fechamentoDireto();
        return true;
    }

    bool adiantamento() {
        // An advance goes on an order that is not yet released. With no choice, nothing opens.
        const int numero = escolheOS(os::FiltroOS::NaoLiberadas, false);
        if (numero <= 0) return false;
        // Reads the order's customer code, its balance and, through the join, a name. A missing
        // order number yields no row.
        const auto o = dm().banco().selectOne(
            "SELECT os.codigo, os.vl_saldo, cliente.nome FROM os LEFT JOIN cliente ON cliente.codigo=os.codigo "
            "WHERE os.numero=?",
            {numero});
        if (!o) return false;
        sale::VendaAtual& v = venda();
        // The sale's customer is replaced only when the order has a code above 0.
        if (o->value("codigo").toInt() > 0) {
            v.Venda_Codigo_Cliente = o->value("codigo").toInt();
            v.Venda_Nome_Cliente = o->value("nome").toString();
        }
        closing::OperacaoPagamento op;
        op.tipo = closing::OpAdiantamentoOS;
        op.numero_os_selecionada = numero;
        op.quemfez = t.inicio_->operador().quemfez;
        // A negative balance opens the closing screen at 0; for example, -15.0 becomes 0.0. The
        // result is true only when the closing produced a record number.
        return t.abreOperacao(std::max(0.0, o->value("vl_saldo").toDouble()), op).numero > 0;
    }
};

// Service sale screen. Its callbacks are the service search, the employee search and a refresh
// that re-sums the sale and redraws it after each change inside the screen.
void Terminal::abreServico() {
    Tdm& dm = inicio_->tdm();
    os::ui::Tfrmvendamo::Ambiente a{dm.banco(),
                                    dm.dblocal(),
                                    *prompt_,
                                    venda_->Venda_Atendente_Codigo,
                                    venda_->Venda_Atendente_Nome,
                                    [this] {
                                        // The callback fetches the data module again when it runs.
                                        // The search opens over the active modal widget, which is
                                        // the service screen itself.
                                        Tdm& dm = inicio_->tdm();
                                        return os::ui::Tfrmbuscaserv::escolhe(dm.banco(), *prompt_, dm.workdir(),
                                                                              QApplication::activeModalWidget());
                                    },
                                    [this] { return buscaFuncionario(); },
                                    [this] {
                                        venda_->soma();
                                        tela_->mostraVenda();
                                    }};
    os::ui::Tfrmvendamo(std::move(a), tela_.get()).exec();
    // Summed again after the screen closes, so the sale screen's totals include whatever the
    // service screen added.
    venda_->soma();
}

// Binds the utilities keys O, P and Q. Each call builds a new OSTerminal and returns its action's
// success.
void Terminal::ligaOS(std::map<QChar, std::function<bool()>>& acoes) {
    acoes[QChar('O')] = [this] { return OSTerminal{*this}.lancaParaOS(); };
    acoes[QChar('P')] = [this] { return OSTerminal{*this}.carregaOS(); };
    acoes[QChar('Q')] = [this] { return OSTerminal{*this}.adiantamento(); };
}

}  // namespace balcora::app
