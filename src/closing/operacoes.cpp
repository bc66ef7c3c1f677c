/*
 * Adds to a caller's data::StatementBatch the statements of the payment operation that accompanies
 * a finished sale, and returns a receipt with the question to ask before printing it. Nothing is
 * executed here. montaOperacao packs its arguments into a Montagem and dispatches on op.tipo to
 * one of five paths: agreement credits, service-order advances, partial payment, title settlement,
 * or payment spread over the customer's open titles. Title updates re-read the stored title and
 * expect exactly one changed row, so a title changed meanwhile makes the count differ.
 * operacaoDeixaSaldo tells the caller beforehand whether a balance title number is needed.
 */
#include "closing/operacoes.h"

#include "cash/formas.h"
#include "data/sqltext.h"
#include "data/textos.h"
#include "data/valores.h"
#include "receber/porconta.h"
#include "receber/titulo.h"

namespace balcora::closing {

namespace {

// Money is compared in whole cents after ABNT rounding to two places, e.g. 12.3 becomes 1230, so
// floating-point noise cannot make equal amounts differ.
qint64 cents(double v) { return qRound64(data::arredondaABNT(v, 2) * 100); }
double r2(double v) { return data::arredondaABNT(v, 2); }
// Drops milliseconds so that stored times are whole seconds.
QTime aosegundo(const QTime& t) { return QTime(t.hour(), t.minute(), t.second()); }
// An invalid date is written as empty text.
QString dataTexto(const QDate& d) { return d.isValid() ? d.toString("dd/MM/yyyy") : QString(); }

// Holds references to the caller's objects for one call of montaOperacao and must not outlive
// them. T is the amount being paid, used by every title operation.
struct Montagem {
    data::Database& banco;
    data::StatementBatch& lote;
    const OperacaoPagamento& op;
    const data::Rows& pagamentos;
    double T;
    int cliente;
    int numero;
    double movimento;
    QDateTime agora;
    int turno_quemabriu;
    int atendente;

    QDate hoje() const { return agora.date(); }
    QTime hora() const { return aosegundo(agora.time()); }

    // The title as it stands now; it must exist and still be open.
    receber::Titulo titulo() const {
        // Throws when no title is selected, when the title no longer exists, or when it is already
        // settled.
        if (!op.titulo) throw data::DatabaseError("Título não selecionado !");
        const auto t = receber::leTitulo(banco, op.titulo->nro, hoje());
        if (!t || t->baixado) throw data::UnexpectedRowCount(receber::kTituloBaixado);
        return *t;
    }

    // Agreement payments: a credit per payment line on the account; type 1
    // also settles the entries paid, each of them the customer's.
    void convenio() {
        // A valid settlement date on the operation overrides today for the credit entries; the
        // hour is always the current one.
        const QDate data = op.Data_LCTO_Quitacao_Convenio.isValid() ? op.Data_LCTO_Quitacao_Convenio : hoje();
        for (const data::Row& p : pagamentos) {
            const double saldo = p.value("saldo").toDouble();
            lote.insert(banco, "ficha", {{"codigo", op.terminal_cliente_convenio},
                                         {"data", data},
                                         {"hora", hora()},
                                         {"qtde", 1},
                                         {"descricao", "RECEBIMENTO " + p.value("forma").toString()},
                                         {"credito", saldo},
                                         {"credito_liquido", saldo},
                                         {"movimento", movimento},
                                         {"movimentocaixa", movimento},
                                         {"funcion", turno_quemabriu},
                                         {"lctomanual", false},
                                         {"tipo_lancamento", 4},
                                         // Settling the account settles its
                                         // payment too: nothing stays open.
                                         {"baixado", op.tipo == OpConvenio}});
        }
        // Only OpConvenio settles entries; OpConvenioAbatimento stops after the credits.
        if (op.tipo != OpConvenio) return;
        // codigo is part of the WHERE, so an id from another account changes no row and the
        // expected count of one fails with that entry's message.
        for (const qint64 id : op.fichas)
            lote.add({"update ficha set baixado=? where " + data::sqlName("ID_Lcto") + "=? and codigo=?",
                      {true, id, op.terminal_cliente_convenio}},
                     1, QStringLiteral("O lançamento %1 não pertence a esta conta !").arg(id));
    }

