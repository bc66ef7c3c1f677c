/*
 * Lays out Relatorio values with a QPainter on a paged device. Pintor keeps a running vertical
 * position y_ in device units and draws the page heading, the detail rows, the summary bands and
 * the footer, breaking to a new page whenever the next piece would run into the space kept for the
 * footer. Fonts scale with Relatorio::escala and the margin comes from the normal font's line
 * height on the device, so the layout follows the device's resolution. pinta() chains several
 * reports, gravaPdf() wraps it for an A4 PDF, and textos() flattens the same content into plain
 * lines.
 */
#include "relatorios/bandas.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPdfWriter>

namespace balcora::relatorios {

namespace {

// Caption and value joined by one space, or either alone when the other is empty: {"Número:",
// "42"} gives "Número: 42".
QString texto(const Campo& c) {
    if (c.legenda.isEmpty()) return c.valor;
    if (c.valor.isEmpty()) return c.legenda;
    return c.legenda + ' ' + c.valor;
}

// Lays out one report on the device, page after page.
class Pintor {
public:
    // Fonts are 9 pt, 9 pt bold, 12 pt bold and 8 pt fixed-pitch, times escala; with escala 1.3
    // the normal font becomes 11.7 pt.
    Pintor(QPainter& p, QPagedPaintDevice& d, const Relatorio& r) : p_(p), d_(d), r_(r) {
        normal_ = QFont(QStringLiteral("Helvetica"));
        normal_.setPointSizeF(9 * r.escala);
        negrito_ = normal_;
        negrito_.setBold(true);
        titulo_ = negrito_;
        titulo_.setPointSizeF(12 * r.escala);
        fixo_ = QFont(QStringLiteral("Courier"));
        fixo_.setStyleHint(QFont::Monospace);
        fixo_.setPointSizeF(8 * r.escala);
        largura_ = d.width();
        altura_ = d.height();
        // The margin is 0.3 of a normal line, measured on the device, and spaces every band, line
        // and rule.
        margem_ = linhaNoDispositivo(normal_) * 0.3;
    }

    void pinta(bool novaPagina) {
        // The first report draws on the page the device already has open; the page count restarts
        // at 1 for each report.
        if (novaPagina) d_.newPage();
        pagina_ = 1;
        const double rodape = altura(r_.rodape);
        // The footer's height is kept free at the bottom of every page, so detail and summary stop
        // at limite_.
        limite_ = altura_ - rodape;
        cabecalho();
        for (const QStringList& l : r_.linhas) {
            const double h = alturaLinha(l);
            if (y_ + h > limite_) quebra(rodape);
            linhaDetalhe(l, h);
        }
        for (const Banda& b : r_.resumo) {
            const double h = altura(b);
            // A summary band breaks the page only when something already sits below the heading,
            // so a band taller than a fresh page is drawn there rather than breaking again and
            // again.
            if (y_ + h > limite_ && y_ > topoDetalhe_) quebra(rodape);
            banda(b);
        }
        // The last page gets its footer here; earlier pages get theirs in quebra().
        rodapeDaPagina(rodape);
    }

private:
    double linhaNoDispositivo(const QFont& f) const { return QFontMetricsF(f, &d_).height(); }

    // The order matters: the footer goes on the current page, then the new page opens and gets its
    // heading.
    void quebra(double rodape) {
        rodapeDaPagina(rodape);
        d_.newPage();
        ++pagina_;
        cabecalho();
    }

