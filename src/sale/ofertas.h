#pragma once
// Product offers (table `ofertas`): a special price that holds inside a
// window of dates and times. The sale asks for the offer price when a
// product is taken into the item and marks the line as a promotion.
//
// Thread: user-interface thread (reads `banco`).

#include <QDateTime>
#include <functional>
#include <optional>

#include "data/database.h"

namespace balcora::sale {

// One offer row of a product.
struct Oferta {
    QDate dti, dtf;  // first and last day
    QTime hi, hf;    // opening time of the first day, closing time of the last
    double venda = 0;
};

// Whether the window holds at `agora`: strictly inside the days at any
// hour; on the first day from `hi` on; on the last day until `hf`; on a
// one-day offer between `hi` and `hf`. Bounds are inclusive.
bool ofertaAtiva(const Oferta& oferta, const QDateTime& agora);

// The offer of product `codigo` that holds at `agora`, if any. A product
// may have several rows (old and new promotions): the one that holds wins;
// when several hold, the one that started last.
std::optional<Oferta> ofertaVigente(data::Database& banco, int codigo, const QDateTime& agora);

// The offer price of `codigo` when its offer holds, otherwise `preco`.
double precopromocional(data::Database& banco, int codigo, double preco, const QDateTime& agora);
// Whether the offer of `codigo` holds.
bool emoferta(data::Database& banco, int codigo, const QDateTime& agora);

}  // namespace balcora::sale
