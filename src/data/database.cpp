/*
 * Runs SQL for SQLite and PostgreSQL through QtSql. Every statement first passes through
 * reconnectIfLost. Every failure goes through the member fail, which sets lostAt_ and raises
 * ConexaoPerdida when connectionLost recognises a dropped server connection, and raises
 * DatabaseError otherwise. On PostgreSQL, statements with values are prepared once and kept in
 * preparados_, while execAll sends batches through libpq's pipeline outside QtSql, converting
 * values itself with valorPg and numeraMarcadores. SQLite connections get the PTBR collation on
 * open, and their dates become ISO texts through toDriver.
 */
#include "data/database.h"

#include <QAtomicInt>
#include <QtNumeric>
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

#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>

#include "data/schemacatalog.h"
#include "data/sqltext.h"

namespace balcora::data {

namespace {

// Gives each Database its own QtSql connection name ("balcora-0", "balcora-1", …), distinct even
// when several threads open connections at once.
QAtomicInt connectionCounter;

// Prefers the server's own text, then the driver's, then Qt's combined text, so the message is
// empty only when all three are.
QString errorText(const QSqlError& e) {
    QString t = e.databaseText().trimmed();
    if (t.isEmpty()) t = e.driverText().trimmed();
    if (t.isEmpty()) t = e.text().trimmed();
    return t;
}

// Used where no Database is at hand, as in Prepared::exec: it raises DatabaseError without marking
// the connection lost.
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
    // SQLite has no server to lose, so its errors are always treated as refused statements and
    // never trigger a reconnect.
    if (backend != Backend::PostgreSQL) return false;
    if (e.type() == QSqlError::ConnectionError) return true;
    const QString code = e.nativeErrorCode();
    // SQLSTATE class 08 is a connection exception; 57P covers operator intervention such as a
    // server shutdown.
    if (code.startsWith(QLatin1String("08")) || code.startsWith(QLatin1String("57P"))) return true;
    // Driver and libpq texts are searched together, since a lost socket often reaches QtSql with
    // no SQLSTATE at all.
    const QString text = e.databaseText() + ' ' + e.driverText();
    for (const char* sign : {"server closed the connection", "no connection to the server",
                             "could not send data to server", "could not receive data from server",
                             "terminating connection", "connection to server"})
        if (text.contains(QLatin1String(sign), Qt::CaseInsensitive)) return true;
    return false;
}

// Doubles each embedded double quote and wraps the whole, so my"s becomes "my""s", a single
// identifier with its case kept.
QString quotedIdentifier(const QString& name) {
    QString n = name;
    n.replace('"', "\"\"");
    return '"' + n + '"';
}

// Portuguese text order for SQLite: the collation "PTBR", as Qt compares
// by the Brazilian locale (ICU).
int comparaPortugues(void*, int n1, const void* s1, int n2, const void* s2) {
    // One collator per thread, built on its first comparison, so no two threads share one.
    static thread_local const QCollator colador(QLocale(QLocale::Portuguese, QLocale::Brazil));
    // With SQLITE_UTF16, SQLite passes lengths in bytes; halving gives UTF-16 code units, so a
    // 10-byte text is 5 QChars.
    return colador.compare(QStringView(static_cast<const char16_t*>(s1), n1 / 2),
                           QStringView(static_cast<const char16_t*>(s2), n2 / 2));
}

void registraColacao(const QSqlDatabase& db) {
    const QVariant h = db.driver()->handle();
    // The handle's type name tells which driver made it; anything but a SQLite connection is left
    // without the collation.
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0) return;
    // Registered once at open: SQLite connections are never reopened, since connectionLost never
    // reports them lost.
    if (sqlite3* s = *static_cast<sqlite3* const*>(h.data()))
        sqlite3_create_collation(s, "PTBR", SQLITE_UTF16, nullptr, &comparaPortugues);
}

// A pipeline sends this many statements, then reads their answers before
// sending more: the answers waiting in the socket stay far below its buffer,
// so neither side ever blocks on the other.
constexpr std::size_t kPipelineChunk = 256;

// More distinct statements than this kept prepared on one connection: the
// oldest are released (texts built from data would otherwise pile up).
constexpr std::size_t kMaxPrepared = 256;

PGconn* conexaoPg(const QSqlDatabase& db) {
    const QVariant h = db.driver()->handle();
    // Null for any connection that is not QtSql's PostgreSQL driver; execPipeline then runs
    // statements one by one.
    if (!h.isValid() || qstrcmp(h.typeName(), "PGconn*") != 0) return nullptr;
    return *static_cast<PGconn* const*>(h.data());
}

