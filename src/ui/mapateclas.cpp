/*
 * Keeps key-and-modifier bindings in the order liga added them; trata runs only the first match,
 * so a later duplicate binding never fires.
 */
#include "ui/mapateclas.h"

namespace balcora::ui {

MapaTeclas& MapaTeclas::liga(int tecla, Qt::KeyboardModifiers mods, Acao acao) {
    atalhos_.push_back({tecla, mods, std::move(acao)});
    return *this;
}

bool MapaTeclas::trata(QObject* origem, const QKeyEvent& e) const {
    int tecla = e.key();
    if (tecla == Qt::Key_Enter) tecla = Qt::Key_Return;
    // Keypad keys carry KeypadModifier; removing it lets a binding made with no modifiers match
    // them too.
    const Qt::KeyboardModifiers mods = e.modifiers() & ~Qt::KeypadModifier;
    for (const Atalho& a : atalhos_) {
        if (a.tecla == tecla && a.mods == mods) {
            a.acao(origem);
            return true;
        }
    }
    return false;
}

}  // namespace balcora::ui
