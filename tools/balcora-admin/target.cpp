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
        QDir().mkpath(folder);
        s.backend = data::Backend::SQLite;
        s.file = QDir(folder).filePath(app::kSharedDatabaseFile);
        return s;
    }
    if (!workdir.isEmpty()) {
        auto local = app::Tdm::openLocal(workdir);
        auto path = local->selectOne("SELECT * FROM path");
        s = app::sharedSettings(*path);
        if (s.backend == data::Backend::SQLite) QDir().mkpath(QFileInfo(s.file).absolutePath());
        return s;
    }
    s.backend = data::Backend::PostgreSQL;
    if (!port.isEmpty()) s.port = port.toInt();
    if (s.database.isEmpty() || s.user.isEmpty())
        throw std::runtime_error("--pg-database and --pg-user are needed with --pg-host");
    s.password = QProcessEnvironment::systemEnvironment().value("BALCORA_PG_PASSWORD");
    return s;
}

}  // namespace balcora::admin
