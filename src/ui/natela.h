#pragma once
// Keeps every window of the terminal inside the screen it shows on. A dialog
// is centred over the widget that opened it, which on a counter without a
// window manager can push its right edge or its buttons off the screen; the
// screens are laid out to fit (tela.h), so moving them in is enough.
//
// Installed once on the application. User-interface thread.

#include <QObject>

namespace balcora::ui {

class MantemNaTela : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* alvo, QEvent* evento) override;
};

}  // namespace balcora::ui
