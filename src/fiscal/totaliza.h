#pragma once
// The totals of a note and the match of its payments.
//
// Pure function; any thread.

#include "fiscal/nota.h"

namespace balcora::fiscal {

// Over every item, each value rounded to 2 places (ABNT) before it is added:
// vProd, vFrete, vSeg, vDesc, vOutro of the product, vBC and vICMS of the
// ICMS, vPIS, vCOFINS and the item's vTotTrib give the ICMSTot fields of
// the same names; vNF = vProd + vFrete + vSeg + vOutro − vDesc. Then the
// payments meet vNF: above it the difference becomes vTroco (change), as
// far as the means that give change cover it, and any excess beyond
// that is taken off the other means (a payment marked `troco`, from which
// the sale gave change, counts as cash); below it the first payment grows by
// the shortfall. So Σ vPag − vTroco = vNF always. Other ICMSTot fields
// are left as they are. Sums are kept in cents, so no binary residue
// reaches the comparison.
void totalizanfce(Nota& nota);

// Whether a means of payment gives change: cash ("01").
bool daTroco(const QString& tPag);

}  // namespace balcora::fiscal
