/*
 * Draws the A4 page documents from a RelatorioPre. The PDF file and the page printer both use the
 * one painting routine, pinta, so they get the same page. The header holds the logo, the title
 * and, when a code is given, the EAN-13 bars built from the module string of modulos. The body
 * follows in a fixed-pitch font over as many pages as it needs.
 */
#include "presale/ui/relatorioprevenda.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QPageLayout>
#include <QPainter>

#include "ui/paginaa4.h"

namespace balcora::presale::ui {

namespace {

// The EAN-13 patterns: left half by the first digit's parity (L or G),
// right half R.
const char* const kL[10] = {"0001101", "0011001", "0010011", "0111101", "0100011",
                            "0110001", "0101111", "0111011", "0110111", "0001011"};
const char* const kParidade[10] = {"LLLLLL", "LLGLGG", "LLGGLG", "LLGGGL", "LGLLGG",
                                   "LGGLLG", "LGGGLL", "LGLGLL", "LGLGGL", "LGGLGL"};

// Builds the 95 modules of an EAN-13, where '1' is a bar. The order is start guard (3), six left
// digits of 7 modules each in the parity the first digit picks, centre guard (5), six right digits
// as inverted L patterns, and end guard (3). The first digit gets no bars of its own and shows
// only through that parity.
QString modulos(const QString& c) {
    QString m = "101";
    const int primeiro = c[0].digitValue();
    for (int i = 1; i <= 6; ++i) {
        const QString l = QString::fromLatin1(kL[c[i].digitValue()]);
        if (kParidade[primeiro][i - 1] == 'L') {
            m += l;
        } else {  // G: the R pattern reversed
            QString g;
            // Inverting each bit and prepending it also reverses the order, e.g. "0001" gives
            // "0111".
            for (QChar b : l) g.prepend(b == '0' ? '1' : '0');
            m += g;
        }
    }
    m += "01010";
    for (int i = 7; i <= 12; ++i)
        for (QChar b : QString::fromLatin1(kL[c[i].digitValue()])) m += (b == '0' ? '1' : '0');
    m += "101";
    return m;
}

void pinta(QPainter& p, QPagedPaintDevice& d, const RelatorioPre& r) {
    const QRect area = d.pageLayout().paintRectPixels(d.logicalDpiX());
    // Pixels per millimetre at the device's resolution: at 300 dpi, 300 / 25.4 ≈ 11.8, so the 40
    // mm logo is about 472 pixels wide. Only the width and height of area are used, and positions
    // start at the painter's origin.
    const double mm = d.logicalDpiX() / 25.4;
    int y = 0;
    if (!r.logo.isEmpty() && QFileInfo::exists(r.logo)) {
        const QImage logo(r.logo);
        if (!logo.isNull()) {
            p.drawImage(QRect(0, 0, int(40 * mm), int(18 * mm)), logo);
        }
    }
    QFont titulo("Sans Serif");
    titulo.setPointSizeF(13);
    titulo.setBold(true);
    p.setFont(titulo);
    p.drawText(QRect(int(45 * mm), 0, area.width() - int(45 * mm), int(18 * mm)), Qt::AlignVCenter, r.titulo);
    if (!r.codigoBarras.isEmpty()) {
        const QImage barras = desenhaEan13(r.codigoBarras, 95 * 3, 60);
        if (!barras.isNull())
            p.drawImage(QRect(area.width() - int(45 * mm), int(2 * mm), int(40 * mm), int(12 * mm)), barras);
        p.setFont(QFont("Sans Serif", 7));
        p.drawText(QRect(area.width() - int(45 * mm), int(14 * mm), int(40 * mm), int(4 * mm)), Qt::AlignCenter,
                   r.codigoBarras);
    }
    // The body starts 22 mm down, below the 18 mm header band and the bar code's caption, which
    // ends at 14 + 4 mm.
    y = int(22 * mm);
    QFont fixa = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixa.setPointSizeF(10);
    p.setFont(fixa);
    const int alto = p.fontMetrics().lineSpacing();
    for (const QString& l : r.linhas) {
        // A line that would pass the bottom starts a new page at its top. Later pages carry only
        // the body, not the header.
        if (y + alto > area.height()) {
            d.newPage();
            y = 0;
        }
        // drawText takes the baseline, so the ascent is added to put the line's top at y.
        p.drawText(0, y + p.fontMetrics().ascent(), l);
        y += alto;
    }
}

}  // namespace

QImage desenhaEan13(const QString& codigo, int largura, int altura) {
    if (codigo.size() != 13) return {};
    for (QChar c : codigo)
        if (!c.isDigit()) return {};
    const QString m = modulos(codigo);
    QImage img(largura, altura, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    // Each module gets largura / 95 pixels. pinta asks for 95 * 3 = 285, which is 3 pixels a
    // module, and scales the picture into its 40 × 12 mm box.
    const double w = double(largura) / m.size();
    for (int i = 0; i < m.size(); ++i)
        if (m[i] == '1') p.fillRect(QRectF(i * w, 0, w, altura), Qt::black);
    return img;
}

bool gravarelatoriopdf(const RelatorioPre& r, const QString& arquivo) {
    // The lambda holds r by reference, so r must stay alive for the whole call, as it does here.
    return balcora::ui::gravaPdfA4(arquivo, r.titulo, [&r](QPainter& p, QPagedPaintDevice& d) { pinta(p, d, r); });
}

QString imprimerelatorio(const RelatorioPre& r, bool previa, QWidget* pai) {
    return balcora::ui::imprimeA4(r.titulo, QStringLiteral("previaPreVenda"), previa, pai,
                                  [&r](QPainter& p, QPagedPaintDevice& d) { pinta(p, d, r); });
}

}  // namespace balcora::presale::ui
