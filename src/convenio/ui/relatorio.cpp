/*
 * Draws a Relatorio onto A4 page devices. pinta lays it out from top to bottom: an optional logo,
 * the shop lines beside it, a rule, the centred title, the header lines, the fixed-pitch body,
 * another rule and the bold footer. It starts a new page whenever the next text line would not
 * fit. gravaPdf and imprime pass the same pinta to the shared A4 helpers, which write a PDF file
 * or send the page to a printer with an optional preview. lojaDoSistema builds the shop lines from
 * the `sistema` row.
 */
#include "convenio/ui/relatorio.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>

#include "ui/paginaa4.h"

namespace balcora::convenio::ui {

namespace {

// Works in the paint rectangle's pixels. `mm` converts millimetres to pixels: at 300 dpi, 300 /
// 25.4 gives about 11.8 px per mm, so the logo box is about 354 × 259 px.
void pinta(QPainter& p, QPagedPaintDevice& d, const Relatorio& r) {
    const QRect area = d.pageLayout().paintRectPixels(d.logicalDpiX());
    const double mm = d.logicalDpiX() / 25.4;
    const int largura = area.width(), altura = area.height();
    QFont normal("Sans Serif");
    normal.setPointSizeF(9);
    QFont negrito = normal;
    negrito.setBold(true);
    QFont titulo = negrito;
    titulo.setPointSizeF(13);
    QFont fixa = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixa.setPointSizeF(9);
    int y = 0;
    // Draws one line and moves `y` down by the font height. Only this lambda checks for overflow:
    // when `y + h` would pass the page height, it calls newPage and restarts at the top. `x`
    // indents the text, and only the shop lines use it to sit to the right of the logo.
    const auto linha = [&](const QString& texto, const QFont& f, Qt::Alignment a = Qt::AlignLeft, int x = 0) {
        const int h = QFontMetrics(f, &d).height();
        if (y + h > altura) {
            d.newPage();
            y = 0;
        }
        p.setFont(f);
        p.drawText(QRect(x, y, largura - x, h), a | Qt::AlignVCenter, texto);
        y += h;
    };
    int x = 0;
    // The logo is drawn only when the path is non-empty, the file exists and it loads as an image.
    // Otherwise `x` stays 0 and the shop lines start at the left edge.
    if (!r.logo.isEmpty() && QFileInfo::exists(r.logo)) {
        const QImage logo(r.logo);
        if (!logo.isNull()) {
            const QRect caixa(0, 0, int(30 * mm), int(22 * mm));
            p.drawImage(caixa, logo.scaled(caixa.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
            // The shop lines start 3 mm to the right of the 30 mm logo box.
            x = caixa.width() + int(3 * mm);
        }
    }
    // The first shop line is the trade name and is drawn in bold; the rest use the normal font.
    for (int i = 0; i < r.loja.size(); ++i) linha(r.loja[i], i == 0 ? negrito : normal, Qt::AlignLeft, x);
    // Puts the rule at least 24 mm down, so it clears the 22 mm logo box even when there are few
    // or no shop lines.
    y = std::max(y, int(24 * mm));
    p.drawLine(0, y, largura, y);
    y += int(3 * mm);
    linha(r.titulo, titulo, Qt::AlignHCenter);
    y += int(2 * mm);
    for (const QString& l : r.cabecalho) linha(l, normal);
    y += int(2 * mm);
    for (const QString& l : r.corpo) linha(l, fixa);
    y += int(2 * mm);
    p.drawLine(0, y, largura, y);
    y += int(1 * mm);
    for (const QString& l : r.rodape) linha(l, negrito);
}

}  // namespace

// Reads the single `sistema` row and returns an empty list when there is none, in which case the
// report shows only the logo and the title. The address and the city each share a line with other
// fields.
QStringList lojaDoSistema(data::Database& banco) {
    const auto s = banco.selectOne("SELECT fantasia, razao, endereco, bairro, cidade, uf, telefone, email FROM sistema");
    if (!s) return {};
    const auto c = [&s](const char* n) { return s->value(n).toString(); };
    return {c("fantasia"), c("razao"), "Endereço: " + c("endereco") + "   Bairro: " + c("bairro"),
            "Cidade: " + c("cidade") + "   UF: " + c("uf") + "   Telefone(s): " + c("telefone"),
            "E-Mail: " + c("email")};
}

bool gravaPdf(const Relatorio& r, const QString& arquivo) {
    // Both outputs go through pinta, so the PDF and the printed page share the same layout.
    return balcora::ui::gravaPdfA4(arquivo, r.titulo, [&r](QPainter& p, QPagedPaintDevice& d) { pinta(p, d, r); });
}

QString imprime(const Relatorio& r, bool previa, QWidget* pai) {
    // Returns the helper's message, which is empty when printing went through. "previaConvenio" is
    // the key passed to the helper together with the preview flag.
    return balcora::ui::imprimeA4(r.titulo, QStringLiteral("previaConvenio"), previa, pai,
                                  [&r](QPainter& p, QPagedPaintDevice& d) { pinta(p, d, r); });
}

}  // namespace balcora::convenio::ui
