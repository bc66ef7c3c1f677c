/*
 * Builds the query of closed shifts from the typed filter. Dates that do not parse fall back to
 * the bounds of the current month. Operator, shop and register become equality conditions only
 * when their text parses as an integer. The terminal text becomes an escaped LIKE prefix, and rows
 * come out ordered by opening date, time and number.
 */
#include "cash/turnos.h"

#include "data/datas.h"

namespace balcora::cash {

namespace {

QDate le(const QString& texto) {
    // Text that datavalida rejects yields a null QDate, which the callers replace with a month
    // bound.
    return data::datavalida(texto) ? QDate::fromString(texto.trimmed(), "d/M/yyyy") : QDate();
}

// A LIKE pattern that matches names beginning with `texto` exactly.
QString prefixo(const QString& texto) {
    QString t = texto;
    // The backslash is escaped first, so the escapes added for % and _ are not doubled. For
    // example, "CX_1" becomes "CX\_1%", matched with ESCAPE '\'.
    t.replace('\\', "\\\\").replace('%', "\\%").replace('_', "\\_");
    return t + '%';
}

}  // namespace

QDate datainicial(const QString& texto, const QDate& hoje) {
    const QDate d = le(texto);
    return d.isValid() ? d : QDate(hoje.year(), hoje.month(), 1);
}

QDate datafinal(const QString& texto, const QDate& hoje) {
    const QDate d = le(texto);
    // An invalid end becomes the month's last day, for example day 30 in a 30-day month.
    return d.isValid() ? d : QDate(hoje.year(), hoje.month(), hoje.daysInMonth());
}

data::Rows turnosfechados(data::Database& banco, const FiltroTurnos& f, const QDate& hoje) {
    QString sql =
        "SELECT pdv.*, funcion.nome FROM pdv LEFT JOIN funcion ON funcion.codigo=pdv.codigo "
        "WHERE pdv.dtf IS NOT NULL AND pdv.dti>=? AND pdv.dtf<=?";
    QVariantList p{datainicial(f.inicio, hoje), datafinal(f.fim, hoje)};
    const auto inteiro = [&](const QString& texto, const char* coluna) {
        bool ok = false;
        const int n = texto.trimmed().toInt(&ok);
        // Empty or non-numeric text adds no condition, so that field does not narrow the list.
        if (!ok) return;
        sql += QString(" AND pdv.") + coluna + "=?";
        p << n;
    };
    inteiro(f.operador, "codigo");
    if (!f.terminal.trimmed().isEmpty()) {
        sql += " AND pdv.terminal LIKE ? ESCAPE '\\'";
        p << prefixo(f.terminal.trimmed());
    }
    inteiro(f.loja, "loja");
    inteiro(f.caixa, "caixa");
    return banco.select(sql + " ORDER BY pdv.dti, pdv.hi, pdv.numero", p);
}

}  // namespace balcora::cash
