/*
 * Builds the voiding dialog and turns what the operator typed into one call of the `inutiliza`
 * callback. The constructor lays out the reason field and the two number fields. Both the button
 * and Enter on the last field lead to `inutilizar`, which checks the input before calling the
 * callback. The key filter, installed on all three fields, moves the focus, closes the dialog on
 * Escape and keeps double quotes out of the reason. The callback's boolean is not read here, so
 * the caller has to record success inside the callback itself.
 */
#include "nfcemgr/ui/tfrmanular.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "ui/botao.h"
#include "ui/protege.h"

namespace balcora::nfcemgr::ui {

Tfrmanular::Tfrmanular(data::OperatorPrompt& prompt, Inutiliza inutiliza, qint64 numero, QWidget* parent)
    : QDialog(parent), prompt_(prompt), inutiliza_(std::move(inutiliza)) {
    setObjectName(QStringLiteral("frmanular"));
    setWindowTitle(QStringLiteral("Inutilização de numeração"));
    auto* layout = new QVBoxLayout(this);
    auto* titulo = new QLabel(QStringLiteral("Inutilização de numeração de NFe"), this);
    titulo->setObjectName(QStringLiteral("lbtitulo"));
    titulo->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 14pt;"));
    layout->addWidget(titulo);
    auto* campos = new QFormLayout;
    edtmotivo_ = new QLineEdit(this);
    edtmotivo_->setObjectName(QStringLiteral("edtmotivo"));
    // Fifty characters at most; `inutilizar` wants more than 15 after trimming, so a reason of 16
    // to 50 characters is accepted.
    edtmotivo_->setMaxLength(50);
    edtnumeroi_ = new QLineEdit(this);
    edtnumeroi_->setObjectName(QStringLiteral("edtnumeroi"));
    edtnumeroi_->setMaxLength(10);
    edtnumerof_ = new QLineEdit(this);
    edtnumerof_->setObjectName(QStringLiteral("edtnumerof"));
    edtnumerof_->setMaxLength(10);
    // Digits only, up to ten, the same as the maximum length. An empty field is allowed, and
    // `toLongLong` later reads it as 0.
    for (QLineEdit* e : {edtnumeroi_, edtnumerof_})
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,10}")), e));
    // A proposal of 0 or less leaves the field empty for the operator to type.
    if (numero > 0) edtnumeroi_->setText(QString::number(numero));
    campos->addRow(QStringLiteral("Justificativa da inutilização"), edtmotivo_);
    campos->addRow(QStringLiteral("Número"), edtnumeroi_);
    campos->addRow(QStringLiteral("até (faixa; vazio: só o número)"), edtnumerof_);
    layout->addLayout(campos);
    auto* botoes = new QHBoxLayout;
    QPushButton* btinutilizar = balcora::ui::botao(QStringLiteral("&Inutilizar"), QStringLiteral("btinutilizar"), this);
    QPushButton* btvoltar = balcora::ui::botao(QStringLiteral("ESC - Voltar"), QStringLiteral("btvoltar"), this);
    botoes->addWidget(btinutilizar);
    botoes->addWidget(btvoltar);
    layout->addLayout(botoes);
    connect(btinutilizar, &QPushButton::clicked, this, [this] { inutilizar(); });
    connect(btvoltar, &QPushButton::clicked, this, &QDialog::reject);
    // The filter goes on the fields, not on the dialog, because the key presses are delivered to
    // the focused field.
    for (QLineEdit* e : {edtmotivo_, edtnumeroi_, edtnumerof_}) e->installEventFilter(this);
    edtmotivo_->setFocus();
}

void Tfrmanular::inutilizar() {
    // Empty text becomes 0. An empty start then fails the check below, while an empty end passes
    // on as 0, which `inutiliza` reads as a single number.
    const qint64 inicio = edtnumeroi_->text().trimmed().toLongLong();
    const qint64 fim = edtnumerof_->text().trimmed().toLongLong();
    // Example: "Numero pulado" (13 characters) is refused, and "Venda cancelada pelo caixa" (26)
    // passes.
    if (inicio <= 0 || edtmotivo_->text().trimmed().size() <= 15) {
        prompt_.beep();
        prompt_.alerta(QStringLiteral("Falta dados para realizar a operação !!"), data::Mensagem,
                       QStringLiteral("* * *"));
        return;
    }
    // The lambda captures by reference and runs inside `protege`, before `accept`, so `inicio`,
    // `fim` and the field are still alive when it runs.
    balcora::ui::protege(prompt_, [&] { inutiliza_(inicio, fim, edtmotivo_->text().trimmed()); },
                         QStringLiteral("Não foi possível inutilizar a numeração !!"));
    accept();
}

bool Tfrmanular::eventFilter(QObject* obj, QEvent* e) {
    if (e->type() != QEvent::KeyPress) return QDialog::eventFilter(obj, e);
    const auto* k = static_cast<QKeyEvent*>(e);
    // The reason is free text: a double quote does not go in.
    if (obj == edtmotivo_ && k->text() == QStringLiteral("\"")) return true;
    switch (k->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Down:
        // Enter on the "até" field submits. Down there, and Enter or Down on the other two fields,
        // move the focus on, so Enter fills the form from top to bottom.
        if (obj == edtnumerof_ && k->key() != Qt::Key_Down) {
            inutilizar();
        } else {
            focusNextChild();
        }
        return true;
    case Qt::Key_Up:
        focusPreviousChild();
        return true;
    // Escape is handled here so that it closes the dialog with `reject` even while a field has the
    // focus.
    case Qt::Key_Escape:
        reject();
        return true;
    default:
        return QDialog::eventFilter(obj, e);
    }
}

}  // namespace balcora::nfcemgr::ui
