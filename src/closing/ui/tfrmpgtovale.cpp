#include "closing/ui/tfrmpgtovale.h"

#include <QFormLayout>
#include <QLabel>
#include <QPushButton>

#include "closing/ui/campos.h"
#include "ui/botao.h"

namespace balcora::closing::ui {

Tfrmpgtovale::Tfrmpgtovale(const QString& forma, data::Database& banco, data::OperatorPrompt& prompt,
                           QWidget* parent)
    : QDialog(parent), banco_(banco), prompt_(prompt) {
    setObjectName("frmpgtovale");
    setWindowTitle("Pagamento com VALE COMPRAS");
    auto* f = new QFormLayout(this);
    f->addRow(new QLabel(forma, this));
    edtnumero_ = new QLineEdit(this);
    edtnumero_->setObjectName("edtnumero");
    edtnumero_->setMaxLength(13);
    lbcliente_ = new QLabel(this);
    lbcliente_->setObjectName("lbcliente");
    lbdata_ = new QLabel(this);
    lbdata_->setObjectName("lbdata");
    lbvalor_ = new QLabel(this);
    lbvalor_->setObjectName("lbvalor");
    f->addRow("Número do vale", edtnumero_);
    f->addRow("Cliente", lbcliente_);
    f->addRow("Emissão", lbdata_);
    f->addRow("Valor R$", lbvalor_);
    auto* btok = balcora::ui::botao("&Ok", "btok", this);
    auto* btvoltar = balcora::ui::botao("ESC - Voltar", "btvoltar", this);
    f->addRow(btok, btvoltar);
    connect(btok, &QPushButton::clicked, this, [this] { ok(); });
    connect(btvoltar, &QPushButton::clicked, this, &QDialog::reject);
    edtnumero_->installEventFilter(this);
    edtnumero_->setFocus();
}

void Tfrmpgtovale::procura() {
    achado_ = ValeCompras::busca(banco_, edtnumero_->text());
    if (!achado_) {
        lbcliente_->clear();
        lbdata_->clear();
        lbvalor_->clear();
        prompt_.beep();
        prompt_.alerta("Documento não encontrado !!", data::Mensagem, "* * *");
        return;
    }
    lbcliente_->setText(QString::number(achado_->cliente) + " - " + achado_->nome);
    lbdata_->setText(achado_->data.toString("dd/MM/yyyy"));
    lbvalor_->setText(textoValor(achado_->valor));
}

void Tfrmpgtovale::ok() {
    if (!achado_ || centavos(achado_->valor) <= 0 || achado_->cliente == 0 || achado_->numero.isEmpty()) {
        prompt_.beep();
        prompt_.alerta("Falta dados para realizar a operação !!", data::Mensagem, "* * *");
        return;
    }
    escolhido_ = achado_;
    accept();
}

bool Tfrmpgtovale::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto == edtnumero_ && evento->type() == QEvent::KeyPress) {
        auto* e = static_cast<QKeyEvent*>(evento);
        if (e->key() == Qt::Key_Escape) {
            reject();
            return true;
        }
        if (ehEnter(e)) {
            if (achado_ && achado_->numero == edtnumero_->text().trimmed()) ok();
            else procura();
            return true;
        }
        const QString t = e->text();
        // Voucher numbers are digits only.
        return t.size() == 1 && !t.at(0).isDigit() && e->key() != Qt::Key_Backspace;
    }
    return QDialog::eventFilter(objeto, evento);
}

}  // namespace balcora::closing::ui
