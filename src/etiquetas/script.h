#pragma once
// The command script of a label model with `ETQ_Impressao_por_Script`: the
// lines the terminal writes itself, each ending in CR LF (a command that
// carries its own CR ends in CR CR LF). STX is 0x02. Of the model it uses
// only the offsets, the heat and the unit.
//
//   STX "L" CR                       start of the label
//   STX "m" CR | STX "n" CR          unit 0, 3 or empty | 1, 2 (other: none)
//   "H" heat, "D11", "H" heat, "D11" CR   (four lines)
//   one line per element (text, bar code, box, line; see script.cpp)
//   "Q" copies(4) CR, "E" CR, STX "Q" CR
//
// Numbers of N digits are the rightmost N characters of the number
// prefixed with N zeros (12345 in 4 digits is "2345"). Values are written
// in Windows-1252.
//
// Pure functions; any thread.

#include <QByteArray>
#include <vector>

#include "etiquetas/etiqueta.h"

namespace balcora::etiquetas {

QByteArray scriptEtiqueta(const ModeloEtiqueta& modelo, const std::vector<ElementoComValor>& elementos,
                          int copias);

// `n` in `digitos` digits as the script writes it.
QByteArray digitos(int n, int digitos);

}  // namespace balcora::etiquetas
