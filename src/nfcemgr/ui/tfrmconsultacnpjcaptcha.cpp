/*
 * Shows the public company consult's address beside a masked CNPJ field, and copies both to the
 * clipboard for the operator to paste into a browser. Nothing comes back into the program. The
 * dialog's only effects are the copy and the cancel, and the caller receives nothing from it
 * except the dialog's result.
 */
#include "nfcemgr/ui/tfrmconsultacnpjcaptcha.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/botao.h"

namespace balcora::nfcemgr::ui {

Tfrmconsultacnpjcaptcha::Tfrmconsultacnpjcaptcha(const QString& cnpj, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmconsultacnpjcaptcha"));
    setWindowTitle(QStringLiteral("Consulta CNPJ"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Digite o CNPJ:"), this));
    edtcnpj_ = new QLineEdit(this);
    edtcnpj_->setObjectName(QStringLiteral("edtcnpj"));
    // The mask takes 14 digits; its dots, slash and hyphen are fixed, and the empty places show as
    // "_".
    edtcnpj_->setInputMask(QStringLiteral("00.000.000/0000-00;_"));
    edtcnpj_->setText(cnpj);
    layout->addWidget(edtcnpj_);
    auto* aviso = new QLabel(QStringLiteral("A consulta da Receita Federal pede a confirmação de que não é um robô: "
                                            "abra o endereço abaixo no navegador, informe o CNPJ e copie os dados "
                                            "para o cadastro."),
                             this);
    aviso->setWordWrap(true);
    layout->addWidget(aviso);
    // Read-only, so the operator can select the address but not change it.
    edtendereco_ = new QLineEdit(QString::fromLatin1(kEnderecoConsultaCnpj), this);
    edtendereco_->setObjectName(QStringLiteral("edtendereco"));
    edtendereco_->setReadOnly(true);
    layout->addWidget(edtendereco_);
    auto* botoes = new QHBoxLayout;
    QPushButton* btcopiar = balcora::ui::botao(QStringLiteral("Copiar endereço e CNPJ"), QStringLiteral("btcopiar"), this);
    QPushButton* btcancelar = balcora::ui::botao(QStringLiteral("ESC - Cancelar"), QStringLiteral("btcancelar"), this);
    botoes->addWidget(btcopiar);
    botoes->addWidget(btcancelar);
    layout->addLayout(botoes);
    connect(btcopiar, &QPushButton::clicked, this, [this] {
        // The address and the CNPJ field's text go out as one line, separated by a space, with the
        // mask's punctuation kept in the CNPJ.
        QGuiApplication::clipboard()->setText(edtendereco_->text() + QLatin1Char(' ') + edtcnpj_->text());
    });
    connect(btcancelar, &QPushButton::clicked, this, &QDialog::reject);
    // The dialog opens at 620 by 200 pixels, wide enough for the address line.
    resize(620, 200);
}

}  // namespace balcora::nfcemgr::ui
