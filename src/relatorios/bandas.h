#pragma once
// A small band layout for the terminal's page documents (A4): the shop's
// heading with the logo and the page number, a title band, column heads,
// the detail rows (broken over as many pages as they need), a summary band
// after the last row and a footer band at the bottom of every page (the
// tear-off stub). The documents fill a Relatorio with texts only; paint()
// lays it out on any paged device (a PDF writer or a printer), so the same
// report is previewed, printed and e-mailed.
//
// Needs a QGuiApplication (fonts). Thread: the one that owns the device.

#include <QPagedPaintDevice>
#include <QPainter>
#include <QString>
#include <QStringList>
#include <vector>

namespace balcora::relatorios {

// One caption and its value, painted side by side ("Número:" "42").
struct Campo {
    QString legenda;
    QString valor;
};

// A band: lines of fields, each line laid out left to right in equal
// shares of the page width. `fixo`: the values are fixed-pitch text lines
// (payment memos, the simplified list) painted as they are.
struct Banda {
    std::vector<std::vector<Campo>> linhas;
    QString titulo;       // a heading in larger bold type over the band
    bool fixo = false;
    bool moldura = false;  // a frame around the band
    bool vazia() const { return linhas.empty() && titulo.isEmpty(); }
    Banda& linha(std::vector<Campo> campos) {
        linhas.push_back(std::move(campos));
        return *this;
    }
};

// A detail column: its head, its share of the page width and whether its
// values are figures (right-aligned).
struct Coluna {
    QString titulo;
    double largura = 1;
    bool numero = false;
};

struct Relatorio {
    QString titulo;          // the document's name (PDF title, print job)
    QString logo;            // a picture file for the heading; empty: none
    QStringList loja;        // the shop's lines of the heading, on every page
    Banda cabecalho;         // the title band, on every page under the shop
    std::vector<Coluna> colunas;          // none: the rows are fixed-pitch lines
    std::vector<QStringList> linhas;      // the detail rows, one text per column
    std::vector<Banda> resumo;            // after the last row
    Banda rodape;                         // at the bottom of every page
    double escala = 1.0;                  // the type size (the larger-type stub)

    // Every text of the report in painting order, one per line (tests and
    // plain-text copies).
    QStringList textos() const;
};

// Paints `relatorios` one after the other, each starting on a new page.
void pinta(QPainter& p, QPagedPaintDevice& d, const std::vector<Relatorio>& relatorios);

// Writes them as the A4 PDF file `arquivo`; false when it could not be written.
bool gravaPdf(const QString& arquivo, const std::vector<Relatorio>& relatorios);

}  // namespace balcora::relatorios