    // A service-order advance: one row per payment line; paid on the
    // agreement account, the advance is debited to it.
    void adiantamento() {
        for (const data::Row& p : pagamentos) {
            const double saldo = p.value("saldo").toDouble();
            lote.insert(banco, "os10", {{"numero", op.numero_os_selecionada},
                                        {"data", hoje()},
                                        {"descricao", "ADIANTAMENTO POR WQ"},
                                        {"valor", saldo},
                                        {"forma", p.value("forma").toString()},
                                        {"movimento", movimento},
                                        {"funcion", atendente},
                                        {"data_lcto", hoje()},
                                        {"hora_lcto", hora()}});
            // Only payment lines whose event profile records on the agreement account debit it;
            // lines with an unknown event are skipped.
            const cash::PerfilEvento* k = cash::perfil(p.value("evento"));
            if (!k || k->registro != cash::Registro::Convenio) continue;
            lote.insert(banco, "ficha", {{"codigo", cliente},
                                         {"data", hoje()},
                                         {"hora", hora()},
                                         {"qtde", 1},
                                         {"descricao", data::semacentos(QStringLiteral("ANTECIPAÇÃO OS NR %1")
                                                                            .arg(op.numero_os_selecionada))},
                                         {"documento", "CP-" + data::zerosesquerda(numero, 9)},
                                         {"debito", saldo},
                                         {"credito", 0.0},
                                         {"vl_liquido", saldo},
                                         {"desconto", 0.0},
                                         {"movimento", movimento},
                                         {"movimentocaixa", movimento},
                                         {"baixado", false},
                                         {"funcion", turno_quemabriu},
                                         {"lctomanual", false},
                                         {"tipo_lancamento", 0}});
        }
        // What the order has received and what is left, with this advance;
        // an order closed meanwhile takes no advance.
        const int n = op.numero_os_selecionada;
        // Both sums include the os10 rows added above, since the batch keeps its order; e.g. a
        // total of 500 with 200 received gives vl_saldo 300. For an order that is no longer open
        // the status filter leaves no row changed, failing the count of one.
        lote.add({"update os set vl_recebido=coalesce((select sum(valor) from os10 where os10.numero=?),0), "
                  "vl_saldo=round(cast(coalesce(total,0)-coalesce((select sum(valor) from os10 where os10.numero=?),0) "
                  "as numeric),2) "
                  "where numero=? and status='O'",
                  {n, n, n}},
                 1, QStringLiteral("A Ordem de Serviço %1 não está mais aberta !").arg(n));
    }

    // A partial payment: the interest and fine due today are folded into
    // what stays open; an overdue title falls due today again.
    ParteOperacao abatimento() {
        const receber::Titulo t = titulo();
        const TituloOperacao& c = *op.titulo;
        // T must lie strictly between zero and the shown total in cents. E.g. a total of 150.00
        // and a T of 50.00 leave a balance of 100.00.
        if (cents(T) <= 0 || cents(T) >= cents(c.vl_total)) throw data::DatabaseError(kAbatimentoTotal);
        const double saldo = r2(c.vl_total - T);
        // When the shown total differs from the stored value, the history first records the
        // correction from one to the other.
        if (cents(c.vl_total) != cents(t.valor))
            receber::historico(banco, lote, t.nro, agora,
                               "CORREÇÃO - de R$ " + receber::dinheiro(t.valor) + " p/R$ " +
                                   receber::dinheiro(c.vl_total) + " VENC. " + dataTexto(t.vencimento),
                               op.quemfez);
        // The history states the amount, the new balance and today as the new due date. The update
        // then adds T to the earlier vl_abatimento.
        receber::historico(banco, lote, t.nro, agora,
                           "ABATIMENTO R$ " + receber::dinheiro(T) + " SALDO R$ " + receber::dinheiro(saldo) +
                               " PARA VENC. " + dataTexto(hoje()),
                           op.quemfez);
        // An overdue title falls due today. A later due date, or an invalid one, is kept.
        const QDate venc = t.vencimento.isValid() && t.vencimento < hoje() ? hoje() : t.vencimento;
        // Another terminal paying or abating the title first changes it:
        // this payment then writes nothing.
        lote.add({"update cr set baixado=?,movimentocaixa=?,vl_abatimento=?,valor=?,dtbaixa=?,vencimento=? "
                  "where nro=? and valor=? and " + data::isNotTrue("baixado") + " and " + data::isNotTrue("anulado"),
                  {false, movimento, r2(t.vl_abatimento + T), saldo, hoje(), venc, t.nro, t.valor}},
                 1, receber::kTituloBaixado);
        // The receipt shows the title with the operation's interest and fine, not the stored ones.
        receber::Titulo antes = t;
        antes.vl_juro = c.vl_juro;
        antes.vl_multa = c.vl_multa;
        return {receber::comprovanteAbatimento(antes, T, hoje()), "Imprimir comprovante de pagamento ?!"};
    }

