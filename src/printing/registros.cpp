/*
 * Reads the records behind the receipts that are not a sale's own, and copies their columns into
 * plain structs. These are a paid receivable with its customer's cnpj and ie, and returned goods,
 * taken either from a sale's `cupom5` rows or from a return operation's `devolve` rows. Each
 * loader gives nullopt when its main query finds nothing. Missing secondary data leaves empty
 * strings and zero numbers instead of failing.
 */
#include "printing/registros.h"

#include <cmath>

#include "data/valores.h"

namespace balcora::printing {

double TituloPago::corrigido() const {
    using data::arredondaABNT;
    // Each part is rounded to cents before the sum, so the total matches the sum of the values as
    // printed. The outer rounding then removes the floating-point remainder of that sum.
    return arredondaABNT(arredondaABNT(valor, 2) + arredondaABNT(juro, 2) + arredondaABNT(multa, 2),
                         2);
}

std::optional<TituloPago> carregaTitulo(data::Database& banco, int nro, const QString& terminal) {
    // The left join keeps a title whose customer has no register. Its cnpj and ie then come back
    // null and are stored as empty strings.
    const auto r = banco.selectOne(
        "select cr.*, cliente.cnpj, cliente.ie from cr left join cliente on cliente.codigo = "
        "cr.codigo "
        "where cr.nro = ?",
        {nro});
    if (!r) return std::nullopt;
    // A null amount column reads as 0.
    const auto d = [&](const char* col) { return r->value(col).toDouble(); };
    TituloPago t;
    t.terminal = terminal;
    t.data = r->value("data").toDate();
    t.vencimento = r->value("vencimento").toDate();
    t.dtbaixa = r->value("dtbaixa").toDate();
    t.documento = r->value("documento").toString();
    t.nome = r->value("nome").toString();
    t.descricao = r->value("descricao").toString();
    t.cnpj = r->value("cnpj").toString();
    t.ie = r->value("ie").toString();
    t.valor = d("valor");
    t.juro = d("juro");
    t.multa = d("multa");
    t.jurop = d("jurop");
    t.multap = d("multap");
    t.vlpgto = d("vlpgto");
    return t;
}

std::optional<DevolucaoGravada> carregaDevolucaoDaVenda(data::Database& banco, int numero) {
    // Rows are ordered by the backend's physical row key: rowid on SQLite, ctid otherwise.
    const auto linhas = banco.select(
        "select ref, descricao, marca, qtde, valor, total from cupom5 where numero = ? order by " +
            QString(banco.backend() == data::Backend::SQLite ? "rowid" : "ctid"),
        {numero});
    // The returned items decide whether there is anything. A sale with a `cupom` row but no
    // `cupom5` rows still gives nullopt.
    if (linhas.empty()) return std::nullopt;
    const auto c = banco.selectOne(
        "select terminal, data, hora, vendedor, nomevendedor, codigo, nome_cliente from cupom "
        "where numero = ?",
        {numero});
    DevolucaoGravada d;
    d.numero = numero;
    // Without a `cupom` row the items are still returned, with an empty terminal, date and names
    // and zero codes.
    if (c) {
        d.terminal = c->value("terminal").toString();
        d.data = c->value("data").toDate();
        d.hora = c->value("hora").toTime();
        d.vendedor = c->value("vendedor").toInt();
        d.nomevendedor = c->value("nomevendedor").toString();
        d.codigo = c->value("codigo").toInt();
        d.nome_cliente = c->value("nome_cliente").toString();
    }
    for (const auto& r : linhas)
        d.itens.push_back({r.value("ref").toString(), r.value("descricao").toString(),
                           r.value("marca").toString(), r.value("qtde").toDouble(),
                           r.value("valor").toDouble(), r.value("total").toDouble()});
    return d;
}

std::optional<DevolucaoGravada> carregaDevolucaoDoMovimento(data::Database& banco, int movimento,
                                                            const QString& terminal) {
    const auto linhas = banco.select(
        "select devolve.*, cliente.nome as nome_cliente, funcion.nome as nomevendedor from devolve "
        "left join cliente on cliente.codigo = devolve.cliente "
        "left join funcion on funcion.codigo = devolve.funcion "
        "where devolve.movimento = ? order by devolve.numero",
        {movimento});
    if (linhas.empty()) return std::nullopt;
    // The header fields come only from the first row by `devolve.numero`. The `numero` field holds
    // the movement, and the terminal is the caller's.
    const auto& p = linhas.front();
    DevolucaoGravada d;
    d.terminal = terminal;
    d.numero = movimento;
    d.data = p.value("data").toDate();
    d.hora = p.value("hora").toTime();
    d.vendedor = p.value("funcion").toInt();
    d.nomevendedor = p.value("nomevendedor").toString();
    d.codigo = p.value("cliente").toInt();
    d.nome_cliente = p.value("nome_cliente").toString();
    for (const auto& r : linhas) {
        // The unit value is the `venda` column. The total is recomputed as qtde times venda
        // rounded to cents, so 2 units at 4.99 give 9.98.
        const double qtde = r.value("qtde").toDouble(), valor = r.value("venda").toDouble();
        d.itens.push_back({r.value("ref").toString(), r.value("descricao").toString(),
                           r.value("marca").toString(), qtde, valor,
                           data::arredondaABNT(qtde * valor, 2)});
    }
    return d;
}

}  // namespace balcora::printing
