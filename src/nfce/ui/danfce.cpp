/*
 * Builds the DANFCe rows from the note with conteudoDanfce and paints them with QPainter onto a
 * QPrinter, which may be a real printer, a PDF file or the printer of a preview dialog. medidas
 * picks the form's millimetre margins and point sizes from the model. Pintor turns millimetres
 * into device pixels and, for each row, either measures it or measures and paints it, returning
 * the height both ways. FormularioDanfce sizes the paper first (for the roll, by measuring every
 * row without painting) and then paints, starting new pages only on the A4 form, so preparaPapel
 * must run before pinta.
 */
#include "nfce/ui/danfce.h"

#include <QImage>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextLayout>
#include <cmath>
#include <limits>

#include "nfce/danfceconteudo.h"
#include "nfce/danfcetexto.h"
#include "nfce/ui/qrimagem.h"

namespace balcora::nfce {

namespace {

using L = LinhaDanfce;

constexpr double kMmPorPolegada = 25.4;
constexpr double kA4LarguraMm = 210.0;
constexpr double kA4AlturaMm = 297.0;

// The measures of one form, in millimetres and points.
struct Medidas {
    bool a4 = false;
    double larguraMm = 0;
    double topo = 0, base = 0, esquerda = 0, direita = 0;
    double pontoNormal = 0, pontoPequeno = 0, pontoGrande = 0, pontoItem = 0;
    double qrMm = 0, logoMm = 0;
    double espacoMm = 0;  // between rows
};

// A4 gets fixed values; every other model gets the roll's measures.
Medidas medidas(int modelo, const OpcoesDanfce& o) {
    Medidas m;
    if (modelo == DanfceA4) {
        m.a4 = true;
        m.larguraMm = kA4LarguraMm;
        m.topo = m.base = m.esquerda = m.direita = 10;
        m.pontoNormal = 10, m.pontoPequeno = 8, m.pontoGrande = 13, m.pontoItem = 9;
        m.qrMm = 40, m.logoMm = 25, m.espacoMm = 0.8;
        return m;
    }
    // larguraPapel's value is taken as units of 1/96 inch: 288 gives 288 × 25.4 / 96 = 76.2 mm.
    m.larguraMm = larguraPapel(o.largura) * kMmPorPolegada / 96.0;
    m.topo = 8;
    // margemInferiorCm gives centimetres; × 10 turns them into millimetres.
    m.base = margemInferiorCm(o.avanco) * 10;
    m.esquerda = m.direita = 5;
    m.pontoNormal = 8, m.pontoPequeno = 7, m.pontoGrande = 10, m.pontoItem = 9;
    m.qrMm = 32, m.logoMm = 18, m.espacoMm = 0.4;
    return m;
}

// The families are tried in order, and the style hint picks a similar font when none of them is
// installed.
QFont fonte(double pontos, bool negrito, bool mono) {
    QFont f;
    f.setFamilies(mono ? QStringList{QStringLiteral("Courier New"),
                                     QStringLiteral("Liberation Mono"),
                                     QStringLiteral("DejaVu Sans Mono")}
                       : QStringList{QStringLiteral("Arial"), QStringLiteral("Liberation Sans"),
                                     QStringLiteral("DejaVu Sans")});
    f.setStyleHint(mono ? QFont::TypeWriter : QFont::SansSerif);
    f.setPointSizeF(pontos);
    f.setBold(negrito);
    return f;
}

// Lays out and paints the rows of the form on one paint device. Heights
// and positions are in the device's pixels.
class Pintor {
  public:
    // Only the vertical logical DPI is kept, and px scales horizontal distances by it too.
    Pintor(const Medidas& m, QPaintDevice* d) : m_(m), d_(d), dpi_(d->logicalDpiY()) {}

