/*
 * Builds the notes editor around a NotasProduto. The constructor reads the notes through abre()
 * and enables "&Salvar" only when podeSalvar() reports they were read. salvar() hands the box's
 * text to salva() and closes the dialog only when that returns true, so a refusal or failure
 * leaves the text on screen.
 */
#include "produtos/ui/tfrmobsprod.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "ui/botao.h"
#include "ui/protege.h"

namespace balcora::produtos {

Tfrmobsprod::Tfrmobsprod(NotasProduto& notas, int codigo, QWidget* parent) : QDialog(parent), notas_(notas) {
    setObjectName("frmobsprod");
    setWindowTitle(QStringLiteral("Edição de informações"));
    auto* raiz = new QVBoxLayout(this);
    auto* titulo = new QLabel(QStringLiteral("Informações complementares - Produto"), this);
    titulo->setObjectName("lbtitulo");
    titulo->setStyleSheet("font-size: 16px; font-weight: bold; color: navy;");
    raiz->addWidget(titulo);
    memo_ = new QPlainTextEdit(this);
    memo_->setObjectName("memoobs");
    memo_->installEventFilter(this);
    raiz->addWidget(memo_, 1);
    auto* botoes = new QHBoxLayout;
    salvar_ = ui::botao(QStringLiteral("&Salvar"), "btsalvar", this);
    connect(salvar_, &QPushButton::clicked, this, [this] { salvar(); });
    QPushButton* voltar = ui::botao(QStringLiteral("ESC - Voltar"), "btvoltar", this);
    connect(voltar, &QPushButton::clicked, this, &QDialog::reject);
    botoes->addWidget(salvar_);
    botoes->addWidget(voltar);
    botoes->addStretch();
    raiz->addLayout(botoes);
    resize(640, 420);

    memo_->setPlainText(notas_.abre(codigo));
    // podeSalvar() reflects the abre() just above, so this must follow it.
    salvar_->setEnabled(notas_.podeSalvar());
    memo_->setFocus();
}

void Tfrmobsprod::salvar() {
    // salvar() is public and may be called with the button off; this check repeats the refusal.
    if (!notas_.podeSalvar()) return;
    bool feito = false;
    ui::protege(notas_.prompt(), [&] { feito = notas_.salva(memo_->toPlainText()); });
    if (feito) accept();
}

bool Tfrmobsprod::eventFilter(QObject* obj, QEvent* e) {
    if (obj == memo_ && e->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
        // Rejected without saving, and the key is consumed.
        reject();
        return true;
    }
    return QDialog::eventFilter(obj, e);
}

}  // namespace balcora::produtos
