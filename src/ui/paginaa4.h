#pragma once
// One A4 page (12 mm margins) painted by the caller, written as a PDF file
// or sent to the default printer, with an optional preview first. The
// reports of the shift summary, the agreement account and the pre-sale
// documents paint their own contents and share this.

#include <QPagedPaintDevice>
#include <QPainter>
#include <QString>
#include <functional>

class QWidget;

namespace balcora::ui {

using PintaPagina = std::function<void(QPainter&, QPagedPaintDevice&)>;

// The page as the PDF file `arquivo` titled `titulo`; false when it could
// not be written.
bool gravaPdfA4(const QString& arquivo, const QString& titulo, const PintaPagina& pinta);

// The page on the default printer, or in a preview dialog (object name
// `nomePrevia`, for tests) from which the operator prints it. Returns what
// went wrong, empty when nothing did.
QString imprimeA4(const QString& titulo, const QString& nomePrevia, bool previa, QWidget* pai,
                  const PintaPagina& pinta);

}  // namespace balcora::ui
