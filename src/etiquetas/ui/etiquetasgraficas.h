#pragma once
// The sheet of graphical labels ("Imprimir etiquetas gráficas"): A4
// portrait, 5 mm margins, two columns of labels 100 × 30.7 mm, each framed
// by a rectangle 97.1 × 27.5 mm at 1.3 mm from its corner, with the
// description at the top (Arial 16 bold, wrapped to 93.4 mm), the bar code
// digits at the bottom left (Arial 12), "R$" (Arial 10 bold) over the price
// at the bottom right (Arial 24 bold, right-aligned in 49.7 mm). Labels run
// down the first column of a page, then down the second.
//
// User-interface thread.

#include <QPagedPaintDevice>
#include <QPainter>
#include <vector>

#include "etiquetas/etiquetadora.h"

class QWidget;

namespace balcora::etiquetas::ui {

// Labels per column of a page.
int etiquetasPorColuna();

// Paints `etiquetas` on `dispositivo`, a new page whenever one is full.
// REQUIRES: the device is set to A4 with 5 mm margins.
void pintaEtiquetasGraficas(QPainter& p, QPagedPaintDevice& dispositivo,
                            const std::vector<EtiquetaGrafica>& etiquetas);

// The sheet as a PDF file; false when it could not be written.
bool gravaEtiquetasGraficasPdf(const QString& arquivo, const std::vector<EtiquetaGrafica>& etiquetas);

// The preview (maximised, 100 %), from which the operator prints the sheet
// or saves it as a PDF.
void previaEtiquetasGraficas(const std::vector<EtiquetaGrafica>& etiquetas, QWidget* pai);

}  // namespace balcora::etiquetas::ui
