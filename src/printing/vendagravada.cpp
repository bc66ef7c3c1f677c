/*
 * Loads a recorded sale by number. The `cupom` header is read first, then its items, payments,
 * identification fields, delivery address and items to be delivered, each by its own query. A
 * missing header gives nullopt. Missing detail rows give empty lists or empty optionals. The two
 * flag methods tell whether any payment's form asks for the term or for the additional print.
 */
#include "printing/vendagravada.h"

namespace balcora::printing {

// True when at least one payment's form has `imprimirtermo` set. A sale with no payments gives
// false.
bool VendaGravada::algumaFormaImprimeTermo() const {
    for (const auto& p : pagamentos)
        if (p.imprimirtermo) return true;
    return false;
}

// Same rule as above, for the `imprimeadicional` flag.
bool VendaGravada::algumaFormaImprimeAdicional() const {
    for (const auto& p : pagamentos)
        if (p.imprimeadicional) return true;
    return false;
}

std::optional<VendaGravada> carregaVenda(data::Database& banco, int numero) {
    const auto c = banco.selectOne("select * from cupom where numero = ?", {numero});
    if (!c) return std::nullopt;
    // These read a header column as text or as a number. A null column gives an empty string or 0.
    const auto t = [&](const char* col) { return c->value(col).toString(); };
    const auto d = [&](const char* col) { return c->value(col).toDouble(); };
    VendaGravada v;
    v.numero = numero;
    v.codigo = c->value("codigo").toInt();
    v.vendedor = c->value("vendedor").toInt();
    v.data = c->value("data").toDate();
    v.hora = c->value("hora").toTime();
    v.terminal = t("terminal");
    v.nome_cliente = t("nome_cliente");
    v.nomevendedor = t("nomevendedor");
    v.endereco = t("endereco");
    v.numerocli = t("numerocli");
    v.complemento = t("complemento");
    v.bairro = t("bairro");
    v.cidade = t("cidade");
    v.uf = t("uf");
    v.telefone = t("telefone");
    v.cnpj = t("cnpj");
    v.ie = t("ie");
    v.emailnfe = t("emailnfe");
    v.produtos = d("produtos");
    v.servicos = d("servicos");
    v.desconto = d("desconto");
    v.encargos = d("encargos");
    v.arredondamento = d("arredondamento");
    // The header totals are taken as stored, not recomputed from the items.
    v.total = d("total");

    // The alternative description of an item is the one of its line (item
    // number), when the sale kept one.
    for (const auto& r : banco.select(
             "select cupom1.codigo, cupom1.qtde, cupom1.valor, cupom1.desconto, produtos.ref, "
             "produtos.barra, produtos.descricao, produtos.un, produtos.marca, "
             "cupom13.descricao_alternativa from cupom1 "
             "left join produtos on produtos.codigo = cupom1.codigo "
             "left join cupom13 on cupom13.numero = cupom1.numero and cupom13.item = cupom1.item "
             "where cupom1.numero = ? order by cupom1.item",
             {numero})) {
        // Products and alternative descriptions are left-joined. An item whose product row is gone
        // still appears, with empty product fields.
        ItemGravado i;
        i.codigo = r.value("codigo").toInt();
        i.qtde = r.value("qtde").toDouble();
        i.valor = r.value("valor").toDouble();
        i.desconto = r.value("desconto").toDouble();
        i.ref = r.value("ref").toString();
        i.barra = r.value("barra").toString();
        i.un = r.value("un").toString();
        i.marca = r.value("marca").toString();
        const QString alternativa = r.value("descricao_alternativa").toString();
        // A null or empty alternative falls back to the product's own description.
        i.descricao = alternativa.isEmpty() ? r.value("descricao").toString() : alternativa;
        v.itens.push_back(i);
    }

    // Payment rows in the order they were written; a form's flags come from
    // its register, found by its description.
    const QString key = banco.backend() == data::Backend::SQLite ? "cupom2.rowid" : "cupom2.ctid";
    // Ordering by the backend's physical row key gives the order the rows were written. The flags
    // are computed in SQL with exists, so a form that is missing from `formas`, or whose flag is
    // false or null, gives false. Duplicate descriptions in `formas` do not duplicate payment
    // rows.
    for (const auto& r : banco.select(
             "select cupom2.dup, cupom2.venc, cupom2.valor, cupom2.forma, cupom2.evento, "
             "exists (select 1 from formas where formas.descricao = cupom2.forma "
             "and formas.imprimirtermo is true) as imprimirtermo, "
             "exists (select 1 from formas where formas.descricao = cupom2.forma "
             "and formas.imprimeadicional is true) as imprimeadicional from cupom2 "
             "where cupom2.numero = ? order by " + key,
             {numero})) {
        PagamentoGravado p;
        p.dup = r.value("dup").toString();
        p.venc = r.value("venc").toDate();
        p.valor = r.value("valor").toDouble();
        p.forma = r.value("forma").toString();
        p.evento = r.value("evento").toInt();
        p.imprimirtermo = r.value("imprimirtermo").toBool();
        p.imprimeadicional = r.value("imprimeadicional").toBool();
        v.pagamentos.push_back(p);
    }

    if (const auto r = banco.selectOne("select * from cupom9 where numero = ?", {numero})) {
        IdentificacaoGravada id;
        // `cupom9` holds four numbered pairs, id1 to id4 and descricao_id1 to descricao_id4. k + 1
        // maps array index 0 to column suffix 1.
        for (int k = 0; k < 4; ++k) {
            id.id[k] = r->value(QString("id%1").arg(k + 1)).toString();
            id.descricao[k] = r->value(QString("descricao_id%1").arg(k + 1)).toString();
        }
        // The identification is set whenever the row exists, even if all of its fields are empty.
        v.identificacao = id;
    }
    // The delivery address is likewise set only when a `cupom10` row exists.
    if (const auto r = banco.selectOne("select * from cupom10 where numero = ?", {numero}))
        v.entrega = EntregaGravada{r->value("enderecoentrega").toString(), r->value("bairroentrega").toString(),
                                   r->value("cidadeentrega").toString(), r->value("obsentrega").toString()};
    // Items still to be delivered come in item order. None leaves the list empty.
    for (const auto& r : banco.select("select ref, descricao, qtde from cupom11 where numero = ? order by item",
                                      {numero}))
        v.aentregar.push_back({r.value("ref").toString(), r.value("descricao").toString(), r.value("qtde").toDouble()});
    return v;
}

}  // namespace balcora::printing
