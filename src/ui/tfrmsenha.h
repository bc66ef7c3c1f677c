#pragma once
// The password dialog ("Segurança"): an employee who holds the access
// number signs with user name and password, or with their badge scanned
// into the user field. The checks and the database work are SenhaLogica's;
// this class only binds the two fields, the keys and the two buttons.
//
// Keys: Enter in the user field goes to the password field, Enter in the
// password field presses "ENTER - Ok"; Esc closes without authorising; Up
// and Down move between the fields. Enter, Esc and the double quote are
// never typed into the fields, and both fields take upper case only.
//
// Created for one use: exec() it, then read autorizado(), quem() and
// nomequem(). The typed password is never logged nor shown.
// REQUIRES: `logica` outlives the dialog.
// Thread: user-interface thread only.

#include <QDialog>

#include "data/prompt.h"

class QLineEdit;
class QPushButton;

namespace balcora::data {
class SenhaLogica;
}

namespace balcora::ui {

class Tfrmsenha : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmsenha(data::SenhaLogica& logica, QWidget* parent = nullptr);

    int acesso() const { return acesso_; }
    bool autorizado() const { return autorizado_; }
    int quem() const { return quem_; }
    const QString& nomequem() const { return nomequem_; }
    // Given up (Esc, "Cancelar", the window closed) rather than refused.
    bool cancelado() const { return cancelado_; }
    data::Assinatura assinatura() const { return {autorizado_, quem_, nomequem_, cancelado_}; }

    void reject() override;

protected:
    bool eventFilter(QObject* obj, QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    // Enter in either field. True when the user field held a badge (known
    // or not) and the key has been dealt with.
    bool tentaCracha();
    void ok();

    data::SenhaLogica& logica_;
    int acesso_;
    bool autorizado_ = false;
    bool cancelado_ = false;
    int quem_ = 0;
    QString nomequem_;

    QLineEdit* edtuser_ = nullptr;
    QLineEdit* edtsenha_ = nullptr;
    QPushButton* btok_ = nullptr;
    QPushButton* btcancelar_ = nullptr;
};

}  // namespace balcora::ui
