/*
 * Shows the count dialog with its observation field. Confirming by the button or by Enter sets
 * inventario_confirmado before accept(), so after exec() the caller reads that flag and obs(). Esc
 * or "ESC - Cancelar" rejects and leaves the flag false.
 */
#include "produtos/ui/tfrminventario.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "ui/botao.h"

namespace balcora::produtos {

Tfrminventario::Tfrminventario(QWidget* parent) : QDialog(parent) {
    setObjectName("frminventario");
    setWindowTitle(QStringLiteral("Inventário de estoque"));
    auto* raiz = new QVBoxLayout(this);
    auto* titulo = new QLabel(QStringLiteral("Inventário de estoque - Acerto"), this);
    titulo->setObjectName("lbtitulo");
    titulo->setStyleSheet("font-size: 16px; font-weight: bold; color: navy;");
    raiz->addWidget(titulo);
    raiz->addWidget(new QLabel(QStringLiteral("Observações"), this));
    edtobs_ = new QLineEdit(this);
    edtobs_->setObjectName("edtobs");
    edtobs_->setMaxLength(100);  // estoque.obs
    edtobs_->installEventFilter(this);
    raiz->addWidget(edtobs_);
    auto* botoes = new QHBoxLayout;
    QPushButton* ok = ui::botao(QStringLiteral("ENTER - Ok"), "btok", this);
    connect(ok, &QPushButton::clicked, this, [this] { confirma(); });
    QPushButton* cancela = ui::botao(QStringLiteral("ESC - Cancelar"), "btcancelar", this);
    connect(cancela, &QPushButton::clicked, this, &QDialog::reject);
    botoes->addWidget(ok);
    botoes->addWidget(cancela);
    botoes->addStretch();
    raiz->addLayout(botoes);
    resize(480, 150);
    // Focus starts in the field so the operator can type at once and Enter confirms.
    edtobs_->setFocus();
}

QString Tfrminventario::obs() const { return edtobs_->text(); }

void Tfrminventario::confirma() {
    // The flag is set before accept() ends exec(), so it is already true when the caller checks
    // it.
    inventario_confirmado = true;
    accept();
}

bool Tfrminventario::eventFilter(QObject* obj, QEvent* e) {
    if (obj == edtobs_ && e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            confirma();
            // Both keys are consumed so the dialog's default handling does not act on them a
            // second time.
            return true;
        }
        if (k == Qt::Key_Escape) {
            reject();
            return true;
        }
    }
    return QDialog::eventFilter(obj, e);
}

}  // namespace balcora::produtos
