/*
 * Queries purchases and their items from the shared database, keeps this terminal's item marks in
 * its local database, and turns marked items into lines of the sale in progress. `compras` builds
 * a filtered query. `ComprasLancadas` merges `compra1` rows with the `compramarcas` marks, and it
 * re-reads the shared `devolvido` flag before setting a mark. `ok` consumes the marks, writing one
 * local `venda` row for each item that is still open. Marks must be set through `alterna` or
 * `marcaDesde` before `ok`, which clears each mark it turns into a line.
 */
#include "devolucao/compras.h"

#include <QSet>

#include "data/sqltext.h"
#include "data/textos.h"
#include "data/transaction.h"
#include "sale/vendaatual.h"

namespace balcora::devolucao {

data::Rows compras(data::Database& banco, const FiltroCompras& f) {
    QString sql =
        "SELECT compra.numero, compra.documento, compra.emissao, compra.data, compra.ICMS_VlNF, "
        "compra.ICMS_VlDesconto, compra.codigo, cliente.nome AS fornecedor, compra.chave, "
        "compra.movimento, " + data::isTrue("compra.devolvida_completa") + " AS devolvida_completa "
        "FROM compra LEFT JOIN cliente ON cliente.codigo=compra.codigo "
        "WHERE compra.status=? AND compra.data>=? AND compra.data<=?";
    // The bound values follow the placeholders' order, so each optional clause below appends its
    // SQL text and its value together to keep the two aligned.
    QVariantList p{QStringLiteral("B"), f.inicio, f.fim};
    // The number is trimmed and wrapped in wildcards: "123" matches documents "123" and "0012345"
    // alike. A blank or whitespace-only number adds no clause.
    if (!f.numero.trimmed().isEmpty()) {
        sql += " AND compra.documento LIKE ?";
        p << "%" + f.numero.trimmed() + "%";
    }
    if (f.fornecedor != 0) {
        sql += " AND compra.codigo=?";
        p << f.fornecedor;
    }
    sql += " ORDER BY compra.data, compra.numero";
    return banco.select(sql, p);
}

ComprasLancadas::ComprasLancadas(sale::VendaAtual& venda) : venda_(venda) {}

data::Rows ComprasLancadas::itens(int numero) {
    // The product columns come through a LEFT JOIN, so an item whose product row is gone still
    // appears, with empty `ref`, `descricao` and `un`.
    data::Rows itens = venda_.banco().select(
        "SELECT compra1.numero, compra1.item, compra1.codigo, produtos.ref, produtos.descricao, produtos.un, "
        "compra1.qtde, compra1.custo, compra1.margem, compra1.venda, " +
            data::isTrue("compra1.devolvido") +
            " AS devolvido FROM compra1 LEFT JOIN produtos ON produtos.codigo=compra1.codigo "
            "WHERE compra1.numero=? ORDER BY compra1.item",
        {numero});
    // The marks are read once into a set, so each item's lookup costs no further query.
    QSet<qint64> marcas;
    for (const auto& m : venda_.dblocal().select("SELECT item FROM compramarcas WHERE numero=?", {numero}))
        marcas.insert(m.at(0).toLongLong());
    data::Rows r;
    for (const data::Row& l : itens) {
        // Every output row keeps the original columns in their order and gains a trailing boolean
        // named "marca".
        auto nomes = std::make_shared<QStringList>(l.names());
        *nomes << QStringLiteral("marca");
        QVariantList v;
        for (int i = 0; i < l.size(); ++i) v << l.at(i);
        v << marcas.contains(l.value("item").toLongLong());
        r.emplace_back(nomes, v);
    }
    return r;
}

bool ComprasLancadas::devolvido(int numero, qint64 item) {
    // Reads the shared database on each call rather than the rows from `itens`, so a return
    // recorded by another terminal since the list was shown is still seen.
    return venda_.banco()
        .scalar("SELECT " + data::isTrue("devolvido") + " FROM compra1 WHERE numero=? AND item=?", {numero, item})
        .toBool();
}

void ComprasLancadas::marca(int numero, qint64 item, bool marcado) {
    data::Database& local = venda_.dblocal();
    // Delete-then-insert leaves at most one mark per item, even when an item is marked twice.
    // Unmarking an item that has no mark changes nothing.
    local.exec("DELETE FROM compramarcas WHERE numero=? AND item=?", {numero, item});
    if (marcado) local.insert("compramarcas", {{"numero", numero}, {"item", item}});
}

bool ComprasLancadas::alterna(int numero, qint64 item) {
    const bool marcado =
        venda_.dblocal().scalar("SELECT count(*) FROM compramarcas WHERE numero=? AND item=?", {numero, item}).toInt() > 0;
    // Only setting a new mark is checked against `devolvido`; an existing mark can always be
    // removed.
    if (!marcado && devolvido(numero, item)) {
        venda_.prompt().beep();
        venda_.prompt().alerta(QStringLiteral("Produto já devolvido ao fornecedor !"), data::Mensagem, "* * *");
        return false;
    }
    marca(numero, item, !marcado);
    return true;
}

void ComprasLancadas::marcaDesde(int numero, qint64 item) {
    // For example, with items 1 to 5 and item 3 already returned, starting at 2 marks items 2, 4
    // and 5. Items already marked are re-marked without duplicates.
    for (const auto& l : venda_.banco().select("SELECT item FROM compra1 WHERE numero=? AND item>=? AND " +
                                                   data::isNotTrue("devolvido") + " ORDER BY item",
                                               {numero, item}))
        marca(numero, l.at(0).toLongLong(), true);
}

int ComprasLancadas::marcados(int numero) {
    return venda_.dblocal().scalar("SELECT count(*) FROM compramarcas WHERE numero=?", {numero}).toInt();
}

bool ComprasLancadas::ok(int numero, bool estornaFinanceiro) {
    data::Database& banco = venda_.banco();
    data::Database& local = venda_.dblocal();
    const auto compra = banco.selectOne("SELECT numero, codigo FROM compra WHERE numero=?", {numero});
    std::vector<qint64> marcados;
    for (const auto& m : local.select("SELECT item FROM compramarcas WHERE numero=? ORDER BY item", {numero}))
        marcados.push_back(m.at(0).toLongLong());
    // A purchase number that is not found shows the same message as having no marks.
    if (!compra || marcados.empty()) {
        venda_.prompt().alerta(QStringLiteral("Nenhum produto selecionado para a Movimentação!"), data::Mensagem,
                               "* * *");
        return false;
    }
    const int fornecedor = compra->value("codigo").toInt();
    venda_.Venda_Codigo_Cliente = fornecedor;
    venda_.Venda_Nome_Cliente = banco.scalar("SELECT nome FROM cliente WHERE codigo=?", {fornecedor}).toString();
    venda_.numero_compra_devolvida = numero;

    // Marks are taken in ascending item order, so the sale's lines follow the purchase order.
    for (qint64 item : marcados) {
        const auto i = banco.selectOne("SELECT * FROM compra1 WHERE numero=? AND item=?", {numero, item});
        // An item returned meanwhile (another terminal) stays out.
        if (!i || i->value("devolvido").toBool()) {
            marca(numero, item, false);
            continue;
        }
        const auto p = banco.selectOne("SELECT * FROM produtos WHERE codigo=?", {i->value("codigo")});
        const double qtde = i->value("qtde").toDouble();
        const double custo = i->value("custo").toDouble();
        // A positive product minimum is used as is; otherwise the cost stands in. With `vlminimo`
        // 0 and cost 12.50, `minimo` is 12.50.
        const double vlminimo = p ? p->value("vlminimo").toDouble() : 0;
        auto texto = [&](const char* c) { return p ? p->value(c).toString() : QString(); };
        // Each line's insert and the removal of its mark are committed together. An item already
        // processed is therefore not picked up again by a second `ok`.
        data::Transaction t(local);
        // No discount applies: with qtde 3 and cost 4.20, both `liquido` and `bruto` are 12.60.
        // `estoque` is the product's current quantity.
        local.insert("venda", {{"codigo", i->value("codigo").toInt()},
                               {"numero", texto("similar")},
                               {"ref", texto("ref")},
                               {"descricao", data::semacentos(texto("descricao"))},
                               {"un", texto("un")},
                               {"marca", texto("marca")},
                               {"linha", i->value("linha").toString()},
                               {"estoque", p ? p->value("qtde").toDouble() : 0.0},
                               {"qtde", qtde},
                               {"valor", custo},
                               {"liquidou", custo},
                               {"custo", custo},
                               {"descontop", 0.0},
                               {"desconto", 0.0},
                               {"liquido", qtde * custo},
                               {"bruto", qtde * custo},
                               {"preco", p ? p->value("venda").toDouble() : 0.0},
                               {"minimo", vlminimo > 0 ? vlminimo : custo},
                               {"prateleira", texto("prateleira")},
                               {"box", texto("box")},
                               {"mo", false},
                               {"promocao", false},
                               {"devolucao", true},
                               {"devolucao_fornecedor", true},
                               {"destino", 0},
                               {"tipo", 3},
                               {"numero_do_item_para_devolucao", item},
                               {"codigocli", fornecedor},
                               {"codigo_atendente", venda_.Venda_Atendente_Codigo},
                               {"nome_atendente", venda_.Venda_Atendente_Nome},
                               {"codigo_vendedor", venda_.Venda_Vendedor_Codigo},
                               {"nome_vendedor", venda_.Venda_Vendedor_Nome}});
        local.exec("DELETE FROM compramarcas WHERE numero=? AND item=?", {numero, item});
        t.commit();
        // Totals are recomputed after every line, so the sale reflects the lines added so far.
        venda_.soma();
    }
    // Set only on the success path; an early return leaves the previous flag.
    venda_.compra_estorna_financeiro = estornaFinanceiro;
    return true;
}

bool devolucaoDeCompra(sale::VendaAtual& venda, const std::function<void()>& abreCompras) {
    // A "yes" leaves the return mode off and returns false, because the items are to come from the
    // purchase list. A null `abreCompras` then opens nothing.
    if (venda.prompt().alerta(QStringLiteral("Compra está carregada no sistema?"), data::Pergunta, "* * *")) {
        if (abreCompras) abreCompras();
        return false;
    }
    venda.item().Venda_Produto_Devolucao = true;
    venda.item().devolucao_fornecedor = true;
    return true;
}

}  // namespace balcora::devolucao
