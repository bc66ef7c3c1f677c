#pragma once
// The state registration (inscrição estadual) of a company, checked by the
// rule of its state: each of the 27 federative units has its own length,
// prefixes and check digits (the public algorithms the states publish for
// their registers). "ISENTO" (a company without registration) passes for
// every state.
//
// Pure functions; any thread.

#include <QString>

namespace balcora::customers {

// True when `ie` (punctuation ignored; São Paulo's rural producers keep
// their leading "P") is a valid registration of `uf`. An unknown or empty
// `uf` is never valid.
bool inscricaoValida(const QString& ie, const QString& uf);

// A valid registration written with its state's punctuation
// ("224/3658792" for RS, "110.042.490.114" for SP); any other text is
// returned trimmed and unchanged.
QString formataInscricao(const QString& ie, const QString& uf);

// The 27 federative units, in alphabetical order.
const QStringList& unidadesFederativas();

}  // namespace balcora::customers
