#pragma once
// The connection to one database (the shop's shared `banco` or the terminal's
// local `dblocal`), on SQLite or PostgreSQL, with one behaviour on both.
//
// Every value reaches the database as a bound parameter: callers write SQL
// with `?` placeholders and pass the values apart. Errors are raised as
// DatabaseError with the database's own text, so a screen can show it.
//
// A connection to a server that is lost raises ConexaoPerdida and is opened
// again on its next use, with a bounded wait. Nothing is ever replayed inside
// a transaction: a transaction that lost its connection fails whole, and only
// a query outside any transaction is run once more on the new connection.
//
// Thread: a Database belongs to the thread that opened it (QtSql's rule).

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

class QSqlQuery;

namespace balcora::data {

class SchemaCatalog;
struct BoundStatement;

enum class Backend { SQLite, PostgreSQL };

struct ConnectionSettings {
    Backend backend = Backend::SQLite;
    QString file;  // SQLite: the database file; created when missing
    // PostgreSQL:
    QString host;  // address, host name or the folder of a unix socket
    int port = 5432;
    QString database;
    QString user;
    QString password;  // never logged nor shown
    QString schema;    // optional search_path (tests use one schema each)
};

// A failed statement or connection. what() is the database's message;
// statement() the SQL that failed (without its values, which may be secret).
class DatabaseError : public std::runtime_error {
public:
    DatabaseError(const QString& message, QString statement = {});
    QString message() const { return QString::fromUtf8(what()); }
    const QString& statement() const { return statement_; }

private:
    QString statement_;
};

// The connection to the shop's database server was lost (server stopped or
// restarted, network down). what() is the operator's message in Portuguese,
// naming the server and the moment the loss was noticed. The connection is
// opened again on the next use; a transaction under way is lost whole.
class ConexaoPerdida : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};

// One row of a result: values by position or by column name (names compare
// without regard to case, as PostgreSQL folds unquoted names to lower case).
class Row {
public:
    Row(std::shared_ptr<const QStringList> names, QVariantList values)
        : names_(std::move(names)), values_(std::move(values)) {}
    const QVariant& at(int i) const { return values_.at(i); }
    QVariant value(const QString& name) const;  // invalid QVariant for an unknown name
    QVariant operator[](const QString& name) const { return value(name); }
    int size() const { return int(values_.size()); }
    const QStringList& names() const { return *names_; }

private:
    std::shared_ptr<const QStringList> names_;
    QVariantList values_;
};

using Rows = std::vector<Row>;

// A column and its value for the insert and update builders.
using Values = std::vector<std::pair<QString, QVariant>>;

// A prepared statement kept for repeated use with new values each time
// (bulk imports). REQUIRES: the Database outlives it.
class Prepared {
public:
    ~Prepared();
    Prepared(Prepared&&) noexcept;
    int exec(const QVariantList& params);

private:
    friend class Database;
    struct Impl;
    explicit Prepared(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

class Database {
public:
    // Opens the connection; raises DatabaseError with the driver's reason.
    // SQLite files are created readable by their owner only, in WAL mode
    // with a busy time-out, so several terminal processes on one machine
    // can share them.
    static std::unique_ptr<Database> open(const ConnectionSettings& settings);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    Backend backend() const { return backend_; }
    const ConnectionSettings& settings() const { return settings_; }

    // Runs one statement; returns the number of rows it changed.
    int exec(const QString& sql, const QVariantList& params = {});
    // Runs `statements` one after the other and returns how many rows each
    // changed. On PostgreSQL they go to the server back to back, without
    // waiting for each answer (libpq's pipeline), so a sale of a hundred
    // lines costs a few round trips instead of hundreds. The first failure
    // raises DatabaseError; the statements after it did not run.
    // REQUIRES: a transaction is open (a failure leaves it to be rolled back).
    std::vector<int> execAll(const std::vector<BoundStatement>& statements);
    // Runs a query and returns every row.
    Rows select(const QString& sql, const QVariantList& params = {});
    std::optional<Row> selectOne(const QString& sql, const QVariantList& params = {});
    // First column of the first row; an invalid QVariant when there is none.
    QVariant scalar(const QString& sql, const QVariantList& params = {});
    Prepared prepare(const QString& sql);
    // An INSERT of `columns` into `table` prepared once for many rows; each
    // run takes the values in column order and cuts texts to their width.
    Prepared prepareInsert(const QString& table, const QStringList& columns);

    // Insert and update with generated SQL: names quoted where the database
    // reserves them, texts cut to the column's width (see SchemaCatalog).
    int insert(const QString& table, const Values& values);
    int update(const QString& table, const Values& values, const QString& where,
               const QVariantList& whereParams = {});

    // The schema that gives column widths; the standard one by default.
    const SchemaCatalog& catalog() const { return *catalog_; }
    void setCatalog(const SchemaCatalog& catalog) { catalog_ = &catalog; }

    bool inTransaction() const { return inTransaction_; }
    bool tableExists(const QString& table);
    QStringList columnsOf(const QString& table);  // lower case

    // Value as it is handed to the driver: dates and times as ISO texts on
    // SQLite, so that they compare as the same texts everywhere.
    QVariant toDriver(const QVariant& v) const;

    // `expressao` (a text column) in the order a Brazilian reader expects
    // (JOÃO before JORGE, accents after their letter), for ORDER BY and for
    // the comparisons that page along that order. SQLite gets the
    // collation "PTBR" of each connection; PostgreSQL the Portuguese ICU or
    // system collation of its server, found at the first call (the
    // expression as it stands when the server has none).
    QString ordemTexto(const QString& expressao);

private:
    friend class Transaction;
    Database(QString connectionName, ConnectionSettings settings);
    void runRaw(const QString& sql);  // no values; for BEGIN/COMMIT/SET
    QSqlDatabase handle() const;
    void startSession();  // the settings every new connection gets
    // A failed statement: marks the connection lost when it is, then raises.
    [[noreturn]] void fail(const QSqlQuery& q, const QString& sql);
    [[noreturn]] void lost();
    // Before a statement: a connection found lost is opened again (outside
    // a transaction only; inside one, the transaction is gone).
    void reconnectIfLost();
    Rows selectOnce(const QString& sql, const QVariantList& params);
    // PostgreSQL: the statement prepared once on this connection and kept
    // (a prepare and its release are two round trips of their own). The
    // cache is emptied with the connection.
    QSqlQuery& preparado(const QString& sql);
    void esquecePreparados();
    std::vector<int> execPipeline(const std::vector<BoundStatement>& statements);

    QString connectionName_;
    ConnectionSettings settings_;
    Backend backend_;
    const SchemaCatalog* catalog_;
    bool inTransaction_ = false;
    QDateTime lostAt_;  // invalid while the connection works
    std::optional<QString> colacao_;  // PostgreSQL: the collation found, quoted; empty for none
    std::map<QString, std::unique_ptr<QSqlQuery>> preparados_;
};

}  // namespace balcora::data
