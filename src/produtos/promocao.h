#pragma once
// The mass promotion ("G - Criar promoções") without its window: every
// product listed on the sale screen gets an offer row (`ofertas`) at the
// price of its line for one period; the list is then emptied.
//
// Rules kept so that the price in force is never in doubt:
// - a period whose start lies after its end is refused;
// - only product lines become offers: the other kinds (receivable and
//   payable titles, services) carry codes that are not product codes;
// - a product listed on several lines gets one offer, at its last line's
//   price;
// - a product that already has an offer whose period overlaps the new one
//   refuses the whole promotion (the products are listed), so two offers
//   never hold at once for the same product.
// All offer rows are written in one transaction.
//
// Thread: user-interface thread.

#include <QDateTime>

#include "data/database.h"
#include "data/prompt.h"

namespace balcora::produtos {

struct PeriodoPromocao {
    QDate dti, dtf;
    QTime hi, hf;
};

// The screen's defaults: tomorrow 00:00 to tomorrow 23:59.
PeriodoPromocao periodoPadrao(const QDate& hoje);

// The first and last moment of an offer row's period (a missing time: the
// day's first or last moment).
QDateTime inicioOferta(const QDate& dti, const QTime& hi);
QDateTime fimOferta(const QDate& dtf, const QTime& hf);

// "&Salvar": asks "Os produtos selecionados serão enviados para promoção ?!",
// checks and writes the offers, then empties `venda`, `venda1` and
// `venda2`. True when the offers were written (the screen closes and the
// sale screen is reset); false when refused, declined or failed, with the
// list left as it was.
bool criapromocao(data::Database& banco, data::Database& dblocal, data::OperatorPrompt& prompt,
                  const PeriodoPromocao& periodo);

}  // namespace balcora::produtos
