#pragma once
// "Envio de email da NFCe": the recipient's address (`edtemail`, lower
// case, up to 60), the customer shown read-only, "F2 - Salvar email no
// cadastro ( Somente para cliente cadastrado )" (`cbsalvar`, F2 toggles
// it), "&Enviar" (also Enter) and "ESC - Cancelar". The panel `painel`
// shows only when there is no customer. The rules live in
// email::EnvioEmail.
//
// Created for one use: exec() it. Thread: user-interface thread only.

#include <QDialog>

#include "email/envioemail.h"

class QCheckBox;
class QLineEdit;

namespace balcora::email {

class Tfrmemailnfce : public QDialog {
    Q_OBJECT
public:
    // REQUIRES: `logica` outlives the screen.
    explicit Tfrmemailnfce(EnvioEmail& logica, QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void enviar();

    EnvioEmail& logica_;
    QLineEdit* edtemail_;
    QCheckBox* cbsalvar_;
};

}  // namespace balcora::email