    void cabecalho() {
        y_ = 0;
        const double hNormal = linhaNoDispositivo(normal_);
        // The shop, beside its logo; the page number at the right.
        double x = 0;
        // At least one line tall even when there are no shop lines.
        double alturaLoja = hNormal * std::max<qsizetype>(r_.loja.size(), 1);
        if (!r_.logo.isEmpty() && QFileInfo::exists(r_.logo)) {
            const QImage logo(r_.logo);
            if (!logo.isNull()) {
                // The logo is at least four normal lines tall and keeps its aspect ratio: a
                // 200x100 image drawn 4 lines tall is 8 lines wide; the max with 1 keeps a
                // zero-height image from dividing by zero.
                const double h = std::max(alturaLoja, hNormal * 4);
                const double w = h * logo.width() / std::max(1, logo.height());
                p_.drawImage(QRectF(0, 0, w, h), logo);
                x = w + margem_ * 2;
                alturaLoja = h;
            }
        }
        const QString pagina = QStringLiteral("Página: %1").arg(pagina_);
        p_.setFont(normal_);
        p_.drawText(QRectF(0, 0, largura_, hNormal), Qt::AlignRight | Qt::AlignVCenter, pagina);
        double yl = 0;
        for (int i = 0; i < r_.loja.size(); ++i) {
            p_.setFont(i == 0 ? negrito_ : normal_);
            // Shop lines stop at 80% of the width, leaving the right fifth of the line to the page
            // number.
            p_.drawText(QRectF(x, yl, largura_ * 0.8 - x, hNormal), Qt::AlignLeft | Qt::AlignVCenter,
                        r_.loja.at(i));
            yl += hNormal;
        }
        y_ = alturaLoja + margem_;
        traco();
        banda(r_.cabecalho);
        if (!r_.colunas.empty()) {
            p_.setFont(negrito_);
            const double h = hNormal + margem_;
            double xc = 0;
            for (const Coluna& c : r_.colunas) {
                const double w = larguraColuna(c);
                p_.drawText(QRectF(xc + margem_, y_, w - 2 * margem_, h),
                            (c.numero ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter, c.titulo);
                xc += w;
            }
            y_ += h;
            traco();
        }
        // Where detail starts on this page; pinta() compares y_ with it to tell whether anything
        // was drawn below the heading.
        topoDetalhe_ = y_;
    }

    void traco() {
        // The rule's pen scales with resolution but is never thinner than 1: at 300 dpi it is 2
        // device units. This pen stays set for later drawing.
        p_.setPen(QPen(Qt::black, std::max(1.0, d_.logicalDpiY() / 150.0)));
        p_.drawLine(QPointF(0, y_), QPointF(largura_, y_));
        y_ += margem_;
    }

    double larguraColuna(const Coluna& c) const {
        double total = 0;
        for (const Coluna& k : r_.colunas) total += k.largura;
        // Each column gets its weight's share of the width; with the item columns, whose weights
        // total 15.7, Referência at 2 gets about 12.7%.
        return largura_ * c.largura / (total > 0 ? total : 1);
    }

    double alturaLinha(const QStringList&) const {
        // Row height does not depend on content: one line, fixed-pitch when there are no columns,
        // plus half a margin.
        return linhaNoDispositivo(r_.colunas.empty() ? fixo_ : normal_) + margem_ * 0.5;
    }

    void linhaDetalhe(const QStringList& l, double h) {
        if (r_.colunas.empty()) {
            p_.setFont(fixo_);
            // Without columns only the first text of each row is drawn.
            p_.drawText(QRectF(margem_, y_, largura_ - margem_, h), Qt::AlignLeft | Qt::AlignVCenter,
                        l.value(0));
        } else {
            p_.setFont(normal_);
            double x = 0;
            for (std::size_t i = 0; i < r_.colunas.size(); ++i) {
                const Coluna& c = r_.colunas[i];
                const double w = larguraColuna(c);
                // Text wider than its column is cut with an ellipsis; a row with fewer texts than
                // columns leaves the missing cells empty.
                const QString t = QFontMetricsF(normal_, &d_).elidedText(
                    l.value(static_cast<int>(i)), Qt::ElideRight, w - 2 * margem_);
                p_.drawText(QRectF(x + margem_, y_, w - 2 * margem_, h),
                            (c.numero ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter, t);
                x += w;
            }
        }
        y_ += h;
    }

    double altura(const Banda& b) const {
        // Must agree with banda(): for a band with a title and 3 lines it is 3 margins plus the
        // title line plus 3 lines; an empty band takes no room.
        if (b.vazia()) return 0;
        double h = margem_;
        if (!b.titulo.isEmpty()) h += linhaNoDispositivo(titulo_) + margem_;
        h += b.linhas.size() * linhaNoDispositivo(b.fixo ? fixo_ : normal_);
        return h + margem_;
    }

    void banda(const Banda& b) {
        if (b.vazia()) return;
        const double topo = y_;
        const double h = altura(b);
        y_ += margem_;
        if (!b.titulo.isEmpty()) {
            p_.setFont(titulo_);
            const double ht = linhaNoDispositivo(titulo_);
            p_.drawText(QRectF(0, y_, largura_, ht), Qt::AlignHCenter | Qt::AlignVCenter, b.titulo);
            y_ += ht + margem_;
        }
        const double hl = linhaNoDispositivo(b.fixo ? fixo_ : normal_);
        for (const std::vector<Campo>& campos : b.linhas) {
            if (b.fixo) {
                p_.setFont(fixo_);
                QString t;
                // Caption and value are joined with no space so fixed-pitch text keeps its column
                // alignment.
                for (const Campo& c : campos) t += c.legenda + c.valor;
                p_.drawText(QRectF(margem_, y_, largura_ - 2 * margem_, hl),
                            Qt::AlignLeft | Qt::AlignVCenter, t);
            } else {
                // Each field gets an equal share of the width; the bold caption, measured with a
                // trailing space, goes first and the value gets the rest, cut with an ellipsis.
                const double w = largura_ / std::max<std::size_t>(campos.size(), 1);
                double x = 0;
                for (const Campo& c : campos) {
                    const QFontMetricsF mn(negrito_, &d_);
                    const double wl = c.legenda.isEmpty() ? 0 : mn.horizontalAdvance(c.legenda + ' ');
                    p_.setFont(negrito_);
                    p_.drawText(QRectF(x + margem_, y_, wl, hl), Qt::AlignLeft | Qt::AlignVCenter,
                                c.legenda);
                    p_.setFont(normal_);
                    // Clamped at zero when the caption alone is wider than the field's share.
                    const double wv = std::max(0.0, w - wl - 2 * margem_);
                    p_.drawText(QRectF(x + margem_ + wl, y_, wv, hl), Qt::AlignLeft | Qt::AlignVCenter,
                                QFontMetricsF(normal_, &d_).elidedText(c.valor, Qt::ElideRight, wv));
                    x += w;
                }
            }
            y_ += hl;
        }
        // Forces y_ to the height altura() reserved, so page-break decisions made with altura()
        // hold.
        y_ = topo + h;
        if (b.moldura) {
            p_.setBrush(Qt::NoBrush);
            // The frame is unfilled so it does not cover the text already drawn.
            p_.drawRect(QRectF(0, topo, largura_, h));
        }
    }

    void rodapeDaPagina(double h) {
        if (r_.rodape.vazia()) return;
        // The footer sits at a fixed distance from the page's bottom, wherever the content above
        // it ended.
        y_ = altura_ - h;
        // The dashed cut line of the stub.
        p_.setPen(QPen(Qt::black, std::max(1.0, d_.logicalDpiY() / 150.0), Qt::DashLine));
        p_.drawLine(QPointF(0, y_), QPointF(largura_, y_));
        // Back to a plain black pen so the footer's texts and frame are not dashed.
        p_.setPen(QPen(Qt::black));
        banda(r_.rodape);
    }

    QPainter& p_;
    QPagedPaintDevice& d_;
    const Relatorio& r_;
    QFont normal_, negrito_, titulo_, fixo_;
    double largura_ = 0, altura_ = 0, margem_ = 0, y_ = 0, limite_ = 0, topoDetalhe_ = 0;
    int pagina_ = 1;
};

}  // namespace

QStringList Relatorio::textos() const {
    // Order: shop lines, heading band, column heads, rows, summaries, footer; the footer appears
    // once here, though it is painted on every page. Fixed-pitch lines are joined as painted,
    // other fields through texto() with two spaces between.
    QStringList t = loja;
    const auto banda = [&t](const Banda& b) {
        if (!b.titulo.isEmpty()) t << b.titulo;
        for (const auto& campos : b.linhas) {
            QStringList l;
            for (const Campo& c : campos) l << (b.fixo ? c.legenda + c.valor : texto(c));
            t << l.join(b.fixo ? QString() : QStringLiteral("  "));
        }
    };
    banda(cabecalho);
    QStringList cabecas;
    for (const Coluna& c : colunas) cabecas << c.titulo;
    if (!cabecas.isEmpty()) t << cabecas.join(QStringLiteral("  "));
    for (const QStringList& l : linhas) t << l.join(QStringLiteral("  "));
    for (const Banda& b : resumo) banda(b);
    banda(rodape);
    return t;
}

void pinta(QPainter& p, QPagedPaintDevice& d, const std::vector<Relatorio>& relatorios) {
    bool primeiro = true;
    for (const Relatorio& r : relatorios) {
        // The device already has a page for the first report; each later one starts on a new page.
        Pintor(p, d, r).pinta(!primeiro);
        primeiro = false;
    }
}

bool gravaPdf(const QString& arquivo, const std::vector<Relatorio>& relatorios) {
    QPdfWriter pdf(arquivo);
    // 300 dpi, A4, 12 mm margins; the PDF title is the first report's. False when the painter
    // cannot open the file, otherwise the result of end().
    pdf.setResolution(300);
    pdf.setTitle(relatorios.empty() ? QString() : relatorios.front().titulo);
    pdf.setCreator(QStringLiteral("Balcora"));
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setPageMargins(QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter);
    QPainter p;
    if (!p.begin(&pdf)) return false;
    pinta(p, pdf, relatorios);
    return p.end();
}

}  // namespace balcora::relatorios
