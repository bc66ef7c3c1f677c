/*
 * Builds a product's movement history from the main database and keeps it in the local table
 * `histprod` for display. `calcula` reads sales, purchases, returns, losses and stock counts for
 * one product, for its composition or for its similar group, and turns each source row into a
 * `histprod` row through `linha`. `grava` replaces the table's contents with those rows inside one
 * transaction, and `linhas` reads them back by operation or from a date on. `figuras` derives the
 * period, the daily and monthly averages and the days of stock from the stored rows. `recalcula`
 * runs the steps in the order they need: load the register, calculate, write, then compute the
 * figures from what was written.
 */
#include "produtos/historico.h"

#include <QHash>

#include "data/sqltext.h"
#include "data/transaction.h"
#include "data/valores.h"

namespace balcora::produtos {

namespace {

namespace H {
// The columns of `histprod`, in the order the rows are written.
enum Coluna : int {
    // Each value is a position in a row built by `linha`, and must stand at the same place in
    // `colunasHistprod`. Adding a column means adding it to both lists in the same spot.
    data,
    data_entrega,
    data_lcto,
    hora,
    cliente,
    nome_cliente,
    qtde_compra,
    qtde_venda,
    qtde_devolucao,
    qtde_perdas,
    qtde_inventario,
    qtde_estoque,
    custo,
    venda,
    desconto,
    liquido,
    vl_desconto,
    total_bruto,
    total_liquido,
    documento,
    numero_venda,
    numero_compra,
    numero_devolucao,
    numero_perda,
    codigo_atendente,
    nome_atendente,
    codigo_vendedor,
    nome_vendedor,
    codigo_operador,
    nome_operador,
    tipo_operacao,
    numero_inventario,
    obs,
    ref,
    descricao,
    // `total` is not a column. It equals the number of columns, 35, and sets the size of every
    // row.
    total
};
}  // namespace H

// A row of `histprod`: the columns given, the others null.
QVariantList linha(std::initializer_list<std::pair<H::Coluna, QVariant>> valores) {
    // The list is created with `H::total` null QVariants, so every column not given is written as
    // null. A column given twice keeps its last value.
    QVariantList l(H::total);
    for (const auto& [coluna, valor] : valores) l[coluna] = valor;
    return l;
}

// Every column of `histprod`, by name, in the same order.
const QStringList& colunasHistprod() {
    // The list is built once, on the first call. `grava` prepares its insert with these names, so
    // rows are bound by position.
    static const QStringList c = {
        "data", "data_entrega", "data_lcto", "hora", "cliente", "nome_cliente", "qtde_compra",
        "qtde_venda", "qtde_devolucao", "qtde_perdas", "qtde_inventario", "qtde_estoque", "custo",
        "venda", "desconto", "liquido", "vl_desconto", "total_bruto", "total_liquido", "documento",
        "numero_venda", "numero_compra", "numero_devolucao", "numero_perda", "codigo_atendente",
        "nome_atendente", "codigo_vendedor", "nome_vendedor", "codigo_operador", "nome_operador",
        "tipo_operacao", "numero_inventario", "obs", "ref", "descricao"};
    return c;
}

// Names looked up by code, each code once per build; a code that is not
// found gives an empty name.
class Nomes {
  public:
    Nomes(data::Database& banco, QString tabela) : banco_(banco), tabela_(std::move(tabela)) {}
    QString operator()(const QVariant& codigo) {
        // A null code gives an empty name without running a query.
        if (codigo.isNull()) return {};
        // Codes are compared as integers, so a value that does not convert is looked up as 0.
        const int c = codigo.toInt();
        const auto i = cache_.constFind(c);
        if (i != cache_.constEnd()) return *i;
        // Whatever the query returns, an empty name included, is cached. Each code is therefore
        // queried only once per `Nomes` object.
        const QString nome =
            banco_.scalar(QStringLiteral("SELECT nome FROM %1 WHERE codigo=?").arg(tabela_), {c}).toString();
        cache_.insert(c, nome);
        return nome;
    }

