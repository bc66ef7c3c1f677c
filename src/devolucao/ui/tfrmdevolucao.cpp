/*
 * Shows the fields of a devolucao::Devolucao and passes each user action to it. For each action,
 * acao copies the two code fields into the logic (le), runs the action through protege, then
 * writes every logic field back into the screen (mostra), so after such an action the screen
 * mirrors the logic. The four radio buttons set the logic's Financeiro option by index and show or
 * hide the payment-form button. The logic's ativa runs once, on the first show.
 */
#include "devolucao/ui/tfrmdevolucao.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "ui/protege.h"

namespace balcora::devolucao::ui {

Tfrmdevolucao::Tfrmdevolucao(Devolucao& logica, data::OperatorPrompt& prompt, QWidget* parent)
    : QDialog(parent), logica_(logica), prompt_(prompt) {
    setObjectName("frmdevolucao");
    setWindowTitle(QStringLiteral("Devolução"));
    auto* v = new QVBoxLayout(this);
    auto* titulo = new QLabel(QStringLiteral("DEVOLUÇÃO"), this);
    titulo->setObjectName("lbtitulo");
    titulo->setAlignment(Qt::AlignCenter);
    // The title is bold and six points above the default font size.
    QFont f = titulo->font();
    f.setPointSize(f.pointSize() + 6);
    f.setBold(true);
    titulo->setFont(f);
    v->addWidget(titulo);

    auto* g = new QGridLayout;
    auto campo = [this](const char* nome, bool leitura) {
        auto* e = new QLineEdit(this);
        e->setObjectName(nome);
        e->setReadOnly(leitura);
        return e;
    };
    edtpgto_ = campo("edtpgto", true);
    edtpgto_->setAlignment(Qt::AlignRight);
    edtcodigocliente_ = campo("edtcodigocliente", false);
    edtnomecliente_ = campo("edtnomecliente", true);
    edtvendedor_ = campo("edtvendedor", false);
    edtnomevendedor_ = campo("edtnomevendedor", true);
    // One validator, owned by the dialog, limits both code fields to digits; empty text is also
    // accepted.
    const auto* digitos = new QRegularExpressionValidator(QRegularExpression("[0-9]*"), this);
    edtcodigocliente_->setValidator(digitos);
    edtvendedor_->setValidator(digitos);
    auto* btcliente = new QPushButton("...", this);
    btcliente->setObjectName("btcliente");
    auto* btvendedor = new QPushButton("...", this);
    btvendedor->setObjectName("btvendedor");
    g->addWidget(new QLabel(QStringLiteral("Total R$"), this), 0, 0);
    g->addWidget(edtpgto_, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Cliente"), this), 1, 0);
    g->addWidget(edtcodigocliente_, 1, 1);
    g->addWidget(btcliente, 1, 2);
    g->addWidget(edtnomecliente_, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Vendedor"), this), 2, 0);
    g->addWidget(edtvendedor_, 2, 1);
    g->addWidget(btvendedor, 2, 2);
    g->addWidget(edtnomevendedor_, 2, 3);
    v->addLayout(g);

    auto* rg = new QGroupBox(QStringLiteral("Como proceder com o financeiro"), this);
    rg->setObjectName("rgfinanceiro");
    auto* rv = new QVBoxLayout(rg);
    const char* textos[] = {"Vale compras", "Devolver o valor", "Crédito no convênio", "Devolução p/ Fornecedor"};
    for (int i = 0; i < 4; ++i) {
        // Button i sets Financeiro(i), so the order of these texts stands for the enum values 0 to
        // 3, and mostra and opcao() index opcoes_ the same way.
        opcoes_[i] = new QRadioButton(QString::fromUtf8(textos[i]), rg);
        opcoes_[i]->setObjectName(QStringLiteral("rbfinanceiro%1").arg(i));
        rv->addWidget(opcoes_[i]);
        connect(opcoes_[i], &QRadioButton::toggled, this, [this, i](bool ligado) {
            // toggled also fires for the button being turned off; only the button turned on
            // updates the logic.
            if (!ligado) return;
            logica_.opcao = Financeiro(i);
            btform_->setVisible(logica_.mostraForma());
        });
    }
    v->addWidget(rg);
    btform_ = new QPushButton(this);
    btform_->setObjectName("btform");
    v->addWidget(btform_);
    auto* h = new QHBoxLayout;
    btfinalizar_ = new QPushButton(QStringLiteral("Finalizar"), this);
    btfinalizar_->setObjectName("btfinalizar");
    auto* btcancelar = new QPushButton(QStringLiteral("ESC - Cancelar"), this);
    btcancelar->setObjectName("btcancelar");
    h->addWidget(btfinalizar_);
    h->addWidget(btcancelar);
    v->addLayout(h);
    for (QPushButton* b : {btcliente, btvendedor, btform_, btfinalizar_, btcancelar}) b->setAutoDefault(false);
    // Finalizar is the default button, so Enter in the dialog clicks it, except in the two code
    // fields, whose Enter eventFilter takes.
    btfinalizar_->setDefault(true);

    connect(btcliente, &QPushButton::clicked, this, [this] {
        acao([this] {
            // acao has already copied the typed code into the logic; clearing it here makes
            // enterCliente run with an empty code.
            logica_.clienteCodigo.clear();
            logica_.enterCliente();
        });
    });
    connect(btvendedor, &QPushButton::clicked, this, [this] {
        acao([this] {
            // As for the client: enterVendedor runs with the code cleared.
            logica_.vendedorCodigo.clear();
            logica_.enterVendedor();
        });
    });
    connect(btform_, &QPushButton::clicked, this, [this] { acao([this] { logica_.escolheForma(); }); });
    connect(btfinalizar_, &QPushButton::clicked, this, [this] {
        acao([this] {
            // The dialog closes as accepted only when finalizar returns true.
            if (logica_.finalizar()) accept();
        });
    });
    // Cancel rejects at once, without reading the fields or calling the logic.
    connect(btcancelar, &QPushButton::clicked, this, &QDialog::reject);
    edtcodigocliente_->installEventFilter(this);
    edtvendedor_->installEventFilter(this);
}

void Tfrmdevolucao::acao(const std::function<void()>& f) {
    // Reading first lets the action see what was typed; showing afterwards puts back whatever the
    // action changed in the logic.
    le();
    balcora::ui::protege(prompt_, f);
    mostra();
}

void Tfrmdevolucao::le() {
    logica_.clienteCodigo = edtcodigocliente_->text();
    logica_.vendedorCodigo = edtvendedor_->text();
}

void Tfrmdevolucao::mostra() {
    edtpgto_->setText(logica_.total);
    edtcodigocliente_->setText(logica_.clienteCodigo);
    edtnomecliente_->setText(logica_.clienteNome);
    edtvendedor_->setText(logica_.vendedorCodigo);
    edtnomevendedor_->setText(logica_.vendedorNome);
    // logica_.opcao must be 0 to 3 to index opcoes_. Checking the button fires toggled, which sets
    // the same option again and refreshes btform_.
    opcoes_[int(logica_.opcao)]->setChecked(true);
    btform_->setText(logica_.forma);
    btform_->setVisible(logica_.mostraForma());
}

void Tfrmdevolucao::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // showEvent comes on every show, so this guard limits ativa to the first show.
    if (ativado_) return;
    ativado_ = true;
    // ativa runs without le, so the code fields' text is not copied into the logic before it.
    balcora::ui::protege(prompt_, [this] { logica_.ativa(); });
    mostra();
    btfinalizar_->setFocus();
}

bool Tfrmdevolucao::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            if (o == edtcodigocliente_) {
                acao([this] {
                    // Focus moves on only when enterCliente returns true; otherwise it stays in
                    // the client field.
                    if (logica_.enterCliente()) edtvendedor_->setFocus();
                });
                // The key is consumed so it does not also reach the default button.
                return true;
            }
            if (o == edtvendedor_) {
                acao([this] {
                    // Likewise, a true result from enterVendedor sends focus to Finalizar.
                    if (logica_.enterVendedor()) btfinalizar_->setFocus();
                });
                return true;
            }
        }
    }
    return QDialog::eventFilter(o, e);
}

void Tfrmdevolucao::keyPressEvent(QKeyEvent* e) {
    // Esc closes the dialog as rejected.
    if (e->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(e);
}

}  // namespace balcora::devolucao::ui
