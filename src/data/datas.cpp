#include "data/datas.h"

#include <QRegularExpression>
#include <QTime>

namespace balcora::data {

// Day and month may come with one digit ("1/2/2024"), as typed at the
// counter; the year always has four. Only real days pass: 29/02 of a leap
// year does, 31/04 does not.
bool datavalida(const QString& texto) {
    static const QRegularExpression formato(QStringLiteral(R"(^(\d{1,2})/(\d{1,2})/(\d{4})$)"));
    const auto m = formato.match(texto);
    return m.hasMatch() &&
           QDate::isValid(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
}

// Hours 0 to 23, minutes and seconds 0 to 59; the seconds may be left out.
bool horavalida(const QString& texto) {
    static const QRegularExpression formato(
        QStringLiteral(R"(^(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?$)"));
    const auto m = formato.match(texto);
    return m.hasMatch() &&
           QTime::isValid(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
}

QString primeirodiames(const QDate& hoje) {
    return QStringLiteral("01/") + hoje.toString(QStringLiteral("MM/yyyy"));
}

QString ultimodiames(const QDate& hoje) {
    return QStringLiteral("%1/").arg(hoje.daysInMonth(), 2, 10, QChar('0')) +
           hoje.toString(QStringLiteral("MM/yyyy"));
}

}  // namespace balcora::data
