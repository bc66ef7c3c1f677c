/*
 * Joins two bound conditions with AND, keeping the `?` values in the same order as their marks,
 * and turns typed search text into a word pattern.
 */
#include "busca/filtro.h"

namespace balcora::busca {

Filtro combina(const Filtro& base, const Filtro& mais) {
    if (base.vazio()) return mais;
    if (mais.vazio()) return base;
    // The base's values come first because its text comes first in the joined condition.
    return {'(' + base.condicao + ") AND (" + mais.condicao + ')', base.params + mais.params};
}

QString padraobusca(const QString& texto) {
    QString p;
    for (QChar c : texto) {
        if (c == u' ')
            p += QStringLiteral("* ");
        else if (c != u'*')
            p += c;
    }
    p = p.trimmed();
    if (!p.isEmpty() && !p.endsWith(u'*')) p += u'*';
    return p;
}

}  // namespace balcora::busca
