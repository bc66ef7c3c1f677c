/*
 * Builds the e-mail dialog on top of an EnvioEmail, which supplies every text shown and does the
 * sending. The window only collects the typed address and the save flag. The Enviar button, Enter
 * and the address field's key filter all lead to enviar(). enviar() closes the dialog with
 * accept() only when the logic reports the message sent. Keys typed in the address field pass
 * through an event filter, so Enter, Esc and F2 act on the dialog instead of the line edit.
 */
#include "email/ui/tfrmemailnfce.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "ui/botao.h"
#include "ui/protege.h"

namespace balcora::email {

Tfrmemailnfce::Tfrmemailnfce(EnvioEmail& logica, QWidget* parent) : QDialog(parent), logica_(logica) {
    setObjectName("frmemailnfce");
    setWindowTitle(QStringLiteral("Envio de email da NFCe"));
    auto* titulo = new QLabel(logica_.titulo(), this);
    titulo->setObjectName("titulo");
    titulo->setStyleSheet("font-size: 16px; font-weight: bold; color: navy;");

    auto* painel = new QLabel(logica_.pedido().painel, this);
    painel->setObjectName("painel");
    painel->setAlignment(Qt::AlignCenter);
    painel->setStyleSheet("font-size: 16px; font-weight: bold;");
    // The caption panel shows only when no customer code was found.
    painel->setVisible(logica_.painelVisivel());

    auto* form = new QFormLayout;
    // The read-only fields take no focus, so the initial focus and Tab land on the address.
    const auto somenteLeitura = [this, form](const char* nome, const QString& legenda, const QString& texto) {
        auto* e = new QLineEdit(texto, this);
        e->setObjectName(nome);
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        form->addRow(legenda, e);
    };
    somenteLeitura("edtcodigo", QStringLiteral("Código"), logica_.codigo());
    somenteLeitura("edtnome", QStringLiteral("Nome do Cliente / Fornecedor"), logica_.nome());
    somenteLeitura("edtfantasia", QStringLiteral("Nome Fantasia / Apelido"), logica_.fantasia());
    edtemail_ = new QLineEdit(logica_.enderecoInicial(), this);
    edtemail_->setObjectName("edtemail");
    edtemail_->setMaxLength(60);
    // textEdited fires only on user edits, so the setText here does not re-trigger it. The cursor
    // is restored because setText moves it to the end. Pasted upper-case text is lowered as well.
    connect(edtemail_, &QLineEdit::textEdited, this, [this](const QString& t) {
        const int pos = edtemail_->cursorPosition();
        edtemail_->setText(t.toLower());
        edtemail_->setCursorPosition(pos);
    });
    edtemail_->installEventFilter(this);
    form->addRow(QStringLiteral("Endereço de email"), edtemail_);
    cbsalvar_ = new QCheckBox(QStringLiteral("F2 - Salvar email no cadastro ( Somente para cliente cadastrado )"), this);
    cbsalvar_->setObjectName("cbsalvar");
    // The box takes no focus; F2 toggles it from anywhere in the dialog.
    cbsalvar_->setFocusPolicy(Qt::NoFocus);

    auto* btenviar = ui::botao(QStringLiteral("&Enviar"), "btenviar", this);
    connect(btenviar, &QPushButton::clicked, this, &Tfrmemailnfce::enviar);
    auto* btcancelar = ui::botao(QStringLiteral("ESC - Cancelar"), "btcancelar", this);
    connect(btcancelar, &QPushButton::clicked, this, &QDialog::reject);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btenviar);
    botoes->addWidget(btcancelar);

    auto* v = new QVBoxLayout(this);
    v->addWidget(titulo);
    v->addWidget(painel);
    v->addLayout(form);
    v->addWidget(cbsalvar_);
    v->addLayout(botoes);
    resize(560, 280);
    edtemail_->setFocus();
}

void Tfrmemailnfce::enviar() {
    bool enviado = false;
    // enviado starts false, so only a send that returns true closes the dialog; on a refusal or
    // failure the operator can correct the address and try again.
    ui::protege(logica_.prompt(), [&] { enviado = logica_.enviar(edtemail_->text(), cbsalvar_->isChecked()); });
    if (enviado) accept();
}

void Tfrmemailnfce::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
        case Qt::Key_Return:
        // Return and the keypad Enter both send.
        case Qt::Key_Enter: return enviar();
        case Qt::Key_Escape: return reject();
        case Qt::Key_F2: return cbsalvar_->toggle();
        default: QDialog::keyPressEvent(e);
    }
}

bool Tfrmemailnfce::eventFilter(QObject* o, QEvent* e) {
    // Forwarding here lets these four keys act on the dialog before the line edit handles them;
    // returning true keeps the edit from acting on them too.
    if (o == edtemail_ && e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Escape || k == Qt::Key_F2) {
            keyPressEvent(static_cast<QKeyEvent*>(e));
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

}  // namespace balcora::email
