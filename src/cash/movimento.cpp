/*
 * Writes the shift's movement lines to `pdv1`, either at once in a transaction of their own or as
 * bound statements for a caller's larger transaction. Both paths fill the same columns through
 * `colunas`. The file also maps cash-event codes to their names and form descriptions to their
 * event.
 */
#include "cash/movimento.h"

#include "data/transaction.h"

namespace balcora::cash {

namespace {

// `numero` takes the open shift and `serie` the workstation address. The time is rebuilt from
// hour, minute and second so milliseconds never reach `hora`, and lines stamped with the same
// `agora` carry the same date and time.
data::Values colunas(const Caixa& caixa, const QDateTime& agora, const LinhaMovimento& l) {
    const QTime t = agora.time();
    return {{"numero", caixa.turno_numero},
            {"serie", caixa.endereco},
            {"coo", l.coo},
            {"terminal", caixa.terminal},
            {"data", agora.date()},
            {"hora", QTime(t.hour(), t.minute(), t.second())},
            {"entrada", l.entrada},
            {"saida", l.saida},
            {"status", l.status},
            {"forma", l.forma},
            {"cupom", l.cupom},
            {"evento", l.evento},
            {"movimento", l.movimento},
            {"descricao", l.descricao}};
}

}  // namespace

// Any code without a case, including 8 and 0, gets "INDEFINIDO".
QString nomestatus(int status) {
    switch (status) {
        case 1: return "Vendas";
        case 2: return "Recebimento de conta";
        case 3: return "Recebimento avulso";
        case 4: return "Recebimento antecipado";
        case 5: return "SUPRIMENTO";
        case 6: return "TROCA";
        case 7: return "Recebimento de Convenio";
        case 9: return "Antecipações de OS";
        case 20: return "Troco";
        case 21: return "SANGRIA";
        case 30: return "Venda a prazo";
        case 35: return "TELE ENTREGA";
        case 98: return "DEVOLUÇÃO DE VALOR";
        case 99: return "ESTORNO/CACELAMENTO";
    }
    return "INDEFINIDO";
}

int eventoforma(data::Database& banco, const QString& descricao) {
    const auto r = banco.selectOne("SELECT evento FROM formas WHERE descricao=?", {descricao});
    if (!r) return -1;
    return r->value("evento").toInt();  // a null event reads as 0
}

data::BoundStatement lancapdv1venda(const data::SchemaCatalog& catalogo, const Caixa& caixa,
                                    const QDateTime& agora, const LinhaMovimento& linha) {
    return data::buildInsert(catalogo, "pdv1", colunas(caixa, agora, linha));
}

data::BoundStatement lancapdv1Instrucao(const data::SchemaCatalog& catalogo, const Caixa& caixa,
                                        const QDateTime& agora, const LinhaMovimento& linha,
                                        int operador) {
    data::Values v = colunas(caixa, agora, linha);
    v.emplace_back("operador", operador);
    return data::buildInsert(catalogo, "pdv1", v);
}

// The statement is built before the transaction opens. If exec throws, commit is not reached and
// the exception passes to the caller.
void lancapdv1(data::Database& banco, const Caixa& caixa, const QDateTime& agora,
               const LinhaMovimento& linha, int operador) {
    const data::BoundStatement s = lancapdv1Instrucao(banco.catalog(), caixa, agora, linha, operador);
    data::Transaction tx(banco);
    banco.exec(s.sql, s.params);
    tx.commit();
}

}  // namespace balcora::cash