    // At 1200 dpi, 10 mm gives 10 × 1200 / 25.4 ≈ 472.4 px.
    double px(double mm) const { return mm * dpi_ / kMmPorPolegada; }
    double larguraUtil() const { return px(m_.larguraMm - m_.esquerda - m_.direita); }
    double esquerda() const { return px(m_.esquerda); }

    // The row's height; with a painter, also paints it with its top at `y`.
    double linha(const L& l, QPainter* p = nullptr, double y = 0) const {
        // Called without a painter it runs the same layout code, so the height measured for page
        // sizing and page breaks matches the height later painted.
        const double x = esquerda(), w = larguraUtil();
        switch (l.tipo) {
            case L::Texto:
                return texto(l.texto, fonteDe(l), w, alinhamento(l), p, {x, y});
            case L::Par:
                return par(l.texto, l.valor, fonteDe(l), p, y);
            case L::CabecalhoItens:
                return item(nullptr, p, y);
            case L::Item:
                return item(&l.item, p, y);
            case L::Separador:
                if (p) {
                    QPen pen(Qt::black, px(0.2), Qt::DashLine);
                    p->setPen(pen);
                    p->drawLine(QPointF(x, y + px(1)), QPointF(x + w, y + px(1)));
                }
                // A separator is always 2 mm tall, with its dashed 0.2 mm line drawn 1 mm down, in
                // the middle.
                return px(2);
            case L::QrCode:
                return qrCode(l.texto, p, y);
            case L::Logo:
                return logo(l.texto, p, y);
        }
        // Reached only for a tipo outside the cases, which then takes no space.
        return 0;
    }

    double espaco() const { return px(m_.espacoMm); }

  private:
    // Large text is always bold, whatever `negrito` says.
    QFont fonteDe(const L& l) const {
        const double pt = l.tamanho == L::Pequeno  ? m_.pontoPequeno
                          : l.tamanho == L::Grande ? m_.pontoGrande
                                                   : m_.pontoNormal;
        return fonte(pt, l.negrito || l.tamanho == L::Grande, false);
    }

    // Anything that is neither centre nor right is aligned left.
    static Qt::Alignment alinhamento(const L& l) {
        return l.alinhamento == L::Centro    ? Qt::AlignHCenter
               : l.alinhamento == L::Direita ? Qt::AlignRight
                                             : Qt::AlignLeft;
    }

    // Wrapped at blanks, or anywhere in a word longer than the line (URLs).
    double texto(const QString& t, const QFont& f, double largura, Qt::Alignment a, QPainter* p,
                 QPointF origem) const {
        // The layout is built on d_, so its metrics and line heights follow the device's
        // resolution. Lines are stacked from 0 and layout.draw offsets them by `origem`.
        QTextLayout layout(t, f, d_);
        QTextOption opcao(a);
        opcao.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(opcao);
        layout.beginLayout();
        double altura = 0;
        for (QTextLine linha = layout.createLine(); linha.isValid(); linha = layout.createLine()) {
            linha.setLineWidth(largura);
            linha.setPosition(QPointF(0, altura));
            altura += linha.height();
        }
        layout.endLayout();
        if (p) {
            p->setPen(Qt::black);
            layout.draw(p, origem);
        }
        return altura;
    }

    double par(const QString& esquerdo, const QString& direito, const QFont& f, QPainter* p,
               double y) const {
        const double w = larguraUtil();
        // The right-hand text gets exactly its own width plus a 1 mm gap, so it stays on one line.
        // The left-hand text wraps in what remains, and the row is as tall as the taller of the
        // two.
        const double wDireito = QFontMetricsF(f, d_).horizontalAdvance(direito) + px(1);
        const double a1 = texto(esquerdo, f, w - wDireito, Qt::AlignLeft, p, {esquerda(), y});
        const double a2 =
            texto(direito, f, wDireito, Qt::AlignRight, p, {esquerda() + w - wDireito, y});
        return qMax(a1, a2);
    }

