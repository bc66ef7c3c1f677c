/*
 * Binds the password dialog's two upper-case fields, its keys and its buttons to SenhaLogica,
 * which does all the checking. Enter in either field first asks SenhaLogica whether the user field
 * holds a badge. A known badge fills both fields and presses "ENTER - Ok"; an unknown one clears
 * them. "ENTER - Ok" runs ok(), which asks confirma() and closes with Accepted or Rejected. Esc,
 * "Cancelar" and closing the window go through reject(), the only place that sets the given-up
 * flag.
 */
#include "ui/tfrmsenha.h"
#include "ui/botao.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QValidator>
#include <QVBoxLayout>

#include "data/senha.h"

namespace balcora::ui {

namespace {

// Upper case as typed; a double quote is refused (pasted text included).
class Maiusculas : public QValidator {
public:
    using QValidator::QValidator;
    // validate runs on every change, typed or pasted. Invalid makes the field refuse the whole
    // change, so a paste that holds a double quote leaves the text as it was. Anything else is
    // rewritten in upper case: "ana" becomes "ANA".
    State validate(QString& input, int&) const override {
        if (input.contains('"')) return Invalid;
        input = input.toUpper();
        return Acceptable;
    }
};

}  // namespace

Tfrmsenha::Tfrmsenha(data::SenhaLogica& logica, QWidget* parent)
    : QDialog(parent), logica_(logica), acesso_(logica.acesso()) {
    setObjectName("frmsenha");
    setWindowTitle(QStringLiteral("Segurança"));

    // One validator, owned by the dialog, serves both fields; it keeps no state of its own between
    // calls.
    auto* validador = new Maiusculas(this);
    edtuser_ = new QLineEdit(this);
    edtuser_->setObjectName("edtuser");
    edtuser_->setValidator(validador);
    edtuser_->setMaxLength(20);  // room for a badge code (funcion.id)
    edtsenha_ = new QLineEdit(this);
    edtsenha_->setObjectName("edtsenha");
    edtsenha_->setValidator(validador);
    edtsenha_->setMaxLength(10);  // funcion.senha
    edtsenha_->setEchoMode(QLineEdit::Password);
    // The masking character is set by the style sheet, so it does not follow the platform style's
    // default.
    edtsenha_->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    // The dialog sees both fields' key presses before the line edits do, so Enter, Esc and the
    // arrows are dealt with here and never reach the fields' own handling.
    for (QLineEdit* e : {edtuser_, edtsenha_}) e->installEventFilter(this);

    auto* lbuser = new QLabel(QStringLiteral("Usuário"), this);
    lbuser->setObjectName("lbuser");
    lbuser->setBuddy(edtuser_);
    auto* lbsenha = new QLabel(QStringLiteral("Senha"), this);
    lbsenha->setObjectName("lbsenha");
    lbsenha->setBuddy(edtsenha_);

    btok_ = botao(QStringLiteral("ENTER - Ok"), "btok", this);
    btcancelar_ = botao(QStringLiteral("Cancelar"), "btcancelar", this);
    connect(btok_, &QPushButton::clicked, this, &Tfrmsenha::ok);
    connect(btcancelar_, &QPushButton::clicked, this, &QDialog::reject);

    auto* campos = new QFormLayout;
    campos->addRow(lbuser, edtuser_);
    campos->addRow(lbsenha, edtsenha_);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btok_);
    botoes->addWidget(btcancelar_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(campos);
    layout->addLayout(botoes);
    setMinimumWidth(320);
}

// The user field takes the focus each time the dialog appears, so a badge scanned at once lands
// there.
void Tfrmsenha::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    edtuser_->setFocus();
}

// Only key presses in the two fields are handled here; every other event and object goes on to
// QDialog unchanged.
bool Tfrmsenha::eventFilter(QObject* obj, QEvent* e) {
    if (e->type() != QEvent::KeyPress || (obj != edtuser_ && obj != edtsenha_))
        return QDialog::eventFilter(obj, e);
    auto* k = static_cast<QKeyEvent*>(e);
    const bool noUsuario = obj == edtuser_;
    switch (k->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // The badge check comes before Enter's usual meaning. A badge scanned into the user
            // field therefore signs at once instead of moving the focus to the password field.
            if (tentaCracha()) return true;
            if (noUsuario)
                edtsenha_->setFocus();
            else
                btok_->click();
            return true;
        case Qt::Key_Escape:
            // Esc goes through the overridden reject(), so it is marked as given up, not refused.
            reject();
            return true;
        case Qt::Key_Up:
        case Qt::Key_Down:
            (noUsuario ? edtsenha_ : edtuser_)->setFocus();
            return true;
        default:
            // False lets the line edit take the key as typing.
            return false;  // the validator keeps out the double quote
    }
}

void Tfrmsenha::reject() {
    // Set before closing so cancelado() tells giving up from a refusal; ok() closes with done()
    // and never passes here.
    cancelado_ = true;
    QDialog::reject();
}

// cracha() gives nothing when the text is not a badge, and Enter then keeps its usual meaning. For
// a badge it does not know, it gives credentials with an empty user name.
bool Tfrmsenha::tentaCracha() {
    const auto credenciais = logica_.cracha(edtuser_->text());
    if (!credenciais) return false;
    if (credenciais->usuario.isEmpty()) {
        // Unknown badge: the operator has been warned; start again.
        edtuser_->clear();
        edtsenha_->clear();
        edtuser_->setFocus();
        return true;
    }
    // The badge's credentials go into the fields and through the same button as typed ones, so
    // ok() checks them with confirma() like any other signature.
    edtuser_->setText(credenciais->usuario);
    edtsenha_->setText(credenciais->senha);
    btok_->click();
    return true;
}

// Signs when both fields are filled and name an employee who holds the
// access; closes in every case, so a wrong or missing password is simply a
// refusal for the caller to report.
void Tfrmsenha::ok() {
    // The verdict and, when authorised, the employee's code and name are copied into the dialog's
    // fields.
    const data::Assinatura a = logica_.confirma(edtuser_->text(), edtsenha_->text());
    if (a.autorizado) {
        autorizado_ = true;
        quem_ = a.quem;
        nomequem_ = a.nomequem;
    }
    // autorizado_ is set only above, so the result is Accepted exactly when confirma() authorised.
    done(autorizado_ ? QDialog::Accepted : QDialog::Rejected);
}

}  // namespace balcora::ui
