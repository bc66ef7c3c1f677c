// The terminal's pre-sales and quotes: F11 and F3 of the closing screen,
// the identifier field's question, "52" codes in the code field, the
// toolbar's "F9 Pré-vendas" and "F7 Orçamentos", "Limpar" of a loaded
// record, and the conference (F4).

#include <QApplication>

#include "app/terminal.h"
#include "data/acesso.h"
#include "data/sqltext.h"
#include "data/textos.h"
#include "data/valores.h"
#include "email/envioemail.h"
#include "link/registralog.h"
#include "presale/conferencia.h"
#include "presale/documentos.h"
#include "presale/prevenda.h"
#include "presale/ui/documentospre.h"
#include "presale/ui/tfrmbuscapre.h"
#include "presale/ui/tfrmfimcompra.h"

namespace balcora::app {

// Helper built for each call by the binding functions below. It keeps only a reference to the
// Terminal and uses its private members.
struct PreVendasTerminal {
    Terminal& t;

    Tdm& dm() { return t.inicio_->tdm(); }
    data::OperatorPrompt& prompt() { return *t.prompt_; }

    // Builds a new PreVendas on every call. The configuration is read again from the local path
    // table each time, so a change to it shows on the next action.
    presale::PreVendas preVendas() {
        return presale::PreVendas(*t.venda_, t.ambiente_, dm().workdir(),
                                  presale::ConfigPreVenda::doPath(dm().dblocal()));
    }

    // The detail defaults to "* * *". The database error paths pass the error's message instead.
    void avisa(const QString& texto, const QString& detalhe = QStringLiteral("* * *")) {
        prompt().beep();
        prompt().alerta(texto, data::Mensagem, detalhe);
    }

    // A failure to log is swallowed, so the caller still reports success for a record that was
    // stored.
    void registra(const QString& linha) {
        try {
            t.inicio_->log().registralog(linha);
        } catch (const link::ErroLog&) {
            // Stored is stored; a log that cannot be written does not undo it.
        }
    }

    // The document screen of record `numero`: the quote's or the pre-sale's.
    void documentos(int numero, bool orcamento) {
        // The configuration supplies the terminal id used to load the record and the barcode flag.
        // A record that cannot be loaded opens no screen.
        const presale::ConfigPreVenda config = presale::ConfigPreVenda::doPath(dm().dblocal());
        auto registro = presale::carregaRegistro(dm().banco(), numero, config.idpdv);
        if (!registro) return;
        // The two empty slots are filled in later or left unset. The preview flag comes from the
        // local path table.
        presale::ui::AmbienteDocumento a{
            std::move(*registro),
            t.impressao_->modelo(),
            [this](const QStringList& linhas) { return t.impressao_->imprimetexto(linhas); },
            &prompt(),
            config.imprimirCodBarras,
            dm().dblocal().scalar("SELECT " + data::isTrue("preview") + " FROM path").toBool(),
            dm().workdir(),
            {},
            {}};
        // The subject has the shop's fantasy name from the sistema table appended. The message
        // goes through the terminal's e-mail screen for the sale's current customer.
        a.email = [this](const QString& anexo, const QStringList& corpo, const QString& assunto) {
            email::PedidoEmail p;
            p.arquivo_anexo = QStringList{anexo};
            p.corpo = corpo;
            p.assunto = assunto + dm().banco().scalar("SELECT fantasia FROM sistema").toString();
            t.abreEmail(p, t.venda_->Venda_Codigo_Cliente);
        };
        QWidget* pai = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : t.tela_.get();
        // Quotes open Tfrmfimo with 0 as its extra argument, and pre-sales open Tfrmprevenda. Both
        // receive the same environment.
        if (orcamento) presale::ui::Tfrmfimo(std::move(a), 0, pai).exec();
        else presale::ui::Tfrmprevenda(std::move(a), pai).exec();
    }

