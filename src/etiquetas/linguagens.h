#pragma once
// A label in the printer language of its model (`ETQ_Modelo`): PPLA, PPLB,
// ZPL II or EPL2, written by our own generators from the languages'
// programming manuals. Every setting of the model takes part but the
// label's height and width; docs/etiquetas.md gives, per language, the
// commands written, how units and orientations are turned into the
// language's own, and what a language cannot do.
//
// Lengths (positions, heights, widths, thicknesses, the left margin) are
// in the model's unit (`ETQ_Unidade`: millimetres, inches, dots, tenths of
// a millimetre) and are converted to the language's: dots at the model's
// resolution for PPLB, ZPL and EPL2; tenths of a millimetre for PPLA
// (hundredths of an inch when the unit is inches). Bar widths and font
// magnifications are the printer's own and pass unchanged.
//
// A model of language 0 (none), or one the terminal does not know, gives
// an empty job.
//
// Pure functions; any thread.

#include <QByteArray>
#include <vector>

#include "etiquetas/etiqueta.h"

namespace balcora::etiquetas {

QByteArray etiquetaLinguagem(const ModeloEtiqueta& modelo, const std::vector<ElementoComValor>& elementos,
                             int copias);

QByteArray etiquetaPPLA(const ModeloEtiqueta& modelo, const std::vector<ElementoComValor>& elementos, int copias);
QByteArray etiquetaPPLB(const ModeloEtiqueta& modelo, const std::vector<ElementoComValor>& elementos, int copias);
QByteArray etiquetaZPL(const ModeloEtiqueta& modelo, const std::vector<ElementoComValor>& elementos, int copias);
QByteArray etiquetaEPL2(const ModeloEtiqueta& modelo, const std::vector<ElementoComValor>& elementos, int copias);

// The model's resolution in dots per inch (203, 300 or 600).
int dpi(const ModeloEtiqueta& modelo);

}  // namespace balcora::etiquetas
