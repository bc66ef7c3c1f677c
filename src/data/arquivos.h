#pragma once
// Whole small text files (settings, exchange files), written in UTF-8.

#include <QString>

namespace balcora::data {

// Writes `texto` to `arquivo`, replacing it. Returns false when it could not.
bool gravatexto(const QString& texto, const QString& arquivo);
// The whole file; empty when it does not exist or cannot be read. A file
// that is not valid UTF-8 is read as Latin-1.
QString letexto(const QString& arquivo);

}  // namespace balcora::data
