#pragma once
// The closed shifts ("Fechamentos realizados"): the shifts whose closing
// date is set, opened from a start date and closed up to an end date,
// narrowed by operator, terminal (a name that begins with the text typed),
// shop and register. Every value is bound.
//
// User-interface thread.

#include <QDate>
#include <QString>

#include "data/database.h"

namespace balcora::cash {

struct FiltroTurnos {
    QString inicio, fim;  // "dd/mm/yyyy" as typed
    QString operador, terminal, loja, caixa;
};

// The dates of the filter as they are used: an invalid start becomes the
// first day of `hoje`'s month, an invalid end the last day.
QDate datainicial(const QString& texto, const QDate& hoje);
QDate datafinal(const QString& texto, const QDate& hoje);

// The closed shifts of the filter by opening date, with the opener's name
// (`nome`). Raises DatabaseError.
data::Rows turnosfechados(data::Database& banco, const FiltroTurnos& f, const QDate& hoje);

}  // namespace balcora::cash
