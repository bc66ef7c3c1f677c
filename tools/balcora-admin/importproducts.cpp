#include "importproducts.h"

namespace balcora::admin {
ImportResult importProducts(data::Database&, const QString&,
                            const std::function<void(qint64, qint64)>&) {
    return {};
}
}  // namespace balcora::admin
