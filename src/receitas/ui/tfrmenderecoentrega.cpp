/*
 * Edits a sale's delivery address. CamposEndereco is a form of four length-limited fields: mostra
 * fills them from an EnderecoEntrega, and valores reads them back. The Tfrmbuscareceita address
 * tab embeds this form, and Tfrmenderecoentrega wraps it in a dialog for one sale number.
 */
#include "receitas/ui/tfrmenderecoentrega.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include "ui/botao.h"
#include "ui/protege.h"

namespace balcora::receitas::ui {

CamposEndereco::CamposEndereco(QWidget* parent) : QWidget(parent) {
    auto* f = new QFormLayout(this);
    const auto campo = [this, f](const char* nome, const QString& rotulo, int largura) {
        auto* e = new QLineEdit(this);
        e->setObjectName(nome);
        e->setMaxLength(largura);
        f->addRow(rotulo, e);
        return e;
    };
    endereco_ = campo("edtenderecoentrega", QStringLiteral("Endereço"), 60);
    bairro_ = campo("edtbairroentrega", QStringLiteral("Bairro"), 30);
    cidade_ = campo("edtcidadeentrega", QStringLiteral("Cidade"), 30);
    obs_ = campo("edtobsentrega", QStringLiteral("Observação"), 60);
}

void CamposEndereco::mostra(const EnderecoEntrega& e) {
    endereco_->setText(e.endereco);
    bairro_->setText(e.bairro);
    cidade_->setText(e.cidade);
    obs_->setText(e.observacao);
}

EnderecoEntrega CamposEndereco::valores() const {
    // The four texts are passed positionally, in the same order in which mostra reads the fields.
    return {endereco_->text(), bairro_->text(), cidade_->text(), obs_->text()};
}

Tfrmenderecoentrega::Tfrmenderecoentrega(Receitas& logica, int numero, QWidget* parent)
    : QDialog(parent), logica_(logica), numero_(numero) {
    setObjectName("frmenderecoentrega");
    setWindowTitle(QStringLiteral("Endereço de entrega"));
    auto* raiz = new QVBoxLayout(this);
    campos_ = new CamposEndereco(this);
    campos_->mostra(logica_.endereco(numero_));
    raiz->addWidget(campos_);
    auto* botoes = new QHBoxLayout;
    auto* salvar = balcora::ui::botao(QStringLiteral("Salvar"), "btsalvar", this);
    auto* volta = balcora::ui::botao(QStringLiteral("ESC - Voltar"), "btvolta", this);
    botoes->addWidget(salvar);
    botoes->addWidget(volta);
    raiz->addLayout(botoes);
    connect(salvar, &QPushButton::clicked, this, [this] {
        data::OperatorPrompt& p = logica_.prompt();
        // The save runs inside balcora::ui::protege with the operator prompt. Afterwards the
        // fields are refilled from logica_.endereco, so they show what was actually stored.
        balcora::ui::protege(p, [this] {
            logica_.salvaEndereco(numero_, campos_->valores());
            campos_->mostra(logica_.endereco(numero_));
        });
    });
    // Voltar closes the dialog by rejecting it, without saving anything.
    connect(volta, &QPushButton::clicked, this, &QDialog::reject);
}

}  // namespace balcora::receitas::ui
