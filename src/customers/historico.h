#pragma once
// What the customer's histories read: one product's sales to one customer
// ("Histórico de venda de produto") and the customer's purchase history
// ("HISTÓRICO DE CLIENTE", "F3 - Historico" of the customer search) as the
// text lines of its report.
//
// Qt Core and Sql only. Thread: user-interface thread.

#include <QDate>
#include <QStringList>

#include "data/database.h"

namespace balcora::customers {

// Date, product code, reference, description, unit, bar code, quantity
// and value of each sale line of `produto` to `cliente` from `inicio` to
// `fim`, oldest first; each row with a `codigo` (its order, from 1).
data::Rows vendasProdutoCliente(data::Database& banco, int cliente, int produto, const QDate& inicio,
                                const QDate& fim);

// The purchase history report's lines: the customer's sales (not
// reversed) with their items and services, the sum of the sales, then the
// customer's receivables with paid, open, not yet due and overdue sums.
QStringList historicocliente(data::Database& banco, int cliente, const QDate& hoje);

}  // namespace balcora::customers
