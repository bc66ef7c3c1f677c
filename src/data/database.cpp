#include "data/database.h"

#include <QAtomicInt>
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QCollator>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTime>

#include <sqlite3.h>

#include "data/schemacatalog.h"
#include "data/sqltext.h"

namespace balcora::data {

namespace {

QAtomicInt connectionCounter;

QString errorText(const QSqlError& e) {
    QString t = e.databaseText().trimmed();
    if (t.isEmpty()) t = e.driverText().trimmed();
    if (t.isEmpty()) t = e.text().trimmed();
    return t;
}

[[noreturn]] void fail(const QSqlQuery& q, const QString& sql) {
    throw DatabaseError(errorText(q.lastError()), sql);
}

// A new connection to a server that was lost waits at most this long, so a
// terminal whose server is still down gives the operator their screen back.
constexpr int kReconnectSeconds = 4;

// The error says the connection to the server is gone (as opposed to a
// statement the server refused): libpq's own texts, which carry no SQLSTATE,
// and the server's "connection exception" and shutdown classes.
bool connectionLost(Backend backend, const QSqlError& e) {
    if (backend != Backend::PostgreSQL) return false;
    if (e.type() == QSqlError::ConnectionError) return true;
    const QString code = e.nativeErrorCode();
    if (code.startsWith(QLatin1String("08")) || code.startsWith(QLatin1String("57P"))) return true;
    const QString text = e.databaseText() + ' ' + e.driverText();
    for (const char* sign : {"server closed the connection", "no connection to the server",
                             "could not send data to server", "could not receive data from server",
                             "terminating connection", "connection to server"})
        if (text.contains(QLatin1String(sign), Qt::CaseInsensitive)) return true;
    return false;
}

QString quotedIdentifier(const QString& name) {
    QString n = name;
    n.replace('"', "\"\"");
    return '"' + n + '"';
}

// Portuguese text order for SQLite: the collation "PTBR", as Qt compares
// by the Brazilian locale (ICU).
int comparaPortugues(void*, int n1, const void* s1, int n2, const void* s2) {
    static thread_local const QCollator colador(QLocale(QLocale::Portuguese, QLocale::Brazil));
    return colador.compare(QStringView(static_cast<const char16_t*>(s1), n1 / 2),
                           QStringView(static_cast<const char16_t*>(s2), n2 / 2));
}

void registraColacao(const QSqlDatabase& db) {
    const QVariant h = db.driver()->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0) return;
    if (sqlite3* s = *static_cast<sqlite3* const*>(h.data()))
        sqlite3_create_collation(s, "PTBR", SQLITE_UTF16, nullptr, &comparaPortugues);
}

}  // namespace

DatabaseError::DatabaseError(const QString& message, QString statement)
    : std::runtime_error(message.toStdString()), statement_(std::move(statement)) {}

QVariant Row::value(const QString& name) const {
    for (int i = 0; i < names_->size(); ++i)
        if (names_->at(i).compare(name, Qt::CaseInsensitive) == 0) return values_[i];
    return {};
}

// --- Prepared ----------------------------------------------------------------

struct Prepared::Impl {
    const Database* db;
    QSqlQuery query;
    QString sql;
    QString table;  // set for prepared inserts: texts are cut to width
    QStringList columns;
};

Prepared::Prepared(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Prepared::Prepared(Prepared&&) noexcept = default;
Prepared::~Prepared() = default;

int Prepared::exec(const QVariantList& params) {
    for (int i = 0; i < params.size(); ++i) {
        QVariant v = params[i];
        if (!impl_->table.isEmpty() && i < impl_->columns.size() &&
            v.typeId() == QMetaType::QString)
            v = impl_->db->catalog().fit(impl_->table, impl_->columns[i], v.toString());
        impl_->query.bindValue(i, impl_->db->toDriver(v));
    }
    if (!impl_->query.exec()) fail(impl_->query, impl_->sql);
    int n = impl_->query.numRowsAffected();
    impl_->query.finish();
    return n;
}

// --- Database ----------------------------------------------------------------

Database::Database(QString connectionName, ConnectionSettings settings)
    : connectionName_(std::move(connectionName)),
      settings_(std::move(settings)),
      backend_(settings_.backend),
      catalog_(&SchemaCatalog::standard()) {}

Database::~Database() {
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
        if (db.isOpen()) db.close();
    }
    QSqlDatabase::removeDatabase(connectionName_);
}

QSqlDatabase Database::handle() const { return QSqlDatabase::database(connectionName_, false); }

