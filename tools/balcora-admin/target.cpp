#include "target.h"

#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <stdexcept>

#include "app/tdm.h"

namespace balcora::admin {

namespace {

QString takeOption(QStringList& args, const QString& name) {
    const int i = args.indexOf(name);
    if (i < 0) return {};
    if (i + 1 >= args.size()) throw std::runtime_error(("missing value after " + name).toStdString());
    const QString value = args.at(i + 1);
    args.remove(i, 2);
    return value;
}

}  // namespace

data::ConnectionSettings parseTarget(QStringList& args) {
    const QString folder = takeOption(args, "--folder");
    const QString workdir = takeOption(args, "--workdir");
    data::ConnectionSettings s;
    s.host = takeOption(args, "--pg-host");
    const QString port = takeOption(args, "--pg-port");
    s.database = takeOption(args, "--pg-database");
    s.user = takeOption(args, "--pg-user");
    s.schema = takeOption(args, "--pg-schema");
    const int given = !folder.isEmpty() + !workdir.isEmpty() + !s.host.isEmpty();
    if (given != 1)
        throw std::runtime_error("give exactly one of --folder, --workdir or --pg-host");
    if (!folder.isEmpty()) {
        s.backend = data::Backend::SQLite;
        s.file = QDir(folder).filePath(app::kSharedDatabaseFile);
        return s;
    }
    if (!workdir.isEmpty()) {
        // The terminal's own settings, read as they are: a folder without a
        // terminal is an error, not a new terminal.
        const QString localFile = QDir(workdir).filePath(app::kLocalDatabaseFile);
        if (!QFileInfo::exists(localFile))
            throw std::runtime_error(
                ("the folder has no terminal: " + QDir::toNativeSeparators(workdir)).toStdString());
        data::ConnectionSettings local;
        local.backend = data::Backend::SQLite;
        local.file = localFile;
        auto path = data::Database::open(local)->selectOne("SELECT * FROM path");
        if (!path) throw std::runtime_error("the terminal's path table is empty");
        return app::sharedSettings(*path);
    }
    s.backend = data::Backend::PostgreSQL;
    if (!port.isEmpty()) s.port = port.toInt();
    if (s.database.isEmpty() || s.user.isEmpty())
        throw std::runtime_error("--pg-database and --pg-user are needed with --pg-host");
    s.password = QProcessEnvironment::systemEnvironment().value("BALCORA_PG_PASSWORD");
    return s;
}

std::unique_ptr<data::Database> openTarget(const data::ConnectionSettings& settings) {
    if (settings.backend == data::Backend::SQLite)
        QDir().mkpath(QFileInfo(settings.file).absolutePath());
    return data::Database::open(settings);
}

}  // namespace balcora::admin
