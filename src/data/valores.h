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
// unless anything follows the half), worked on the decimal digits x stands
// for: 2,675 rounds as the half it was typed as, although its binary value
// lies below it. The result is the double nearest to the rounded decimal;
// never minus zero.
// REQUIRES: 0 <= casas <= 8 (other counts are clamped to that range).
double arredondaABNT(double x, int casas);

// Brazilian number texts: thousands point in every group, decimal comma,
// "-" before negative values but never before a value shown as zero.
// Right-aligned in 14 characters (ValorCurto2d: 10); a value too long for
// its width is shown in full, never cut.
QString Valor2d(double x);  // ABNT-rounded to 2 decimals
QString Valor3d(double x);  // 15 significant digits, 3 decimals, halves away from zero
QString Valor4d(double x);  // 15 significant digits, 4 decimals, halves away from zero
QString Valor5d(double x);  // ABNT-rounded to 5 decimals
// 2 decimals decided by the third decimal alone, half away from zero,
// whatever follows it (1,2349 → "1,23", 1,235 → "1,24").
QString ValorCurto2d(double x);

// The number in a screen text: everything but digits, the comma and the
// minus falls away (thousands points, spaces, "R$"), the comma is the
// decimal separator; an empty text is 0. Raises ValorInvalido when what
// remains is not [-]digits[,digits] with some digit ("abc", "-", "1,2,3").
double LeValor(const QString& texto);

// The largest magnitude (exclusive) of a price, cost, quantity or amount
// the terminal takes in: 99.999.999,999 is the widest value its
// 14-character fields show whole, and the product of two such values still
// counts in cents within 64 bits. Catalogue values outside it (or not
// finite, as another program may write them) are refused where they enter.
inline constexpr double kLimiteValor = 100'000'000.0;
// x is finite and below kLimiteValor in magnitude.
bool valorAdmissivel(double x);

// Number literal for an SQL text: 5 decimals with a decimal point
// (1234,5 → "1234.50000").
QString ValorSQL(double x);

}  // namespace balcora::data
