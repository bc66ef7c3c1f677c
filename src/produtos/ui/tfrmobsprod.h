#pragma once
// "Edição de informações" for a product: its notes box, "&Salvar" and
// "ESC - Voltar" (Esc in the box too: nothing is stored). The notes are
// read and saved by NotasProduto; when they could not be read, "&Salvar"
// stays off, so the stored notes are never replaced by an empty box.
//
// Created for one use: exec(). User-interface thread.

#include <QDialog>

#include "produtos/notas.h"

class QPlainTextEdit;
class QPushButton;

namespace balcora::produtos {

class Tfrmobsprod : public QDialog {
    Q_OBJECT
  public:
    // Opens on product `codigo` (its notes are read here).
    Tfrmobsprod(NotasProduto& notas, int codigo, QWidget* parent = nullptr);

    QPlainTextEdit* memo() const { return memo_; }
    void salvar();

  protected:
    bool eventFilter(QObject* obj, QEvent* e) override;

  private:
    NotasProduto& notas_;
    QPlainTextEdit* memo_;
    QPushButton* salvar_;
};

}  // namespace balcora::produtos
