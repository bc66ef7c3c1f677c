#pragma once
// The buttons of the terminal's dialogs answer clicks only: each dialog
// decides itself what Enter and Esc do, so no button may take the focus or
// act as the default one.

#include <QPushButton>

namespace balcora::ui {

inline QPushButton* botao(const QString& texto, const QString& nome, QWidget* parent) {
    auto* b = new QPushButton(texto, parent);
    b->setObjectName(nome);
    b->setAutoDefault(false);
    b->setDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

}  // namespace balcora::ui
