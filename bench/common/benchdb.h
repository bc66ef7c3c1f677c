#pragma once
// Fresh databases for the benchmarks: a SQLite file in a temporary folder,
// or a new schema in the PostgreSQL cluster that scripts/bench starts
// (BALCORA_TEST_PGHOST/PGPORT/PGDATABASE/PGUSER).

#include <QDir>
#include <QProcessEnvironment>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <optional>

#include "data/database.h"

namespace balcora::bench {

inline std::optional<data::ConnectionSettings> cluster() {
    const auto env = QProcessEnvironment::systemEnvironment();
    if (!env.contains("BALCORA_TEST_PGHOST")) return std::nullopt;
    data::ConnectionSettings s;
    s.backend = data::Backend::PostgreSQL;
    s.host = env.value("BALCORA_TEST_PGHOST");
    s.port = env.value("BALCORA_TEST_PGPORT", "5432").toInt();
    s.database = env.value("BALCORA_TEST_PGDATABASE");
    s.user = env.value("BALCORA_TEST_PGUSER");
    return s;
}

// Settings of a new empty database on `backend`, named `name`.
inline data::ConnectionSettings freshDatabase(data::Backend backend, const QString& name,
                                              const QTemporaryDir& dir) {
    if (backend == data::Backend::SQLite) {
        data::ConnectionSettings s;
        s.file = QDir(dir.path()).filePath(name + ".db");
        QFile::remove(s.file);
        return s;
    }
    data::ConnectionSettings s = *cluster();
    auto admin = data::Database::open(s);
    admin->exec("DROP SCHEMA IF EXISTS " + name + " CASCADE");
    admin->exec("CREATE SCHEMA " + name);
    s.schema = name;
    return s;
}

// A plain QtSql connection named `nome` to the same database, without the
// layer: the baseline the figures are measured against. Remove it with
// QSqlDatabase::removeDatabase(nome) once its handles are gone.
inline QSqlDatabase bareConnection(const data::ConnectionSettings& s, const QString& nome = "bare") {
    QSqlDatabase db = QSqlDatabase::addDatabase(
        s.backend == data::Backend::SQLite ? "QSQLITE" : "QPSQL", nome);
    if (s.backend == data::Backend::SQLite) {
        db.setDatabaseName(s.file);
        db.setConnectOptions("QSQLITE_BUSY_TIMEOUT=15000");
    } else {
        db.setHostName(s.host);
        db.setPort(s.port);
        db.setDatabaseName(s.database);
        db.setUserName(s.user);
    }
    if (!db.open()) qFatal("bare connection: %s", qPrintable(db.lastError().text()));
    if (s.backend == data::Backend::PostgreSQL) QSqlQuery(db).exec("SET search_path TO " + s.schema);
    return db;
}

inline const char* backendName(data::Backend b) {
    return b == data::Backend::SQLite ? "SQLite" : "PostgreSQL";
}

}  // namespace balcora::bench
