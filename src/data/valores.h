#pragma once
// Amounts and quantities as the operator sees them: Brazilian number texts
// (decimal comma, thousands point) with the shop's rounding rule (ABNT NBR
// 5891), and the SQL literal of a number.
//
// Pure functions; any thread.

#include <QString>
#include <stdexcept>

namespace balcora::data {

// A text that does not hold a number (LeValor).
class ValorInvalido : public std::runtime_error {
public:
    explicit ValorInvalido(const QString& texto);
    const QString& texto() const { return texto_; }

private:
    QString texto_;
};

// x rounded to `casas` decimals by ABNT NBR 5891 (halves to the even digit,
// unless anything follows the half).
double arredondaABNT(double x, int casas);

// Right-aligned in 14 characters ("###,###,##0.00" and friends); a value
// too large for 14 characters is shown in full, never cut.
QString Valor2d(double x);      // ABNT-rounded to 2 decimals
QString Valor3d(double x);      // 3 decimals, halves away from zero
QString Valor4d(double x);      // 4 decimals, halves away from zero
QString Valor5d(double x);      // ABNT-rounded to 5 decimals
QString ValorCurto2d(double x); // cut (not rounded) to 2 decimals, 10 characters

// The number in a screen text: thousands points and spaces fall away, the
// comma is the decimal separator; an empty text is 0. Raises ValorInvalido
// when nothing of a number remains.
double LeValor(const QString& texto);

// Number literal for an SQL text: 5 decimals with a decimal point
// (1234,5 → "1234.50000").
QString ValorSQL(double x);

}  // namespace balcora::data