    // F11 (and F12 in pre-sale mode) of the closing screen.
    bool gravaPreVenda(const closing::ParametrosPreVenda& p) {
        // On a database error the alert shows the error's message and false is returned, so the
        // caller knows nothing was stored.
        int n = 0;
        try {
            n = preVendas().gravaprevenda(p);
        } catch (const data::DatabaseError& e) {
            avisa(QStringLiteral("Não foi possível gravar a pré venda !"), e.message());
            return false;
        }
        sale::VendaAtual& v = *t.venda_;
        // The number is kept zero-padded to six digits (42 becomes "000042"). That same text goes
        // into the log line with the customer's code and name.
        v.Venda_Prevenda_Numero_Ultima = data::zerosesquerda(n, 6);
        registra("LANÇAMENTO DE PREVENDA NRo " + v.Venda_Prevenda_Numero_Ultima + " " +
                 QString::number(v.Venda_Codigo_Cliente) + " " + v.Venda_Nome_Cliente);
        documentos(n, false);
        return true;
    }

    // F3 of the closing screen.
    bool gravaOrcamento(const closing::ParametrosPreVenda& p) {
        int n = 0;
        try {
            // The complementary document lines are stored as one newline-joined text.
            n = preVendas().gravaorcamento(p, t.inicio_->estado().documento_complementar_cf.join("\n"));
        } catch (const data::DatabaseError& e) {
            avisa(QStringLiteral("Não foi possível gravar o orçamento !"), e.message());
            return false;
        }
        // The record is read back to log its net value and to choose the screen. Status "O" opens
        // the quote screen, anything else the pre-sale screen. If the row is missing, nothing is
        // logged or shown, but true is still returned.
        if (const auto r = dm().banco().selectOne("SELECT numero, vlliquido, status FROM pre WHERE numero = ?", {n})) {
            registra("REALIZADO ORÇAMENTO R$ " + r->value("numero").toString() + " R$ " +
                     data::Valor2d(r->value("vlliquido").toDouble()).trimmed() + " " + t.venda_->Venda_Nome_Cliente);
            documentos(n, r->value("status").toString() == "O");
        }
        return true;
    }

    // Only statuses empty, "C" or "A" count as an existing open pre-sale. Any other status answers
    // as if none were found.
    std::optional<closing::PreVendaAberta> existente(const QString& id) {
        const auto r = preVendas().localizaprevenda(id);
        if (!r) return std::nullopt;
        const QString s = r->value("status").toString();
        if (!(s.isEmpty() || s == "C" || s == "A")) return std::nullopt;
        // The name comes from the customer register first. When that is empty, the name stored on
        // the record is used, then trimmed.
        QString nome = dm().banco().scalar("SELECT nome FROM cliente WHERE codigo = ?", {r->value("codigo")}).toString();
        if (nome.isEmpty()) nome = r->value("nome_cliente").toString();
        return closing::PreVendaAberta{nome.trimmed(), r->value("vlliquido").toDouble()};
    }

    // Only "already taken" and "not found" raise an alert. A successful load and any other result
    // stay silent.
    void avisaCarga(presale::Carga c) {
        if (c == presale::Carga::JaTomada)
            avisa(QStringLiteral("A pré venda selecionada já foi carregada em outro terminal !"));
        else if (c == presale::Carga::NaoEncontrada)
            avisa(QStringLiteral("Pré venda não encontrada ou já carregada !"));
    }

    // A "52" code in the code field: a sale with an amount is stored under
    // it; an empty sale takes the pre-sale it names.
    sale::ResultadoCodigo codigo(const QString& codigo) {
        // Every outcome is reported as a pre-sale code with an item added and the customer
        // changed, so the caller refreshes the whole sale.
        sale::VendaAtual& v = *t.venda_;
        sale::ResultadoCodigo r;
        r.tipo = sale::ResultadoCodigo::PreVenda;
        r.itemAdicionado = r.clienteMudou = true;
        v.soma();
        // A sale with at least one cent is stored under the typed code. It is cleared only when
        // storing succeeded, so a failed save keeps the items.
        if (qRound64(v.totais().total * 100) > 0) {
            if (gravaPreVenda({codigo, false, 0, 0})) v.limpaDadosVenda();
        } else {
            // With an empty sale the code names a pre-sale to load. One loaded with its payment
            // plan goes straight to the closing screen.
            const presale::Carga c = preVendas().carregaprevenda(codigo);
            avisaCarga(c);
            if (c == presale::Carga::Carregada && v.prevenda.pre_venda_formas) {
                v.novoprod();
                t.tela_->fechamentoDireto();
            }
        }
        // These run on both branches, leaving a fresh item entry and current totals.
        v.novoprod();
        v.soma();
        return r;
    }

