#include "closing/ui/tfrmtaxa.h"

#include <QFormLayout>
#include <QPushButton>

#include "closing/ui/campos.h"
#include "ui/botao.h"

namespace balcora::closing::ui {

Tfrmtaxa::Tfrmtaxa(double valor, double taxa, data::OperatorPrompt& prompt, QWidget* parent)
    : QDialog(parent), calculo_(CalculoTaxa::de(valor, taxa)), prompt_(prompt) {
    setObjectName("frmtaxa");
    setWindowTitle("Taxa de encargos");
    auto* f = new QFormLayout(this);
    edtvalor_ = campoValor("valor", this);
    edtvalor_->setEnabled(false);
    edttaxa_ = campoValor("taxa", this);
    edtencargos_ = campoValor("vl_encargos", this);
    edttotal_ = campoValor("total", this);
    f->addRow("Valor R$", edtvalor_);
    f->addRow("Taxa de encargos %", edttaxa_);
    f->addRow("Valor dos encargos R$", edtencargos_);
    f->addRow("Total R$", edttotal_);
    auto* ok = balcora::ui::botao("Confirmar", "btconfirmar", this);
    auto* esc = balcora::ui::botao("ESC - Voltar", "btvoltar", this);
    f->addRow(ok, esc);
    connect(ok, &QPushButton::clicked, this, [this] { confirma(); });
    connect(esc, &QPushButton::clicked, this, &QDialog::reject);
    for (QLineEdit* e : {edttaxa_, edtencargos_, edttotal_}) e->installEventFilter(this);
    mostra();
    edttaxa_->setFocus();
    edttaxa_->selectAll();
}

void Tfrmtaxa::mostra() {
    edtvalor_->setText(textoValor(calculo_.valor));
    edttaxa_->setText(textoValor(calculo_.taxa));
    edtencargos_->setText(textoValor(calculo_.vl_encargos));
    edttotal_->setText(textoValor(calculo_.total));
}

void Tfrmtaxa::sai(QLineEdit* campo) {
    if (campo == edttaxa_) {
        calculo_.taxa = leCampo(edttaxa_);
        calculo_.saiTaxa();
    } else if (campo == edtencargos_) {
        calculo_.vl_encargos = leCampo(edtencargos_);
        calculo_.saiEncargos();
    } else if (campo == edttotal_) {
        calculo_.total = leCampo(edttotal_);
        calculo_.saiTotal();
    }
    mostra();
}

void Tfrmtaxa::confirma() {
    if (QWidget* f = focusWidget()) sai(qobject_cast<QLineEdit*>(f));
    if (!calculo_.valido()) {
        prompt_.beep();
        prompt_.alerta("O valor não é válido para efetuar o cálculo !", data::Mensagem, "* * *");
        return;
    }
    accept();
}

bool Tfrmtaxa::eventFilter(QObject* objeto, QEvent* evento) {
    auto* campo = qobject_cast<QLineEdit*>(objeto);
    if (campo && evento->type() == QEvent::KeyPress) {
        auto* e = static_cast<QKeyEvent*>(evento);
        if (e->key() == Qt::Key_Escape) {
            reject();
            return true;
        }
        if (ehEnter(e)) {
            sai(campo);
            if (campo == edttotal_) confirma();
            else focusNextChild();
            return true;
        }
        return filtraValor(campo, e);
    }
    if (campo && evento->type() == QEvent::FocusOut) sai(campo);
    return QDialog::eventFilter(objeto, evento);
}

}  // namespace balcora::closing::ui
