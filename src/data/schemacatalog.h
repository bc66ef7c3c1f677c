#pragma once
// The tables and columns of both databases as the schema file describes
// them (src/data/schema/balcora.schema, built into the program). Used to
// create the tables and to keep every text written within its column.
//
// Immutable after loading; safe to read from any thread.

#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

namespace balcora::data {

enum class ColumnType { Serial, Integer, Real, Boolean, Date, Time, DateTime, Text, Memo, Picture };

struct ColumnDef {
    QString name;  // spelled as the schema file writes it
    ColumnType type = ColumnType::Text;
    int width = 0;  // Text only
    bool key = false;
    bool search = false;  // has a word-prefix search index
};

struct IndexDef {
    QString name;  // unique within its table
    QStringList columns;
    // Text columns in the order a Brazilian reads them (Database::ordemTexto),
    // so that lists in that order read the index instead of sorting the table.
    bool portugues = false;
};

struct TableDef {
    QString name;
    QString database;  // "banco" or "dblocal"
    std::vector<ColumnDef> columns;
    std::vector<IndexDef> indexes;
    const ColumnDef* column(const QString& name) const;  // case-insensitive
};

class SchemaCatalog {
public:
    // Raises std::runtime_error naming the line of a malformed file.
    static SchemaCatalog parse(const QString& text);
    // The system's schema, loaded once.
    static const SchemaCatalog& standard();

    const std::vector<TableDef>& tables() const { return tables_; }
    const TableDef* table(const QString& name) const;  // case-insensitive
    std::vector<const TableDef*> tablesOf(const QString& database) const;

    // Width of a text column; 0 when unbounded or unknown.
    int width(const QString& table, const QString& column) const;
    // `text` cut to the column's width (unchanged when it has none).
    QString fit(const QString& table, const QString& column, const QString& text) const;

private:
    std::vector<TableDef> tables_;
    QHash<QString, int> byName_;  // lower-case name → index
};

}  // namespace balcora::data
