#pragma once
// Pieces shared by the demo shop and the product import: the search text of
// a product and a prepared insert for many rows of one table.

#include <QRegularExpression>
#include <QStringList>
#include <QVariantList>

#include "data/database.h"
#include "data/schemacatalog.h"
#include "data/sqltext.h"

namespace balcora::admin {

// The word-search text of a product (`produtos.produto`): reference,
// description, bar code, brand and line, one space apart, with "/", "\",
// "," and the double quote turned into spaces, as the notes editor of the
// terminal rewrites it.
inline QString productSearchText(const QStringList& parts) {
    static const QRegularExpression kBreaks(QStringLiteral("[/\\\\,\"]"));
    static const QRegularExpression kSpaces(QStringLiteral("\\s+"));
    QStringList kept;
    for (const QString& p : parts)
        if (!p.trimmed().isEmpty()) kept << p.trimmed();
    QString text = kept.join(' ');
    text.replace(kBreaks, QStringLiteral(" "));
    return text.replace(kSpaces, QStringLiteral(" ")).trimmed();
}

// One INSERT prepared once and run for each row, with every text cut to
// its column's width as Database::insert does. For thousands of rows
// inside one transaction. REQUIRES: `db` outlives it.
class BulkInsert {
  public:
    BulkInsert(data::Database& db, QString table, QStringList columns)
        : catalog_(db.catalog()),
          table_(std::move(table)),
          columns_(std::move(columns)),
          statement_(db.prepare(sql(table_, columns_))) {}

    // `values` in the order of the columns given.
    void add(QVariantList values) {
        for (int i = 0; i < values.size() && i < columns_.size(); ++i)
            if (values[i].typeId() == QMetaType::QString)
                values[i] = catalog_.fit(table_, columns_[i], values[i].toString());
        statement_.exec(values);
    }

  private:
    static QString sql(const QString& table, const QStringList& columns) {
        QStringList names, marks;
        for (const QString& c : columns) {
            names << data::sqlName(c);
            marks << QStringLiteral("?");
        }
        return "INSERT INTO " + data::sqlName(table) + " (" + names.join(", ") + ") VALUES (" +
               marks.join(", ") + ")";
    }

    const data::SchemaCatalog& catalog_;
    QString table_;
    QStringList columns_;
    data::Prepared statement_;
};

}  // namespace balcora::admin
