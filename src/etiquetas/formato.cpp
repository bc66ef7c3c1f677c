/*
 * Formats numbers and date-times for label values from a pattern. formataNumero takes the
 * pattern's first section, finds the run of digit marks, derives the minimum integer digits,
 * grouping and minimum and maximum decimals, rounds half away from zero and writes "," as the
 * decimal and "." as the thousands separator, with the pattern's literal text around the number.
 * formataDataHora replaces letter pairs with date and time parts. Both copy quoted text unchanged
 * and without its quotes.
 */
#include "etiquetas/formato.h"

#include <algorithm>
#include <cmath>

namespace balcora::etiquetas {

namespace {

// The part of a pattern before its first ";" outside quotes.
QString primeiraSecao(const QString& mascara) {
    // Either quote character opens a quoted part closed only by the same character; an unclosed
    // quote hides every later ";", so the whole pattern is the section.
    QChar aspas;
    for (int i = 0; i < mascara.size(); ++i) {
        const QChar c = mascara[i];
        if (!aspas.isNull()) {
            if (c == aspas) aspas = QChar();
        } else if (c == u'"' || c == u'\'') {
            aspas = c;
        } else if (c == u';') {
            return mascara.left(i);
        }
    }
    return mascara;
}

// Literal text of a pattern: quoted parts without their quotes.
QString literal(const QString& parte) {
    QString r;
    QChar aspas;
    // A quote of the other kind inside a quoted part is kept as text.
    for (const QChar c : parte) {
        if (!aspas.isNull()) {
            if (c == aspas)
                aspas = QChar();
            else
                r += c;
        } else if (c == u'"' || c == u'\'') {
            aspas = c;
        } else {
            r += c;
        }
    }
    return r;
}

bool ehMarcaNumero(QChar c) { return c == u'0' || c == u'#' || c == u'.' || c == u','; }

}  // namespace

QString formataNumero(double valor, const QString& mascara) {
    if (!std::isfinite(valor)) return {};
    const QString secao = primeiraSecao(mascara);
    if (secao.trimmed().isEmpty()) {
        // With no pattern the number gets up to 15 significant digits and a decimal comma: 1234.5
        // gives "1234,5".
        QString t = QString::number(valor, 'g', 15);
        return t.replace(u'.', u',');
    }
    // The number's marks run from the first to the last "0"/"#" (with the
    // "." and "," among them); what lies outside them, unquoted or quoted,
    // is printed around the number.
    int inicio = -1, fim = -1;
    {
        QChar aspas;
        for (int i = 0; i < secao.size(); ++i) {
            const QChar c = secao[i];
            if (!aspas.isNull()) {
                if (c == aspas) aspas = QChar();
                continue;
            }
            if (c == u'"' || c == u'\'') {
                aspas = c;
                continue;
            }
            // A "." counts as the start when it comes before any digit mark, so ".00" is a
            // pattern; after the start "." and "," join the run, but only "0" or "#" move its end.
            if (c == u'0' || c == u'#' || (inicio >= 0 && ehMarcaNumero(c))) {
                if (inicio < 0) inicio = i;
                if (c == u'0' || c == u'#') fim = i;
            } else if (c == u'.' && inicio < 0) {
                inicio = i;
            }
        }
    }
    if (inicio < 0) return literal(secao);
    const QString marcas = secao.mid(inicio, fim - inicio + 1);
    const int ponto = marcas.indexOf(u'.');
    const QString inteira = ponto < 0 ? marcas : marcas.left(ponto);
    const QString decimal = ponto < 0 ? QString() : marcas.mid(ponto + 1);
    // Example "R$ #,##0.00": the marks are "#,##0.00", so one integer digit is required, grouping
    // is on and decimals are at least 2 and at most 2.
    const int minInteiros = int(inteira.count(u'0'));
    const bool milhares = inteira.contains(u',');
    const int maxDecimais = int(decimal.count(u'0') + decimal.count(u'#'));
    // "0" after a "#" still forces a digit up to its place.
    const int minDecimais = decimal.lastIndexOf(u'0') + 1 > 0
                                ? int(decimal.left(decimal.lastIndexOf(u'0') + 1).count(u'0') +
                                      decimal.left(decimal.lastIndexOf(u'0') + 1).count(u'#'))
                                : 0;

    const double fator = std::pow(10.0, maxDecimais);
    // Halves away from zero, on the decimal value the operator sees (2,675
    // is 2.67499999… as a double and still gives 2,68).
    const double escalado = std::fabs(valor) * fator;
    // The nudge is 1e-9 of the scaled value, at least 1e-9: 267.49999999999997 + 0.5 + about
    // 2.7e-7 floors to 268.
    const double arredondado = std::floor(escalado + 0.5 + 1e-9 * std::max(1.0, escalado)) / fator;
    QString digitos = QString::number(arredondado, 'f', maxDecimais);
    QString parteInteira = maxDecimais > 0 ? digitos.left(digitos.indexOf(u'.')) : digitos;
    QString parteDecimal = maxDecimais > 0 ? digitos.mid(digitos.indexOf(u'.') + 1) : QString();
    while (parteDecimal.size() > minDecimais && parteDecimal.endsWith(u'0')) parteDecimal.chop(1);
    // With no "0" before the point a zero integer part is dropped, so 0.5 with "#.##" gives ",5";
    // when both parts end up empty the number falls back to "0" below.
    if (parteInteira == u"0" && minInteiros == 0) parteInteira.clear();
    while (parteInteira.size() < minInteiros) parteInteira.prepend(u'0');
    if (milhares)
        for (int i = int(parteInteira.size()) - 3; i > 0; i -= 3) parteInteira.insert(i, u'.');
    QString numero = parteInteira;
    if (!parteDecimal.isEmpty()) numero += u',' + parteDecimal;
    if (numero.isEmpty()) numero = QStringLiteral("0");
    // The sign is printed only when the rounded value is not zero, so −0.001 with "0.00" gives
    // "0,00"; it goes after the prefix, as in "R$ -1,00".
    const bool negativo = valor < 0 && (arredondado != 0.0);
    return literal(secao.left(inicio)) + (negativo ? QStringLiteral("-") : QString()) + numero +
           literal(secao.mid(fim + 1));
}

QString formataDataHora(const QDateTime& valor, const QString& mascara) {
    if (!valor.isValid()) return {};
    if (mascara.trimmed().isEmpty()) {
        const QString data = valor.date().toString(QStringLiteral("dd/MM/yyyy"));
        // Midnight prints the date alone; any other time adds " HH:mm:ss".
        return valor.time() == QTime(0, 0) ? data : data + valor.time().toString(QStringLiteral(" HH:mm:ss"));
    }
    QString r;
    QChar aspas;
    const auto dois = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    for (int i = 0; i < mascara.size();) {
        const QChar c = mascara[i];
        if (!aspas.isNull()) {
            if (c == aspas)
                aspas = QChar();
            else
                r += c;
            ++i;
            continue;
        }
        if (c == u'"' || c == u'\'') {
            aspas = c;
            ++i;
            continue;
        }
        // Pairs are matched without regard to case, and "mm" is always the month, so minutes need
        // "nn": "hh:nn" at 14:07 gives "14:07". A lone letter is copied as it stands.
        const QString resto = mascara.mid(i).toLower();
        if (resto.startsWith(u"yyyy")) {
            // "yyyy" is tested before "yy", so "yyyy" takes all four letters and "yyy" gives the
            // two-digit year followed by a plain "y".
            r += QStringLiteral("%1").arg(valor.date().year(), 4, 10, QLatin1Char('0'));
            i += 4;
        } else if (resto.startsWith(u"yy")) {
            r += dois(valor.date().year() % 100);
            i += 2;
        } else if (resto.startsWith(u"dd")) {
            r += dois(valor.date().day());
            i += 2;
        } else if (resto.startsWith(u"mm")) {
            r += dois(valor.date().month());
            i += 2;
        } else if (resto.startsWith(u"hh")) {
            r += dois(valor.time().hour());
            i += 2;
        } else if (resto.startsWith(u"nn")) {
            r += dois(valor.time().minute());
            i += 2;
        } else if (resto.startsWith(u"ss")) {
            r += dois(valor.time().second());
            i += 2;
        } else {
            r += c;
            ++i;
        }
    }
    return r;
}

}  // namespace balcora::etiquetas
