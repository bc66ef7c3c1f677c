#pragma once
// Text helpers of receipts and screens: padding to fixed widths, accents
// removed for the database and printers, digits only, the TRUE/FALSE
// reading of flags and the EAN-13 check digit of the terminal's own codes.
//
// Pure functions; any thread.

#include <QString>

namespace balcora::data {

QString zerosesquerda(qint64 n, int largura);           // 42,6 → "000042"
QString alinhadireita(const QString& t, int largura);   // last `largura` of spaces + t
QString alinhaesquerda(const QString& t, int largura);  // first `largura` of t + spaces
// `t` in the middle of `largura` columns, one column right of the exact
// middle ("AB", 6 → "   AB "). A text that fits is never cut: where that
// rule would drop its last character (as wide as the field, or one column
// narrower in an even width) it ends at the field's end instead. Longer
// texts lose about as much from each end.
QString centraliza(const QString& t, int largura);
QString espacos(int n);
// Portuguese accented letters to plain ones, "&" to "E", and % + ' " ` ´ to
// spaces: "ÁGUA & SABÃO" → "AGUA E SABAO". Other characters stay.
QString semacentos(const QString& t);
QString somentenumeros(const QString& t);  // the digits, in order
bool verdadeiro(const QString& t);         // "TRUE" in any case; empty is false
QString digitoEAN13(const QString& t);     // check digit of the first 12 digits
// A GTIN-8/12/13/14 made of digits whose last digit is its check digit.
bool validagtin(const QString& codigo);
// Brazilian documents by their two check digits (modulo 11); a document of
// one repeated digit is refused. `digitos`: digits only, 11 or 14 of them.
bool cpfValido(const QString& digitos);
bool cnpjValido(const QString& digitos);
// A CPF or CNPJ as typed: digits with any of ". / -" and spaces between.
bool cpfCnpjValido(const QString& texto);

}  // namespace balcora::data