std::unique_ptr<Database> Database::open(const ConnectionSettings& settings) {
    const QString name = QStringLiteral("balcora-%1").arg(connectionCounter.fetchAndAddRelaxed(1));
    std::unique_ptr<Database> result(new Database(name, settings));
    if (settings.backend == Backend::SQLite) {
        if (settings.file.isEmpty()) throw DatabaseError("SQLite: no database file given");
        QFileInfo info(settings.file);
        if (!info.exists()) {
            // Created here so that only its owner may read it: it holds the
            // shop's data and the connection settings with their password.
            QFile f(settings.file);
            if (!f.open(QIODevice::WriteOnly))
                throw DatabaseError(QStringLiteral("Não foi possível criar %1: %2")
                                        .arg(settings.file, f.errorString()));
            f.close();
            f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
        db.setDatabaseName(settings.file);
        db.setConnectOptions("QSQLITE_BUSY_TIMEOUT=15000");
        if (!db.open()) throw DatabaseError(errorText(db.lastError()));
        registraColacao(db);
    } else {
        QSqlDatabase db = QSqlDatabase::addDatabase("QPSQL", name);
        db.setHostName(settings.host);
        db.setPort(settings.port);
        db.setDatabaseName(settings.database);
        db.setUserName(settings.user);
        db.setPassword(settings.password);
        db.setConnectOptions("connect_timeout=10");
        if (!db.open()) throw DatabaseError(errorText(db.lastError()));
    }
    result->startSession();
    return result;
}

void Database::startSession() {
    if (backend_ == Backend::SQLite) {
        runRaw("PRAGMA journal_mode=WAL");
        runRaw("PRAGMA synchronous=FULL");
        return;
    }
    runRaw("SET client_min_messages TO warning");
    if (!settings_.schema.isEmpty())
        runRaw("SET search_path TO " + quotedIdentifier(settings_.schema));
}

void Database::fail(const QSqlQuery& q, const QString& sql) {
    if (connectionLost(backend_, q.lastError())) {
        if (!lostAt_.isValid()) lostAt_ = QDateTime::currentDateTime();
        lost();
    }
    throw DatabaseError(errorText(q.lastError()), sql);
}

void Database::lost() {
    const QString server = settings_.host.startsWith('/') ? QStringLiteral("local") : settings_.host;
    throw ConexaoPerdida(QStringLiteral("Sem conexão com o banco de dados do servidor %1 desde %2.")
                             .arg(server, lostAt_.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"))));
}

void Database::reconnectIfLost() {
    if (!lostAt_.isValid()) return;
    // The server rolled back whatever the lost connection had begun: the
    // transaction's later statements must fail, never run on their own.
    if (inTransaction_) lost();
    QSqlDatabase db = handle();
    db.close();
    db.setConnectOptions(QStringLiteral("connect_timeout=%1").arg(kReconnectSeconds));
    if (!db.open()) lost();
    lostAt_ = {};
    try {
        startSession();
    } catch (const DatabaseError&) {
        if (!lostAt_.isValid()) lostAt_ = QDateTime::currentDateTime();
        lost();
    }
}

QString Database::ordemTexto(const QString& expressao) {
    if (backend_ == Backend::SQLite) return expressao + QStringLiteral(" COLLATE PTBR");
    if (!colacao_) {
        // The ICU collation when the server was built with ICU, else the
        // operating system's Portuguese locale.
        const QVariant nome = scalar(QStringLiteral(
            "SELECT collname FROM pg_collation WHERE collname IN ('pt-BR-x-icu', 'pt_BR.utf8', 'pt_BR.UTF-8', "
            "'pt-x-icu', 'und-x-icu') ORDER BY CASE collname WHEN 'pt-BR-x-icu' THEN 0 WHEN 'pt_BR.utf8' THEN 1 "
            "WHEN 'pt_BR.UTF-8' THEN 2 WHEN 'pt-x-icu' THEN 3 ELSE 4 END LIMIT 1"));
        colacao_ = nome.isNull() ? QString() : quotedIdentifier(nome.toString());
    }
    return colacao_->isEmpty() ? expressao : expressao + QStringLiteral(" COLLATE ") + *colacao_;
}

QVariant Database::toDriver(const QVariant& v) const {
    if (backend_ != Backend::SQLite || v.isNull()) return v;
    switch (v.typeId()) {
        case QMetaType::QDate:
            return v.toDate().toString("yyyy-MM-dd");
        case QMetaType::QTime:
            return v.toTime().toString("HH:mm:ss");
        case QMetaType::QDateTime:
            return v.toDateTime().toString("yyyy-MM-dd HH:mm:ss");
        default:
            return v;
    }
}

void Database::runRaw(const QString& sql) {
    reconnectIfLost();
    QSqlQuery q(handle());
    if (!q.exec(sql)) fail(q, sql);
    q.finish();
}

int Database::exec(const QString& sql, const QVariantList& params) {
    reconnectIfLost();
    QSqlQuery q(handle());
    q.setForwardOnly(true);
    bool ok;
    if (params.isEmpty()) {
        ok = q.exec(sql);
    } else {
        if (!q.prepare(sql)) fail(q, sql);
        for (int i = 0; i < params.size(); ++i) q.bindValue(i, toDriver(params[i]));
        ok = q.exec();
    }
    if (!ok) fail(q, sql);
    int n = q.numRowsAffected();
    q.finish();
    return n;
}

Rows Database::select(const QString& sql, const QVariantList& params) {
    reconnectIfLost();
    if (inTransaction_) return selectOnce(sql, params);
    try {
        return selectOnce(sql, params);
    } catch (const ConexaoPerdida&) {
        // A query outside a transaction changes nothing: after a server
        // restart it simply runs again on a new connection.
        reconnectIfLost();
        return selectOnce(sql, params);
    }
}

Rows Database::selectOnce(const QString& sql, const QVariantList& params) {
    QSqlQuery q(handle());
    q.setForwardOnly(true);
    if (params.isEmpty()) {
        // Nothing to bind: one round trip, no server-side statement to
        // prepare and release.
        if (!q.exec(sql)) fail(q, sql);
    } else {
        if (!q.prepare(sql)) fail(q, sql);
        for (int i = 0; i < params.size(); ++i) q.bindValue(i, toDriver(params[i]));
        if (!q.exec()) fail(q, sql);
    }
    Rows rows;
    const QSqlRecord rec = q.record();
    auto names = std::make_shared<QStringList>();
    for (int i = 0; i < rec.count(); ++i) names->append(rec.fieldName(i));
    while (q.next()) {
        QVariantList values;
        values.reserve(rec.count());
        for (int i = 0; i < rec.count(); ++i) values.append(q.value(i));
        rows.emplace_back(names, std::move(values));
    }
    if (q.lastError().isValid()) fail(q, sql);
    q.finish();
    return rows;
}

std::optional<Row> Database::selectOne(const QString& sql, const QVariantList& params) {
    Rows rows = select(sql, params);
    if (rows.empty()) return std::nullopt;
    return std::move(rows.front());
}

QVariant Database::scalar(const QString& sql, const QVariantList& params) {
    auto row = selectOne(sql, params);
    if (!row || row->size() == 0) return {};
    return row->at(0);
}

Prepared Database::prepare(const QString& sql) {
    reconnectIfLost();
    auto impl =
        std::make_unique<Prepared::Impl>(Prepared::Impl{this, QSqlQuery(handle()), sql, {}, {}});
    impl->query.setForwardOnly(true);
    if (!impl->query.prepare(sql)) fail(impl->query, sql);
    return Prepared(std::move(impl));
}

Prepared Database::prepareInsert(const QString& table, const QStringList& columns) {
    Values named;
    for (const QString& c : columns) named.emplace_back(c, QVariant());
    Prepared p = prepare(buildInsert(*catalog_, table, named).sql);
    p.impl_->table = table;
    p.impl_->columns = columns;
    return p;
}

int Database::insert(const QString& table, const Values& values) {
    BoundStatement s = buildInsert(*catalog_, table, values);
    return exec(s.sql, s.params);
}

int Database::update(const QString& table, const Values& values, const QString& where,
                     const QVariantList& whereParams) {
    BoundStatement s = buildUpdate(*catalog_, table, values, where, whereParams);
    return exec(s.sql, s.params);
}

bool Database::tableExists(const QString& table) {
    if (backend_ == Backend::SQLite)
        return !select(
                    "SELECT 1 FROM sqlite_master WHERE type IN ('table','view') AND "
                    "lower(name)=lower(?)",
                    {table})
                    .empty();
    return !select(
                "SELECT 1 FROM information_schema.tables WHERE table_schema=current_schema() "
                "AND table_name=lower(?)",
                {table})
                .empty();
}

QStringList Database::columnsOf(const QString& table) {
    Rows rows = backend_ == Backend::SQLite
                    ? select("SELECT name FROM pragma_table_info(?)", {table})
                    : select(
                          "SELECT column_name FROM information_schema.columns WHERE "
                          "table_schema=current_schema() AND table_name=lower(?) "
                          "ORDER BY ordinal_position",
                          {table});
    QStringList names;
    for (const Row& r : rows) names << r.at(0).toString().toLower();
    return names;
}

}  // namespace balcora::data
