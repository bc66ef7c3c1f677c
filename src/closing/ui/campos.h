#pragma once
// Field helpers of the closing screens: money fields (right-aligned, digits,
// comma and Backspace only, "." typed as ","), and reading them back.

#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>

#include "closing/parcelas.h"

namespace balcora::closing::ui {

inline QLineEdit* campoValor(const QString& nome, QWidget* pai) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(nome);
    e->setAlignment(Qt::AlignRight);
    // Most figures are shown, not typed: a disabled field keeps them black,
    // never in the washed-out grey of a disabled control.
    QPalette p = e->palette();
    for (QPalette::ColorRole papel : {QPalette::Text, QPalette::WindowText})
        p.setColor(QPalette::Disabled, papel, Qt::black);
    e->setPalette(p);
    return e;
}

inline double leCampo(const QLineEdit* e) { return leValor(e->text()); }

// A key typed into a money field: true when it is swallowed.
inline bool filtraValor(QLineEdit* campo, const QKeyEvent* e) {
    const QString t = e->text();
    if (t == ".") {
        campo->insert(",");
        return true;
    }
    if (t.isEmpty() || e->key() == Qt::Key_Backspace) return false;
    return !(t.size() == 1 && (t.at(0).isDigit() || t == ","));
}

inline bool ehEnter(const QKeyEvent* e) {
    return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
}

}  // namespace balcora::closing::ui