  private:
    data::Database& banco_;
    QString tabela_;
    QHash<int, QString> cache_;
};

// The condition on `coluna` (the code column of the source) and `similar`
// that selects the rows of purchases, returns, losses and counts.
data::BoundStatement escopoDe(const TCadastro_prod& p, Escopo escopo, const QString& tabela) {
    // Similares matches the source's similar column. Composicao takes the components that `prod1`
    // lists for the product, leaving out the product itself. For example, product 10 with `prod1`
    // rows for components 11 and 12 selects the rows of codes 11 and 12. Individual uses the
    // product's own code.
    const QString codigo = tabela + QStringLiteral(".codigo");
    switch (escopo) {
        case Escopo::Similares:
            return {tabela + "." + data::sqlName("similar") + "=?", {p.similar}};
        case Escopo::Composicao:
            return {codigo + "<>? AND " + codigo + " IN (SELECT codigo FROM prod1 WHERE produto=?)",
                    {p.codigo, p.codigo}};
        case Escopo::Individual: break;
    }
    return {codigo + "=?", {p.codigo}};
}

Escopo efetivo(const TCadastro_prod& p, Escopo escopo) {
    // An empty similar group would take every product that has none.
    if (escopo == Escopo::Similares && p.similar.trimmed().isEmpty()) return Escopo::Individual;
    return escopo;
}

// Any null, typed or not, becomes a plain null QVariant before it is stored.
QVariant valida(const QVariant& v) { return v.isNull() ? QVariant() : v; }

}  // namespace

// Any code outside the five operations gives an empty text.
QString descricao_operacao(int tipo) {
    switch (tipo) {
        case OpVenda: return QStringLiteral("VENDAS");
        case OpCompra: return QStringLiteral("COMPRA");
        case OpDevolucao: return QStringLiteral("DEVOLUÇÃO");
        case OpPerda: return QStringLiteral("PERDA");
        case OpInventario: return QStringLiteral("INVENTÁRIO");
        default: return {};
    }
}

TCadastro_prod cadastroproduto(data::Database& banco, int codigo) {
    TCadastro_prod p;
    p.codigo = codigo;
    const auto r = banco.selectOne(
        "SELECT codigo, barra, ref, descricao, un, marca, linha, " + data::sqlName("similar") +
            ", qtde, custo, venda FROM produtos WHERE codigo=?",
        {codigo});
    // An unknown code returns the register with only `codigo` set and `definido` still false.
    if (!r) return p;
    p.definido = true;
    p.barra = r->value("barra").toString();
    p.ref = r->value("ref").toString();
    p.descricao = r->value("descricao").toString();
    p.un = r->value("un").toString();
    p.marca = r->value("marca").toString();
    p.grupo = r->value("linha").toString();
    p.similar = r->value("similar").toString();
    p.estoque = r->value("qtde").toDouble();
    p.custo = r->value("custo").toDouble();
    p.venda = r->value("venda").toDouble();
    return p;
}

HistoricoProduto::HistoricoProduto(data::Database& banco, data::Database& dblocal,
                                   data::OperatorPrompt& prompt)
    : banco_(banco), dblocal_(dblocal), prompt_(prompt) {}

thistorico_produto HistoricoProduto::calcula(const TCadastro_prod& produto, Escopo escopo,
                                             const QDate& inicio) {
    thistorico_produto h;
    h.produto = produto;
    // A Similares request with a blank group is reduced to Individual here, before any query runs.
    escopo = efetivo(produto, escopo);
    // Both name caches last for one call. Purchases look up their supplier code in the `cliente`
    // cache too.
    Nomes clientes(banco_, QStringLiteral("cliente"));
    Nomes funcionarios(banco_, QStringLiteral("funcion"));

    // Sales.
    prompt_.progresso(QStringLiteral("Analisando vendas.."));
    {
        // For sales, Composicao takes the product itself plus each product whose `prod1` rows list
        // it as a component. This is the other direction from `escopoDe`, which is used by the
        // remaining sources.
        QString condicao;
        QVariantList params;
        switch (escopo) {
            case Escopo::Individual:
                condicao = QStringLiteral("cupom1.codigo=?");
                params = {produto.codigo};
                break;
            case Escopo::Composicao:
                condicao = QStringLiteral(
                    "(cupom1.codigo=? OR cupom1.codigo IN (SELECT produto FROM prod1 WHERE codigo=?))");
                params = {produto.codigo, produto.codigo};
                break;
            case Escopo::Similares:
                condicao = "produtos." + data::sqlName("similar") + "=?";
                params = {produto.similar};
                break;
        }
        // The start date binds the final placeholder, `cupom.data>=?`. Only sales are limited by
        // `inicio`; the other sources are read whole.
        params << inicio;
        const data::Rows vendas = banco_.select(
            "SELECT cupom1.qtde, cupom1.valor, cupom1.desconto, cupom.numero, cupom.data, cupom.hora, "
            "cupom.vendedor, cupom.codigo AS cliente, cupom.atendente, produtos.ref, produtos.descricao "
            "FROM cupom1 JOIN cupom ON cupom.numero=cupom1.numero "
            "JOIN produtos ON produtos.codigo=cupom1.codigo WHERE " +
                condicao + " AND cupom.data>=? ORDER BY cupom.data, cupom.hora, cupom.numero",
            params);
        // Read by position: the columns are those of the select above.
        h.vendas.reserve(vendas.size());
        for (const data::Row& r : vendas) {
            // Positions follow the select: 0 qtde, 1 valor, 2 desconto, 3 numero, 4 data, 5 hora,
            // 6 vendedor, 7 cliente, 8 atendente, 9 ref, 10 descricao.
            const QDate d = r.at(4).toDate();
            if (!d.isValid()) continue;  // a sale without a valid date adds nothing
            const double qtde = r.at(0).toDouble();
            const double valor = r.at(1).toDouble();
            const double desconto = r.at(2).toDouble();
            // `desconto` is a percentage. A valor of 50 with 10 off gives liquido 45 and
            // vl_desconto 5. With qtde 2, total_bruto is 100 and total_liquido is 90.
            const double liquido = valor - valor * desconto / 100;
            // The attendant fills both the attendant columns and the operator columns.
            const QVariant atendente = r.at(8);
            const QString nomeatendente = funcionarios(atendente);
            // Sales carry a cost of 0 and an empty document. Both `data` and `data_lcto` are the
            // sale date.
            h.vendas.push_back(linha({{H::data, d},
                                {H::data_lcto, d},
                                {H::hora, valida(r.at(5))},
                                {H::cliente, r.at(7)},
                                {H::nome_cliente, clientes(r.at(7))},
                                {H::codigo_atendente, atendente},
                                {H::nome_atendente, nomeatendente},
                                {H::codigo_operador, atendente},
                                {H::nome_operador, nomeatendente},
                                {H::codigo_vendedor, r.at(6)},
                                {H::nome_vendedor, funcionarios(r.at(6))},
                                {H::qtde_venda, qtde},
                                {H::custo, 0.0},
                                {H::venda, valor},
                                {H::desconto, desconto},
                                {H::liquido, liquido},
                                {H::vl_desconto, desconto / 100 * valor},
                                {H::total_bruto, qtde * valor},
                                {H::total_liquido, liquido * qtde},
                                {H::numero_venda, r.at(3)},
                                {H::documento, QString()},
                                {H::ref, r.at(9)},
                                {H::descricao, r.at(10)},
                                {H::tipo_operacao, int(OpVenda)}}));
        }
    }

    // Purchases: only lines taken into stock.
    prompt_.progresso(QStringLiteral("Analisando Compras..."));
    {
        // Only purchase lines whose `baixado` flag is true are read, in purchase-date and item
        // order.
        const data::BoundStatement e = escopoDe(produto, escopo, QStringLiteral("compra1"));
        for (const data::Row& r : banco_.select(
                 "SELECT * FROM compra1 WHERE " + data::isTrue("compra1.baixado") + " AND " + e.sql +
                     " ORDER BY data_compra, item",
                 e.params)) {
            const double qtde = r.value("qtde").toDouble();
            // The totals use `custoreal`, not the sale price: 10 units at a cost of 4 give 40 for
            // both totals. `venda` and `liquido` keep the sale price.
            const double custo = r.value("custoreal").toDouble();
            const QTime hora = r.value("hora_entrada").toTime();
            // A purchase without a valid entry time is stamped 23:59:59, so it sorts after the
            // same date's other movements when rows are ordered by date and time.
            h.compras.push_back(linha({{H::data, valida(r.value("data_compra"))},
                                 {H::data_entrega, valida(r.value("data_entrada"))},
                                 {H::data_lcto, valida(r.value("data_entrada"))},
                                 {H::hora, hora.isValid() ? hora : QTime(23, 59, 59)},
                                 {H::cliente, r.value("codigo_fornecedor")},
                                 {H::nome_cliente, clientes(r.value("codigo_fornecedor"))},
                                 {H::qtde_compra, qtde},
                                 {H::custo, custo},
                                 {H::venda, r.value("venda").toDouble()},
                                 {H::liquido, r.value("venda").toDouble()},
                                 {H::total_bruto, qtde * custo},
                                 {H::total_liquido, qtde * custo},
                                 {H::numero_compra, r.value("numero")},
                                 {H::documento, r.value("documento")},
                                 {H::ref, r.value("ref")},
                                 {H::descricao, r.value("descricao")},
                                 {H::tipo_operacao, int(OpCompra)}}));
        }
    }

    // Returns.
    prompt_.progresso(QStringLiteral("Analisando Devoluções..."));
    {
        // Returns are not limited by date. Their condition comes from `escopoDe` on the `devolve`
        // table.
        const data::BoundStatement e = escopoDe(produto, escopo, QStringLiteral("devolve"));
        for (const data::Row& r :
             banco_.select("SELECT * FROM devolve WHERE " + e.sql + " ORDER BY data, numero", e.params)) {
            const double qtde = r.value("qtde").toDouble();
            const double venda = r.value("venda").toDouble();
            // `data_lcto` comes from `dt_lcto`, apart from the return date. The totals are qtde
            // times venda, so 3 units at 12 give 36. The return keeps its sale and count numbers.
            h.devolucao.push_back(linha({{H::data_lcto, valida(r.value("dt_lcto"))},
                                   {H::data, valida(r.value("data"))},
                                   {H::hora, valida(r.value("hora"))},
                                   {H::cliente, r.value("cliente")},
                                   {H::nome_cliente, clientes(r.value("cliente"))},
                                   {H::codigo_atendente, r.value("codigo_atendente")},
                                   {H::nome_atendente, funcionarios(r.value("codigo_atendente"))},
                                   {H::codigo_vendedor, r.value("codigo_vendedor")},
                                   {H::nome_vendedor, funcionarios(r.value("codigo_vendedor"))},
                                   {H::codigo_operador, r.value("funcion")},
                                   {H::nome_operador, funcionarios(r.value("funcion"))},
                                   {H::qtde_devolucao, qtde},
                                   {H::custo, r.value("custo").toDouble()},
                                   {H::venda, venda},
                                   {H::liquido, venda},
                                   {H::total_bruto, qtde * venda},
                                   {H::total_liquido, qtde * venda},
                                   {H::numero_devolucao, r.value("numero")},
                                   {H::numero_venda, r.value("nrvenda")},
                                   {H::numero_inventario, r.value("inventario")},
                                   {H::ref, r.value("ref")},
                                   {H::descricao, r.value("descricao")},
                                   {H::tipo_operacao, int(OpDevolucao)}}));
        }
    }

    // Losses that did not come from a return.
    prompt_.progresso(QStringLiteral("Analisando perdas..."));
    {
        // Losses with `devolucao` set are left out. Only losses of their own appear, and
        // `numero_devolucao` is therefore always null in these rows.
        const data::BoundStatement e = escopoDe(produto, escopo, QStringLiteral("perdas"));
        for (const data::Row& r : banco_.select(
                 "SELECT * FROM perdas WHERE devolucao IS NULL AND " + e.sql + " ORDER BY data, numero",
                 e.params)) {
            const double qtde = r.value("qtde").toDouble();
            const double venda = r.value("venda").toDouble();
            h.perdas.push_back(linha({{H::data, valida(r.value("data"))},
                                {H::data_lcto, valida(r.value("data"))},
                                {H::hora, valida(r.value("hora"))},
                                {H::codigo_operador, r.value("funcion")},
                                {H::nome_operador, funcionarios(r.value("funcion"))},
                                {H::qtde_perdas, qtde},
                                {H::custo, r.value("custo").toDouble()},
                                {H::venda, venda},
                                {H::liquido, venda},
                                {H::total_bruto, qtde * venda},
                                {H::total_liquido, qtde * venda},
                                {H::numero_perda, r.value("numero")},
                                {H::numero_devolucao, r.value("devolucao")},
                                {H::numero_inventario, r.value("inventario")},
                                {H::ref, r.value("ref")},
                                {H::descricao, r.value("descricao")},
                                {H::tipo_operacao, int(OpPerda)}}));
        }
    }

    // Stock counts.
    prompt_.progresso(QStringLiteral("Analisando Inventários..."));
    {
        const data::BoundStatement e = escopoDe(produto, escopo, QStringLiteral("estoque"));
        for (const data::Row& r :
             banco_.select("SELECT * FROM estoque WHERE " + e.sql + " ORDER BY data, numero", e.params)) {
            // Counts record both the counted quantity and the stock held at that time. The totals
            // use the count: 8 counted at 5 gives 40.
            const double contagem = r.value("contagem").toDouble();
            const double venda = r.value("venda").toDouble();
            h.inventario.push_back(linha({{H::data, valida(r.value("data"))},
                                    {H::data_lcto, valida(r.value("data"))},
                                    {H::hora, valida(r.value("hora"))},
                                    {H::codigo_operador, r.value("atendente")},
                                    {H::nome_operador, funcionarios(r.value("atendente"))},
                                    {H::qtde_inventario, contagem},
                                    {H::qtde_estoque, r.value("estoque").toDouble()},
                                    {H::custo, r.value("custo").toDouble()},
                                    {H::venda, venda},
                                    {H::liquido, venda},
                                    {H::total_bruto, contagem * venda},
                                    {H::total_liquido, contagem * venda},
                                    {H::numero_inventario, r.value("numero")},
                                    {H::obs, r.value("obs")},
                                    {H::ref, r.value("ref")},
                                    {H::descricao, r.value("descricao")},
                                    {H::tipo_operacao, int(OpInventario)}}));
        }
    }
    // The progress text is reset to empty once every source has been read.
    prompt_.progresso(QString());
    return h;
}

// Removes every row of the local `histprod`, whichever product it came from.
void HistoricoProduto::limpa() { dblocal_.exec(QStringLiteral("delete from histprod")); }

void HistoricoProduto::grava(const thistorico_produto& h) {
    // The delete and all the inserts share one transaction, which is committed only after the last
    // insert.
    data::Transaction tx(dblocal_);
    limpa();
    data::Prepared insere = dblocal_.prepareInsert(QStringLiteral("histprod"), colunasHistprod());
    // Rows are written grouped by source in this order: sales, purchases, counts, returns, losses.
    // Readers sort by date, time and rowid, so for equal date and time this write order decides.
    for (const auto* lista : {&h.vendas, &h.compras, &h.inventario, &h.devolucao, &h.perdas})
        for (const QVariantList& l : *lista) insere.exec(l);
    tx.commit();
}

data::Rows HistoricoProduto::linhas(int tipo, const QDate& inicio) {
    // A `tipo` from OpVenda to OpInventario filters by operation and ignores `inicio`. Any other
    // value lists every operation from `inicio` on. rowid is exposed as `codigo` to give each row
    // a key.
    if (tipo >= OpVenda && tipo <= OpInventario)
        return dblocal_.select(
            QStringLiteral("SELECT rowid AS codigo, * FROM histprod WHERE tipo_operacao=? ORDER BY data, hora, rowid"),
            {tipo});
    return dblocal_.select(
        QStringLiteral("SELECT rowid AS codigo, * FROM histprod WHERE data>=? ORDER BY data, hora, rowid"),
        {inicio});
}

FigurasHistorico HistoricoProduto::figuras(const TCadastro_prod& produto, const QDate& inicio,
                                           const QDate& hoje) {
    FigurasHistorico f;
    f.estoque = produto.estoque;
    f.custo = produto.custo;
    f.venda = produto.venda;
    // The sums cover rows from `inicio` on. A null quantity adds 0.
    const data::Rows rows = dblocal_.select(
        QStringLiteral("SELECT data, qtde_venda, qtde_compra FROM histprod WHERE data>=? ORDER BY data, rowid"),
        {inicio});
    // With no rows, the period both starts and ends today. Otherwise both ends begin at the first
    // row's date.
    QDate primeiro = hoje, ultimo = hoje;
    if (!rows.empty() && rows.front().value("data").toDate().isValid())
        primeiro = ultimo = rows.front().value("data").toDate();
    for (const data::Row& r : rows) {
        f.vendido += r.value("qtde_venda").toDouble();
        f.comprado += r.value("qtde_compra").toDouble();
        const QDate d = r.value("data").toDate();
        // Rows without a valid date still count in the sums, but they do not move the period.
        if (!d.isValid()) continue;
        // If the first row had no valid date, `primeiro` began at today and drops here to the
        // earliest valid date.
        if (d < primeiro) primeiro = d;
        // With stock on hand the period runs to today.
        if (produto.estoque > 0) ultimo = hoje;
        else if (d > ultimo) ultimo = d;
    }
    // For example, with the last movement 30 days after the first and no stock on hand, the period
    // is 30. Selling 60 units in it gives a daily average of 2.
    f.periodo = int(primeiro.daysTo(ultimo));
    // A period of 0, meaning all movements on one day or none at all, gives an average of 0 rather
    // than a division by zero.
    f.mediadiaria = f.periodo > 0 ? f.vendido / f.periodo : 0;
    // The days of stock and the monthly average follow the daily average
    // as the screen shows it (two decimals).
    const double mostrada = data::LeValor(data::Valor2d(f.mediadiaria));
    // With a shown average of 1.5 and 30 in stock, autonomia is 20 days and mediamensal is 45. A
    // shown average of 0 gives an autonomia of 0.
    f.autonomia = mostrada > 0 ? f.estoque / mostrada : 0;
    f.mediamensal = mostrada * 30;
    return f;
}

FigurasHistorico HistoricoProduto::recalcula(int codigo, Escopo escopo, const QDate& inicio,
                                             const QDate& hoje) {
    // `figuras` reads `histprod`, so `grava` must run first with `calcula`'s result. An unknown
    // code still runs, using only its code.
    const TCadastro_prod p = cadastroproduto(banco_, codigo);
    grava(calcula(p, escopo, inicio));
    return figuras(p, inicio, hoje);
}

}  // namespace balcora::produtos
