#pragma once
// Date and time texts in the terminal's formats ("dd/mm/yyyy", "hh:mm:ss").

#include <QDate>
#include <QString>

namespace balcora::data {

bool datavalida(const QString& texto);  // a real day written d/m/yyyy or dd/mm/yyyy
bool horavalida(const QString& texto);  // h:mm or hh:mm:ss, a real time of day
QString primeirodiames(const QDate& hoje);  // "01/mm/yyyy" of the month of `hoje`
QString ultimodiames(const QDate& hoje);    // "31/mm/yyyy" etc.

}  // namespace balcora::data
