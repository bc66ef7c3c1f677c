#pragma once
// Synthetic products in bulk, for benchmarks and load tests: plausible
// descriptions, references, valid EAN-13 bar codes, prices and fiscal codes.

#include <QString>
#include <functional>

#include "data/database.h"

namespace balcora::admin {

// The values of synthetic product number `n` (1-based), column by column,
// in the order of catalogueColumns().
QStringList catalogueColumns();
QVariantList catalogueProduct(qint64 n);

// Inserts `count` products after the highest code in `produtos`, in
// transactions of a few thousand rows. `progress` gets the rows done.
// Returns the number of rows inserted.
qint64 insertCatalogue(data::Database& db, qint64 count,
                       const std::function<void(qint64)>& progress = {});

}  // namespace balcora::admin
