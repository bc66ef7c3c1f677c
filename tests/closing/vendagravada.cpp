/*
 * Records one sale through GravacaoVenda::fechacupom, using a throwaway local SQLite database as
 * the terminal's tables. It builds the local schema, optionally writes the path row, writes each
 * item to `venda` and each payment to `venda1`, and fills totals from the items when the caller
 * left vltotal at zero. It then moves the shared counters in `banco` and runs fechacupom under a
 * test environment clocked at v.quando, returning the number that fechacupom reports.
 */
#include "vendagravada.h"

#include <QTemporaryDir>

#include "data/schemabuilder.h"
#include "data/schemacatalog.h"
#include "sale/vendaatual.h"
#include "support/ambienteteste.h"
#include "support/testdb.h"

namespace balcora::testsupport {

int gravaVenda(data::Database& banco, const VendaParaGravar& v) {
    ScratchDatabase local(data::Backend::SQLite);
    data::Database& dblocal = local.db();
    data::applySchema(dblocal, data::SchemaCatalog::standard(), "dblocal");
    // Upsert of the single path row: it is inserted into an empty table, otherwise every row is
    // overwritten.
    if (!v.path.empty()) {
        if (dblocal.scalar("select count(*) from path").toInt() == 0) dblocal.insert("path", v.path);
        else dblocal.update("path", v.path, "1=1");
    }

    closing::DadosFechamento d = v.dados;
    // Totals come from the items only when vltotal is zero; otherwise the caller's totals stand.
    // Example: qtde 2, valor 10, descontop 10 gives bruto 20, unitario 9 and liquido 18, adding 2
    // to vldesconto_prod.
    const bool somaItens = d.vltotal == 0;
    for (const ItemParaGravar& i : v.itens) {
        const double bruto = i.qtde * i.valor;
        const double unitario = i.valor * (1 - i.descontop / 100);
        const double liquido = i.qtde * unitario;
        dblocal.insert("venda", {{"codigo", i.codigo}, {"qtde", i.qtde}, {"valor", i.valor},
                                 {"descontop", i.descontop}, {"liquidou", unitario}, {"liquido", liquido},
                                 {"bruto", bruto}, {"tipo", sale::LinhaVenda}, {"devolucao", false},
                                 {"codigo_vendedor", d.Venda_Vendedor_Codigo},
                                 {"codigo_atendente", d.Venda_Atendente_Codigo},
                                 {"produto_nao_entregue", i.naoEntregue}});
        // Undelivered items copy ref, descricao, un and marca from `banco`'s product; an unknown
        // code leaves those columns as they are.
        if (i.naoEntregue)
            if (const auto p = banco.selectOne("select ref, descricao, un, marca from produtos where codigo=?",
                                               {i.codigo}))
                dblocal.exec("update venda set ref=?, descricao=?, un=?, marca=? where codigo=?",
                             {p->at(0), p->at(1), p->at(2), p->at(3), i.codigo});
        if (somaItens) {
            d.Venda_Total_Bruto += bruto;
            d.vldesconto_prod += bruto - liquido;
            d.vltotal += liquido;
        }
    }
    // A payment without a due date falls due on the sale date; events 1 and 5 are written as not
    // paid.
    for (const PagamentoParaGravar& p : v.pagamentos)
        dblocal.insert("venda1", {{"venc", p.venc.isValid() ? p.venc : v.quando.date()},
                                  {"valor", p.valor}, {"saldo", p.valor}, {"forma", p.forma},
                                  {"evento", p.evento}, {"pgto", p.evento != 1 && p.evento != 5},
                                  {"imprimeadicional", false}, {"imprimecarne", false}});
    if (d.identificador == 0) d.identificador = v.numero;

    // Puts CUPOM_Numero_sequencial one below v.numero and replaces a null movimento or CR counter
    // with 0.
    banco.exec("update sistema set CUPOM_Numero_sequencial=?, movimento=coalesce(movimento,0), "
               "CR_Numero_sequencial=coalesce(CR_Numero_sequencial,0)",
               {v.numero - 1});
    // The temporary folder serves as the terminal's working folder and is removed when the
    // function returns.
    QTemporaryDir pasta;
    testsupport::AmbienteTeste amb(v.quando);
    closing::GravacaoVenda gravacao(banco, dblocal, v.terminal, "127.0.0.1", pasta.path(), amb);
    return gravacao.fechacupom(d).numero;
}

}  // namespace balcora::testsupport
