// The shift summary (resumoturno) over a shift of N sales paid with three
// forms each, against the bare aggregate query of the same totals by form
// through the QtSql driver, in the same run.
//   cash_bench [sales] [repetitions]     (default 10000, 15)

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>

#include "../common/benchdb.h"
#include "cash/movimento.h"
#include "cash/resumo.h"
#include "data/schemabuilder.h"
#include "data/transaction.h"

using namespace balcora;

namespace {

// Shift 1 of CAIXA01 with `vendas` sales, each one movement line per form
// (cash, card, cheque) as a recorded sale leaves them, a minute apart.
void preparaTurno(data::Database& banco, int vendas) {
    // Everything the shift needs is written into a freshly created schema: the cashier and the
    // open shift row, code 1, which resumoturno is later asked for.
    data::applySchema(banco, banco.catalog(), "banco");
    banco.insert("funcion", {{"codigo", 1}, {"nome", "ANA CAIXA"}});
    banco.insert("pdv", {{"codigo", 1}, {"terminal", "CAIXA01"}, {"dti", QDate(2026, 3, 9)},
                         {"hi", QTime(8, 0)}, {"fechou", false}});
    const cash::Caixa caixa{"CAIXA01", "127.0.0.1", 1};
    const QDateTime inicio(QDate(2026, 3, 9), QTime(8, 0));
    const char* formas[] = {"DINHEIRO", "CARTAO", "CHEQUE"};
    // All 3 × vendas inserts share one transaction, committed once after the loop, so 10000 sales
    // make 30000 rows.
    data::Transaction tx(banco);
    for (int v = 1; v <= vendas; ++v) {
        const QDateTime quando = inicio.addSecs(v * 2);
        for (int f = 0; f < 3; ++f) {
            // The fifth field varies by form and by sale: for sale 9 and the cheque form (f = 2)
            // it is 1.0 + 2 + 2 × 0.01 = 3.02.
            const data::BoundStatement s = cash::lancapdv1Instrucao(
                banco.catalog(), caixa, quando,
                {cash::StatusVendas, v, 0, double(v), 1.0 + f + (v % 7) * 0.01, 0, formas[f],
                 QString(), "VENDA"},
                1);
            // The layer only builds the statement, and it is run here with its own SQL and
            // parameters.
            banco.exec(s.sql, s.params);
        }
    }
    tx.commit();
}

// The vector is taken by value, so sorting leaves the caller's list alone. With an even count it
// returns the upper middle (index 2 of 4 times), and 0 when empty.
double mediana(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const int vendas = args.size() > 0 ? args[0].toInt() : 10000;
    const int repeticoes = args.size() > 1 ? args[1].toInt() : 15;
    QTextStream out(stdout);
    out << "shift summary over " << vendas << " sales x 3 forms (median ms; ratio = resumoturno / bare "
                                              "aggregate)\n";
    out << "| backend | resumoturno ms | bare aggregate ms | ratio |\n|---|---|---|---|\n";
    for (data::Backend b : {data::Backend::SQLite, data::Backend::PostgreSQL}) {
        // PostgreSQL is measured only when the cluster's environment variables are set.
        if (b == data::Backend::PostgreSQL && !bench::cluster()) continue;
        QTemporaryDir dir;
        const auto s = bench::freshDatabase(b, "bench_cash", dir);
        auto banco = data::Database::open(s);
        preparaTurno(*banco, vendas);
        QSqlDatabase nua = bench::bareConnection(s, "nua");
        std::vector<double> nossos, nus;
        // Something from every result is added here so neither side's work goes unused, and a zero
        // at the end aborts the run.
        qint64 controle = 0;
        for (int r = 0; r < repeticoes; ++r) {
            QElapsedTimer t;
            t.start();
            const cash::ResumoTurno resumo = cash::resumoturno(*banco, 1);
            nossos.push_back(t.nsecsElapsed() / 1e6);
            controle += resumo.totais.size();

            t.restart();
            QSqlQuery q(nua);
            // The query is prepared inside the timed span on each repetition. `status IS NULL` is
            // spelled out because `status<>20` alone is unknown for NULL and would drop those
            // rows.
            q.prepare("SELECT forma, sum(entrada)-sum(saida) FROM pdv1 WHERE numero=? AND "
                      "(status IS NULL OR status<>20) GROUP BY forma");
            q.addBindValue(1);
            if (!q.exec()) qFatal("bare aggregate failed");
            while (q.next()) controle += q.value(1).toDouble() > 0;
            nus.push_back(t.nsecsElapsed() / 1e6);
        }
        // The connection is closed, its handle released, and then the named connection removed, so
        // the next backend's loop can add "nua" again.
        nua.close();
        nua = QSqlDatabase();
        QSqlDatabase::removeDatabase("nua");
        const double nosso = mediana(nossos), nu = mediana(nus);
        out << "| " << bench::backendName(b) << " | " << QString::number(nosso, 'f', 1) << " | "
            << QString::number(nu, 'f', 2) << " | " << QString::number(nosso / nu, 'f', 1) << " |\n";
        out.flush();
        if (controle == 0) qFatal("nothing summarised");
    }
    return 0;
}
