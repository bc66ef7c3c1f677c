/*
 * Closes a cash-register shift. fechaturno builds a batch of inserts into the cash book, then runs
 * them in one transaction and marks the shift in pdv as closed with the summary's totals. In
 * summary mode, sangriafechamento adds one withdrawal per form whose event is Caixa. In detailed
 * mode, each pdv1 line of such a form is copied, with a description that names the payer.
 * encerraturno is the operator's path: it asks for confirmation, may print the summary, reads the
 * detail setting and shows a database failure as a message.
 */
#include "cash/fechamentoturno.h"

#include "cash/formas.h"
#include "data/contadores.h"
#include "data/sqltext.h"
#include "data/textos.h"
#include "data/transaction.h"

namespace balcora::cash {

namespace {

// Drops the milliseconds so the stored hour is exact to the second.
QTime aosegundo(const QTime& t) { return QTime(t.hour(), t.minute(), t.second()); }

// The cash-book text of a movement line in detailed mode: its description
// followed by the name of whom the money came from.
QString textoDetalhado(data::Database& banco, const data::Row& l) {
    const QString d = l.value("descricao").toString();
    QVariant nome;
    // The status decides where the payer's name is read from: the coupon for sales, the receivable
    // for an account payment, or the customer joined through ficha for an agreement payment.
    switch (l.value("status").toInt()) {
        case StatusVendas:
        case StatusVendaPrazo:
            nome = banco.scalar("SELECT nome_cliente FROM cupom WHERE numero=?", {l.value("cupom")});
            break;
        case StatusRecebimentoConta:
            nome = banco.scalar("SELECT nome FROM cr WHERE movimentocaixa=?", {l.value("movimento")});
            break;
        case StatusRecebimentoConvenio:
            nome = banco.scalar(
                "SELECT c.nome FROM ficha f JOIN cliente c ON c.codigo=f.codigo WHERE f.movimentocaixa=?",
                {l.value("movimento")});
            break;
        // Any other status keeps the bare description, with no name added.
        default: return d;
    }
    return d + " " + nome.toString();
}

}  // namespace

std::vector<data::BoundStatement> sangriafechamento(data::Database& banco, const Caixa& caixa,
                                                    const QDateTime& agora, const FechamentoTurno& f) {
    const QDate hoje = agora.date();
    const QTime hora = aosegundo(agora.time());
    // contacaixa is read once; when it is null, every withdrawal below goes to account 1.
    const QVariant contacaixa = banco.scalar("SELECT contacaixa FROM sistema");
    const data::SchemaCatalog& cat = banco.catalog();
    std::vector<data::BoundStatement> lote;
    // One withdrawal per cash-book form, each with its own movement number,
    // all under the first number's document.
    std::vector<TotalForma> carregar;
    for (const TotalForma& t : f.resumo.totais)
        if (eventoforma(banco, t.forma) == int(Evento::Caixa)) carregar.push_back(t);
    const double n0 = data::proximomovimento(banco);
    // qRound64 turns the counter into an integer before it becomes the document text that all
    // withdrawals share.
    const QString coo = data::zerosesquerda(qRound64(n0), 6);
    const QVariant conta = contacaixa.isNull() ? QVariant(1) : contacaixa;
    for (const TotalForma& t : carregar) {
        const double n = data::proximomovimento(banco);
        // Each form is written twice with the same movement number: as a withdrawal in pdv1 and as
        // an entry in the cash book.
        lote.push_back(lancapdv1Instrucao(cat, caixa, agora,
                                          {StatusSangria, 0, 0, n, 0, t.total, t.forma, coo, {}},
                                          f.quem));
        lote.push_back(data::buildInsert(cat, "caixa",
                                         {{"data", hoje},
                                          {"descricao", "SANGRIA FECHAMENTO DE CAIXA"},
                                          {"forma", t.forma},
                                          {"entrada", t.total},
                                          {"saida", 0.0},
                                          {"movimento", n},
                                          {"movimentocaixa", n},
                                          {"status", "INCLUSÃO"},
                                          {"origem", "BALCAO"},
                                          {"hora", hora},
                                          {"id", 81},
                                          {"terminal", caixa.terminal},
                                          {"caixa", conta},
                                          {"serial", caixa.endereco},
                                          {"operador", f.atendente}}));
    }
    // Nothing is executed here; the caller runs the batch, as fechaturno does inside its
    // transaction.
    return lote;
}

void fechaturno(data::Database& banco, const Caixa& caixa, const QDateTime& agora,
                const FechamentoTurno& f) {
    const QDate hoje = agora.date();
    const QTime hora = aosegundo(agora.time());
    const data::Row sistema = banco.selectOne("SELECT contacaixa, contasangria, ccvenda FROM sistema")
                                  .value_or(data::Row(std::make_shared<QStringList>(), {}));
    const data::SchemaCatalog& cat = banco.catalog();
    std::vector<data::BoundStatement> lote;

    if (!f.detalhado) {
        lote = sangriafechamento(banco, caixa, agora, f);
    } else {
        // Each line of a cash-book form, as it was written. The form decides,
        // not the line's event: card lines of a sale carry event 0 too.
        const QVariant conta = sistema.value("contasangria").isNull() ? QVariant(0) : sistema.value("contasangria");
        const QVariant cc = sistema.value("ccvenda").isNull() ? QVariant(0) : sistema.value("ccvenda");
        for (const data::Row& l : banco.select(
                 "SELECT * FROM pdv1 WHERE numero=? ORDER BY data, hora, movimento", {caixa.turno_numero})) {
            // Each line costs one form lookup, and textoDetalhado may add a name query, so a long
            // shift makes many reads.
            if (eventoforma(banco, l.value("forma").toString()) != int(Evento::Caixa)) continue;
            lote.push_back(data::buildInsert(
                cat, "caixa",
                {{"data", l.value("data")},
                 {"hora", l.value("hora")},
                 {"descricao", textoDetalhado(banco, l)},
                 {"documento", l.value("cupom").toString()},
                 {"entrada", l.value("entrada").toDouble()},
                 {"saida", l.value("saida").toDouble()},
                 {"forma", l.value("forma")},
                 {"movimento", l.value("movimento")},
                 {"movimentocaixa", l.value("movimento")},
                 {"id", 99},
                 {"terminal", caixa.terminal},
                 {"status", "INCLUSAO"},
                 {"origem", "WQ"},
                 {"caixa", conta},
                 {"serial", caixa.endereco},
                 {"operador", f.quem},
                 {"cc", cc},
                 {"cupom", l.value("cupom").isNull() ? QVariant(0) : l.value("cupom")}}));
        }
    }
    // No write happens until the whole batch is built, so a failed read while building leaves
    // nothing written.
    data::Transaction tx(banco);
    for (const data::BoundStatement& s : lote) banco.exec(s.sql, s.params);
    // A shift closed meanwhile (another workstation of the same name) is
    // not closed again, nor is its money carried twice.
    if (banco.exec("update pdv set dtf=?,hf=?,entrada=?,saida=?,saldo=?,fechou=? where numero=? and " +
                       data::isNotTrue("fechou"),
                   {hoje, hora, f.resumo.entradas, f.resumo.saidas, f.resumo.saldo, true,
                    caixa.turno_numero}) != 1)
        throw data::DatabaseError(QStringLiteral("O turno %1 não está aberto.").arg(caixa.turno_numero));
    tx.commit();
}


bool encerraturno(const EncerramentoTurno& e, const ResumoTurno& resumo, const QDateTime& agora,
                  bool detalhes) {
    e.prompt.beep();
    // Declining here returns false, with nothing printed or written.
    if (!e.prompt.alerta("Deseja fechar o caixa ?!", data::Pergunta, "* * *")) return false;
    // The print question is asked even when there is no imprime callback. Printing happens before
    // the closing is tried, so a failed closing can still follow a printed summary.
    if (e.prompt.alerta("Imprimir resumo ?!", data::Pergunta, "* * *") && e.imprime)
        e.imprime(linhasresumo(resumo, {e.caixa.terminal, agora, detalhes, true}));
    try {
        // The detail setting is read inside the try, so a failure to read it is reported like a
        // failed closing.
        const bool detalhado =
            e.banco.scalar("SELECT " + data::isTrue("WQ_Lancar_Turno_detalhado") + " FROM confignf")
                .toBool();
        fechaturno(e.banco, e.caixa, agora, {resumo, detalhado, e.quem, e.atendente});
    } catch (const data::DatabaseError& erro) {
        e.prompt.beep();
        e.prompt.alerta("O turno não foi fechado !", data::Mensagem, erro.message());
        return false;
    }
    // true only after fechaturno has returned without throwing.
    return true;
}

}  // namespace balcora::cash