    // F9 / F7: the search screen, then the chosen record into the sale.
    void busca(bool orcamentos) {
        data::Acesso acesso(dm().banco(), prompt(), t.inicio_->operador());
        // Access right 235 is required before the search opens.
        if (!acesso.temacesso(235)) {
            avisa(QStringLiteral("Usuário não autorizado a realizar a operação !"));
            return;
        }
        presale::PreVendas pv = preVendas();
        presale::BuscaPre regras(pv, prompt(), t.inicio_->operador(), true);
        // The filter shows open quotes for F7 and open pre-sales for F9. The document callback
        // lets the search open a record's documents.
        presale::ui::Tfrmbuscapre tela(regras, prompt(), dm().workdir(),
                                       orcamentos ? presale::FiltroStatus::OrcamentosAbertos
                                                  : presale::FiltroStatus::Abertas,
                                       0, [this](int n, bool orcamento) { documentos(n, orcamento); }, t.tela_.get());
        tela.exec();
        // Called whether or not a record was chosen, like after the receivables screen, so a
        // signature given inside the search does not carry over.
        t.inicio_->operador().autorAtendente();
        const int numero = tela.numeroEscolhido();
        if (numero <= 0) return;
        sale::VendaAtual& v = *t.venda_;
        v.soma();
        // Measured before loading. Only a sale that was empty in cents may jump straight to
        // closing afterwards.
        const bool semValor = qRound64(v.totais().total * 100) == 0;
        // A taken record comes back only after the question and access 245.
        const bool retomar = tela.escolhida() && tela.escolhida()->value("status").toString() == "B";
        // The record is marked as a quote or as taken, depending on the search. `retomar` allows
        // taking back a record whose status is "B".
        const presale::Carga c = pv.carregaprevendanro(QString::number(numero),
                                                       orcamentos ? presale::Marca::Orcamento : presale::Marca::Tomada,
                                                       retomar);
        avisaCarga(c);
        if (c == presale::Carga::Carregada && semValor && v.prevenda.pre_venda_formas) t.tela_->fechamentoDireto();
        v.soma();
    }

    // Checking screen over the current sale; totals are recomputed after it closes.
    void conferencia() {
        presale::Conferencia c(*t.venda_);
        presale::ui::Tfrmfimcompra(c, prompt(), t.tela_.get()).exec();
        t.venda_->soma();
    }
};

// Binds the code field's pre-sale codes, the toolbar's searches, the check screen and the
// reopening of a record. Each call builds a new helper.
void Terminal::ligaPreVendas() {
    localiza_->prevenda = [this](const QString& c) { return PreVendasTerminal{*this}.codigo(c); };
    tela_->abrePreVendas = [this] { PreVendasTerminal{*this}.busca(false); };
    tela_->abreOrcamentos = [this] { PreVendasTerminal{*this}.busca(true); };
    tela_->abreConferencia = [this] { PreVendasTerminal{*this}.conferencia(); };
    // Reopening uses the database handed in by the caller, not necessarily the terminal's own.
    tela_->reabrePreVenda = [this](data::Database& banco, int numero) {
        PreVendasTerminal{*this}.preVendas().reabre(banco, numero);
    };
}

// Closing-screen hooks for storing a pre-sale, storing a quote, and asking whether an identifier
// names an open pre-sale.
void Terminal::ligaGanchosPreVenda(closing::GanchosFechamento& g) {
    g.preVenda = [this](const closing::ParametrosPreVenda& p) { return PreVendasTerminal{*this}.gravaPreVenda(p); };
    g.orcamento = [this](const closing::ParametrosPreVenda& p) { return PreVendasTerminal{*this}.gravaOrcamento(p); };
    g.preVendaExistente = [this](const QString& id) { return PreVendasTerminal{*this}.existente(id); };
}

}  // namespace balcora::app
