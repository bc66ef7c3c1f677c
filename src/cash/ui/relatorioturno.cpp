/*
 * Draws the shift summary report with a QPainter on a paged device, from top to bottom, keeping a
 * running y offset in device pixels. pintarelatorio does all the drawing. The two entry points
 * only hand it to the shared A4 PDF and print helpers under the title "Resumo de terminal". Sizes
 * are given in millimetres and converted through the device's logical DPI, so the layout matches
 * on PDF and on paper. A single page is drawn.
 */
#include "cash/ui/relatorioturno.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>

#include "data/valores.h"
#include "ui/paginaa4.h"

namespace balcora::cash::ui {

void pintarelatorio(QPainter& p, QPagedPaintDevice& dispositivo, const RelatorioTurno& r) {
    // The drawing rectangle in device pixels at the device's DPI; its width bounds every text row.
    const QRect area = dispositivo.pageLayout().paintRectPixels(dispositivo.logicalDpiX());
    // Pixels per millimetre. For example, at 300 dpi this is 300 / 25.4 ≈ 11.8, so the 30 mm logo
    // box is about 354 pixels wide.
    const double mm = dispositivo.logicalDpiX() / 25.4;
    const int largura = area.width();
    const DadosTurno& t = r.resumo.turno;
    QFont normal("Sans Serif");
    normal.setPointSizeF(9);
    QFont titulo = normal;
    titulo.setPointSizeF(13);
    titulo.setBold(true);
    QFont fixa = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixa.setPointSizeF(10);

    int y = 0;
    // Draws one row of text at y, as tall as the font's line height on this device, then moves y
    // below it. x indents the row and narrows it by the same amount.
    const auto linha = [&](const QString& texto, const QFont& f, Qt::Alignment a = Qt::AlignLeft, int x = 0) {
        p.setFont(f);
        const int h = QFontMetrics(f, &dispositivo).height();
        p.drawText(QRect(x, y, largura - x, h), a | Qt::AlignVCenter, texto);
        y += h;
    };

    // Page header: the logo at the left, the shop's data beside it.
    int x = 0;
    // With no logo path, a missing file or an image that fails to load, x stays 0 and the shop
    // lines start at the left margin.
    if (!r.logo.isEmpty() && QFileInfo::exists(r.logo)) {
        const QImage logo(r.logo);
        if (!logo.isNull()) {
            const QRect caixa(0, 0, int(30 * mm), int(22 * mm));
            // The logo is scaled to fit inside 30 x 22 mm keeping its proportions; the shop text
            // starts 3 mm past the box.
            p.drawImage(caixa, logo.scaled(caixa.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
            x = caixa.width() + int(3 * mm);
        }
    }
    QFont negrito = normal;
    negrito.setBold(true);
    negrito.setPointSizeF(11);
    linha(r.loja.fantasia, negrito, Qt::AlignLeft, x);
    linha(r.loja.razao, normal, Qt::AlignLeft, x);
    linha("Endereço: " + r.loja.endereco_completo + "   Bairro: " + r.loja.bairro, normal, Qt::AlignLeft, x);
    linha("Cidade: " + r.loja.cidade + "   UF: " + r.loja.uf + "   Telefone(s): " + r.loja.telefone, normal,
          Qt::AlignLeft, x);
    linha("E-Mail: " + r.loja.email, normal, Qt::AlignLeft, x);
    // The header takes at least 24 mm, so the rule below clears the 22 mm logo box even when the
    // shop lines are shorter.
    y = std::max(y, int(24 * mm));
    p.setFont(normal);
    // Drawn at the top right without moving y, so it shares the row of the first shop line.
    p.drawText(QRect(0, 0, largura, QFontMetrics(normal, &dispositivo).height()), Qt::AlignRight, "Página: 1");
    p.drawLine(0, y, largura, y);
    y += int(3 * mm);

    linha("R E S U M O   D E   T E R M I N A L", titulo, Qt::AlignHCenter);
    y += int(2 * mm);
    linha("Loja.: " + t.loja.toString() + "    Cx.: " + t.caixa.toString() + "    Data.: " +
              r.hoje.toString("dd/MM/yyyy"),
          normal);
    linha("Abertura.: " + t.dti.toString("dd/MM/yyyy") + "    Hora.: " + t.hi.toString("HH:mm:ss"), normal);
    linha("Operador.: " + QString::number(t.codigo) + " " + t.nome, normal);
    y += int(3 * mm);
    linha("Detalhamento dos valores em caixa", negrito);
    y += int(1 * mm);
    for (const QString& l : linhasformas(r.resumo)) linha(l, fixa);
    y += int(2 * mm);
    p.drawLine(0, y, largura, y);
    y += int(1 * mm);
    // The balance comes from saldorelatorio and sits right-aligned just under the final rule.
    linha("Valor total R$ " + data::Valor2d(saldorelatorio(r.resumo)).trimmed(), negrito, Qt::AlignRight);
}

bool gravarelatoriopdf(const RelatorioTurno& r, const QString& arquivo) {
    return balcora::ui::gravaPdfA4(arquivo, QStringLiteral("Resumo de terminal"),
                                   [&r](QPainter& p, QPagedPaintDevice& d) { pintarelatorio(p, d, r); });
}

QString imprimerelatorio(const RelatorioTurno& r, bool previa, QWidget* pai) {
    return balcora::ui::imprimeA4(QStringLiteral("Resumo de terminal"), QStringLiteral("previaResumo"), previa, pai,
                                  [&r](QPainter& p, QPagedPaintDevice& d) { pintarelatorio(p, d, r); });
}

}  // namespace balcora::cash::ui
