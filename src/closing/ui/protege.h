#pragma once
// The guard of the closing screens' keys and buttons: a shop's database that
// fails in the middle of an action (a lost connection) is told to the
// operator and the screen stays open as it was. No error may escape through
// Qt's event handling: Qt does not support it and the terminal would crash.
//
// User-interface thread.

#include <functional>

#include "data/database.h"
#include "data/prompt.h"

namespace balcora::closing {

inline void protege(data::OperatorPrompt& prompt, const std::function<void()>& acao) {
    try {
        acao();
    } catch (const data::DatabaseError& erro) {
        prompt.beep();
        prompt.alerta("Não foi possível concluir a operação !", data::Mensagem, erro.message());
    }
}

}  // namespace balcora::closing
