#pragma once
// "Inventário de estoque": the count dialog. One text field "Observações";
// Enter ("ENTER - Ok") confirms, Esc ("ESC - Cancelar") cancels.
//
// Created for one use: exec(), then inventario_confirmado and obs().
// User-interface thread.

#include <QDialog>

class QLineEdit;

namespace balcora::produtos {

class Tfrminventario : public QDialog {
    Q_OBJECT
  public:
    explicit Tfrminventario(QWidget* parent = nullptr);

    bool inventario_confirmado = false;
    QString obs() const;
    QLineEdit* campo() const { return edtobs_; }

  protected:
    bool eventFilter(QObject* obj, QEvent* e) override;

  private:
    void confirma();
    QLineEdit* edtobs_;
};

}  // namespace balcora::produtos
