#pragma once
// The heading of a search screen: the search field under its caption
// ("lblbusca", "edtbusca") and, beside it, the "Ordenação" box ("rgordem")
// with one choice per ordering; and the typing that fills the field from
// the grid.
//
// Thread: user-interface thread only.

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>

namespace balcora::ui {

// A choice of a search screen's group ("Ordenação", the filter's choices):
// set by its key, so it never takes the focus.
QRadioButton* opcao(const QString& texto, const QString& nome, QWidget* parent);

// `topo` goes into the screen's layout; `ordens` receives the choices.
struct TopoBusca {
    QHBoxLayout* topo;
    QLineEdit* busca;
    QGroupBox* ordem;
    QHBoxLayout* ordens;
};
TopoBusca topoBusca(const QString& legenda, QWidget* parent);

// The character a key types into a search: its text, when it is printable
// and typed without Ctrl or Alt; empty otherwise.
QString caractereDigitado(const QKeyEvent& e);

// The search screens' typing: a printable key in `grade` goes, upper-cased,
// to the end of the search text `busca`; in `busca` the moving keys go on
// to `grade`. True when the key was used.
bool digitaNaBusca(QLineEdit* busca, QTableView* grade, QObject* origem, const QKeyEvent& e);

}  // namespace balcora::ui
