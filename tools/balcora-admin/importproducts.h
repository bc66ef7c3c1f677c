#pragma once
// Product import from a CSV file (columns in docs/import-products.md).
// All or nothing: every row is read and checked first; with any bad row
// nothing is written and the errors name their line numbers.
//
// The file is read and checked without any database (readProductFile), so
// a command can refuse a bad file before it creates or opens anything; the
// checks that need the table (codes already registered) and the writing
// come after (importProducts).

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "data/database.h"

namespace balcora::admin {

struct ImportResult {
    int imported = 0;
    // "linha N: ..." once per bad row (a database error names the row it
    // was writing), or one error about the whole file without a line.
    QStringList errors;
    int badRows = 0;  // how many of `errors` name a row
};

struct ProductRows;  // the rows read and checked, ready to be written

struct ProductFile {
    QStringList errors;  // as in ImportResult
    int badRows = 0;
    std::shared_ptr<const ProductRows> rows;  // set when `errors` is empty
};

// Reads and checks every row of `csvFile`; touches no database.
ProductFile readProductFile(const QString& csvFile);

// Writes the rows of a file read without errors, after checking that
// their codes, bar codes and scale codes are not in `produtos` yet.
ImportResult importProducts(data::Database& db, const ProductFile& file,
                            const std::function<void(qint64 done, qint64 total)>& progress = {});
// Both steps.
ImportResult importProducts(data::Database& db, const QString& csvFile,
                            const std::function<void(qint64 done, qint64 total)>& progress = {});

}  // namespace balcora::admin
