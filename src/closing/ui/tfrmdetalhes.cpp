#include "closing/ui/tfrmdetalhes.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "closing/parcelas.h"
#include "ui/botao.h"

namespace balcora::closing {

QLineEdit* Tfrmdetalhes::campo(const char* nome) {
    auto* e = new QLineEdit(this);
    e->setObjectName(nome);
    e->setAlignment(Qt::AlignRight);
    e->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9.,]*"), e));
    e->installEventFilter(this);
    return e;
}

Tfrmdetalhes::Tfrmdetalhes(double bruto, double percentual, double valor, QWidget* parent)
    : QDialog(parent), c_(abreDescontos(bruto, percentual, valor)) {
    setObjectName("frmdetalhes");
    setWindowTitle(QStringLiteral("Descontos"));
    edtbruto_ = campo("edtbruto");
    edtbruto_->setReadOnly(true);
    edtbruto_->setFocusPolicy(Qt::NoFocus);
    edtdesconto_ = campo("edtdesconto");
    edtvldesconto_ = campo("edtvldesconto");
    edtliquido_ = campo("edtliquido");

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Valor Bruto R$"), edtbruto_);
    form->addRow(QStringLiteral("F2 - Desconto %"), edtdesconto_);
    form->addRow(QStringLiteral("Desconto R$"), edtvldesconto_);
    form->addRow(QStringLiteral("Líquido R$"), edtliquido_);
    auto* btok = ui::botao(QStringLiteral("ENTER - Ok"), "btok", this);
    auto* btvoltar = ui::botao(QStringLiteral("ESC - Voltar"), "btvoltar", this);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btok);
    botoes->addWidget(btvoltar);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(botoes);
    connect(btok, &QPushButton::clicked, this, [this] { confirma(); });
    connect(btvoltar, &QPushButton::clicked, this, &QDialog::reject);

    auto proximo = [this](QObject* o) {
        if (o == edtliquido_) return confirma();
        (o == edtdesconto_ ? edtvldesconto_ : edtliquido_)->setFocus();
    };
    teclas_.liga(Qt::Key_Return, proximo)
        .liga(Qt::Key_Down, [this](QObject* o) {
            if (o != edtliquido_) (o == edtdesconto_ ? edtvldesconto_ : edtliquido_)->setFocus();
        })
        .liga(Qt::Key_Up, [this](QObject* o) {
            if (o != edtdesconto_) (o == edtliquido_ ? edtvldesconto_ : edtdesconto_)->setFocus();
        })
        .liga(Qt::Key_F2, [this](QObject*) { edtdesconto_->setFocus(); })
        .liga(Qt::Key_Escape, [this](QObject*) { reject(); });
    mostra();
    edtdesconto_->setFocus();
    edtdesconto_->selectAll();
}

std::optional<CamposDesconto> Tfrmdetalhes::pergunta(double bruto, double percentual, double valor,
                                                     QWidget* parent) {
    Tfrmdetalhes d(bruto, percentual, valor, parent);
    d.exec();
    return d.resultado();
}

void Tfrmdetalhes::mostra() {
    edtbruto_->setText(textoValor(c_.bruto));
    edtdesconto_->setText(textoValor(c_.percentual));
    edtvldesconto_->setText(textoValor(c_.valor));
    edtliquido_->setText(textoValor(c_.liquido));
}

void Tfrmdetalhes::sai(QObject* campo) {
    if (campo == edtdesconto_) {
        c_.percentual = leValor(edtdesconto_->text());
        c_ = saiPercentual(c_);
    } else if (campo == edtvldesconto_) {
        c_.valor = leValor(edtvldesconto_->text());
        c_ = saiValorDesconto(c_);
    } else if (campo == edtliquido_) {
        c_.liquido = leValor(edtliquido_->text());
        c_ = saiLiquido(c_);
    } else {
        return;
    }
    mostra();
}

void Tfrmdetalhes::confirma() {
    sai(focusWidget());
    resultado_ = c_;
    accept();
}

bool Tfrmdetalhes::eventFilter(QObject* obj, QEvent* e) {
    // However the field is left (keys, mouse), its rule runs.
    if (e->type() == QEvent::FocusOut && !resultado_) sai(obj);
    if (e->type() == QEvent::KeyPress && teclas_.trata(obj, *static_cast<QKeyEvent*>(e)))
        return true;
    return QDialog::eventFilter(obj, e);
}

}  // namespace balcora::closing
