#pragma once
// The employees' list "Cadastro de Funcionários" ("Atendentes /
// Vendedores"), where the seller of the sale is chosen (F12): the
// employees by name, "Código" and "Nome do Funcionário". Typed characters
// go, upper-cased, to "Procurar por" and the list goes to the first name
// that begins with the text; when none does, a beep and the last character
// is dropped. Backspace removes one. Enter or a double click chooses; Esc
// leaves with no employee.
//
// Created for one use: exec(), then escolhido() (0: nothing).
// Thread: user-interface thread only.

#include "data/database.h"
#include "data/prompt.h"
#include "ui/telalista.h"

namespace balcora::sale {

class Tfrmfuncionarios : public ui::TelaLista {
    Q_OBJECT
  public:
    Tfrmfuncionarios(data::Database& banco, data::OperatorPrompt& prompt, QWidget* parent = nullptr);
    QString procura() const { return textoProcura(); }

    // The list shown once; the employee chosen, 0 for none.
    static int escolhe(data::Database& banco, data::OperatorPrompt& prompt, QWidget* parent);
};

}  // namespace balcora::sale
