#include "tef/ui/tfrmesperatef.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "data/valores.h"
#include "ui/botao.h"

namespace balcora::tef::ui {

Tfrmesperatef::Tfrmesperatef(data::OperatorPrompt& prompt, QWidget* parent)
    : QDialog(parent), prompt_(prompt) {
    setObjectName("frmesperatef");
    setWindowTitle(QStringLiteral("TEF"));
    setWindowModality(Qt::ApplicationModal);

    auto* titulo = new QLabel(QStringLiteral("Aguardando a resposta do TEF..."), this);
    titulo->setObjectName("lbtitulo");
    lbvalor_ = new QLabel(this);
    lbvalor_->setObjectName("lbvalor");
    lbtempo_ = new QLabel(this);
    lbtempo_->setObjectName("lbtempo");
    btdesistir_ = balcora::ui::botao(QStringLiteral("ESC - Desistir"), "btdesistir", this);
    connect(btdesistir_, &QPushButton::clicked, this, &Tfrmesperatef::pedeDesistencia);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(titulo);
    layout->addWidget(lbvalor_);
    layout->addWidget(lbtempo_);
    layout->addWidget(btdesistir_, 0, Qt::AlignRight);
    setMinimumWidth(360);
}

void Tfrmesperatef::comeca(double valor) {
    desistiu_ = false;
    lbvalor_->setText("Valor R$ " + data::Valor2d(valor).trimmed());
    lbtempo_->setText(QStringLiteral("0 s"));
    show();
    raise();
}

bool Tfrmesperatef::continua(qint64 decorridoMs) {
    lbtempo_->setText(QString::number(decorridoMs / 1000) + " s");
    return !desistiu_;
}

void Tfrmesperatef::termina() { hide(); }

void Tfrmesperatef::reject() { pedeDesistencia(); }

void Tfrmesperatef::pedeDesistencia() {
    if (desistiu_ || perguntando_) return;
    perguntando_ = true;
    prompt_.beep();
    desistiu_ = prompt_.alerta(QStringLiteral("O cartão do cliente pode já ter sido cobrado !"),
                               data::PerguntaClique, QStringLiteral("Desistir de aguardar o TEF ?"));
    perguntando_ = false;
}

}  // namespace balcora::tef::ui
