#pragma once
// The read-only grid of the lists and searches, over a busca::TabelaLinhas
// (whole rows selected, white on the active-caption colour, stock colours),
// its layout file, and the moves of a key-paged grid.
//
// Thread: user-interface thread only.

#include <QTableView>

namespace balcora::busca {
class TabelaLinhas;
class GradePaginada;
}  // namespace balcora::busca

namespace balcora::ui {

// A grid named `nome` over `modelo`, its columns movable and resizable.
// With `cores`, rows are drawn in the colour of their stock situation:
// maroon when the minimum is reached, grey when nothing is left.
QTableView* criaGrade(busca::TabelaLinhas* modelo, const QString& nome, bool cores, QWidget* parent);

// The header role under which a grid's model names the field of a column
// (the name its layout file keeps); TabelaLinhas needs none.
inline constexpr int kCampoRole = Qt::UserRole + 100;

// The grid's column order and widths from and to a layout file (layoutgrade.h).
void aplicaLayout(QTableView* grade, const QString& arquivo);
void salvaLayout(QTableView* grade, const QString& arquivo);

// Near the top of a key-paged grid the rows before its window are read,
// and the grid keeps showing the same rows.
void carregaAnteriores(busca::GradePaginada& modelo, QTableView* grade);

// The grid's current row becomes the one the key-paged model settled on
// (same column, centred); no current row when the model has none.
void mostraLinhaAtual(busca::GradePaginada& modelo, QTableView* grade);

}  // namespace balcora::ui