// `sql` with its `?` placeholders (outside quotes) numbered as libpq wants.
QByteArray numeraMarcadores(const QString& sql) {
    QString out;
    out.reserve(sql.size() + 16);
    QChar quote;
    int n = 0;
    // Two examples: "a=? and b='?'" becomes "a=$1 and b='?'". A doubled quote such as 'it''s'
    // closes and reopens the quote, so tracking stays in step.
    for (QChar c : sql) {
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
            out += c;
        } else if (c == '\'' || c == '"') {
            quote = c;
            out += c;
        } else if (c == '?') {
            out += '$' + QString::number(++n);
        } else {
            out += c;
        }
    }
    return out.toUtf8();
}

// A value in libpq's text form, as QtSql's PostgreSQL driver writes it into
// its statements; `tipo` is its type when the server must be told (0: the
// server infers it from where the value goes, as for a prepared statement).
struct ValorPg {
    QByteArray texto;
    bool nulo = false;
    Oid tipo = 0;
};

ValorPg valorPg(const QVariant& v) {
    ValorPg r;
    // Both an invalid QVariant and a typed null become SQL NULL, sent to libpq as a null pointer.
    if (!v.isValid() || v.isNull()) {
        r.nulo = true;
        return r;
    }
    switch (v.typeId()) {
        case QMetaType::Bool: r.texto = v.toBool() ? "true" : "false"; break;
        case QMetaType::Double:
        case QMetaType::Float: {
            const double d = v.toDouble();
            if (qIsNaN(d)) r.texto = "NaN";
            else if (qIsInf(d)) r.texto = d > 0 ? "Infinity" : "-Infinity";
            else r.texto = QByteArray::number(d, 'g', QLocale::FloatingPointShortest);
            break;
        }
        case QMetaType::QDate: r.texto = v.toDate().toString(Qt::ISODate).toLatin1(); break;
        case QMetaType::QTime: r.texto = v.toTime().toString(QStringLiteral("HH:mm:ss.zzz")).toLatin1(); break;
        case QMetaType::QDateTime: {
            // An instant, as the driver sends it: in UTC, read by the server
            // in the session's time zone when the column has none.
            const QDateTime dt = v.toDateTime();
            if (!dt.isValid()) {
                r.nulo = true;
                break;
            }
            r.texto = dt.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")).toLatin1() + 'Z';
            r.tipo = 1184;  // timestamptz
            break;
        }
        // bytea's hex input form: two hex digits per byte, so the bytes 0x01 0xFF are sent as
        // \x01ff.
        case QMetaType::QByteArray: r.texto = "\\x" + v.toByteArray().toHex(); break;
        default: {
            QString t = v.toString();
            t.remove(QChar(0));  // a C string ends there; the server stores none
            r.texto = t.toUtf8();
        }
    }
    return r;
}

}  // namespace

DatabaseError::DatabaseError(const QString& message, QString statement)
    : std::runtime_error(message.toStdString()), statement_(std::move(statement)) {}

QVariant Row::value(const QString& name) const {
    // Linear scan; when two columns differ only in case, the first one wins.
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
    // Only strings are cut to width. Parameter i is matched with columns[i], so values must follow
    // prepareInsert's column order; any beyond that list pass unchanged.
    for (int i = 0; i < params.size(); ++i) {
        QVariant v = params[i];
        if (!impl_->table.isEmpty() && i < impl_->columns.size() &&
            v.typeId() == QMetaType::QString)
            v = impl_->db->catalog().fit(impl_->table, impl_->columns[i], v.toString());
        impl_->query.bindValue(i, impl_->db->toDriver(v));
    }
    if (!impl_->query.exec()) fail(impl_->query, impl_->sql);
    int n = impl_->query.numRowsAffected();
    // Releases the result but keeps the preparation, so the same statement can run again with the
    // next values.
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
    // Kept statements and the local QSqlDatabase copy, released at the end of its block, must be
    // gone before removeDatabase. QtSql warns about, and mishandles, a connection still in use
    // when it is removed.
    esquecePreparados();
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
        if (db.isOpen()) db.close();
    }
    QSqlDatabase::removeDatabase(connectionName_);
}

QSqlDatabase Database::handle() const { return QSqlDatabase::database(connectionName_, false); }

std::unique_ptr<Database> Database::open(const ConnectionSettings& settings) {
    // fetchAndAddRelaxed returns the value before the increment, so the first connection is
    // numbered 0.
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
        // Another process holding the file's lock is waited for up to 15000 ms before the
        // statement fails as busy.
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
        // In seconds. It applies to this first open only; reconnectIfLost lowers it to
        // kReconnectSeconds.
        db.setConnectOptions("connect_timeout=10");
        if (!db.open()) throw DatabaseError(errorText(db.lastError()));
    }
    result->startSession();
    return result;
}

