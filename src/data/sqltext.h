#pragma once
// Small pieces of SQL text that must read the same on SQLite and PostgreSQL.

#include <QString>
#include <QVariant>

#include "data/database.h"

namespace balcora::data {

// A column or table name as it goes into generated SQL. Names the database
// reserves (`similar`, `to`, `user`, ...) are quoted in lower case, which is
// how PostgreSQL stores every unquoted name; others go as they are.
QString sqlName(const QString& name);
bool isReservedWord(const QString& name);

// NULL-safe boolean tests: a NULL flag counts as false.
inline QString isTrue(const QString& column) { return sqlName(column) + " IS TRUE"; }
inline QString isNotTrue(const QString& column) { return sqlName(column) + " IS NOT TRUE"; }

// A value written as an SQL literal, for statement files kept for diagnosis
// (never for execution: statements run with bound values).
QString sqlLiteral(const QVariant& value, Backend backend);

// Replaces each `?` outside quotes of `sql` with the literal of its value.
QString renderStatement(const QString& sql, const QVariantList& params, Backend backend);

struct BoundStatement {
    QString sql;
    QVariantList params;
};

class SchemaCatalog;
// INSERT / UPDATE with quoted names and texts cut to the columns' widths.
BoundStatement buildInsert(const SchemaCatalog& catalog, const QString& table,
                           const Values& values);
BoundStatement buildUpdate(const SchemaCatalog& catalog, const QString& table,
                           const Values& values, const QString& where,
                           const QVariantList& whereParams);

// A word-prefix search over one column: every word of `text` must begin a
// word of the column. Needs the column's word index (schema flag `search`).
// Returns a condition on `table` and its parameters; no words → "1=1".
BoundStatement wordSearch(Backend backend, const QString& table, const QString& column,
                          const QString& text);

}  // namespace balcora::data
