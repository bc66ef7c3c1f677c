/*
 * Builds SQL text that reads the same on SQLite and PostgreSQL. It quotes reserved names and
 * renders values as literals for diagnostic statement files. It also builds INSERT and UPDATE
 * statements with bound parameters, cutting their string values to the schema's column widths
 * through SchemaCatalog::fit. Finally it builds a word-prefix search condition, using PostgreSQL
 * full-text functions or the SQLite word-index table. renderStatement relies on sqlLiteral, and
 * every name placed in generated SQL passes through sqlName.
 */
#include "data/sqltext.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QSet>
#include <QTime>

#include "data/schemacatalog.h"
#include "data/schemabuilder.h"

namespace balcora::data {

namespace {

// Words PostgreSQL reserves (also those it allows only as type or function
// names), plus the few that SQLite will not take bare.
const QSet<QString>& reservedWords() {
    // The set is built once on first use; the initialisation of a function-local static is
    // thread-safe in C++.
    static const QSet<QString> words = [] {
        const char* list[] = {
            "all", "analyse", "analyze", "and", "any", "array", "as", "asc", "asymmetric",
            "authorization", "binary", "both", "case", "cast", "check", "collate", "collation",
            "column", "concurrently", "constraint", "create", "cross", "current_catalog",
            "current_date", "current_role", "current_schema", "current_time", "current_timestamp",
            "current_user", "default", "deferrable", "desc", "distinct", "do", "else", "end",
            "except", "false", "fetch", "for", "foreign", "freeze", "from", "full", "grant",
            "group", "having", "ilike", "in", "initially", "inner", "intersect", "into", "is",
            "isnull", "join", "lateral", "leading", "left", "like", "limit", "localtime",
            "localtimestamp", "natural", "not", "notnull", "null", "offset", "on", "only", "or",
            "order", "outer", "overlaps", "placing", "primary", "references", "returning",
            "right", "select", "session_user", "similar", "some", "symmetric", "table",
            "tablesample", "then", "to", "trailing", "true", "union", "unique", "user", "using",
            "variadic", "verbose", "when", "where", "window", "with",
            // SQLite
            "abort", "autoincrement", "between", "by", "escape", "exists", "glob", "index",
            "match", "regexp", "set", "transaction", "values"};
        QSet<QString> s;
        for (const char* w : list) s.insert(QString::fromLatin1(w));
        return s;
    }();
    return words;
}

QVariant fitted(const SchemaCatalog& catalog, const QString& table, const QString& column,
                const QVariant& value) {
    // Only QString values are cut. Numbers, dates, byte arrays and null variants pass through
    // untouched, and fit leaves texts of unknown tables or columns as they are.
    if (value.typeId() != QMetaType::QString) return value;
    return catalog.fit(table, column, value.toString());
}

}  // namespace

// Entries are lower case, so "User" and "USER" both count as reserved.
bool isReservedWord(const QString& name) { return reservedWords().contains(name.toLower()); }

QString sqlName(const QString& name) {
    // "User" becomes "user" in double quotes, which matches the lower-case name PostgreSQL stores
    // for an unquoted identifier.
    if (isReservedWord(name)) return '"' + name.toLower() + '"';
    return name;
}

QString sqlLiteral(const QVariant& value, Backend backend) {
    // An invalid variant and a typed null both render as NULL.
    if (!value.isValid() || value.isNull()) return QStringLiteral("NULL");
    switch (value.typeId()) {
        case QMetaType::Bool: return value.toBool() ? "TRUE" : "FALSE";
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Long:
        case QMetaType::Short: return value.toString();
        case QMetaType::Double:
        case QMetaType::Float:
            // The shortest round-trip form is used, so 0.1 renders as "0.1" rather than
            // 0.10000000000000001.
            return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
        case QMetaType::QDate: return '\'' + value.toDate().toString("yyyy-MM-dd") + '\'';
        case QMetaType::QTime: return '\'' + value.toTime().toString("HH:mm:ss") + '\'';
        case QMetaType::QDateTime:
            return '\'' + value.toDateTime().toString("yyyy-MM-dd HH:mm:ss") + '\'';
        case QMetaType::QByteArray: {
            const QString hex = QString::fromLatin1(value.toByteArray().toHex());
            // The bytes 01 ff render as X'01ff' on SQLite and as '\x01ff'::bytea on PostgreSQL.
            return backend == Backend::SQLite ? "X'" + hex + '\'' : "'\\x" + hex + "'::bytea";
        }
        // Every other type goes through toString. NUL characters are removed and single quotes are
        // doubled, so d'água becomes 'd''água'.
        default: {
            QString t = value.toString();
            t.remove(QChar(0));
            t.replace('\'', "''");
            return '\'' + t + '\'';
        }
    }
}

QString renderStatement(const QString& sql, const QVariantList& params, Backend backend) {
    QString out;
    out.reserve(sql.size() + params.size() * 8);
    QChar quote;
    int next = 0;
    for (QChar c : sql) {
        // Inside quotes, characters are copied as they are. A doubled '' closes the quote and
        // opens it again straight away, so escaped quotes keep the state right.
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
            out += c;
        } else if (c == '\'' || c == '"') {
            quote = c;
            out += c;
        } else if (c == '?' && next < params.size()) {
            out += sqlLiteral(params[next++], backend);
        } else {
            out += c;
        }
    }
    return out;
}

