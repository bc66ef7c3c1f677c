#include "demoshop.h"

namespace balcora::admin {
bool createDemoShop(const QString&, QTextStream&) { return false; }
void seedDemoShop(data::Database&, data::Database&) {}
}  // namespace balcora::admin
