#pragma once
// The number and date-time patterns of a label element's `dado_mascara`,
// in the Brazilian formats (decimal comma, thousands point).
//
// Pure functions; any thread.

#include <QDateTime>
#include <QString>

namespace balcora::etiquetas {

// `valor` by the number pattern `mascara`: "0" a digit always shown, "#" a
// digit shown when significant, "," anywhere before the decimal point
// groups thousands, "." places the decimal comma; text in quotes and any
// other character are printed as they stand, before or after the number.
// Only the part before a ";" is used. An empty pattern gives the number
// as it is, with a decimal comma ("12,5"). Halves round away from zero.
QString formataNumero(double valor, const QString& mascara);

// `valor` by the date-time pattern `mascara`: "dd", "mm", "yyyy", "yy",
// "hh", "nn" (minutes), "ss"; text in quotes and any other character as
// they stand. An empty pattern gives "dd/mm/yyyy hh:nn:ss", without the
// time at midnight.
QString formataDataHora(const QDateTime& valor, const QString& mascara);

}  // namespace balcora::etiquetas
