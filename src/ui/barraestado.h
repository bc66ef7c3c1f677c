#pragma once
// A status line of short fields, each a label found by its object name
// ("lb" + the field's name), for a window's QStatusBar. It only shows what
// it is given: whoever owns the window computes the texts. A field in alert
// is drawn in red; the others in the window's text colour.
//
// User-interface thread.

#include <QStatusBar>
#include <QString>

class QLabel;

namespace balcora::ui {

class BarraEstado : public QStatusBar {
    Q_OBJECT
  public:
    explicit BarraEstado(QWidget* parent = nullptr);

    // Shows `texto` in field `nome`, created after the others (left to
    // right) the first time it is named; an empty text hides the field.
    void mostra(const QString& nome, const QString& texto, bool alerta);
    // The label of field `nome`; null when never shown.
    QLabel* campo(const QString& nome) const;
};

}  // namespace balcora::ui
