// Recording a finished sale (fechacupom) of 1, 10 and 100 items with two
// payments, against the same statements run through the bare QtSql driver
// in one transaction, each prepared as a plain program would; then sales
// per second with 1 and 4 terminals recording at once on PostgreSQL, each
// terminal selling ten products of its own (as shops do), and beside it all
// of them selling the same ten.
//   closing_bench [repetitions] [sales per terminal]     (default 30, 100)

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <iostream>

#include "../common/benchdb.h"
#include "closing/fechacupom.h"
#include "data/contadores.h"
#include "data/schemabuilder.h"
#include "data/transaction.h"

using namespace balcora;

namespace {

// The shop: 100 products, a cash and a card form, the counters at zero.
void preparaBanco(data::Database& banco) {
    // The counter row starts at zero. Products 1 to 100 cover the ten per terminal that the
    // concurrent runs use, at most 1 to 40 with four terminals.
    data::applySchema(banco, banco.catalog(), "banco");
    banco.exec("INSERT INTO sistema (codigo, CUPOM_Numero_sequencial, movimento) VALUES (1, 0, 0)");
    data::Transaction tx(banco);
    for (int i = 1; i <= 100; ++i)
        banco.insert("produtos", {{"codigo", i}, {"ref", QStringLiteral("R%1").arg(i)},
                                  {"descricao", QStringLiteral("PRODUTO %1").arg(i)}, {"un", "UN"},
                                  {"venda", 2.5}, {"custo", 1.0}, {"qtde", 1000000.0}});
    banco.insert("formas", {{"codigo", 1}, {"descricao", "DINHEIRO"}, {"evento", 0}});
    banco.insert("formas", {{"codigo", 2}, {"descricao", "CARTAO"}, {"evento", 2}});
    tx.commit();
}

// A sale of `itens` lines in the local tables, products `primeiro` on,
// paid half in cash, half by card.
closing::DadosFechamento vendaLocal(data::Database& local, int itens, int primeiro = 1) {
    data::Transaction tx(local);
    // Each line is 2 units at 2.5, so 5.0 a line, which the total below assumes: 10 items give
    // 50.0, split 25.0 cash and 25.0 card.
    for (int i = primeiro; i < primeiro + itens; ++i)
        local.insert("venda", {{"codigo", i}, {"ref", QStringLiteral("R%1").arg(i)},
                               {"descricao", "PRODUTO"}, {"un", "UN"}, {"qtde", 2.0},
                               {"valor", 2.5}, {"preco", 2.5}, {"bruto", 5.0}, {"liquido", 5.0},
                               {"liquidou", 2.5}, {"custo", 1.0}, {"tipo", 0}});
    const double total = 5.0 * itens;
    local.insert("venda1", {{"forma", "DINHEIRO"}, {"evento", 0}, {"valor", total / 2},
                            {"saldo", total / 2}, {"pgto", true}});
    local.insert("venda1", {{"forma", "CARTAO"}, {"evento", 2}, {"valor", total / 2},
                            {"saldo", total / 2}, {"pgto", true}});
    tx.commit();
    closing::DadosFechamento d;
    // Only the gross and sale totals and the shift are set here; the caller adds the
    // identificador.
    d.Venda_Total_Bruto = d.vltotal = total;
    d.turno_numero = 1;
    return d;
}

double mediana(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Median ms of fechacupom and of the bare run of the same statements.
std::pair<double, double> mede(const data::ConnectionSettings& s, const QString& pasta, int itens,
                               int repeticoes) {
    auto banco = data::Database::open(s);
    data::ConnectionSettings ls;
    ls.file = pasta + "/dblocal.db";
    auto local = data::Database::open(ls);
    platform::AmbienteReal mundo;
    // One recorder serves all repetitions, working on the shared database and the local file in
    // `pasta`.
    closing::GravacaoVenda g(*banco, *local, "BENCH", "127.0.0.1", pasta, mundo);
    std::vector<double> nossos, nus;
    QSqlDatabase nua = bench::bareConnection(s, "nua");
    for (int r = 0; r < repeticoes; ++r) {
        closing::DadosFechamento d = vendaLocal(*local, itens);
        // The movement number is drawn before the timer starts, so fechacupom's time leaves out
        // this draw.
        d.identificador = data::proximomovimento(*banco);
        QElapsedTimer t;
        t.start();
        g.fechacupom(d);
        nossos.push_back(t.nsecsElapsed() / 1e6);

        // The same sale's statements, numbers drawn beforehand, through the driver.
        vendaLocal(*local, itens);
        const int numero = data::proximonumero(*banco, data::Contador::Cupom);
        const double movimento = data::proximomovimento(*banco);
        const data::StatementBatch lote = g.montaVenda(d, numero, movimento, {});
        t.restart();
        nua.transaction();
        // A new query is prepared for each statement inside the one transaction, and each
        // parameter is converted by the layer's toDriver before binding.
        for (const auto& i : lote.statements()) {
            QSqlQuery q(nua);
            q.prepare(i.statement.sql);
            for (int k = 0; k < i.statement.params.size(); ++k)
                q.bindValue(k, banco->toDriver(i.statement.params[k]));
            if (!q.exec()) qFatal("bare: %s", qPrintable(q.lastError().text()));
        }
        nua.commit();
        nus.push_back(t.nsecsElapsed() / 1e6);
        // Emptying the local tables after each repetition keeps the next vendaLocal from adding to
        // leftover lines.
        local->exec("DELETE FROM venda");
        local->exec("DELETE FROM venda1");
    }
    nua.close();
    nua = QSqlDatabase();
    QSqlDatabase::removeDatabase("nua");
    return {mediana(nossos), mediana(nus)};
}

// The values come in the order terminal reads them, at positions 1 to 5 after "terminal".
QStringList argumentos(const data::ConnectionSettings& s) {
    return {s.host, QString::number(s.port), s.database, s.user, s.schema};
}

// A terminal of its own: records `vendas` sales of 10 items after "go",
// of products 1 to 10, or of ten products of its own (`proprios`).
int terminal(const QStringList& a) {
    data::ConnectionSettings s;
    s.backend = data::Backend::PostgreSQL;
    s.host = a[1];
    s.port = a[2].toInt();
    s.database = a[3];
    s.user = a[4];
    s.schema = a[5];
    const QString pasta = a[6];
    const int vendas = a[7].toInt();
    // The folder's last character is the terminal's index. With "proprios", terminal 0 sells
    // products 1 to 10 and terminal 3 sells 31 to 40; with "mesmos", every terminal sells 1 to 10.
    const int primeiro = a[8] == "proprios" ? 1 + 10 * a[6].right(1).toInt() : 1;
    auto banco = data::Database::open(s);
    data::ConnectionSettings ls;
    ls.file = pasta + "/dblocal.db";
    auto local = data::Database::open(ls);
    // Each terminal creates its local tables in its own folder, which vendasPorSegundo makes new.
    data::applySchema(*local, local->catalog(), "dblocal");
    platform::AmbienteReal mundo;
    // The terminal is named after the same index digit, for example "T2".
    closing::GravacaoVenda g(*banco, *local, "T" + pasta.right(1), "127.0.0.1", pasta, mundo);
    // endl flushes, so the parent, reading the pipe line by line, sees "ready" only after the
    // connections are open. The sales start on the first line of input.
    std::cout << "ready" << std::endl;
    std::string go;
    std::getline(std::cin, go);
    for (int i = 0; i < vendas; ++i) {
        closing::DadosFechamento d = vendaLocal(*local, 10, primeiro);
        d.identificador = data::proximomovimento(*banco);
        g.fechacupom(d);
    }
    return 0;
}

double vendasPorSegundo(const data::ConnectionSettings& s, int terminais, int vendas, bool proprios) {
    QTemporaryDir dir;
    std::vector<std::unique_ptr<QProcess>> ps;
    for (int i = 0; i < terminais; ++i) {
        const QString pasta = dir.filePath(QString::number(i));
        // The temp subfolder is made the same way main makes it for the single-terminal runs.
        QDir().mkpath(pasta + "/temp");
        ps.push_back(std::make_unique<QProcess>());
        ps.back()->start(QCoreApplication::applicationFilePath(),
                         QStringList{"terminal"} + argumentos(s) + QStringList{pasta, QString::number(vendas), proprios ? "proprios" : "mesmos"});
    }
    // The parent waits, ten seconds at a time, until every terminal has printed its line, so
    // process start and connecting fall outside the timed span.
    for (auto& p : ps)
        while (!p->canReadLine()) p->waitForReadyRead(10000);
    QElapsedTimer t;
    t.start();
    for (auto& p : ps) p->write("go\n");
    // Each process is given up to ten minutes to finish.
    for (auto& p : ps) p->waitForFinished(600000);
    // For example, 4 terminals × 100 sales in 8 s give 50 sales per second.
    return terminais * vendas / (t.elapsed() / 1000.0);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    // The same executable, started with "terminal", runs as a child.
    if (!args.isEmpty() && args.first() == "terminal") return terminal(args);
    const int repeticoes = args.size() > 0 ? args[0].toInt() : 30;
    const int vendas = args.size() > 1 ? args[1].toInt() : 100;
    QTextStream out(stdout);
    out << "recording a sale with two payments (median ms; ratio = fechacupom time ÷ bare driver time)\n";
    out << "| backend | items | fechacupom ms | bare statements ms | ratio |\n|---|---|---|---|---|\n";
    for (data::Backend b : {data::Backend::SQLite, data::Backend::PostgreSQL}) {
        if (b == data::Backend::PostgreSQL && !bench::cluster()) continue;
        // Each item count gets a new database and a new local file.
        for (int itens : {1, 10, 100}) {
            QTemporaryDir dir;
            QDir().mkpath(dir.filePath("temp"));
            const auto s = bench::freshDatabase(b, "bench_closing", dir);
            {
                auto banco = data::Database::open(s);
                preparaBanco(*banco);
                data::ConnectionSettings ls;
                ls.file = dir.filePath("dblocal.db");
                auto local = data::Database::open(ls);
                data::applySchema(*local, local->catalog(), "dblocal");
            }
            const auto [nosso, nu] = mede(s, dir.path(), itens, repeticoes);
            out << "| " << bench::backendName(b) << " | " << itens << " | " << QString::number(nosso, 'f', 2)
                << " | " << QString::number(nu, 'f', 2) << " | " << QString::number(nosso / nu, 'f', 2)
                << " |\n";
            out.flush();
        }
    }
    if (bench::cluster()) {
        out << "\nsales per second, 10 items each, PostgreSQL (" << vendas << " sales per terminal; "
               "ratio = sales/s ÷ one terminal's)\n";
        out << "| products | terminals | sales/s | ratio |\n|---|---|---|---|\n";
        for (bool proprios : {true, false}) {
            // The one-terminal run comes first, so `um` is set before the four-terminal ratio:
            // rates of 40 and 120 sales/s give ratios of 1.00 and 3.00.
            double um = 0;
            for (int terminais : {1, 4}) {
                QTemporaryDir dir;
                // freshDatabase drops and recreates the same schema name for each run.
                const auto s = bench::freshDatabase(data::Backend::PostgreSQL, "bench_closing_t", dir);
                {
                    auto banco = data::Database::open(s);
                    preparaBanco(*banco);
                }
                const double v = vendasPorSegundo(s, terminais, vendas, proprios);
                if (terminais == 1) um = v;
                out << "| " << (proprios ? "different per terminal" : "the same ten") << " | " << terminais
                    << " | " << QString::number(v, 'f', 1) << " | " << QString::number(v / um, 'f', 2) << " |\n";
                out.flush();
            }
        }
    }
    return 0;
}
