/*
 * Turns an amount received on a customer's account into a plan and then into statements.
 * titulosEmAberto reads and orders the open titles, and planoporconta spends the amount over them
 * in whole cents. pagamentoporconta turns each planned settlement into an update of cr, history
 * rows in cr1 and receipt lines. The one title the amount only partly covers records the part paid
 * as abatement, and a balance title is inserted under the number the caller drew. Writes are
 * appended to the caller's StatementBatch rather than run here.
 */
#include "receber/porconta.h"

#include <algorithm>

#include "data/sqltext.h"
#include "data/valores.h"

namespace balcora::receber {

namespace {

// Money is compared in whole cents after rounding to two places, so 0.1 + 0.2 and 0.3 both give 30
// cents.
double r2(double v) { return data::arredondaABNT(v, 2); }
qint64 cents(double v) { return qRound64(r2(v) * 100); }
// Drops the milliseconds, so the history's hora keeps whole seconds.
QTime aosegundo(const QTime& t) { return QTime(t.hour(), t.minute(), t.second()); }
QString dataTexto(const QDate& d) { return d.isValid() ? d.toString("dd/MM/yyyy") : QString(); }
// Separator line of 40 dashes under each receipt's heading.
const QString kTraco(40, '-');

// The title must still be open when the payment runs.
void baixa(data::StatementBatch& lote, int nro, const QDate& hoje, double vlpgto, double movimento,
           std::optional<double> vl_abatimento) {
    // The update always sets the settled flag, date, amount paid and cash movement. vl_abatimento
    // is written only for a partial settlement, so a whole settlement leaves the title's earlier
    // abatement as it was.
    QString sql = "update cr set baixado=?,dtbaixa=?,vlpgto=?,movimentocaixa=?";
    QVariantList p{true, hoje, vlpgto, movimento};
    if (vl_abatimento) {
        sql += ",vl_abatimento=?";
        p << *vl_abatimento;
    }
    // The where clause matches the title only while it is neither settled nor cancelled, so a
    // title settled elsewhere first updates no row. The batch is told to expect 1 row and is given
    // kTituloBaixado as its message.
    sql += " where nro=? and " + data::isNotTrue("baixado") + " and " + data::isNotTrue("anulado");
    p << nro;
    lote.add({sql, p}, 1, kTituloBaixado);
}

void titular(QStringList& l, const Titulo& t) {
    l << "Nominal a " + t.nome << "CPF / CNPJ :" + t.cnpj + " RG/IE:" + t.ie;
    if (!t.descricao.trimmed().isEmpty()) l << t.descricao;
}

}  // namespace

void historico(data::Database& banco, data::StatementBatch& lote, int nro, const QDateTime& agora,
               const QString& descricao, int quemfez) {
    // The date and the time, cut to whole seconds, go in separate columns; the row is only
    // appended to the batch.
    lote.insert(banco, "cr1", {{"numero", nro},
                               {"data", agora.date()},
                               {"hora", aosegundo(agora.time())},
                               {"descricao", descricao},
                               {"funcion", quemfez}});
}

std::vector<Titulo> titulosEmAberto(data::Database& banco, int cliente, const QDate& hoje) {
    const int tol = tolerancia(banco);
    std::vector<Titulo> r;
    for (const data::Row& row : banco.select(selectTitulos() + " WHERE cr.codigo=? AND " +
                                                 data::isNotTrue("cr.baixado") + " AND " +
                                                 data::isNotTrue("cr.anulado"),
                                             {cliente}))
        r.push_back(Titulo::de(row, tol, hoje));
    // Titles without a due date sort among those due today, then by number. Example, with today
    // the 12th: due the 10th nro 7, no date nro 3, due the 12th nro 5 gives 7, 3, 5.
    std::stable_sort(r.begin(), r.end(), [&](const Titulo& a, const Titulo& b) {
        const QDate va = a.vencimento.isValid() ? a.vencimento : hoje;
        const QDate vb = b.vencimento.isValid() ? b.vencimento : hoje;
        return va != vb ? va < vb : a.nro < b.nro;
    });
    return r;
}

PlanoConta planoporconta(data::Database& banco, int cliente, double valor, const QDate& hoje) {
    PlanoConta plano;
    // The amount is spent in whole cents. Example: 150.00 against corrected values 100.00 and
    // 80.00. The first fits and leaves resto 5000; the second does not, so it goes in as partial
    // with pago 50.00 and the loop stops.
    qint64 resto = cents(valor);
    for (const Titulo& t : titulosEmAberto(banco, cliente, hoje)) {
        // A zero or negative amount gives an empty plan. Anything left after the last open title
        // is not placed anywhere.
        if (resto <= 0) break;
        const qint64 v = cents(t.vl_total);
        // A title whose corrected value equals the rest exactly is settled whole, so no balance
        // title of zero is opened.
        if (v <= resto) {
            plano.baixas.push_back({t, t.vl_total, false});
            resto -= v;
        } else {
            plano.baixas.push_back({t, double(resto) / 100, true});
            resto = 0;
        }
    }
    return plano;
}

QStringList pagamentoporconta(data::Database& banco, data::StatementBatch& lote, const PlanoConta& plano,
                              double movimento, double valor, const QDateTime& agora, int quemfez,
                              int nroSaldo) {
    const QDate hoje = agora.date();
    // P is the whole amount received. It is written in every history row of this payment, not the
    // part each title took.
    const QString P = dinheiro(valor);
    QStringList l;
    for (const PlanoConta::Baixa& b : plano.baixas) {
        const Titulo& t = b.titulo;
        const double V = t.vl_total;
        // A whole settlement records the corrected value as paid and leaves vl_abatimento
        // untouched.
        if (!b.parcial) {
            baixa(lote, t.nro, hoje, V, movimento, std::nullopt);
            historico(banco, lote, t.nro, agora, "QUITAÇÃO PGTO POR CONTA TOTAL R$ " + P, quemfez);
            l << "        COMPROVANTE DE PAGAMENTO        " << kTraco << "Data do documento:" + dataTexto(t.data)
              << "Documento.....:" + t.documento << "Valor nominal.:" + dinheiro(t.valor)
              << "Vl.Corrigido..:" + dinheiro(V) << "Vencimento    :" + dataTexto(t.vencimento);
            titular(l, t);
            l << "";
            if (t.vl_juro > 0) l << "Juro......:" + dinheiro(t.vl_juro) + " (" + dinheiro(t.jurop) + "% ao Mes)";
            if (t.vl_multa > 0) l << "Multa.....:" + dinheiro(t.vl_multa) + " (" + dinheiro(t.multap) + " %)";
            l << "Data Pgto.:" + dataTexto(hoje) << "Vl. Pgto..:" + dinheiro(V) << "" << "";
            continue;
        }
        const double R = b.pago;
        // The balance is the corrected value less what was paid: corrected 80.00, paid 50.00,
        // saldo 30.00. The settled title's abatement grows by the 50.00.
        const double saldo = r2(V - R);
        baixa(lote, t.nro, hoje, R, movimento, r2(t.vl_abatimento + R));
        historico(banco, lote, t.nro, agora, "QUITAÇÃO PGTO POR CONTA TOTAL R$ " + P + " - ABATIMENTO", quemfez);
        historico(banco, lote, t.nro, agora,
                  "GERAÇÃO DE TÍTULO SALDO VALOR DE R$ " + dinheiro(saldo) + " VENC " + dataTexto(hoje),
                  quemfez);
        l << "    COMPROVANTE DE PAGAMENTO PARCIAL    " << kTraco << "Data do documento:" + dataTexto(t.data)
          << "Documento.....:" + t.documento << "Valor nominal.:" + dinheiro(t.valor)
          << "Vl. Corrigido.:" + dinheiro(V) << "Vencimento....:" + dataTexto(t.vencimento);
        titular(l, t);
        l << "" << "Data Pgto.....:" + dataTexto(hoje) + "  " + aosegundo(agora.time()).toString("HH:mm:ss")
          << "Vl. Pgto......:" + dinheiro(R) << "Saldo devedor.:" + dinheiro(saldo) << "" << "";
        // The balance stays open as a title of its own, with the settled
        // title's data and a due date not before today.
        const auto velho = banco.selectOne("SELECT * FROM cr WHERE nro=?", {t.nro});
        // The settled title's columns are read from cr as they stand before the batch runs. If the
        // row is missing, only the columns set below are written.
        data::Values v;
        if (velho)
            for (const char* c : {"codigo", "nome", "data", "descricao", "documento", "juro", "multa", "jurop",
                                  "multap", "tolerancia", "obs", "movimento", "dtatualizacao", "tipo", "cc", "id",
                                  "cupom", "conta", "forma_pgto", "codigo_func_responsavel"})
                v.push_back({c, velho->value(c)});
        // nro goes first, then the copied columns, then the balance's own values.
        v.insert(v.begin(), {"nro", nroSaldo});
        // The due date is never before today: due the 10th with today the 15th gives the 15th, due
        // the 20th keeps the 20th, and no due date gives today.
        const QDate venc = t.vencimento.isValid() && t.vencimento > hoje ? t.vencimento : hoje;
        v.insert(v.end(), {{"valor", saldo},
                           {"vencimento", venc},
                           {"movimentocaixa", movimento},
                           {"baixado", false},
                           {"anulado", false},
                           {"dtbaixa", hoje},
                           {"vlpgto", R},
                           {"vl_abatimento", 0.0}});
        // The balance title's history row is appended after its insert, under nroSaldo, in the
        // same batch.
        lote.insert(banco, "cr", v);
        historico(banco, lote, nroSaldo, agora,
                  "SALDO DE PGTO P/CONTA - Vl.Original R$ " + dinheiro(t.valor) + " Vl.Corrigido R$ " +
                      dinheiro(V),
                  quemfez);
    }
    return l;
}

}  // namespace balcora::receber
