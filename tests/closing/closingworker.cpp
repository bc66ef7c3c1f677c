// A terminal that only closes sales, for the kill and contention tests.
//   closingworker WORKDIR TERMINAL SALES sqlite FILE
//   closingworker WORKDIR TERMINAL SALES pg HOST PORT DATABASE USER SCHEMA
// WORKDIR holds its dblocal.db (prepared by the test, with a table
// `iniciadas` of the sale tags started). SALES = 0 runs until killed.
//
// Each sale is tagged k (1, 2, …): the customer code of its local lines and
// of its `cupom` row; its seller is the terminal's number (the digits of
// TERMINAL). A new sale's tag and its local lines are written in one local
// transaction, so a sale that ever existed is known by its tag. A leftover
// local sale is closed again as it is. Prints "pronto" once connected, then
// one line per recorded sale.
#include <QCoreApplication>
#include <QTextStream>

#include "closing/fechacupom.h"
#include "data/contadores.h"
#include "data/textos.h"
#include "data/transaction.h"

using namespace balcora;

namespace {

// Three products (codes 1, 2, 3) of 10,00, 5,50 and 2,25, quantities 1, 2
// and 3; paid in cash and by card.
void novaVenda(data::Database& local, int tag) {
    data::Transaction tx(local);
    local.exec("INSERT INTO iniciadas (k) VALUES (?)", {tag});
    const double precos[] = {10.0, 5.5, 2.25};
    double total = 0;
    for (int i = 0; i < 3; ++i) {
        const double q = i + 1, v = q * precos[i];
        total += v;
        local.insert("venda", {{"codigo", i + 1}, {"descricao", "ITEM"}, {"qtde", q},
                               {"valor", precos[i]}, {"bruto", v}, {"liquido", v},
                               {"liquidou", v}, {"tipo", 0}, {"codigocli", tag}});
    }
    const double cartao = tag % 2 ? 7.75 : 0;
    local.insert("venda1", {{"forma", "DINHEIRO"}, {"evento", 0}, {"valor", total - cartao},
                            {"saldo", total - cartao}, {"pgto", true}});
    if (cartao > 0)
        local.insert("venda1", {{"forma", "CARTAO"}, {"evento", 2}, {"valor", cartao},
                                {"saldo", cartao}, {"pgto", true}});
    tx.commit();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() < 6) return 2;
    const QString pasta = a[1], terminal = a[2];
    const int vendas = a[3].toInt();
    data::ConnectionSettings s;
    if (a[4] == "sqlite" && a.size() == 6) {
        s.file = a[5];
    } else if (a[4] == "pg" && a.size() == 10) {
        s.backend = data::Backend::PostgreSQL;
        s.host = a[5];
        s.port = a[6].toInt();
        s.database = a[7];
        s.user = a[8];
        s.schema = a[9];
    } else {
        return 2;
    }
    QTextStream out(stdout);
    try {
        auto banco = data::Database::open(s);
        data::ConnectionSettings ls;
        ls.file = pasta + "/dblocal.db";
        auto local = data::Database::open(ls);
        // Started and connected: the kill test times its kill from here.
        out << "pronto\n";
        out.flush();
        balcora::platform::AmbienteReal ambiente;
        closing::GravacaoVenda g(*banco, *local, terminal, "127.0.0.1", pasta, ambiente);
        const int vendedor = data::somentenumeros(terminal).toInt();
        g.resolvePendente();
        for (int i = 0; vendas == 0 || i < vendas; ++i) {
            if (local->scalar("SELECT count(*) FROM venda").toInt() == 0)
                novaVenda(*local, local->scalar("SELECT coalesce(max(k), 0) FROM iniciadas").toInt() + 1);
            closing::DadosFechamento d;
            d.Venda_Codigo_Cliente = local->scalar("SELECT codigocli FROM venda").toInt();
            d.Venda_Vendedor_Codigo = vendedor;
            d.Venda_Total_Bruto = d.vltotal = local->scalar("SELECT sum(liquido) FROM venda").toDouble();
            d.turno_numero = vendedor;
            d.identificador = data::proximomovimento(*banco);
            const closing::VendaGravada v = g.fechacupom(d);
            out << v.numero << "\n";
            out.flush();
        }
    } catch (const std::exception& e) {
        out << "ERR " << e.what() << "\n";
        return 1;
    }
    return 0;
}
