#pragma once
// The demo shop: a small shop in Rio Grande do Sul with its operators,
// customers, payment forms, instalment plans and a catalogue of about two
// thousand products, for trying the terminal and for tests.

#include <QString>
#include <QTextStream>

#include "data/database.h"

namespace balcora::admin {

// Creates the working folder `folder` of a terminal (its dblocal with `path`
// pointing at folder/dados) with a local banco holding the demo shop.
// Returns false, changing nothing, when the folder already has a terminal.
bool createDemoShop(const QString& folder, QTextStream& log);

// Seeds the demo shop's shared data (register, catalogue, fiscal settings)
// into a banco whose tables exist, in one transaction.
void seedDemoShared(data::Database& banco);

// Seeds the demo shop into databases whose tables exist.
void seedDemoShop(data::Database& banco, data::Database& dblocal);

}  // namespace balcora::admin
