/*
 * Turns the product lines of the local sale list into offers. The period is checked and the
 * operator confirms; the lines are then reduced to one per product, and each product is checked
 * against its stored offers. Only when none overlaps are all offers written and the sale tables
 * emptied. inicioOferta and fimOferta give the moments that both sides of the overlap test
 * compare.
 */
#include "produtos/promocao.h"

#include <map>

#include "data/statementbatch.h"

namespace balcora::produtos {

namespace {
constexpr char kSemLinha[] = "* * *";
}

// Both dates are tomorrow, so the default covers exactly the one day after hoje.
PeriodoPromocao periodoPadrao(const QDate& hoje) {
    const QDate amanha = hoje.addDays(1);
    return {amanha, amanha, QTime(0, 0), QTime(23, 59)};
}

QDateTime inicioOferta(const QDate& dti, const QTime& hi) {
    return QDateTime(dti, hi.isValid() ? hi : QTime(0, 0));
}

QDateTime fimOferta(const QDate& dtf, const QTime& hf) {
    // An empty end time reaches 23:59:59.999, past the 23:59 that a typed time gives, so a stored
    // offer without times lasts to the very end of its last day.
    return QDateTime(dtf, hf.isValid() ? hf : QTime(23, 59, 59, 999));
}

bool criapromocao(data::Database& banco, data::Database& dblocal, data::OperatorPrompt& prompt,
                  const PeriodoPromocao& p) {
    const QDateTime inicio = inicioOferta(p.dti, p.hi);
    const QDateTime fim = fimOferta(p.dtf, p.hf);
    if (!p.dti.isValid() || !p.dtf.isValid() || inicio > fim) {
        prompt.beep();
        prompt.alerta(QStringLiteral("O início da promoção é posterior ao seu fim !"), data::Mensagem,
                      QStringLiteral("Corrija as datas e horas da promoção."));
        return false;
    }
    if (!prompt.alerta(QStringLiteral("Os produtos selecionados serão enviados para promoção ?!"),
                       data::Pergunta, kSemLinha))
        return false;

    // One offer per product: its last line's reference and price.
    std::map<int, data::Row> produtos;
    // Rows come in rowid order and insert_or_assign keeps the latest per code: a product on rows 3
    // (valor 10) and 5 (valor 8) gets one offer at 8. The map also makes conflicts come out
    // ordered by code.
    for (const data::Row& l : dblocal.select(QStringLiteral(
             "SELECT codigo, ref, valor FROM venda WHERE (tipo IS NULL OR tipo=0) AND codigo>0 ORDER BY rowid")))
        produtos.insert_or_assign(l.value("codigo").toInt(), l);
    if (produtos.empty()) {
        prompt.beep();
        prompt.alerta(QStringLiteral("Não foi selecionado produto para promoção !"), data::Mensagem, kSemLinha);
        return false;
    }

    QStringList conflitos;
    for (const auto& [codigo, l] : produtos) {
        for (const data::Row& o :
             banco.select(QStringLiteral("SELECT dti, hi, dtf, hf FROM ofertas WHERE codigo=?"), {codigo})) {
            const QDate dti = o.value("dti").toDate(), dtf = o.value("dtf").toDate();
            if (!dti.isValid() || !dtf.isValid()) continue;  // a row that never holds
            // Closed periods overlap when each starts no later than the other ends: a stored offer
            // from day 10 00:00 to day 12 with no end time collides with a new one on day 12 from
            // 00:00 to 23:59.
            if (inicioOferta(dti, o.value("hi").toTime()) <= fim && inicio <= fimOferta(dtf, o.value("hf").toTime())) {
                conflitos << QStringLiteral("%1 - %2: %3 a %4")
                                 .arg(codigo)
                                 .arg(l.value("ref").toString(), dti.toString(QStringLiteral("dd/MM/yyyy")),
                                      dtf.toString(QStringLiteral("dd/MM/yyyy")));
                // One overlapping offer is enough, so each product is listed once.
                break;
            }
        }
    }
    if (!conflitos.isEmpty()) {
        prompt.beep();
        prompt.alertalista(QStringLiteral("Produtos já em promoção neste período !"),
                           QStringLiteral("Nenhuma oferta foi criada."), &conflitos, true, data::Mensagem);
        return false;
    }

    data::StatementBatch lote;
    for (const auto& [codigo, l] : produtos)
        lote.insert(banco, QStringLiteral("ofertas"),
                    {{"codigo", codigo},
                     {"ref", l.value("ref")},
                     {"venda", l.value("valor").toDouble()},
                     {"dti", p.dti},
                     {"hi", p.hi},
                     {"dtf", p.dtf},
                     {"hf", p.hf},
                     {"ativo", true}});
    try {
        lote.run(banco);
    } catch (const data::DatabaseError& e) {
        prompt.beep();
        prompt.alerta(QStringLiteral("A promoção não foi gravada !"), data::Mensagem, e.message());
        return false;
    }
    // Reached only after the offers are written, so any refusal or failure above leaves the sale
    // list as it was.
    dblocal.exec(QStringLiteral("delete from venda"));
    dblocal.exec(QStringLiteral("delete from venda1"));
    dblocal.exec(QStringLiteral("delete from venda2"));
    return true;
}

}  // namespace balcora::produtos
