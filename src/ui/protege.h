#pragma once
// The guard at every screen's boundary: where a screen dispatches a key, a
// button, a focus change or an activation, the action runs inside
// protege(). A failure in the middle of it (the shop's server lost, a full
// disk under the local database or the activity log) is told to the
// operator and the screen stays open as it was; nothing escapes through
// Qt's event handling, which does not support exceptions and would end the
// terminal.
//
// What "as it was" means is the logic's business: each recording is one
// transaction, so a failed one leaves nothing half-written; the screen
// shows its state again after the alert.
//
// User-interface thread.

#include <QString>
#include <exception>
#include <functional>

#include "data/database.h"
#include "data/prompt.h"

namespace balcora::ui {

// The first line of the alert when the screen has no better one.
inline const QString kFalhaOperacao = QStringLiteral("Não foi possível concluir a operação !");

// Runs `acao`; a failure beeps and shows `titulo` over the error's own text.
// True when the action ran to its end.
inline bool protege(data::OperatorPrompt& prompt, const std::function<void()>& acao,
                    const QString& titulo = kFalhaOperacao) {
    QString erro;
    try {
        acao();
        return true;
    } catch (const data::DatabaseError& e) {
        erro = e.message();
    } catch (const std::exception& e) {
        // The activity log, a number that does not read, a file: any other
        // failure is told the same way.
        erro = QString::fromUtf8(e.what());
    }
    try {
        prompt.beep();
        prompt.alerta(titulo, data::Mensagem, erro.isEmpty() ? QStringLiteral("* * *") : erro);
    } catch (...) {
        // Telling it cannot fail the event either.
    }
    return false;
}

// The same guard around a slot: connect(b, &QPushButton::clicked, this,
// protegido(prompt, [this] { ... })).
inline std::function<void()> protegido(data::OperatorPrompt& prompt, std::function<void()> acao) {
    return [&prompt, acao = std::move(acao)] { protege(prompt, acao); };
}

}  // namespace balcora::ui
