// How fast balcora-admin fills a catalogue, against the same rows put in
// through the bare QtSql driver (one prepared INSERT, the same transaction
// size) into an identical schema, in the same run.
//   catalogue_bench [N]      (default 1,000,000)

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>

#include "../common/benchdb.h"
#include "catalogue.h"
#include "data/schemabuilder.h"
#include "data/sqltext.h"

using namespace balcora;

namespace {

QTextStream out(stdout);

// Schema creation happens before the timer starts, so only insertCatalogue's work is measured; the
// result is in seconds.
double balcoraRun(const data::ConnectionSettings& s, qint64 n) {
    auto db = data::Database::open(s);
    data::applySchema(*db, db->catalog(), "banco");
    QElapsedTimer t;
    t.start();
    admin::insertCatalogue(*db, n);
    return t.elapsed() / 1000.0;
}

// The same rows through QtSql directly: no layer, no value conversion.
double bareRun(const data::ConnectionSettings& s, qint64 n) {
    {
        // The block closes the layer's connection before the bare one is opened.
        auto db = data::Database::open(s);  // only to create the schema
        data::applySchema(*db, db->catalog(), "banco");
    }
    QSqlDatabase db = bench::bareConnection(s);
    QSqlQuery q(db);
    if (s.backend == data::Backend::SQLite) {
        q.exec("PRAGMA journal_mode=WAL");
        q.exec("PRAGMA synchronous=FULL");
    }
    QStringList names, marks;
    // There is one column name and one placeholder per catalogue column, in the order
    // catalogueProduct returns its values, which the positional binding below relies on.
    for (const QString& c : admin::catalogueColumns()) {
        names << data::sqlName(c);
        marks << "?";
    }
    q.prepare("INSERT INTO produtos (" + names.join(", ") + ") VALUES (" + marks.join(", ") + ")");
    QElapsedTimer t;
    t.start();
    // The inner loop advances `done` itself and commits every 5000 rows, so n = 12000 gives
    // transactions of 5000, 5000 and 2000.
    for (qint64 done = 0; done < n;) {
        db.transaction();
        for (const qint64 end = std::min(n, done + 5000); done < end; ++done) {
            // Products are numbered from 1.
            const QVariantList v = admin::catalogueProduct(done + 1);
            for (int i = 0; i < v.size(); ++i) q.bindValue(i, v[i]);
            if (!q.exec()) qFatal("bare insert: %s", qPrintable(q.lastError().text()));
        }
        db.commit();
    }
    // The time is read before the query is finished and the connection closed, so teardown is not
    // counted.
    const double s2 = t.elapsed() / 1000.0;
    q.finish();
    db.close();
    db = QSqlDatabase();
    // "bare" is bareConnection's default name.
    QSqlDatabase::removeDatabase("bare");
    return s2;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const qint64 n = argc > 1 ? QByteArray(argv[1]).toLongLong() : 1000000;
    QTemporaryDir dir;
    out << "catalogue of " << n << " products (rows/s; ratio = balcora-admin / bare driver)\n";
    out << "| backend | balcora-admin rows/s | bare driver rows/s | ratio |\n|---|---|---|---|\n";
    for (data::Backend b : {data::Backend::SQLite, data::Backend::PostgreSQL}) {
        if (b == data::Backend::PostgreSQL && !bench::cluster()) {
            out << "| PostgreSQL | (no cluster: run scripts/bench) | | |\n";
            continue;
        }
        // The bare run goes first, and each run gets its own fresh database.
        const double bare = bareRun(bench::freshDatabase(b, "bench_bare", dir), n);
        const double ours = balcoraRun(bench::freshDatabase(b, "bench_balcora", dir), n);
        // Rows per second is n over seconds, so 1,000,000 rows in 20 s gives 50000. The ratio of
        // bare time to our time equals our rate over the bare rate.
        out << "| " << bench::backendName(b) << " | " << qint64(n / ours) << " | " << qint64(n / bare)
            << " | " << QString::number(bare / ours, 'f', 2) << " |\n";
        out.flush();
    }
    return 0;
}
