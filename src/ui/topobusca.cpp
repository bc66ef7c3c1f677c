/*
 * Builds a search screen's heading, a captioned search field beside an "Ordenação" group the
 * caller fills. It also turns keys pressed in the grid into search text, and passes moving keys
 * pressed in the field on to the grid.
 */
#include "ui/topobusca.h"

#include <QCoreApplication>
#include <QLabel>
#include <QVBoxLayout>

namespace balcora::ui {

QRadioButton* opcao(const QString& texto, const QString& nome, QWidget* parent) {
    auto* r = new QRadioButton(texto, parent);
    r->setObjectName(nome);
    // Choosing an ordering by its key leaves the focus, and so the typing, in the grid.
    r->setFocusPolicy(Qt::NoFocus);
    return r;
}

TopoBusca topoBusca(const QString& legenda, QWidget* parent) {
    TopoBusca t;
    t.topo = new QHBoxLayout;
    auto* busca = new QVBoxLayout;
    auto* lblbusca = new QLabel(legenda, parent);
    lblbusca->setObjectName("lblbusca");
    t.busca = new QLineEdit(parent);
    t.busca->setObjectName("edtbusca");
    lblbusca->setBuddy(t.busca);
    busca->addWidget(lblbusca);
    busca->addWidget(t.busca);
    t.topo->addLayout(busca, 1);
    t.ordem = new QGroupBox(QStringLiteral("Ordenação"), parent);
    t.ordem->setObjectName("rgordem");
    t.ordens = new QHBoxLayout(t.ordem);
    t.topo->addWidget(t.ordem);
    return t;
}

QString caractereDigitado(const QKeyEvent& e) {
    const QString texto = e.text();
    // Shift and keypad only change which character is typed, so they are allowed. Shift+a gives
    // "A" and keypad 5 gives "5"; Ctrl+a or Alt+a gives nothing.
    const Qt::KeyboardModifiers mods = e.modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    if (mods != Qt::NoModifier || texto.isEmpty() || !texto.at(0).isPrint()) return {};
    return texto;
}

bool digitaNaBusca(QLineEdit* busca, QTableView* grade, QObject* origem, const QKeyEvent& e) {
    if (origem == busca) {
        switch (e.key()) {
            case Qt::Key_Up:
            case Qt::Key_Down:
            case Qt::Key_PageUp:
            case Qt::Key_PageDown: {
                // The event is const, so a copy goes to the grid; true keeps the field from acting
                // on it too.
                QKeyEvent copia(e.type(), e.key(), e.modifiers(), e.text());
                QCoreApplication::sendEvent(grade, &copia);
                return true;
            }
            default:
                return false;
        }
    }
    const QString texto = caractereDigitado(e);
    if (texto.isEmpty()) return false;
    // Appends upper-cased: "a" adds "A".
    busca->setText(busca->text() + texto.toUpper());
    return true;
}

}  // namespace balcora::ui