BoundStatement buildInsert(const SchemaCatalog& catalog, const QString& table,
                           const Values& values) {
    BoundStatement s;
    QStringList names, marks;
    // Columns, placeholders and parameters are appended together, so the Nth placeholder always
    // binds the Nth value.
    for (const auto& [column, value] : values) {
        names << sqlName(column);
        marks << "?";
        s.params << fitted(catalog, table, column, value);
    }
    s.sql = "INSERT INTO " + sqlName(table) + " (" + names.join(", ") + ") VALUES (" +
            marks.join(", ") + ")";
    return s;
}

BoundStatement buildUpdate(const SchemaCatalog& catalog, const QString& table,
                           const Values& values, const QString& where,
                           const QVariantList& whereParams) {
    BoundStatement s;
    QStringList sets;
    for (const auto& [column, value] : values) {
        sets << sqlName(column) + "=?";
        s.params << fitted(catalog, table, column, value);
    }
    s.sql = "UPDATE " + sqlName(table) + " SET " + sets.join(", ");
    if (!where.isEmpty()) s.sql += " WHERE " + where;
    // The SET values come before the WHERE parameters, which matches the placeholder order because
    // SET precedes WHERE, so `where` must use '?' for its values. An empty `where` updates every
    // row.
    s.params += whereParams;
    return s;
}

BoundStatement wordSearch(Backend backend, const QString& table, const QString& column,
                          const QString& text) {
    QString cleaned = text;
    // '*' is stripped so that the typed text cannot add its own prefix operators; each word is
    // made a prefix below.
    cleaned.remove('*');
    const QStringList words = cleaned.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
    if (words.isEmpty()) return {"1=1", {}};
    QStringList terms;
    // "Ana Maria" becomes the parameter 'ana':* & 'maria':*. Each word is lower-cased, backslashes
    // and single quotes are escaped inside the lexeme quotes, and the 'simple' configuration
    // avoids any stemming.
    if (backend == Backend::PostgreSQL) {
        for (QString w : words) {
            w = w.toLower();
            w.replace('\\', "\\\\");
            w.replace('\'', "''");
            terms << '\'' + w + "':*";
        }
        return {"to_tsvector('simple', coalesce(" + sqlName(column) +
                    ", '')) @@ to_tsquery('simple', ?)",
                {terms.join(" & ")}};
    }
    // Here "Ana Maria" becomes "Ana"* AND "Maria"*. Double quotes inside a word are doubled so
    // that the word stays a single quoted phrase.
    for (QString w : words) {
        w.replace('"', "\"\"");
        terms << '"' + w + "\"*";
    }
    // The match runs on the column's word-index table and is tied back to `table` through rowid.
    const QString fts = wordIndexName(table, column);
    return {sqlName(table) + ".rowid IN (SELECT rowid FROM " + fts + " WHERE " + fts +
                " MATCH ?)",
            {terms.join(" AND ")}};
}

}  // namespace balcora::data
