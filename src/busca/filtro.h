#pragma once
// A bound condition on the rows of a register (SQL text with `?` and its
// values apart), and the small rules every search builds its conditions
// with.
//
// Qt Core only; any thread.

#include <QString>
#include <QVariantList>

namespace balcora::busca {

// The rows a list starts from, or a search narrows it to; empty: all rows.
struct Filtro {
    QString condicao;
    QVariantList params;
    bool vazio() const { return condicao.isEmpty(); }
};

// `base` and `mais` together ("and"); either may be empty.
Filtro combina(const Filtro& base, const Filtro& mais);

// The search text as a word pattern: every space becomes "* ", typed "*"
// are dropped, the result is trimmed and ends in "*" ("CABO USB" gives
// "CABO* USB*"). An empty text gives an empty pattern.
QString padraobusca(const QString& texto);

}  // namespace balcora::busca
