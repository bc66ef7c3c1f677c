/*
 * Reads the sale lines of one product together with what is left to return, and turns a chosen
 * line into a return item of the current sale. produtosVendidos builds the query from the filter
 * and appends three computed fields to each row. escolheVendido copies such a row into
 * venda.item(). trocaDevolucao checks access and the product, asks its chooser for a row, passes
 * it to escolheVendido, and clears the item whenever nothing is taken.
 */
#include "devolucao/vendidos.h"

#include <cmath>

#include "data/acesso.h"
#include "data/sqltext.h"
#include "data/valores.h"
#include "sale/vendaatual.h"

namespace balcora::devolucao {

namespace {

// Rounds to cents: 3.456 becomes 345.6, rounds to 346 and gives 3.46.
double centavos(double v) { return std::round(v * 100) / 100; }

void avisa(data::OperatorPrompt& prompt, const QString& texto) {
    prompt.beep();
    prompt.alerta(texto, data::Mensagem, "* * *");
}

// Digits only: a filter that is anything else filters nothing.
std::optional<qint64> numeroDoFiltro(const QString& texto) {
    const QString t = texto.trimmed();
    // Blank text, or text that toLongLong cannot read, gives nullopt and so adds no condition.
    if (t.isEmpty()) return std::nullopt;
    bool ok = false;
    const qint64 n = t.toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

}  // namespace

double liquido_unitario(double valor, double descontop, double qtde, double produtos,
                        double arredondamento) {
    double v = valor;
    // Example: valor 10 with 10% off gives 9.
    if (descontop > 0) v -= valor * descontop / 100;
    // The coupon's rounding is shared in proportion to the line's gross value, then spread per
    // unit. With qtde 2, valor 10, produtos 50 and arredondamento 0.50, the share is 20/50 × 0.50
    // / 2 = 0.10, so 9 becomes 8.90. Zero produtos or qtde skip this step, which avoids dividing
    // by zero.
    if (arredondamento != 0 && produtos > 0 && qtde > 0)
        v -= (qtde * valor / produtos) * arredondamento / qtde;
    return centavos(v);
}

data::Rows produtosVendidos(data::Database& banco, const FiltroVendidos& f) {
    // The LEFT JOINs keep lines that have no return record, client or seller. A missing return
    // counts as 0 returned, and reversed coupons are left out.
    QString sql =
        "SELECT cupom1.numero, cupom1.item, cupom1.codigo, cupom1.qtde, cupom1.valor, cupom1.desconto, "
        "cupom1.custo, cupom.data, cupom.hora, cupom.vendedor, funcion.nome AS nome_vendedor, "
        "cupom.produtos, cupom.arredondamento, cupom.codigo AS cliente, cliente.nome AS nome_cliente, "
        "cupom.atendente, cupom.nfce_numero, produtos.ref, produtos.descricao, produtos.un, "
        "produtos.marca, produtos.venda AS preco, coalesce(cupom14.qtde_devolvida,0) AS qtde_devolvida "
        "FROM cupom1 JOIN cupom ON cupom.numero=cupom1.numero "
        "JOIN produtos ON produtos.codigo=cupom1.codigo "
        "LEFT JOIN cupom14 ON cupom14.numero=cupom1.numero AND cupom14.item=cupom1.item "
        "LEFT JOIN cliente ON cliente.codigo=cupom.codigo "
        "LEFT JOIN funcion ON funcion.codigo=cupom.vendedor "
        "WHERE cupom1.codigo=? AND " + data::isNotTrue("cupom.estornado");
    QVariantList p{f.produto};
    // Each optional clause pushes its parameter right after it, so the placeholders and p stay in
    // the same order.
    if (f.cliente != 0) {
        sql += " AND cupom.codigo=?";
        p << f.cliente;
    }
    if (const auto n = numeroDoFiltro(f.cupom)) {
        sql += " AND cupom.numero=?";
        p << *n;
    }
    if (const auto n = numeroDoFiltro(f.nfce)) {
        sql += " AND cupom.nfce_numero=?";
        p << *n;
    }
    sql += " ORDER BY cupom1.numero, cupom1.item";
    data::Rows r;
    for (const data::Row& l : banco.select(sql, p)) {
        static const QStringList extras{"saldo_venda", "liquido_unitario", "valor_total"};
        // Each row gets the query's field names plus the three extra names, whose values are
        // appended below in the same order.
        auto nomes = std::make_shared<QStringList>(l.names());
        *nomes << extras;
        QVariantList v;
        for (int i = 0; i < l.size(); ++i) v << l.at(i);
        const double qtde = l.value("qtde").toDouble();
        const double unitario =
            liquido_unitario(l.value("valor").toDouble(), l.value("desconto").toDouble(), qtde,
                             l.value("produtos").toDouble(), l.value("arredondamento").toDouble());
        // saldo_venda is the quantity still returnable, to three decimals: 3 sold and 1.25
        // returned give 1.75. valor_total is qtde times the undiscounted valor, in cents.
        v << std::round((qtde - l.value("qtde_devolvida").toDouble()) * 1000) / 1000 << unitario
          << centavos(qtde * l.value("valor").toDouble());
        r.emplace_back(nomes, v);
    }
    return r;
}

bool escolheVendido(sale::VendaAtual& venda, const data::Row& l) {
    const double saldo = l.value("saldo_venda").toDouble();
    // The negated test also refuses a NaN balance.
    if (!(saldo > 0.0005)) {
        avisa(venda.prompt(), QStringLiteral("Produto já devolvido !"));
        return false;
    }
    // The item keeps the return mode that novoprod() clears.
    venda.novoprod();
    sale::ItemVenda& it = venda.item();
    const double unitario = l.value("liquido_unitario").toDouble();
    it.Venda_Produto_Item = QString::number(l.value("item").toLongLong());
    it.Venda_Produto_Codigo = l.value("codigo").toInt();
    it.ref = l.value("ref").toString();
    // The description is cut to 60 characters.
    it.descricao = l.value("descricao").toString().left(60);
    it.descricao_produto = it.descricao;
    it.un = l.value("un").toString();
    // The return quantity defaults to the whole remaining balance, at the net unit price, with no
    // further discount.
    it.qtde = sale::VendaAtual::r3(saldo);
    it.valor = sale::VendaAtual::r3(unitario);
    it.descontop = 0;
    it.Venda_Produto_Vl_Desconto = 0;
    it.Venda_Produto_Vl_Liquido = sale::VendaAtual::r3(unitario);
    it.Venda_Produto_Vl_Total = sale::VendaAtual::r3(it.qtde * unitario);
    it.Venda_Produto_Vl_Preco = l.value("preco").toDouble();
    it.Venda_Produto_Vl_Minimo = 0;
    it.Venda_Produto_Vl_Custo = l.value("custo").toDouble();
    it.Venda_Produto_Marca = l.value("marca").toString();
    it.Venda_Produto_Destino_Dev = QStringLiteral("0");
    it.Venda_Numero_venda = QString::number(l.value("numero").toInt());
    it.Venda_Produto_Devolucao = true;
    it.tipovenda = sale::LinhaVenda;
    // The seller and client of the original sale replace those of the current sale.
    venda.Venda_Vendedor_Codigo = l.value("vendedor").toInt();
    venda.Venda_Vendedor_Nome = l.value("nome_vendedor").toString();
    venda.Venda_Codigo_Cliente = l.value("cliente").toInt();
    venda.Venda_Nome_Cliente = l.value("nome_cliente").toString();
    return true;
}

ResultadoTroca trocaDevolucao(
    sale::VendaAtual& venda,
    const std::function<std::optional<data::Row>(const FiltroVendidos&)>& escolhe) {
    data::Acesso acesso(venda.banco(), venda.prompt(), venda.operador());
    // Without this access the operator is alerted and the sale is left unchanged.
    if (!acesso.temacesso(212)) {
        avisa(venda.prompt(), QStringLiteral("Usuário não autorizado a efetuar a operação !"));
        return ResultadoTroca::SemAcesso;
    }
    if (!venda.item().temProduto()) {
        avisa(venda.prompt(), QStringLiteral("Informe o produto que deseja fazer a devolução !"));
        return ResultadoTroca::SemProduto;
    }
    // The chooser gets the current item's product and the sale's client, with no coupon or NFCe
    // number.
    const FiltroVendidos filtro{venda.item().Venda_Produto_Codigo, venda.Venda_Codigo_Cliente, {}, {}};
    // An empty chooser counts as giving up.
    const std::optional<data::Row> linha = escolhe ? escolhe(filtro) : std::nullopt;
    if (linha && escolheVendido(venda, *linha)) return ResultadoTroca::Escolhido;
    // Giving up, or a line that escolheVendido refuses, clears the item with novoprod.
    venda.novoprod();
    return ResultadoTroca::Desistiu;
}

}  // namespace balcora::devolucao
