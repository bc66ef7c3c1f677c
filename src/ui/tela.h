#pragma once
// The room every window of the terminal is laid out for: the smallest
// screen it runs on, less what a window manager may add around a window
// (borders, title bar). A window that fits this fits that screen with or
// without a window manager.
//
// User-interface thread.

#include <QRect>
#include <QScreen>
#include <QSize>
#include <QWidget>
#include <algorithm>

namespace balcora::ui {

inline constexpr QSize kTelaMinima{1024, 700};
inline constexpr QSize kMoldura{16, 40};
inline constexpr QSize kAreaUtil{kTelaMinima.width() - kMoldura.width(),
                                 kTelaMinima.height() - kMoldura.height()};

// Moves a shown window back inside its screen. A dialog is centred over the
// widget that opened it, which, with no window manager to place it, can push
// its edge off the screen once its final size is known.
inline void mantemNaTela(QWidget* janela) {
    if (!janela->isVisible() || !janela->screen()) return;
    const QRect area = janela->screen()->availableGeometry();
    const QRect atual = janela->frameGeometry();
    QPoint p = atual.topLeft();
    if (atual.right() > area.right()) p.setX(area.right() - atual.width() + 1);
    if (atual.bottom() > area.bottom()) p.setY(area.bottom() - atual.height() + 1);
    p.setX(std::max(p.x(), area.left()));
    p.setY(std::max(p.y(), area.top()));
    if (p != atual.topLeft()) janela->move(p);
}

}  // namespace balcora::ui
