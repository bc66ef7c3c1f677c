#pragma once
// Printer control codes and the printer's code page.
//
// A model's commands are stored as decimal byte values each after a "#"
// ("#27#64" is ESC @). Inside the lines of a document a command travels as
// text, each byte b as the private-use character U+F700 + b, so layouts can
// join codes and words freely and centre or pad the words alone. When a
// line goes to the printer, those characters become their bytes again and
// everything else is converted to Windows-1252; a character the code page
// lacks becomes "?".
//
// Pure functions; any thread.

#include <QByteArray>
#include <QString>

namespace balcora::printing {

// The bytes of a command text, read left to right: digits are collected, a
// "#" ends the number collected so far (if any) and emits it as a byte, any
// other character is ignored, and a number pending at the end is emitted.
// "#27#64", "27#64" and "#27x#64" all give 27 64. Values above 255 keep
// their low byte.
QByteArray decodificaComando(const QString& texto);

// `bytes` as command characters, to be placed inside a document line.
QString codigo(const QByteArray& bytes);
// The command text of a model column, ready to be placed inside a line.
inline QString comando(const QString& texto) { return codigo(decodificaComando(texto)); }

// A value from the database (or any other outside source) made fit to be
// placed in a line that goes to a device: control characters (below 0x20,
// 0x7F and 0x80..0x9F) and the characters that carry command bytes inside
// lines (U+F700..U+F7FF) are removed, so that no data can send a command
// to the printer, a label printer or the scale display; a description
// holding "ESC p 0 25" would otherwise open the drawer. With
// `manterQuebras` CR and LF stay, for texts a layout splits into lines.
// Every layout puts the texts it takes from records through this function.
QString semComandos(const QString& texto, bool manterQuebras = false);

// One line (or a bare command) as the printer receives it: command
// characters as their bytes, the rest in Windows-1252.
QByteArray paraImpressora(const QString& texto);

}  // namespace balcora::printing
