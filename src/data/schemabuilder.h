#pragma once
// Creates the tables of a schema on a database, or adds what is missing:
// tables, columns, indexes and word-search indexes. Never drops or changes
// what is there, so it can run again on a database in use.

#include <functional>

#include "data/database.h"
#include "data/schemacatalog.h"

namespace balcora::data {

struct SchemaReport {
    int tablesCreated = 0;
    int columnsAdded = 0;
    int indexesCreated = 0;
};

// Applies every table of `catalog` that belongs to `database` ("banco" or
// "dblocal"), in one transaction.
SchemaReport applySchema(Database& db, const SchemaCatalog& catalog, const QString& database);

// On PostgreSQL, lifts the sequence behind every serial key of `database`
// above the highest key in use: rows inserted with explicit keys (imports,
// numbers drawn from the shop's counters) would otherwise make the next
// row that takes its key from the database collide. Nothing to do on SQLite.
void resyncKeySequences(Database& db, const QString& database,
                        const SchemaCatalog& catalog = SchemaCatalog::standard());

// The SQL type of a column on a backend (exposed for the tests and tools).
QString sqlType(const ColumnDef& column, Backend backend);

// Name of the word index table/index of a searched column.
QString wordIndexName(const QString& table, const QString& column);

}  // namespace balcora::data
