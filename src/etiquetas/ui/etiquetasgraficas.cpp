/*
 * Draws the graphical-label sheet with QPainter onto any paged device, and offers it two ways:
 * written straight to a PDF file, or shown in a print preview that repaints on request. Both paths
 * set the device to A4 with 5 mm margins through preparaA4 before painting. pintaEtiquetasGraficas
 * relies on that layout for its millimetre grid.
 */
#include "etiquetas/ui/etiquetasgraficas.h"

#include <QGuiApplication>
#include <QPdfWriter>
#include <QScreen>
#include <QWidget>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>

namespace balcora::etiquetas::ui {

namespace {

constexpr double kMargem = 5.0;
// The pitch of one label slot. The drawn frame inside it is smaller.
constexpr double kLargura = 100.0, kAltura = 30.7;

void preparaA4(QPagedPaintDevice& d) {
    d.setPageSize(QPageSize(QPageSize::A4));
    d.setPageMargins(QMarginsF(kMargem, kMargem, kMargem, kMargem), QPageLayout::Millimeter);
}

QFont fonte(int pontos, bool negrito) {
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(pontos);
    f.setBold(negrito);
    return f;
}

}  // namespace

// (297 − 10) / 30.7 = 9.35, which truncates to 9 labels per column, so 18 fit on a page.
int etiquetasPorColuna() { return int((297.0 - 2 * kMargem) / kAltura); }

void pintaEtiquetasGraficas(QPainter& p, QPagedPaintDevice& d, const std::vector<EtiquetaGrafica>& etiquetas) {
    // Device units per millimetre, from the logical resolution: at 300 dpi, 300 / 25.4 = 11.81.
    const double mm = d.logicalDpiX() / 25.4;
    const auto r = [mm](double x, double y, double w, double h) { return QRectF(x * mm, y * mm, w * mm, h * mm); };
    const int porColuna = etiquetasPorColuna();
    const int porPagina = 2 * porColuna;
    for (std::size_t i = 0; i < etiquetas.size(); ++i) {
        // The page break comes before a label, not after one, so no blank page follows a full last
        // page. The 19th label (i = 18) starts page two.
        if (i > 0 && i % porPagina == 0) d.newPage();
        const int naPagina = int(i % porPagina);
        // Labels fill down a column first. With i = 10, naPagina is 10, giving column 1 and row 1,
        // so the label sits at x 100 mm, y 30.7 mm.
        const double x = (naPagina / porColuna) * kLargura, y = (naPagina % porColuna) * kAltura;
        const EtiquetaGrafica& e = etiquetas[i];
        p.setPen(QPen(Qt::black, 0.3 * mm));
        p.drawRect(r(x + 1.3, y + 1.3, 97.1, 27.5));
        p.setFont(fonte(16, true));
        p.drawText(r(x + 3.0, y + 2.0, 93.4, 14.0), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, e.descricao);
        p.setFont(fonte(12, false));
        p.drawText(r(x + 3.0, y + 21.0, 45.0, 6.5), Qt::AlignLeft | Qt::AlignBottom, e.barra);
        p.setFont(fonte(10, true));
        p.drawText(r(x + 47.0, y + 15.0, 49.7, 4.5), Qt::AlignRight | Qt::AlignBottom, QStringLiteral("R$"));
        p.setFont(fonte(24, true));
        p.drawText(r(x + 47.0, y + 18.5, 49.7, 10.0), Qt::AlignRight | Qt::AlignBottom, e.preco);
    }
}

bool gravaEtiquetasGraficasPdf(const QString& arquivo, const std::vector<EtiquetaGrafica>& etiquetas) {
    QPdfWriter pdf(arquivo);
    pdf.setResolution(300);
    pdf.setTitle(QStringLiteral("Etiquetas"));
    pdf.setCreator(QStringLiteral("Balcora"));
    preparaA4(pdf);
    QPainter p;
    if (!p.begin(&pdf)) return false;
    pintaEtiquetasGraficas(p, pdf, etiquetas);
    // The result of end() is returned, so a PDF that fails when it is finished is reported as
    // false.
    return p.end();
}

void previaEtiquetasGraficas(const std::vector<EtiquetaGrafica>& etiquetas, QWidget* pai) {
    QPrinter impressora(QPrinter::HighResolution);
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    // With no default printer, the preview prints to a PDF.
    if (!info.isNull())
        impressora.setPrinterName(info.printerName());
    else
        impressora.setOutputFormat(QPrinter::PdfFormat);  // no printer here: the sheet is saved as a PDF
    impressora.setDocName(QStringLiteral("Etiquetas"));
    preparaA4(impressora);
    QPrintPreviewDialog dialogo(&impressora, pai);
    dialogo.setObjectName(QStringLiteral("previaetiquetas"));
    dialogo.setWindowTitle(QStringLiteral("Etiquetas"));
    // The lambda keeps a reference to etiquetas. This is sound because exec() below blocks until
    // the dialog closes, and etiquetas outlives it.
    QObject::connect(&dialogo, &QPrintPreviewDialog::paintRequested, &dialogo, [&etiquetas](QPrinter* destino) {
        QPainter p;
        if (p.begin(destino)) pintaEtiquetasGraficas(p, *destino, etiquetas);
    });
    // Opens the preview at 100 %.
    if (auto* w = dialogo.findChild<QPrintPreviewWidget*>()) w->setZoomFactor(1.0);
    // Maximised, also where no window manager does it.
    if (QScreen* tela = pai ? pai->screen() : QGuiApplication::primaryScreen())
        dialogo.setGeometry(tela->availableGeometry());
    dialogo.setWindowState(Qt::WindowMaximized);
    dialogo.exec();
}

}  // namespace balcora::etiquetas::ui
