// balcora-admin: the integrator's tool. Creates the shop's shared tables,
// builds a demo shop, imports products and fills synthetic catalogues.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTextStream>
#include <cstdio>

#include "catalogue.h"
#include "data/schemabuilder.h"
#include "demoshop.h"
#include "schemas.h"
#include "shopkey.h"
#include "importproducts.h"
#include "target.h"

using namespace balcora;

namespace {

QTextStream out(stdout);
QTextStream err(stderr);

const char* const kUsage =
    "usage: balcora-admin COMMAND [options]\n"
    "  init TARGET [--shop-key FILE]    create every shared table, column and index (idempotent);\n"
    "                                   the shop key of the file requests: kept in FILE (made\n"
    "                                   owner-only when missing) and, with --workdir, in the\n"
    "                                   terminal's path (made when it has none)\n"
    "  demo FOLDER                      create a working folder with a demo shop in it\n"
    "  demo-data TARGET                 fill an empty shared database with the demo shop's data\n"
    "  schemas FOLDER                   copy the NFC-e schemas of BALCORA_NFE_SCHEMAS (or of\n"
    "                                   the installed package) into FOLDER/Schemas (demo too)\n"
    "  import-products FILE.csv TARGET  import products (see docs/import-products.md)\n"
    "  catalogue N TARGET               add N synthetic products (benchmarks)\n"
    "TARGET is one of:\n"
    "  --folder DIR                     a local banco (SQLite) in DIR\n"
    "  --workdir DIR                    the banco used by the terminal working in DIR\n"
    "  --pg-host H [--pg-port P] --pg-database D --pg-user U [--pg-schema S]\n"
    "                                   a PostgreSQL server; password in BALCORA_PG_PASSWORD\n";

int usage() {
    err << kUsage;
    return 2;
}

// A progress bar on the terminal, redrawn in place.
void progressBar(qint64 done, qint64 total) {
    const int width = 40;
    const int filled = total > 0 ? int(width * done / total) : width;
    err << "\r[" << QString(filled, '#') << QString(width - filled, ' ') << "] " << done << "/"
        << total;
    if (done >= total) err << "\n";
    err.flush();
}

// The value after `name`, taken out of `args`; empty when not there.
QString takeValue(QStringList& args, const QString& name) {
    const int i = args.indexOf(name);
    if (i < 0 || i + 1 >= args.size()) return {};
    const QString value = args.at(i + 1);
    args.remove(i, 2);
    return value;
}

int runInit(QStringList args) {
    if (args.contains("--shop-key") && args.indexOf("--shop-key") + 1 >= args.size()) return usage();
    const QString keyFile = takeValue(args, "--shop-key");
    const int w = args.indexOf("--workdir");
    const QString workdir = w >= 0 ? args.value(w + 1) : QString();
    auto settings = admin::parseTarget(args);
    if (!args.isEmpty()) return usage();
    auto db = admin::openTarget(settings);
    auto r = data::applySchema(*db, db->catalog(), "banco");
    out << "tables created: " << r.tablesCreated << ", columns added: " << r.columnsAdded
        << ", indexes created: " << r.indexesCreated << "\n";
    const admin::ShopKeyOutcome key = admin::ensureShopKey(keyFile, workdir);
    (key.ok ? out : err) << key.message << "\n";
    return key.ok ? 0 : 1;
}

int runSchemas(const QString& folder) {
    const QString source = admin::downloadedSchemaFolder();
    if (source.isEmpty()) {
        err << "no schema folder: set BALCORA_NFE_SCHEMAS (run scripts/schemas) or install the package\n";
        return 1;
    }
    QString why;
    if (!admin::copySchemas(source, folder, &why)) {
        err << "schemas: " << why << "\n";
        return 1;
    }
    out << "schemas copied to " << QDir(folder).filePath("Schemas") << "\n";
    return 0;
}

int runDemo(QStringList args) {
    if (args.size() != 1) return usage();
    if (!admin::createDemoShop(args[0], out)) out << "the folder already has a terminal: " << args[0] << "\n";
    else if (!admin::downloadedSchemaFolder().isEmpty()) return runSchemas(args[0]);
    return 0;
}

int runDemoData(QStringList args) {
    auto settings = admin::parseTarget(args);
    if (!args.isEmpty()) return usage();
    auto db = admin::openTarget(settings);
    data::applySchema(*db, db->catalog(), "banco");
    if (db->scalar("SELECT count(*) FROM sistema").toInt() > 0) {
        err << "the shared database already has a shop\n";
        return 1;
    }
    admin::seedDemoShared(*db);
    out << "demo shop: " << db->scalar("SELECT count(*) FROM produtos").toInt() << " products\n";
    return 0;
}

int runImport(QStringList args) {
    auto settings = admin::parseTarget(args);
    if (args.size() != 1) return usage();
    // The whole file is read and checked before the database is created
    // or opened: a wrong file leaves the target as it was.
    const admin::ProductFile file = admin::readProductFile(args[0]);
    admin::ImportResult r;
    if (file.errors.isEmpty()) {
        auto db = admin::openTarget(settings);
        data::applySchema(*db, db->catalog(), "banco");
        r = admin::importProducts(*db, file, progressBar);
    } else {
        r.errors = file.errors;
        r.badRows = file.badRows;
    }
    for (const QString& e : r.errors) err << e << "\n";
    if (!r.errors.isEmpty()) {
        if (r.badRows > 0) err << r.badRows << " bad rows: ";
        err << "nothing was imported\n";
        return 1;
    }
    out << r.imported << " products imported\n";
    return 0;
}

int runCatalogue(QStringList args) {
    auto settings = admin::parseTarget(args);
    bool ok = false;
    const qint64 n = args.size() == 1 ? args[0].toLongLong(&ok) : 0;
    if (!ok || n <= 0) return usage();
    auto db = admin::openTarget(settings);
    data::applySchema(*db, db->catalog(), "banco");
    QElapsedTimer t;
    t.start();
    const qint64 rows = admin::insertCatalogue(*db, n, [n](qint64 done) { progressBar(done, n); });
    data::resyncKeySequences(*db, "banco");
    const double s = t.elapsed() / 1000.0;
    out << rows << " products in " << QString::number(s, 'f', 2) << " s ("
        << qint64(rows / std::max(s, 0.001)) << " rows/s)\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) return usage();
    const QString command = args.takeFirst();
    try {
        if (command == "init") return runInit(args);
        if (command == "demo") return runDemo(args);
        if (command == "demo-data") return runDemoData(args);
        if (command == "schemas") return args.size() == 1 ? runSchemas(args[0]) : usage();
        if (command == "import-products") return runImport(args);
        if (command == "catalogue") return runCatalogue(args);
    } catch (const data::DatabaseError& e) {
        err << "database error: " << e.message() << "\n";
        return 1;
    } catch (const std::exception& e) {
        err << "error: " << e.what() << "\n";
        return 1;
    }
    return usage();
}
