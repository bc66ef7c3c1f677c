#pragma once
// Whole small text files (settings, exchange files), written in UTF-8.

#include <QByteArray>
#include <QString>

namespace balcora::data {

// Writes `texto` to `arquivo`, replacing it. Returns false when it could not.
bool gravatexto(const QString& texto, const QString& arquivo);
// Writes `bytes` to `arquivo` beside it and renames it over the old one;
// with `noLugar`, where no file can be created beside it, in place instead.
bool gravabytes(const QByteArray& bytes, const QString& arquivo, bool noLugar = false);
// The whole file; empty when it does not exist or cannot be read. A file
// that is not valid UTF-8 is read as Latin-1.
QString letexto(const QString& arquivo);

}  // namespace balcora::data
