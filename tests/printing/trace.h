#pragma once
// Printer bytes as a readable trace, one entry per printed line (CR LF ends
// a line): ESC/POS commands by name ("ESC @", "ESC E 1", "CUT 1",
// "DRAWER 0 25 250"), text as TEXT "…" (Windows-1252 read back), anything
// else as 0xNN.

#include <QByteArray>
#include <QStringList>

namespace balcora::testprinting {

QStringList trace(const QByteArray& bytes);

}  // namespace balcora::testprinting
