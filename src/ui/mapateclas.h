#pragma once
// One screen's keys: each key (with its modifiers) to what it does; the
// action is told which widget had the key. The keypad's Enter counts as
// Enter. A screen declares its keys side by side, so what each one does
// reads in one place.
//
// Thread: user-interface thread only.

#include <QKeyEvent>
#include <functional>
#include <vector>

namespace balcora::ui {

class MapaTeclas {
  public:
    using Acao = std::function<void(QObject* origem)>;
    MapaTeclas& liga(int tecla, Qt::KeyboardModifiers mods, Acao acao);
    MapaTeclas& liga(int tecla, Acao acao) { return liga(tecla, Qt::NoModifier, std::move(acao)); }
    // Runs the key's action; false when the key is not in the map.
    bool trata(QObject* origem, const QKeyEvent& e) const;

  private:
    struct Atalho {
        int tecla;
        Qt::KeyboardModifiers mods;
        Acao acao;
    };
    std::vector<Atalho> atalhos_;
};

}  // namespace balcora::ui
