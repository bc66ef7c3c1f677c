/*
 * Asks for one discount percentage and returns it only when the dialog is accepted. pergunta runs
 * the dialog modally and reads percentual after an accept, and percentual parses the field and
 * turns text that does not parse into 0. The event filter rewrites the field to its two-decimal
 * form when focus leaves it and on Enter, which also accepts; F2 returns focus to the field; other
 * keys go to filtraValor.
 */
#include "convenio/ui/tfrmdescontos.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "closing/ui/campos.h"
#include "data/valores.h"
#include "ui/botao.h"

namespace balcora::convenio::ui {

std::optional<double> Tfrmdescontos::pergunta(data::OperatorPrompt&, QWidget* parent) {
    Tfrmdescontos d(parent);
    // Esc and "ESC - Voltar" both end in reject, so they give nullopt and the field is never read.
    if (d.exec() != QDialog::Accepted) return std::nullopt;
    return d.percentual();
}

Tfrmdescontos::Tfrmdescontos(QWidget* parent) : QDialog(parent) {
    setObjectName("frmdescontos");
    setWindowTitle("Aplicar desconto");
    auto* raiz = new QVBoxLayout(this);
    raiz->addWidget(new QLabel("F2 - Desconto %", this));
    edtdesconto_ = new QLineEdit("0,00", this);
    edtdesconto_->setObjectName("edtdesconto");
    edtdesconto_->setAlignment(Qt::AlignRight);
    edtdesconto_->installEventFilter(this);
    raiz->addWidget(edtdesconto_);
    auto* botoes = new QHBoxLayout;
    auto* ok = balcora::ui::botao("ENTER - Ok", "btok", this);
    auto* volta = balcora::ui::botao("ESC - Voltar", "btvolta", this);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(volta, &QPushButton::clicked, this, &QDialog::reject);
    botoes->addWidget(ok);
    botoes->addWidget(volta);
    raiz->addLayout(botoes);
    edtdesconto_->setFocus();
    edtdesconto_->selectAll();
}

// A ValorInvalido from LeValor is caught here and yields 0, so a bad entry becomes a zero discount
// instead of an exception for the caller.
double Tfrmdescontos::percentual() const {
    try {
        return data::LeValor(edtdesconto_->text());
    } catch (const data::ValorInvalido&) {
        return 0;
    }
}

bool Tfrmdescontos::eventFilter(QObject* o, QEvent* e) {
    if (o == edtdesconto_ && e->type() == QEvent::FocusOut)
        edtdesconto_->setText(data::Valor2d(percentual()).trimmed());
    if (o == edtdesconto_ && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (closing::ui::ehEnter(k)) {
            // The text is rewritten before accept so the field shows the same value that
            // percentual will return.
            edtdesconto_->setText(data::Valor2d(percentual()).trimmed());
            accept();
            return true;
        }
        if (k->key() == Qt::Key_F2) {
            edtdesconto_->setFocus();
            return true;
        }
        return closing::ui::filtraValor(edtdesconto_, k);
    }
    return QDialog::eventFilter(o, e);
}

}  // namespace balcora::convenio::ui
