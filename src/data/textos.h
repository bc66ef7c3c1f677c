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
QString centraliza(const QString& t, int largura);
QString espacos(int n);
QString semacentos(const QString& t);       // "ÁGUA & SABÃO" → "AGUA E SABAO"
QString somentenumeros(const QString& t);   // the digits, in order
bool verdadeiro(const QString& t);          // "TRUE" in any case; empty is false
QString digitoEAN13(const QString& t);      // check digit of the first 12 digits
// A GTIN-8/12/13/14 made of digits whose last digit is its check digit.
bool validagtin(const QString& codigo);

}  // namespace balcora::data
