#pragma once
// Product import from a CSV file (columns in docs/import-products.md).
// All or nothing: every row is checked first; with any bad row nothing is
// written and the errors name their line numbers.

#include <QString>
#include <QStringList>
#include <functional>

#include "data/database.h"

namespace balcora::admin {

struct ImportResult {
    int imported = 0;
    QStringList errors;  // "linha N: ..." one per bad row
};

ImportResult importProducts(data::Database& db, const QString& csvFile,
                            const std::function<void(qint64 done, qint64 total)>& progress = {});

}  // namespace balcora::admin
