#include "cash/fechamentoturno.h"

#include "data/contadores.h"
#include "data/sqltext.h"
#include "data/textos.h"
#include "data/transaction.h"

namespace balcora::cash {

namespace {

QTime aosegundo(const QTime& t) { return QTime(t.hour(), t.minute(), t.second()); }

// The cash-book text of a movement line in detailed mode: its description
// followed by the name of whom the money came from.
QString textoDetalhado(data::Database& banco, const data::Row& l) {
    const QString d = l.value("descricao").toString();
    QVariant nome;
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
        default: return d;
    }
    return d + " " + nome.toString();
}

}  // namespace

ResumoTurno resumoturno(data::Database& banco, int turno) {
    ResumoTurno r;
    const QString fora = "(status IS NULL OR status<>20)";
    for (const data::Row& t :
         banco.select("SELECT forma, sum(entrada) AS e, sum(saida) AS s FROM pdv1 WHERE numero=? AND " +
                          fora + " GROUP BY forma ORDER BY forma",
                      {turno})) {
        const double e = t.value("e").toDouble(), s = t.value("s").toDouble();
        r.totais.push_back({t.value("forma").toString(), e - s});
        r.entradas += e;
        r.saidas += s;
    }
    r.saldo = r.entradas - r.saidas;
    return r;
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
        // sangriafechamento: one withdrawal per cash-book form, each with its
        // own movement number, all under the first number's document.
        std::vector<TotalForma> carregar;
        for (const TotalForma& t : f.resumo.totais)
            if (eventoforma(banco, t.forma) == 0) carregar.push_back(t);
        const double n0 = data::proximomovimento(banco);
        const QString coo = data::zerosesquerda(qRound64(n0), 6);
        const QVariant conta = sistema.value("contacaixa").isNull() ? QVariant(1) : sistema.value("contacaixa");
        for (const TotalForma& t : carregar) {
            const double n = data::proximomovimento(banco);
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
    } else {
        // Each line of a cash-book form, as it was written. The form decides,
        // not the line's event: card lines of a sale carry event 0 too.
        const QVariant conta = sistema.value("contasangria").isNull() ? QVariant(0) : sistema.value("contasangria");
        const QVariant cc = sistema.value("ccvenda").isNull() ? QVariant(0) : sistema.value("ccvenda");
        for (const data::Row& l : banco.select(
                 "SELECT * FROM pdv1 WHERE numero=? ORDER BY data, hora, movimento", {caixa.turno_numero})) {
            if (eventoforma(banco, l.value("forma").toString()) != 0) continue;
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
    lote.push_back({"update pdv set dtf=?,hf=?,entrada=?,saida=?,saldo=?,fechou=? where numero=?",
                    {hoje, hora, f.resumo.entradas, f.resumo.saidas, f.resumo.saldo, true,
                     caixa.turno_numero}});
    data::Transaction tx(banco);
    for (const data::BoundStatement& s : lote) banco.exec(s.sql, s.params);
    tx.commit();
}

}  // namespace balcora::cash
