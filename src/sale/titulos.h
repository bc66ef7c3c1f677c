#pragma once
// Receivable titles (`cr`) at their value of today: the interest and fine
// of an overdue title, and the corrected value the customer pays.
//
// Pure functions; any thread.

#include <QDate>

namespace balcora::sale {

struct ValorCorrigido {
    int atraso = 0;        // late days L (0 when not yet due)
    double vl_juro = 0;    // interest, rounded to cents
    double vl_multa = 0;   // fine, rounded to cents
    double vl_total = 0;   // valor + interest + fine, rounded to cents
};

// The corrected value of a title of `valor` due on `vencimento` (a null
// date counts as due today), on `hoje`, with the title's monthly interest
// rate `jurop` and fine rate `multap` (percent) and the shop's tolerance
// in days. Interest is simple, 1/30 of the monthly rate per late day over
// the nominal value; while the late days are fewer than the tolerance
// there is neither interest nor fine (so with tolerance 0 the fine is due
// even before the due date).
ValorCorrigido valorcorrigido(double valor, double jurop, double multap, const QDate& vencimento,
                              int tolerancia, const QDate& hoje);

}  // namespace balcora::sale
