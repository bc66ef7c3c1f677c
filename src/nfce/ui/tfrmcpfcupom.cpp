#include "nfce/ui/tfrmcpfcupom.h"

#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QVBoxLayout>

#include "nfce/geranfce.h"
#include "ui/botao.h"

namespace balcora::nfce {

Tfrmcpfcupom::Tfrmcpfcupom(const QString& documento, const QString& pastaTrabalho,
                           data::OperatorPrompt& prompt, std::function<QString()> buscaCliente,
                           QWidget* parent)
    : QDialog(parent), prompt_(prompt), buscaCliente_(std::move(buscaCliente)) {
    setObjectName(QStringLiteral("Tfrmcpfcupom"));
    setWindowTitle(QStringLiteral("Identificação do consumidor - Nota Gaúcha"));
    auto* coluna = new QVBoxLayout(this);
    const QString imagem = pastaTrabalho + QStringLiteral("/imagem_cpf.bmp");
    if (QFile::exists(imagem)) {
        auto* figura = new QLabel(this);
        figura->setObjectName(QStringLiteral("Imagem"));
        figura->setPixmap(QPixmap(imagem));
        coluna->addWidget(figura);
    }
    coluna->addWidget(new QLabel(QStringLiteral("CPF / CNPJ do consumidor"), this));
    edtcpf_ = new QLineEdit(documento, this);
    edtcpf_->setObjectName(QStringLiteral("edtcpf"));
    edtcpf_->setMaxLength(20);
    coluna->addWidget(edtcpf_);
    auto* botoes = new QHBoxLayout;
    auto* btnok = ui::botao(QStringLiteral("ENTER - Ok"), QStringLiteral("btnok"), this);
    auto* btnvoltar = ui::botao(QStringLiteral("ESC - Voltar"), QStringLiteral("btnvoltar"), this);
    auto* btncadastro =
        ui::botao(QStringLiteral("F2 - Cadastro de Clientes"), QStringLiteral("btncadastro"), this);
    btncadastro->setEnabled(bool(buscaCliente_));
    botoes->addWidget(btnok);
    botoes->addWidget(btnvoltar);
    botoes->addWidget(btncadastro);
    coluna->addLayout(botoes);
    connect(btnok, &QPushButton::clicked, this, &Tfrmcpfcupom::ok);
    connect(btnvoltar, &QPushButton::clicked, this, &QDialog::reject);
    connect(btncadastro, &QPushButton::clicked, this, [this] {
        const QString escolhido = buscaCliente_();
        if (escolhido.isEmpty()) return;
        edtcpf_->setText(escolhido);
        ok();
    });
    edtcpf_->setFocus();
}

QString Tfrmcpfcupom::documento() const { return edtcpf_->text().trimmed(); }

bool Tfrmcpfcupom::documentoAceito() const {
    const QString d = somentenumeros(edtcpf_->text());
    return d.isEmpty() || cpfValido(d) || cnpjValido(d);
}

void Tfrmcpfcupom::ok() {
    if (documentoAceito()) {
        accept();
        return;
    }
    prompt_.beep();
    prompt_.alerta(QStringLiteral("CPF inválido !!!"), data::Mensagem, QStringLiteral("* * *"));
    edtcpf_->selectAll();
    edtcpf_->setFocus();
}

void Tfrmcpfcupom::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            ok();
            return;
        case Qt::Key_Escape:
            reject();
            return;
        case Qt::Key_F2:
            if (buscaCliente_) findChild<QPushButton*>(QStringLiteral("btncadastro"))->click();
            return;
        default:
            QDialog::keyPressEvent(e);
    }
}

std::function<QString()> perguntaDocumento(const QString& pastaTrabalho, data::OperatorPrompt& prompt,
                                           QWidget* parent) {
    return [pastaTrabalho, &prompt, parent] {
        Tfrmcpfcupom dialogo(QString(), pastaTrabalho, prompt, {}, parent);
        return dialogo.exec() == QDialog::Accepted ? dialogo.documento() : QString();
    };
}

}  // namespace balcora::nfce
