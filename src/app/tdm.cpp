/*
 * Builds the terminal's data module. It opens the local SQLite database, creating it when needed,
 * reads that database's `path` row and turns the row into connection settings for the shared
 * database, which it then opens. `open` runs these steps in order: temp folder, local database,
 * `path` row, shared settings, and the shared folder when the shared database is SQLite. `adopt`
 * only stores databases opened elsewhere.
 */
#include "app/tdm.h"

#include <QDir>
#include <QFileInfo>

#include "data/schemabuilder.h"

namespace balcora::app {

using data::Backend;
using data::ConnectionSettings;
using data::Database;
using data::DatabaseError;

data::ConnectionSettings sharedSettings(const data::Row& path) {
    ConnectionSettings s;
    // When `local` is true, the shared database is banco.db inside the trimmed `dados` folder, and
    // every server field of the row is ignored.
    if (path["local"].toBool()) {
        s.backend = Backend::SQLite;
        s.file = QDir(path["dados"].toString().trimmed()).filePath(kSharedDatabaseFile);
        return s;
    }
    s.backend = Backend::PostgreSQL;
    s.host = path["ipserver"].toString().trimmed();
    // `ipserver` is preferred; `hostserver` is used only when `ipserver` is blank after trimming.
    if (s.host.isEmpty()) s.host = path["hostserver"].toString().trimmed();
    const QString port = path["portabanco"].toString().trimmed();
    // An empty port keeps the settings' default. "5432" passes, while "0", "70000" and "abc" all
    // raise DatabaseError.
    if (!port.isEmpty()) {
        bool ok = false;
        s.port = port.toInt(&ok);
        if (!ok || s.port <= 0 || s.port > 65535)
            throw DatabaseError(
                QStringLiteral("Porta do servidor de banco de dados inválida: \"%1\"").arg(port));
    }
    s.database = path["banco"].toString().trimmed();
    s.user = path["user"].toString().trimmed();
    // Unlike every other field, the password is not trimmed, so its spaces are kept.
    s.password = path["pw"].toString();
    return s;
}

std::unique_ptr<Database> Tdm::openLocal(const QString& workdir) {
    ConnectionSettings s;
    s.backend = Backend::SQLite;
    s.file = QDir(workdir).filePath(kLocalDatabaseFile);
    auto db = Database::open(s);
    // The schema is applied before the count, so a brand-new file already has its `path` table.
    data::applySchema(*db, db->catalog(), "dblocal");
    // A row is inserted only into an empty table, so an existing configuration is never
    // overwritten.
    if (!db->scalar("SELECT count(*) FROM path").toInt()) {
        db->insert("path", {{"dados", QDir(workdir).filePath("dados")}, {"local", true}});
    }
    return db;
}

std::unique_ptr<Tdm> Tdm::open(const QString& workdir) {
    std::unique_ptr<Tdm> dm(new Tdm);
    dm->workdir_ = QDir(workdir).absolutePath();
    QDir().mkpath(dm->tempDir());
    dm->dblocal_ = openLocal(dm->workdir_);
    auto path = dm->dblocal_->selectOne("SELECT * FROM path");
    if (!path) throw DatabaseError("A tabela path está vazia");
    const ConnectionSettings s = sharedSettings(*path);
    // Only a SQLite shared database needs its folder. Creating it first lets a fresh workdir/dados
    // be opened.
    if (s.backend == Backend::SQLite) QDir().mkpath(QFileInfo(s.file).absolutePath());
    dm->banco_ = Database::open(s);
    return dm;
}

std::unique_ptr<Tdm> Tdm::adopt(const QString& workdir, std::unique_ptr<Database> dblocal,
                                std::unique_ptr<Database> banco) {
    std::unique_ptr<Tdm> dm(new Tdm);
    dm->workdir_ = QDir(workdir).absolutePath();
    QDir().mkpath(dm->tempDir());
    dm->dblocal_ = std::move(dblocal);
    dm->banco_ = std::move(banco);
    return dm;
}

}  // namespace balcora::app