    // One item, or the column titles when `i` is null. The roll prints the
    // code and description on one line and the numbers on the next; the A4
    // form puts everything in columns.
    double item(const L::DadosItem* i, QPainter* p, double y) const {
        // The column titles are bold, and the roll uses the monospaced font.
        const QFont f = fonte(m_.pontoItem, i == nullptr, !m_.a4);
        const QString codigo = i ? i->codigo : QStringLiteral("Código");
        const QString descricao = i ? i->descricao : QStringLiteral("Descrição");
        const QString qtde =
            i ? quantidade(i->quantidade, kCasasQuantidade) : QStringLiteral("Qtde");
        const QString un = i ? i->unidade : QStringLiteral("UN");
        const QString unit = i ? dinheiro(i->unitario) : QStringLiteral("Vl Unit");
        const QString total = i ? dinheiro(i->total) : QStringLiteral("Vl Total");
        const double x = esquerda(), w = larguraUtil();
        if (!m_.a4) {
            // On the roll the second line is a pair: "qtde un x unit" on the left and the total on
            // the right. It is placed at y + a, right under the code and description, which may
            // have wrapped.
            const double a = texto(codigo + u' ' + descricao, f, w, Qt::AlignLeft, p, {x, y});
            return a + par(QStringLiteral("%1 %2 x %3").arg(qtde, un, unit), total, f, p, y + a);
        }
        // Columns: code, description (the rest), quantity, unit, unit price, total.
        const double c[] = {px(28), 0, px(22), px(14), px(28), px(28)};
        // The description takes what is left: the A4's 190 mm useful width minus 28 + 22 + 14 + 28
        // + 28 = 120 mm of fixed columns leaves 70 mm.
        const double wDescricao = w - (c[0] + c[2] + c[3] + c[4] + c[5]);
        const QString textos[] = {codigo, descricao, qtde, un, unit, total};
        const Qt::Alignment al[] = {Qt::AlignLeft,    Qt::AlignLeft,  Qt::AlignRight,
                                    Qt::AlignHCenter, Qt::AlignRight, Qt::AlignRight};
        double cx = x, altura = 0;
        for (int k = 0; k < 6; ++k) {
            const double wc = k == 1 ? wDescricao : c[k];
            // Each cell is laid out 1 mm narrower than its column, leaving a gap, and the row's
            // height is that of its tallest cell.
            altura = qMax(altura, texto(textos[k], f, wc - px(1), al[k], p, {cx, y}));
            cx += wc;
        }
        return altura;
    }

    double qrCode(const QString& t, QPainter* p, double y) const {
        // When matrizQr yields an empty matrix the row takes no space and nothing is drawn.
        const MatrizQr m = matrizQr(t.toUtf8());
        if (m.vazia()) return 0;
        // Whole pixels per module, and the quiet zone of 4 modules around.
        const int total = m.lado + 8;
        // A module is a whole number of pixels, at least 1. At 600 dpi, 32 mm is ≈ 755.9 px; a
        // 25-module symbol plus the 8-module quiet zone is 33 modules, so each module is
        // floor(755.9 / 33) = 22 px and the side is 726 px.
        const double modulo = qMax(1.0, std::floor(px(m_.qrMm) / total));
        const double lado = modulo * total;
        if (p) {
            // The symbol plus its quiet zone is centred in the useful width; x0 and y0 mark the
            // first module inside the quiet zone, and the white fill covers the quiet zone as
            // well.
            const double x0 = esquerda() + (larguraUtil() - lado) / 2 + 4 * modulo;
            const double y0 = y + 4 * modulo;
            p->fillRect(QRectF(x0 - 4 * modulo, y, lado, lado), Qt::white);
            for (int yy = 0; yy < m.lado; ++yy)
                for (int xx = 0; xx < m.lado; ++xx)
                    if (m.escuro(xx, yy))
                        p->fillRect(QRectF(x0 + xx * modulo, y0 + yy * modulo, modulo, modulo),
                                    Qt::black);
        }
        // The height includes the quiet zone and can exceed qrMm when the 1-pixel minimum applies.
        return lado;
    }

