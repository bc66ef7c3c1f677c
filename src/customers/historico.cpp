/*
 * Builds two views of a customer's history. One is the sales of one product in a date range as
 * rows numbered for a list; the other is a fixed-width text report of every sale not reversed,
 * with its items and services, followed by its instalments and their totals. Amounts are added up
 * as integer cents and turned back into reais only for printing, so long sums do not pick up
 * floating-point drift.
 */
#include "customers/historico.h"

#include <memory>

#include "data/sqltext.h"
#include "data/textos.h"
#include "data/valores.h"

namespace balcora::customers {

namespace {

QString dat(const QVariant& v) {
    const QDate d = v.toDate();
    // A missing or invalid date becomes ten spaces, the width of "dd/MM/yyyy", so the columns stay
    // aligned.
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(10, u' ');
}
QString txt(const QVariant& v, int largura) { return data::alinhaesquerda(v.toString().trimmed(), largura); }
QString num(double v, int largura) { return data::alinhadireita(data::Valor2d(v).trimmed(), largura); }
QString qtd(double v) { return data::alinhadireita(data::Valor3d(v).trimmed(), 7); }
// Rounded to the nearest cent, e.g. 19.99 gives 1999.
qint64 centavos(double v) { return qRound64(v * 100); }
double reais(qint64 c) { return double(c) / 100; }

}  // namespace

data::Rows vendasProdutoCliente(data::Database& banco, int cliente, int produto, const QDate& inicio,
                                const QDate& fim) {
    const data::Rows r = banco.select(
        "SELECT cupom.data, cupom1.codigo AS produto, produtos.ref, produtos.descricao, produtos.un, produtos.barra, "
        "cupom1.qtde, cupom1.valor AS venda FROM cupom1 JOIN produtos ON produtos.codigo = cupom1.codigo "
        "JOIN cupom ON cupom.numero = cupom1.numero WHERE cupom.codigo = ? AND cupom1.codigo = ? "
        "AND cupom.data >= ? AND cupom.data <= ? ORDER BY cupom.data, cupom1.numero, cupom1.item",
        {cliente, produto, inicio, fim});
    // Each row gets its order as its code, for the list that shows them.
    data::Rows comCodigo;
    // An empty result returns at once, before the column names are taken from a first row.
    if (r.empty()) return comCodigo;
    // All rows share one name list: "codigo" first, then the query's columns in order.
    auto nomes = std::make_shared<QStringList>(QStringList{QStringLiteral("codigo")} + r.front().names());
    int i = 0;
    for (const data::Row& l : r) {
        // Numbering starts at 1 and follows the query's order by date, receipt and item.
        QVariantList v{++i};
        for (int c = 0; c < l.size(); ++c) v << l.at(c);
        comCodigo.emplace_back(nomes, v);
    }
    return comCodigo;
}

QStringList historicocliente(data::Database& banco, int cliente, const QDate& hoje) {
    QStringList l;
    l << QStringLiteral("H I S T O R I C O   D E   C L I E N T E") << QString(39, u'=') << QString();
    const QString regra = QStringLiteral("====== ========== ======== ============== ============== ==============");
    l << QStringLiteral("COMPRAS DO CLIENTE") << regra
      << QStringLiteral(" Nro.     Data      Hora      Valor R$     Descontos R$    Encargos R$ ") << regra;
    qint64 totalVendas = 0;
    // Reversed sales are left out of both the listing and the sales total.
    for (const auto& v : banco.select("SELECT numero, data, hora, total, desconto, encargos FROM cupom WHERE codigo = ? "
                                      "AND " + data::isNotTrue("estornado") + " ORDER BY data, numero",
                                      {cliente})) {
        const int numero = v.value("numero").toInt();
        l << data::alinhadireita(QString::number(numero), 6) + u' ' + dat(v.value("data")) + u' ' +
                 txt(v.value("hora").toTime().toString(QStringLiteral("HH:mm:ss")), 8) + u' ' +
                 num(v.value("total").toDouble(), 14) + u' ' + num(v.value("desconto").toDouble(), 14) + u' ' +
                 num(v.value("encargos").toDouble(), 14);
        // The total counts each sale's header total, not the sum of its item lines.
        totalVendas += centavos(v.value("total").toDouble());
        l << QStringLiteral("   ----------------------------");
        // The left join keeps items whose product is no longer registered, printed with blank
        // reference, description and brand.
        for (const auto& i : banco.select("SELECT produtos.ref, produtos.descricao, produtos.marca, cupom1.qtde, "
                                          "cupom1.valor FROM cupom1 LEFT JOIN produtos ON produtos.codigo = cupom1.codigo "
                                          "WHERE cupom1.numero = ? ORDER BY cupom1.item",
                                          {numero}))
            l << QStringLiteral("   ") + txt(i.value("ref"), 14) + u' ' + txt(i.value("descricao"), 35) + u' ' +
                     qtd(i.value("qtde").toDouble()) + QStringLiteral(" x ") + num(i.value("valor").toDouble(), 10) +
                     u' ' + txt(i.value("marca"), 20);
        l << QStringLiteral("   ----------------------------");
        for (const auto& s : banco.select("SELECT cupom3.codigo, cupom3.descricao, cupom3.qtde, cupom3.valor, "
                                          "funcion.nome FROM cupom3 LEFT JOIN funcion ON funcion.codigo = cupom3.funcion "
                                          "WHERE cupom3.numero = ?",
                                          {numero}))
            l << QStringLiteral("   ") + data::alinhadireita(s.value("codigo").toString(), 6) + u' ' +
                     txt(s.value("descricao"), 35) + u' ' + qtd(s.value("qtde").toDouble()) + QStringLiteral(" x ") +
                     num(s.value("valor").toDouble(), 10) + u' ' + txt(s.value("nome"), 25);
    }
    l << QStringLiteral("====== ========== ======== ==============")
      << QStringLiteral("Valor total das vendas --> ") + data::Valor2d(reais(totalVendas)).trimmed() << QString()
      << QString();

    const QString regra2 =
        QStringLiteral("========== ============= ============== ========== ========== ========== ==============");
    l << QStringLiteral("PARCELAMENTO DAS VENDAS") << regra2
      << QStringLiteral("   Data      Documento      Valor R$    Vencimento  Situação   Dt. Pgto.   Vl.Pgto R$  ")
      << regra2;
    qint64 recebido = 0, aberto = 0, avencer = 0, vencido = 0;
    for (const auto& t : banco.select("SELECT data, documento, valor, vencimento, baixado, dtbaixa, vlpgto FROM cr "
                                      "WHERE codigo = ? ORDER BY vencimento, nro",
                                      {cliente})) {
        const bool pago = t.value("baixado").toBool();
        const double vlpgto = t.value("vlpgto").toDouble();
        l << dat(t.value("data")) + u' ' + txt(t.value("documento"), 13) + u' ' + num(t.value("valor").toDouble(), 14) +
                 u' ' + dat(t.value("vencimento")) + (pago ? QStringLiteral(" QUITADO  ") : QStringLiteral(" PENDENTE ")) +
                 u' ' + dat(t.value("dtbaixa")) + u' ' + (vlpgto > 0 ? num(vlpgto, 14) : QString(14, u' '));
        const qint64 valor = centavos(t.value("valor").toDouble());
        // A paid instalment adds what was paid, not its face value. An unpaid one adds its face
        // value to the open amount and to exactly one of due or overdue.
        if (pago) {
            recebido += centavos(vlpgto);
        } else {
            aberto += valor;
            (t.value("vencimento").toDate() < hoje ? vencido : avencer) += valor;
        }
    }
    l << regra2 << QStringLiteral("      Valor Recebido  -->") + data::Valor2d(reais(recebido)).trimmed()
      << QStringLiteral("      Valor em aberto -->") + data::Valor2d(reais(aberto)).trimmed()
      << QStringLiteral("                    A vencer -->") + data::Valor2d(reais(avencer)).trimmed()
      << QStringLiteral("                    Vencido  -->") + data::Valor2d(reais(vencido)).trimmed() << regra2;
    return l;
}

}  // namespace balcora::customers
