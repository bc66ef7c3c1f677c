/*
 * Gathers one shift's report from the database and turns it into the lines of the 40-column
 * printout. `resumoturno` reads the shift row, its movement lines with totals per form and per
 * operation, the products of its cancelled sales, and its removed items. `linhasformas`,
 * `saldorelatorio` and `linhasresumo` only read the ResumoTurno that results. Money is summed in
 * whole cents and converted back to reais for each stored total; `dadosloja` reads the store's
 * identity from `sistema` on its own.
 */
#include "cash/resumo.h"

#include <QHash>

#include "cash/movimento.h"
#include "data/sqltext.h"
#include "data/textos.h"
#include "data/valores.h"

namespace balcora::cash {

namespace {

// Every term at two decimals, as the screens show it.
qint64 centavos(const QVariant& v) { return qRound64(v.toDouble() * 100.0); }
double reais(qint64 c) { return static_cast<double>(c) / 100.0; }

QString linha40(QChar c = '-') { return QString(40, c); }

// Three spaces, the name aligned to 20 by alinhaesquerda, one space, then the value at two
// decimals.
QString porforma(const QString& nome, double valor) {
    return "   " + data::alinhaesquerda(nome, 20) + " " + data::Valor2d(valor);
}

}  // namespace

// Same names as nomestatus, except that unknown codes get a label of their own in the totals per
// operation.
QString nomeoperacao(int status) {
    const QString n = nomestatus(status);
    return n == "INDEFINIDO" ? QStringLiteral("IDEFINIDO") : n;
}

ResumoTurno resumoturno(data::Database& banco, int turno) {
    ResumoTurno r;

    // The LEFT JOIN keeps the shift when its operator is missing from funcion, leaving the name
    // empty. When no shift row matches, r.turno keeps its defaults and `existe` is not set.
    if (const auto p = banco.selectOne(
            "SELECT pdv.*, funcion.nome AS nome_operador FROM pdv LEFT JOIN funcion "
            "ON funcion.codigo=pdv.codigo WHERE pdv.numero=?",
            {turno})) {
        DadosTurno& t = r.turno;
        t.existe = true;
        t.numero = p->value("numero").toInt();
        t.codigo = p->value("codigo").toInt();
        t.nome = p->value("nome_operador").toString();
        t.terminal = p->value("terminal").toString();
        t.serie = p->value("serie").toString();
        t.dti = p->value("dti").toDate();
        t.dtf = p->value("dtf").toDate();
        t.hi = p->value("hi").toTime();
        t.hf = p->value("hf").toTime();
        t.saldo = p->value("saldo").toDouble();
        t.loja = p->value("loja");
        t.caixa = p->value("caixa");
        t.fechou = p->value("fechou").toBool();
    }

    // The lines in the order they happened; the form breaks ties between
    // the lines of one payment so both backends list them alike.
    qint64 e = 0, s = 0, vendas = 0, outras = 0;
    QHash<QString, size_t> formas;
    QHash<qint64, size_t> operacoes;
    for (const data::Row& l : banco.select(
             "SELECT pdv1.*, funcion.nome AS nome_operador FROM pdv1 LEFT JOIN funcion "
             "ON funcion.codigo=pdv1.operador WHERE pdv1.numero=? "
             "ORDER BY pdv1.data, pdv1.hora, pdv1.movimento, pdv1.forma",
             {turno})) {
        LinhaResumo x;
        x.data = l.value("data").toDate();
        x.hora = l.value("hora").toTime();
        x.forma = l.value("forma").toString();
        x.entrada = l.value("entrada").toDouble();
        x.saida = l.value("saida").toDouble();
        x.status = l.value("status");
        x.operacao = x.status.isNull() ? QStringLiteral("INDEFINIDO") : nomestatus(x.status.toInt());
        x.cupom = l.value("cupom").toInt();
        x.descricao = l.value("descricao").toString();
        x.coo = l.value("coo").toString();
        x.operador = l.value("operador").toInt();
        x.nome_operador = l.value("nome_operador").toString();
        x.movimento = l.value("movimento").toDouble();
        r.linhas.push_back(x);
        // Change lines are kept in `linhas` for display but skipped by every sum below.
        if (!x.status.isNull() && x.status.toInt() == StatusTroco) continue;

        // Each value is rounded to cents before it is added, so 0.1 plus 0.2 gives exactly 30
        // cents instead of a floating sum just above 0.3.
        const qint64 ce = centavos(l.value("entrada")), cs = centavos(l.value("saida"));
        e += ce;
        s += cs;
        const int st = x.status.toInt();  // empty reads as 0: unknown
        // Only sales (1) and sales on credit (30) count as `vendas`; every other status, including
        // a null one read as 0, goes to `outras`.
        if (st == StatusVendas || st == StatusVendaPrazo)
            vendas += ce - cs;
        else
            outras += ce - cs;
        // The hash maps a form name to its index in r.totais, so forms appear in the order of
        // their first line and later lines add to the same entry.
        auto f = formas.find(x.forma);
        if (f == formas.end()) {
            f = formas.insert(x.forma, r.totais.size());
            r.totais.push_back({x.forma, 0});
        }
        // The total is re-rounded through cents each time: a line with entrada 10.00 and saida
        // 2.50 adds 750 cents to its form.
        r.totais[*f].total = reais(centavos(r.totais[*f].total) + ce - cs);
        // Operations are keyed by the integer status, so a null status shares key 0 and is listed
        // under nomeoperacao(0).
        auto o = operacoes.find(st);
        if (o == operacoes.end()) {
            o = operacoes.insert(st, r.operacoes.size());
            r.operacoes.push_back({st, nomeoperacao(st), 0});
        }
        r.operacoes[*o].valor = reais(centavos(r.operacoes[*o].valor) + ce - cs);
    }
    r.entradas = reais(e);
    r.saidas = reais(s);
    r.saldo = reais(e - s);
    r.vendas = reais(vendas);
    r.outras = reais(outras);

    // Products of the cancelled sales, one row per product; products no
    // longer in the register are left out.
    QHash<int, size_t> produtos;
    // Cancelled sales are those whose `estornado` is true as data::isTrue writes it for the
    // backend. Items are read in sale and item order, so each product keeps the position of its
    // first occurrence.
    for (const data::Row& c : banco.select(
             "SELECT cupom1.codigo, cupom1.qtde, produtos.codigo AS existe, produtos.ref, "
             "produtos.descricao, produtos.un, produtos.marca FROM cupom1 JOIN cupom ON "
             "cupom.numero=cupom1.numero LEFT JOIN produtos ON produtos.codigo=cupom1.codigo WHERE " +
                 data::isTrue("cupom.estornado") + " AND cupom.Turno_Numero=? ORDER BY cupom1.numero, cupom1.item",
             {turno})) {
        const int codigo = c.value("codigo").toInt();
        // A product already seen only adds its quantity. A product missing from produtos is never
        // inserted in the hash, so every one of its rows is skipped at the existence check.
        if (auto p = produtos.find(codigo); p != produtos.end()) {
            r.cancelados[*p].qtde += c.value("qtde").toDouble();
            continue;
        }
        if (c.value("existe").isNull()) continue;
        produtos.insert(codigo, r.cancelados.size());
        r.cancelados.push_back({codigo, c.value("ref").toString(), c.value("descricao").toString(),
                                c.value("un").toString(), c.value("marca").toString(),
                                c.value("qtde").toDouble()});
    }
    const QString estornados =
        " FROM cupom WHERE Turno_Numero=? AND " + data::isTrue("estornado");
    // Two queries share the same filter; with no cancelled sale the sum is null and reads as 0.
    r.cupons_cancelados = banco.scalar("SELECT count(*)" + estornados, {turno}).toInt();
    r.valor_cancelado = banco.scalar("SELECT sum(total)" + estornados, {turno}).toDouble();

    for (const data::Row& i : banco.select(
             "SELECT pdv2.*, produtos.descricao, funcion.nome FROM pdv2 LEFT JOIN produtos ON "
             "produtos.codigo=pdv2.codigo LEFT JOIN funcion ON funcion.codigo=pdv2.operador "
             "WHERE pdv2.numero=? ORDER BY pdv2.data, pdv2.hora",
             {turno})) {
        ItemRemovido x;
        x.data = i.value("data").toDate();
        x.hora = i.value("hora").toTime();
        x.codigo = i.value("codigo").toInt();
        x.descricao = i.value("descricao").toString();
        x.qtde = i.value("qtde").toDouble();
        x.valor = i.value("valor").toDouble();
        x.operador = i.value("operador").toInt();
        x.nome = i.value("nome").toString();
        r.removidos.push_back(x);
    }
    // An aggregate query returns one row even with no removed items: the count is 0 and the null
    // total reads as 0.
    const auto soma = banco.selectOne(
        "SELECT count(numero) AS qtde, sum(qtde*valor) AS total FROM pdv2 WHERE numero=?", {turno});
    r.qtde_removidos = soma ? soma->value("qtde").toInt() : 0;
    r.valor_removidos = soma ? soma->value("total").toDouble() : 0;
    return r;
}

// Without a `sistema` row every field stays empty.
DadosLoja dadosloja(data::Database& banco) {
    DadosLoja d;
    const auto s = banco.selectOne("SELECT * FROM sistema");
    if (!s) return d;
    const auto t = [&s](const char* c) { return s->value(c).toString(); };
    d.fantasia = t("fantasia");
    d.razao = t("razao");
    d.endereco_completo = t("endereco");
    // The comma goes in when either nro or complemento has text: endereco "Rua A", nro "10" and no
    // complemento give "Rua A, 10".
    if (!t("nro").isEmpty() || !t("complemento").isEmpty()) d.endereco_completo += ", ";
    d.endereco_completo += t("nro");
    if (!t("complemento").isEmpty()) d.endereco_completo += " " + t("complemento");
    d.bairro = t("bairro");
    d.cidade = t("cidade");
    d.telefone = t("telefone");
    d.uf = t("uf");
    d.email = t("email");
    return d;
}

QStringList linhasformas(const ResumoTurno& r) {
    QStringList l;
    for (const TotalForma& f : r.totais) l << data::alinhaesquerda(f.forma, 20) + " " + data::Valor2d(f.total);
    return l;
}

// A closed shift reports the balance stored on its row; an open one reports the balance just
// summed from its lines.
double saldorelatorio(const ResumoTurno& r) { return r.turno.fechou ? r.turno.saldo : r.saldo; }

// The sections are cumulative because of the early returns. Without `detalhes` only the header and
// the totals per form print, and the cancellations print only when both `detalhes` and
// `cancelamentos` are set.
QStringList linhasresumo(const ResumoTurno& r, const OpcoesImpressao& o) {
    const DadosTurno& t = r.turno;
    QStringList l;
    l << "" << "   R E S U M O   D E   T E R M I N A L  " << linha40();
    if (!o.terminal.isEmpty()) l << "Terminal.:" + o.terminal;
    l << "Data.....:" + o.agora.date().toString("dd/MM/yyyy") + "  Hora.:" +
             o.agora.time().toString("HH:mm:ss");
    l << "Operador.:" + QString::number(t.codigo) + " " + t.nome;
    l << "Abertura.:" + t.dti.toString("dd/MM/yyyy") + " Hora.:" + t.hi.toString("HH:mm:ss");
    l << linha40() << "      T O T A I S   E M   C A I X A     " << linha40();
    l << "   Forma de Pagamento     Valor R$" << "   ==================== ==============";
    for (const TotalForma& f : r.totais) l << porforma(f.forma, f.total);
    l << "   ==================== ==============" << "";
    if (!o.detalhes) return l;

    l << linha40() << "R E S U M O   D E  L A N C A M E N T O S" << linha40();
    l << "   Descricao do Lcto.     Valor R$" << "  ==================== ===============";
    for (const TotalOperacao& p : r.operacoes) l << porforma(p.descricao, p.valor);
    l << "  ==================== ===============" << "        Valor total R$ " + data::Valor2d(r.saldo)
      << "   ==================== ==============";
    l << "   Vendas R$           -> " + data::Valor2d(r.vendas)
      << "   Outras operacoes R$ -> " + data::Valor2d(r.outras);
    if (!o.cancelamentos) return l;

    l << linha40() << " * * *> C A N C E L A M E N T O S <* * *"
      << "                RECEITAS                " << linha40();
    l << "     Descricao do produto        Qtde.  " << "============================= ==========";
    for (const ProdutoCancelado& p : r.cancelados)
        l << data::alinhaesquerda(p.descricao, 29) + " " + data::alinhadireita(data::Valor3d(p.qtde), 10);
    l << "============================= =========="
      << "  Qtde.Cancelamentos  ->" + QString::number(r.cupons_cancelados)
      << "  Vl.Cancelamentos R$ ->" + data::Valor2d(r.valor_cancelado);

    // The removed-items section is 46 characters wide, wider than the 40 of the rest of the
    // printout.
    l << QString(46, '-') << " * * *>    C A N C E L A M E N T O S    <* * *"
      << "             PRODUTOS NA VENDA                " << QString(46, '-');
    l << "   Data      Hora       Descricao        Qtde." << "========== ======== =================== ======";
    for (const ItemRemovido& i : r.removidos)
        l << i.data.toString("dd/MM/yyyy") + " " + i.hora.toString("HH:mm:ss") + " " +
                 data::alinhaesquerda(i.descricao, 19) + " " +
                 data::alinhadireita(data::Valor3d(i.qtde), 6);
    l << "========== ======== =================== ======"
      << "  Qtde.Cancelamentos  ->" + QString::number(r.qtde_removidos)
      << "  Vl.Cancelamentos R$ ->" + data::Valor2d(r.valor_removidos);
    return l;
}

}  // namespace balcora::cash
