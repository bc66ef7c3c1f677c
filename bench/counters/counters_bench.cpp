// Counter draws per second with 1 and 4 terminals (processes) drawing at
// once, against a bare "update ... returning" loop through the QtSql
// driver, in the same run.
//   counters_bench [draws per process]      (default 2000)

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>
#include <cstdio>
#include <iostream>

#include "../common/benchdb.h"
#include "data/contadores.h"
#include "data/schemabuilder.h"

using namespace balcora;

namespace {

// Settings are flattened into arguments that settingsFrom reads back in the same order, with the
// first word choosing the backend.
QStringList settingsArgs(const data::ConnectionSettings& s) {
    if (s.backend == data::Backend::SQLite) return {"sqlite", s.file};
    return {"pg", s.host, QString::number(s.port), s.database, s.user, s.schema};
}

// The arguments are consumed from the front, and anything but "sqlite" is read as PostgreSQL.
data::ConnectionSettings settingsFrom(QStringList& a) {
    data::ConnectionSettings s;
    if (a.takeFirst() == "sqlite") {
        s.file = a.takeFirst();
        return s;
    }
    s.backend = data::Backend::PostgreSQL;
    s.host = a.takeFirst();
    s.port = a.takeFirst().toInt();
    s.database = a.takeFirst();
    s.user = a.takeFirst();
    s.schema = a.takeFirst();
    return s;
}

// A worker: connects, says "ready", waits for a line, draws, exits.
int worker(QStringList a) {
    // The kind comes first and the draw count last, so the settings in between are what
    // settingsFrom sees.
    const QString kind = a.takeFirst();
    const int draws = a.takeLast().toInt();
    const data::ConnectionSettings s = settingsFrom(a);
    auto db = data::Database::open(s);
    // The bare loop: one statement per draw on a connection of its own.
    QSqlDatabase bare;
    QSqlQuery q;
    if (kind == "bare") {
        // The bare worker destroys the layer's Database before opening its own connection, so it
        // draws through one connection only.
        db.reset();
        bare = bench::bareConnection(s);
        q = QSqlQuery(bare);
        q.prepare("update sistema set CUPOM_Numero_sequencial=CUPOM_Numero_sequencial+1 "
                  "returning CUPOM_Numero_sequencial");
    }
    // endl flushes, so the parent sees the line through the pipe; the draws begin once any line
    // arrives.
    std::cout << "ready" << std::endl;
    std::string go;
    std::getline(std::cin, go);
    for (int i = 0; i < draws; ++i) {
        if (kind == "bare") {
            // A draw counts only when the update succeeds and returns a row.
            if (!q.exec() || !q.next()) qFatal("bare draw: %s", qPrintable(q.lastError().text()));
        } else {
            data::proximonumero(*db, data::Contador::Cupom);
        }
    }
    return 0;
}

// Wall time for `procs` workers of `kind` to draw `draws` numbers each.
double run(const data::ConnectionSettings& s, const QString& kind, int procs, int draws) {
    {
        // Each run rewrites the single counter row at 0, so the balcora and bare runs on the same
        // database start alike.
        auto db = data::Database::open(s);
        data::applySchema(*db, db->catalog(), "banco");
        db->exec("DELETE FROM sistema");
        db->exec("INSERT INTO sistema (codigo, CUPOM_Numero_sequencial) VALUES (1, 0)");
    }
    std::vector<std::unique_ptr<QProcess>> ps;
    for (int i = 0; i < procs; ++i) {
        ps.push_back(std::make_unique<QProcess>());
        // The arguments are "worker", the kind, the settings and then the count, matching how
        // worker takes them apart.
        ps.back()->start(QCoreApplication::applicationFilePath(),
                         QStringList{"worker", kind} + settingsArgs(s) + QStringList{QString::number(draws)});
    }
    // The timer starts only after every worker is connected and has said it is ready.
    for (auto& p : ps)
        while (!p->canReadLine()) p->waitForReadyRead(10000);
    QElapsedTimer t;
    t.start();
    for (auto& p : ps) p->write("go\n");
    for (auto& p : ps) p->waitForFinished(600000);
    // The result is the seconds from the first "go" until the last worker exits.
    return t.elapsed() / 1000.0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (!args.isEmpty() && args.first() == "worker") return worker(args.mid(1));
    const int draws = args.isEmpty() ? 2000 : args.first().toInt();
    QTemporaryDir dir;
    QTextStream out(stdout);
    out << "counter draws per second (" << draws << " per process; ratio = balcora / bare update...returning)\n";
    out << "| backend | processes | balcora draws/s | bare draws/s | ratio |\n|---|---|---|---|---|\n";
    for (data::Backend b : {data::Backend::PostgreSQL, data::Backend::SQLite}) {
        if (b == data::Backend::PostgreSQL && !bench::cluster()) {
            out << "| PostgreSQL | | (no cluster: run scripts/bench) | | |\n";
            continue;
        }
        for (int procs : {1, 4}) {
            // A fresh database is made for each process count, and both kinds then share it.
            const auto s = bench::freshDatabase(b, "bench_counters", dir);
            const double ours = run(s, "balcora", procs, draws);
            const double bare = run(s, "bare", procs, draws);
            // For example, 4 processes × 2000 draws = 8000, and in 4 s that is 2000 draws per
            // second. The ratio of bare time to our time equals our rate over the bare one.
            const double total = double(procs) * draws;
            out << "| " << bench::backendName(b) << " | " << procs << " | " << qint64(total / ours) << " | "
                << qint64(total / bare) << " | " << QString::number(bare / ours, 'f', 2) << " |\n";
            out.flush();
        }
    }
    return 0;
}
