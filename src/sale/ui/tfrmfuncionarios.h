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

#include <QDialog>
#include <QLabel>

#include "data/database.h"
#include "data/prompt.h"
#include "sale/ui/gradeqt.h"
#include "sale/ui/tabelalinhas.h"

namespace balcora::sale {

class Tfrmfuncionarios : public QDialog {
    Q_OBJECT
  public:
    Tfrmfuncionarios(data::Database& banco, data::OperatorPrompt& prompt, QWidget* parent = nullptr);
    int escolhido() const { return escolhido_; }
    QString procura() const { return procura_; }

    // The list shown once; the employee chosen, 0 for none.
    static int escolhe(data::Database& banco, data::OperatorPrompt& prompt, QWidget* parent);

  protected:
    bool eventFilter(QObject* obj, QEvent* e) override;

  private:
    void procura(const QString& texto);

    data::OperatorPrompt& prompt_;
    TabelaLinhas* modelo_;
    QTableView* grade_;
    QLabel* edtprocura_;
    MapaTeclas teclas_;
    QString procura_;
    int escolhido_ = 0;
};

}  // namespace balcora::sale
