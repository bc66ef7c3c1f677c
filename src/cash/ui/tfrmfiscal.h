#pragma once
// "Utilitários diversos": the menu of back-room operations (F11 on the sale
// screen). Each entry is a button whose caption starts with its key; a
// letter key in either case, or "1", presses it; Esc closes. What an entry
// does is handed in by the terminal; an entry without an action stays
// disabled. An action returns true when the menu closes after it.
//
// Created for one use: exec() it. User-interface thread.

#include <QDialog>
#include <functional>
#include <map>

#include "data/prompt.h"

class QPushButton;

namespace balcora::cash::ui {

class Tfrmfiscal : public QDialog {
    Q_OBJECT
public:
    using Acao = std::function<bool()>;
    // Actions by key ('D', 'F', ..., '1'; 'E' for "Entregas", which has no key).
    Tfrmfiscal(data::OperatorPrompt& prompt, std::map<QChar, Acao> acoes, QWidget* parent = nullptr);

    QPushButton* entrada(QChar tecla) const;
    void pressiona(QChar tecla);

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    data::OperatorPrompt& prompt_;
    std::map<QChar, Acao> acoes_;
    std::map<QChar, QPushButton*> botoes_;
};

}  // namespace balcora::cash::ui