void Database::startSession() {
    if (backend_ == Backend::SQLite) {
        // WAL lets readers go on while one process writes; synchronous=FULL syncs the file on each
        // commit.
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
        // Only the first failure sets the moment, so the message shows since when the server has
        // been away, not the latest attempt.
        if (!lostAt_.isValid()) lostAt_ = QDateTime::currentDateTime();
        lost();
    }
    throw DatabaseError(errorText(q.lastError()), sql);
}

void Database::lost() {
    // A host starting with '/' is a unix socket folder, named "local" in the operator's message.
    const QString server = settings_.host.startsWith('/') ? QStringLiteral("local") : settings_.host;
    throw ConexaoPerdida(QStringLiteral("Sem conexão com o banco de dados do servidor %1 desde %2.")
                             .arg(server, lostAt_.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"))));
}

void Database::reconnectIfLost() {
    // lostAt_ is the only mark of a lost connection: invalid means the connection is in use as
    // usual.
    if (!lostAt_.isValid()) return;
    // The server rolled back whatever the lost connection had begun: the
    // transaction's later statements must fail, never run on their own.
    if (inTransaction_) lost();
    // Kept statements belong to the old server session, which no longer exists.
    esquecePreparados();
    QSqlDatabase db = handle();
    db.close();
    // The connect options are replaced, so this shorter wait stays for every later reconnection
    // too.
    db.setConnectOptions(QStringLiteral("connect_timeout=%1").arg(kReconnectSeconds));
    // A failed open leaves lostAt_ set, so the next statement tries again, waiting at most
    // kReconnectSeconds.
    if (!db.open()) lost();
    // Cleared before startSession: its runRaw calls reconnectIfLost, which would otherwise reopen
    // the connection again.
    lostAt_ = {};
    try {
        startSession();
    } catch (const DatabaseError&) {
        // Any failure while setting up the session marks the connection lost, so the next use
        // opens it afresh.
        if (!lostAt_.isValid()) lostAt_ = QDateTime::currentDateTime();
        lost();
    }
}

QString Database::ordemTexto(const QString& expressao) {
    if (backend_ == Backend::SQLite) return expressao + QStringLiteral(" COLLATE PTBR");
    // An empty optional means the server has not been asked yet; an empty string means it has no
    // Portuguese collation. The answer is kept for the Database's life.
    if (!colacao_) {
        // The ICU collation when the server was built with ICU, else the
        // operating system's Portuguese locale.
        const QVariant nome = scalar(QStringLiteral(
            "SELECT collname FROM pg_collation WHERE collname IN ('pt-BR-x-icu', 'pt_BR.utf8', 'pt_BR.UTF-8', "
            "'pt-x-icu', 'und-x-icu') ORDER BY CASE collname WHEN 'pt-BR-x-icu' THEN 0 WHEN 'pt_BR.utf8' THEN 1 "
            "WHEN 'pt_BR.UTF-8' THEN 2 WHEN 'pt-x-icu' THEN 3 ELSE 4 END LIMIT 1"));
        // For example, a server offering both pt_BR.utf8 and und-x-icu gives "pt_BR.utf8", so the
        // result is expressao COLLATE "pt_BR.utf8".
        colacao_ = nome.isNull() ? QString() : quotedIdentifier(nome.toString());
    }
    return colacao_->isEmpty() ? expressao : expressao + QStringLiteral(" COLLATE ") + *colacao_;
}

QVariant Database::toDriver(const QVariant& v) const {
    // PostgreSQL values and nulls pass unchanged; the PostgreSQL driver converts types itself.
    if (backend_ != Backend::SQLite || v.isNull()) return v;
    switch (v.typeId()) {
        case QMetaType::QDate:
            return v.toDate().toString("yyyy-MM-dd");
        case QMetaType::QTime:
            return v.toTime().toString("HH:mm:ss");
        case QMetaType::QDateTime:
            // Milliseconds and time zone are dropped: the text shows the QDateTime's own clock
            // time to the second.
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

void Database::esquecePreparados() { preparados_.clear(); }

QSqlQuery& Database::preparado(const QString& sql) {
    auto it = preparados_.find(sql);
    if (it != preparados_.end()) return *it->second;
    // When a distinct text arrives with kMaxPrepared statements already kept, the whole cache is
    // emptied at once and starts over.
    if (preparados_.size() >= kMaxPrepared) preparados_.clear();
    auto q = std::make_unique<QSqlQuery>(handle());
    q->setForwardOnly(true);
    if (!q->prepare(sql)) fail(*q, sql);
    // std::map nodes do not move, so the returned reference stays valid until that entry is erased
    // or the cache cleared.
    return *preparados_.emplace(sql, std::move(q)).first->second;
}

// Runs once. Unlike select, a statement that meets a lost connection is not run again;
// ConexaoPerdida reaches the caller.
int Database::exec(const QString& sql, const QVariantList& params) {
    reconnectIfLost();
    // PostgreSQL with values reuses the kept preparation. Without values, or on SQLite, a fresh
    // QSqlQuery is used and dropped.
    if (backend_ == Backend::PostgreSQL && !params.isEmpty()) {
        QSqlQuery& q = preparado(sql);
        for (int i = 0; i < params.size(); ++i) q.bindValue(i, toDriver(params[i]));
        if (!q.exec()) fail(q, sql);
        const int n = q.numRowsAffected();
        q.finish();
        return n;
    }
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
    // Inside a transaction there is no retry: the transaction died with the connection, and
    // reconnectIfLost then raises.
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
    // propria owns a query made for this call only. A kept PostgreSQL statement is borrowed from
    // preparados_ and must stay there.
    std::optional<QSqlQuery> propria;
    QSqlQuery* consulta;
    if (params.isEmpty()) {
        // Nothing to bind: one round trip, no server-side statement to
        // prepare and release.
        consulta = &propria.emplace(handle());
        consulta->setForwardOnly(true);
        if (!consulta->exec(sql)) fail(*consulta, sql);
    } else {
        if (backend_ == Backend::PostgreSQL) {
            consulta = &preparado(sql);
        } else {
            consulta = &propria.emplace(handle());
            consulta->setForwardOnly(true);
            if (!consulta->prepare(sql)) fail(*consulta, sql);
        }
        for (int i = 0; i < params.size(); ++i) consulta->bindValue(i, toDriver(params[i]));
        if (!consulta->exec()) fail(*consulta, sql);
    }
    QSqlQuery& q = *consulta;
    Rows rows;
    const QSqlRecord rec = q.record();
    // One list of names is shared by every row of this result.
    auto names = std::make_shared<QStringList>();
    for (int i = 0; i < rec.count(); ++i) names->append(rec.fieldName(i));
    while (q.next()) {
        QVariantList values;
        values.reserve(rec.count());
        for (int i = 0; i < rec.count(); ++i) values.append(q.value(i));
        rows.emplace_back(names, std::move(values));
    }
    // Errors met while fetching rows show only here, after the loop, not in exec.
    if (q.lastError().isValid()) {
        if (propria) fail(q, sql);
        // A kept statement that failed half-way through its rows leaves the
        // connection busy until it is cleaned up: it goes with the error.
        const auto it = preparados_.find(sql);
        std::unique_ptr<QSqlQuery> dono = std::move(it->second);
        preparados_.erase(it);
        fail(*dono, sql);
    }
    q.finish();
    return rows;
}

std::vector<int> Database::execAll(const std::vector<BoundStatement>& statements) {
    // Checked before reconnecting, so a call outside a transaction fails even on a working
    // connection.
    if (!inTransaction_) throw DatabaseError("execAll fora de uma transação");
    reconnectIfLost();
    if (backend_ == Backend::PostgreSQL) return execPipeline(statements);
    std::vector<int> n;
    n.reserve(statements.size());
    // SQLite goes one by one through exec; the first failure throws, the later statements do not
    // run and the counts gathered so far are lost.
    for (const BoundStatement& s : statements) n.push_back(exec(s.sql, s.params));
    return n;
}

std::vector<int> Database::execPipeline(const std::vector<BoundStatement>& statements) {
    PGconn* c = conexaoPg(handle());
    // Also falls back when the connection is already in pipeline mode or still has a result
    // pending.
    if (!c || PQpipelineStatus(c) != PQ_PIPELINE_OFF || PQisBusy(c)) {
        // Not a libpq connection in a state to pipeline: one by one.
        std::vector<int> n;
        for (const BoundStatement& s : statements) n.push_back(exec(s.sql, s.params));
        return n;
    }
    // Leaves pipeline mode when it can, marks the connection lost and raises ConexaoPerdida; the
    // open transaction is gone with it.
    const auto perdida = [&]() {
        if (PQpipelineStatus(c) != PQ_PIPELINE_OFF) PQexitPipelineMode(c);
        if (!lostAt_.isValid()) lostAt_ = QDateTime::currentDateTime();
        lost();
    };
    if (!PQenterPipelineMode(c)) perdida();
    std::vector<int> contagens;
    contagens.reserve(statements.size());
    QString erro, sqlDoErro;
    bool conexaoCaiu = false;
    // The loop stops after a chunk that held an error. With 600 statements and an error at the
    // 301st, the chunk ending at 512 is already sent: the server skips its rest up to the sync,
    // and statements 513 to 600 are never sent.
    for (std::size_t inicio = 0; inicio < statements.size() && erro.isEmpty(); inicio += kPipelineChunk) {
        const std::size_t fim = std::min(statements.size(), inicio + kPipelineChunk);
        for (std::size_t i = inicio; i < fim; ++i) {
            const BoundStatement& s = statements[i];
            std::vector<ValorPg> valores;
            valores.reserve(std::size_t(s.params.size()));
            for (const QVariant& v : s.params) valores.push_back(valorPg(toDriver(v)));
            std::vector<const char*> ponteiros;
            std::vector<Oid> tipos;
            for (const ValorPg& v : valores) {
                // libpq takes a null pointer as SQL NULL. The texts live in valores until
                // PQsendQueryParams has copied them.
                ponteiros.push_back(v.nulo ? nullptr : v.texto.constData());
                tipos.push_back(v.tipo);
            }
            // Null formats mean every parameter goes as text and every result comes back as text.
            if (!PQsendQueryParams(c, numeraMarcadores(s.sql).constData(), int(valores.size()),
                                   tipos.data(), ponteiros.data(), nullptr, nullptr, 0))
                perdida();
        }
        // The sync closes the chunk. After an error, the server discards the chunk's remaining
        // statements up to here.
        if (!PQpipelineSync(c)) perdida();
        // One answer per statement (each followed by a null), then the sync.
        for (std::size_t i = inicio; i < fim; ++i) {
            // Statements skipped after an error come back as PGRES_PIPELINE_ABORTED, so they are
            // neither counted nor reported.
            PGresult* r = PQgetResult(c);
            if (!r) {
                conexaoCaiu = true;
                break;
            }
            const ExecStatusType st = PQresultStatus(r);
            if (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK) {
                // PQcmdTuples is empty for commands without a row count, which toInt turns into 0.
                contagens.push_back(QByteArray(PQcmdTuples(r)).toInt());
            } else if (st == PGRES_FATAL_ERROR && erro.isEmpty()) {
                const char* codigo = PQresultErrorField(r, PG_DIAG_SQLSTATE);
                const QString estado = codigo ? QString::fromLatin1(codigo) : QString();
                // Worded as the driver words its own errors: the server's
                // message, then the SQLSTATE.
                erro = (QString::fromUtf8(PQresultErrorMessage(r)) + '(' + estado + ')').trimmed();
                sqlDoErro = statements[i].sql;
                // SQLSTATE classes 08 and 57P turn a failed statement into a lost connection
                // rather than a refused one.
                conexaoCaiu = estado.startsWith(QLatin1String("08")) || estado.startsWith(QLatin1String("57P"));
            }
            PQclear(r);
            while ((r = PQgetResult(c)) != nullptr) PQclear(r);
        }
        if (conexaoCaiu || PQstatus(c) != CONNECTION_OK) perdida();
        // The chunk's answers must be followed by exactly the sync result; anything else means the
        // stream is out of step.
        PGresult* sync = PQgetResult(c);
        const bool sincronizado = sync && PQresultStatus(sync) == PGRES_PIPELINE_SYNC;
        PQclear(sync);
        if (!sincronizado) perdida();
    }
    if (!PQexitPipelineMode(c)) perdida();
    // Raised only after leaving pipeline mode, so the same connection can still carry the caller's
    // rollback.
    if (!erro.isEmpty()) throw DatabaseError(erro, sqlDoErro);
    return contagens;
}

std::optional<Row> Database::selectOne(const QString& sql, const QVariantList& params) {
    Rows rows = select(sql, params);
    if (rows.empty()) return std::nullopt;
    // select still reads every row; only the first is returned.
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
    // buildInsert is given null values only to get the SQL text with one placeholder per column;
    // its parameters are discarded.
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
    // The name is lowered to match tables created without quotes, which PostgreSQL stores in lower
    // case.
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
    // Lowered on both backends, so callers can compare with lower-case names whatever the database
    // returns.
    for (const Row& r : rows) names << r.at(0).toString().toLower();
    return names;
}

}  // namespace balcora::data