    // Settles the whole title and records T as the amount paid. `comprovante` decides whether a
    // receipt is returned; without it the result is empty.
    ParteOperacao quitacao(bool comprovante) {
        const receber::Titulo t = titulo();
        receber::historico(banco, lote, t.nro, agora, "QUITAÇÃO DO TÍTULO", op.quemfez);
        // Unlike the abatement there is no value guard here: only an already settled or annulled
        // title makes the count fail.
        lote.add({"update cr set baixado=?,movimentocaixa=?,dtbaixa=?,vlpgto=? where nro=? and " +
                      data::isNotTrue("baixado") + " and " + data::isNotTrue("anulado"),
                  {true, movimento, hoje(), T, t.nro}},
                 1, receber::kTituloBaixado);
        if (!comprovante) return {};
        receber::Titulo antes = t;
        antes.vl_juro = op.titulo->vl_juro;
        antes.vl_multa = op.titulo->vl_multa;
        return {receber::comprovanteQuitacaoTitulo(antes, T, hoje()), "Imprimir comprovante de pagamento ?!"};
    }

    ParteOperacao porConta(int nroSaldo) {
        // The plan spreads T over the customer's open titles as of today. A plan that leaves part
        // of a title open needs a pre-drawn number for the balance title.
        const receber::PlanoConta plano = receber::planoporconta(banco, cliente, T, hoje());
        if (plano.baixas.empty()) throw data::DatabaseError("Este cliente não tem vencimentos em aberto !");
        if (plano.deixaSaldo() && nroSaldo <= 0) throw data::DatabaseError("Número do título de saldo não sorteado !");
        return {receber::pagamentoporconta(banco, lote, plano, movimento, T, agora, op.quemfez, nroSaldo),
                "Imprimir comprovante ?!"};
    }
};

}  // namespace

// Every tipo except 0 and 4 counts as a payment operation.
bool operacaoPagamento(int tipo) { return tipo != 0 && tipo != 4; }

// Copies the title's number and amounts as shown now; abatimento later compares these with the
// stored title.
OperacaoPagamento operacaoTitulo(int tipo, const receber::Titulo& t, int quemfez) {
    OperacaoPagamento op;
    op.tipo = tipo;
    op.titulo = TituloOperacao{t.nro, t.vl_total, t.vl_juro, t.vl_multa, t.vl_abatimento};
    op.quemfez = quemfez;
    return op;
}

bool operacaoDeixaSaldo(data::Database& banco, const OperacaoPagamento& op, int cliente, double T,
                        const QDate& hoje) {
    // Only por-conta payments can leave a balance. Given equal inputs, this computes the same plan
    // that porConta builds again.
    return op.tipo == OpPorConta && receber::planoporconta(banco, cliente, T, hoje).deixaSaldo();
}

ParteOperacao montaOperacao(data::Database& banco, data::StatementBatch& lote, const OperacaoPagamento& op,
                            const data::Rows& pagamentos, double T, int cliente, int numero, double movimento,
                            const QDateTime& agora, int turno_quemabriu, int atendente, int nroSaldo) {
    Montagem m{banco, lote, op, pagamentos, T, cliente, numero, movimento, agora, turno_quemabriu, atendente};
    switch (op.tipo) {
        case OpConvenio:
        case OpConvenioAbatimento: m.convenio(); return {};
        // OpRecebimento adds no statements and returns no receipt.
        case OpRecebimento: return {};
        case OpAdiantamentoOS: m.adiantamento(); return {};
        case OpAbatimento: return m.abatimento();
        case OpQuitacao: return m.quitacao(false);
        case OpQuitacaoTitulo: return m.quitacao(true);
        case OpPorConta: return m.porConta(nroSaldo);
        // An unknown type throws before anything is added to the batch.
        default: throw data::DatabaseError(QStringLiteral("Operação %1 desconhecida !").arg(op.tipo));
    }
}

}  // namespace balcora::closing
