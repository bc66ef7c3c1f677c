#pragma once
// The page report of a shift summary ("F7 - Impresão Gráfica"): the shop's
// header, the title "R E S U M O   D E   T E R M I N A L", the shift's
// shop, register, opening and operator, the totals per form in a
// fixed-pitch block, the logo of the working folder when there is one, and
// the balance. On A4, as a PDF file or on the system's page printer
// (previewed when the terminal's `path.preview` says so).
//
// User-interface thread.

#include <QDate>
#include <QString>

#include "cash/resumo.h"

class QPainter;
class QPagedPaintDevice;
class QWidget;

namespace balcora::cash::ui {

struct RelatorioTurno {
    ResumoTurno resumo;
    DadosLoja loja;
    QDate hoje;     // "Data.:"
    QString logo;   // the logo picture; empty or missing: none
};

// Paints the report on `pagina` (already begun on the device).
void pintarelatorio(QPainter& pagina, QPagedPaintDevice& dispositivo, const RelatorioTurno& r);

// Writes the report as an A4 PDF. False when the file cannot be written.
bool gravarelatoriopdf(const RelatorioTurno& r, const QString& arquivo);

// Prints it on the system's default page printer, or previews it first.
// Returns an empty text, or why it was not printed.
QString imprimerelatorio(const RelatorioTurno& r, bool previa, QWidget* pai);

}  // namespace balcora::cash::ui