    // A logo that does not load is left out without a word.
    double logo(const QString& arquivo, QPainter* p, double y) const {
        // The image is scaled, up or down, to the largest size that fits the useful width and
        // logoMm while keeping its proportions, then centred.
        const QImage imagem(arquivo);
        if (imagem.isNull()) return 0;
        QSizeF tamanho =
            QSizeF(imagem.size()).scaled(QSizeF(larguraUtil(), px(m_.logoMm)), Qt::KeepAspectRatio);
        if (p)
            p->drawImage(
                QRectF(QPointF(esquerda() + (larguraUtil() - tamanho.width()) / 2, y), tamanho),
                imagem);
        return tamanho.height();
    }

    Medidas m_;
    QPaintDevice* d_;
    double dpi_;
};

// Only the printer's Error state counts as a failure. The message names the output file when there
// is one (PDF), otherwise the printer; in any other state it returns a result with no message.
ResultadoDanfce falhaImpressao(const QPrinter& impressora) {
    if (impressora.printerState() == QPrinter::Error)
        return {QStringLiteral("Falha na impressão: ") + (impressora.outputFileName().isEmpty()
                                                              ? impressora.printerName()
                                                              : impressora.outputFileName())};
    return {};
}

}  // namespace

FormularioDanfce::FormularioDanfce(const fiscal::Nota& nota, int modelo, const OpcoesDanfce& opcoes)
    : nota_(nota), modelo_(modelo), opcoes_(opcoes) {}

// Full page with zero margins makes Pintor's coordinates start at the paper's edge, so all margins
// come from Medidas.
void FormularioDanfce::preparaPapel(QPrinter& impressora) const {
    const Medidas m = medidas(modelo_, opcoes_);
    impressora.setFullPage(true);
    impressora.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    if (m.a4) {
        impressora.setPageSize(QPageSize(QPageSize::A4));
        impressora.setPageOrientation(QPageLayout::Portrait);
        return;
    }
    // The roll: one page exactly as long as the form.
    const Pintor pintor(m, &impressora);
    const ConteudoDanfce conteudo =
        conteudoDanfce(nota_, logoDanfce(opcoes_, modelo_), textoSistema(opcoes_.versao));
    double altura = 0;
    for (const L& l : conteudo) altura += pintor.linha(l) + pintor.espaco();
    // The rows are summed exactly as pinta advances y, spacing included, then converted back to
    // millimetres at the printer's DPI. For example, 2000 px at 1200 dpi is ≈ 42.3 mm, plus the 8
    // mm top margin and the feed margin at the end.
    const double alturaMm = m.topo + altura * kMmPorPolegada / impressora.logicalDpiY() + m.base;
    impressora.setPageSize(QPageSize(QSizeF(m.larguraMm, alturaMm), QPageSize::Millimeter,
                                     QStringLiteral("DANFCe"), QPageSize::ExactMatch));
    impressora.setPageOrientation(QPageLayout::Portrait);
}

// Each row is measured before it is painted, so the page break can be decided first.
bool FormularioDanfce::pinta(QPrinter& impressora) const {
    const Medidas m = medidas(modelo_, opcoes_);
    QPainter p;
    if (!p.begin(&impressora)) return false;
    const Pintor pintor(m, &impressora);
    const ConteudoDanfce conteudo =
        conteudoDanfce(nota_, logoDanfce(opcoes_, modelo_), textoSistema(opcoes_.versao));
    const double topo = pintor.px(m.topo);
    // The roll has no bottom limit, so everything goes on the one page preparaPapel sized.
    const double fim = m.a4 ? pintor.px(kA4AlturaMm - m.base) : std::numeric_limits<double>::max();
    double y = topo;
    for (const L& l : conteudo) {
        const double altura = pintor.linha(l);
        // The break is skipped when y is still at the top, so a row taller than a whole page is
        // painted anyway instead of moving to blank page after blank page.
        if (y + altura > fim && y > topo) {
            impressora.newPage();
            y = topo;
        }
        pintor.linha(l, &p, y);
        y += altura + pintor.espaco();
    }
    return p.end();
}

ResultadoDanfce salvaDanfcePdf(const fiscal::Nota& nota, int modelo, const OpcoesDanfce& opcoes,
                               const QString& arquivo) {
    // The paper is prepared before painting; after that, a false pinta and the printer's Error
    // state are reported separately.
    QPrinter impressora(QPrinter::HighResolution);
    impressora.setOutputFormat(QPrinter::PdfFormat);
    impressora.setOutputFileName(arquivo);
    impressora.setDocName(QStringLiteral("DANFCe ") + nota.chave);
    const FormularioDanfce formulario(nota, modelo, opcoes);
    formulario.preparaPapel(impressora);
    if (!formulario.pinta(impressora))
        return {QStringLiteral("Não foi possível gravar o PDF ") + arquivo};
    return falhaImpressao(impressora);
}

ResultadoDanfce imprimeDanfceGrafico(const fiscal::Nota& nota, int modelo,
                                     const OpcoesDanfce& opcoes, QWidget* pai) {
    // A PDF file name wins over both the printer and the preview.
    if (!opcoes.arquivoPdf.isEmpty())
        return salvaDanfcePdf(nota, modelo, opcoes, opcoes.arquivoPdf);
    const QPrinterInfo info = opcoes.impressora.isEmpty()
                                  ? QPrinterInfo::defaultPrinter()
                                  : QPrinterInfo::printerInfo(opcoes.impressora);
    // The preview shows the form even without the printer; printing from
    // it then goes wherever the dialog's own printer choice says.
    if (info.isNull() && !opcoes.preview)
        return {QStringLiteral("Impressora não encontrada: ") +
                (opcoes.impressora.isEmpty() ? QStringLiteral("* * *") : opcoes.impressora)};
    QPrinter impressora(QPrinter::HighResolution);
    // When the printer is not found (preview only), QPrinter keeps its own default destination.
    if (!info.isNull()) impressora.setPrinterName(info.printerName());
    impressora.setDocName(QStringLiteral("DANFCe ") + nota.chave);
    const FormularioDanfce formulario(nota, modelo, opcoes);
    // The paper is sized on this printer before the preview opens. The preview repaints through
    // paintRequested into its own printer, and the lambda holds `formulario` by reference, which
    // lives until exec returns.
    formulario.preparaPapel(impressora);
    if (opcoes.preview) {
        QPrintPreviewDialog previa(&impressora, pai);
        previa.setObjectName(QStringLiteral("previaDanfce"));
        previa.setWindowTitle(QStringLiteral("DANFCe"));
        QObject::connect(&previa, &QPrintPreviewDialog::paintRequested, &previa,
                         [&formulario](QPrinter* destino) { formulario.pinta(*destino); });
        previa.exec();
        return falhaImpressao(impressora);
    }
    if (!formulario.pinta(impressora))
        return {QStringLiteral("Falha na impressão: ") + impressora.printerName()};
    return falhaImpressao(impressora);
}

ResultadoDanfce imprimedanfce(const fiscal::Nota& nota, const OpcoesDanfce& opcoes,
                              printing::SaidaImpressora& saida, QWidget* pai) {
    // The note is copied, so forcing tpImp to 4 leaves the caller's note as it was.
    fiscal::Nota n = nota;
    n.ide.tpImp = 4;
    switch (opcoes.modelo) {
        case DanfceBobina80:
        case DanfceA4:
            return imprimeDanfceGrafico(n, opcoes.modelo, opcoes, pai);
        case DanfceEscPos:
            return imprimeDanfceEscPos(n, opcoes, saida);
        default:
            return {};
    }
}

}  // namespace balcora::nfce
