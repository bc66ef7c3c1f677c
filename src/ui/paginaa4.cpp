/*
 * Paints one caller-drawn A4 page onto a PDF writer or a printer. preparaA4 gives both devices the
 * same page size and 12 mm margins first, then the caller's PintaPagina draws through a QPainter
 * begun on that device.
 */
#include "ui/paginaa4.h"

#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace balcora::ui {

namespace {

void preparaA4(QPagedPaintDevice& d) {
    d.setPageSize(QPageSize(QPageSize::A4));
    d.setPageMargins(QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter);
}

}  // namespace

bool gravaPdfA4(const QString& arquivo, const QString& titulo, const PintaPagina& pinta) {
    QPdfWriter pdf(arquivo);
    // pinta draws in device units, which at this resolution are 300 per inch.
    pdf.setResolution(300);
    pdf.setTitle(titulo);
    pdf.setCreator("Balcora");
    preparaA4(pdf);
    QPainter p;
    if (!p.begin(&pdf)) return false;
    pinta(p, pdf);
    return p.end();
}

QString imprimeA4(const QString& titulo, const QString& nomePrevia, bool previa, QWidget* pai,
                  const PintaPagina& pinta) {
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    // With no default printer only the preview can go on, on a printer left unnamed.
    if (info.isNull() && !previa) return QStringLiteral("Nenhuma impressora instalada.");
    QPrinter impressora(QPrinter::HighResolution);
    if (!info.isNull()) impressora.setPrinterName(info.printerName());
    impressora.setDocName(titulo);
    preparaA4(impressora);
    // The preview emits paintRequested whenever it needs the page, so direct printing and the
    // preview share this one lambda.
    const auto desenha = [&pinta](QPrinter* destino) {
        QPainter p;
        if (p.begin(destino)) pinta(p, *destino);
    };
    if (previa) {
        QPrintPreviewDialog dialogo(&impressora, pai);
        dialogo.setObjectName(nomePrevia);
        dialogo.setWindowTitle(titulo);
        QObject::connect(&dialogo, &QPrintPreviewDialog::paintRequested, &dialogo, desenha);
        dialogo.exec();
    } else {
        desenha(&impressora);
    }
    // Only the printer's error state is reported; a preview closed without printing returns an
    // empty message.
    return impressora.printerState() == QPrinter::Error
               ? QStringLiteral("Falha na impressão: ") + impressora.printerName()
               : QString();
}

}  // namespace balcora::ui
