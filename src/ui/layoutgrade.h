#pragma once
// The column layout of a grid as the operator left it, kept in a "grid….cnf"
// file of the working folder: which columns, in which order, how wide.
//
// The file is plain UTF-8 text, one column per line in display order, the
// column's field name and its width in pixels separated by a tab:
//
//   # balcora grid layout
//   descricao	320
//   ref	110
//
// Lines starting with "#", blank lines and lines that do not read as a name
// and a positive width are skipped, so a damaged file costs a layout, never
// the screen. Columns are matched by field name: a column added to a screen
// later simply keeps its default place.
//
// Qt Core only; any thread.

#include <QList>
#include <QString>

namespace balcora::ui {

struct ColunaLayout {
    QString campo;
    int largura = 0;
    bool operator==(const ColunaLayout&) const = default;
};

// The layout kept in `arquivo`; empty when the file is missing or unreadable.
QList<ColunaLayout> leLayout(const QString& arquivo);
// Writes the layout (replacing the file); false when it could not be written.
bool gravaLayout(const QString& arquivo, const QList<ColunaLayout>& colunas);

}  // namespace balcora::ui
