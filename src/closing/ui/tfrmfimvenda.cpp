#include "closing/ui/tfrmfimvenda.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "ui/protege.h"
#include "data/valores.h"
#include "ui/botao.h"

namespace balcora::closing {

Tfrmfimvenda::Tfrmfimvenda(FimVenda& logica, Pagamento pagamento, QWidget* parent)
    : QDialog(parent), logica_(logica) {
    setObjectName("frmfimvenda");
    setWindowTitle(QStringLiteral("Venda finalizada"));
    titulo_ = new QLabel(this);
    titulo_->setObjectName("titulo");
    titulo_->setAlignment(Qt::AlignCenter);
    QFont f = titulo_->font();
    f.setPointSize(f.pointSize() + 8);
    f.setBold(true);
    titulo_->setFont(f);
    titulo(QStringLiteral("RECEITA REALIZADA"), false);
    logica_.mostraTitulo = [this](const QString& t, bool p) { titulo(t, p); };

    auto* pn = new QWidget(this);
    pn->setObjectName("pn_pagamento");
    auto* form = new QFormLayout(pn);
    auto valor = [pn, form](const char* nome, const QString& legenda, double x) {
        auto* e = new QLineEdit(data::Valor2d(x).trimmed(), pn);
        e->setObjectName(nome);
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        e->setAlignment(Qt::AlignRight);
        form->addRow(legenda, e);
    };
    valor("edtvltotal", QStringLiteral("Valor total da venda R$"), pagamento.total);
    valor("edtpagamento", QStringLiteral("Pagamentos R$"), pagamento.pagamentos);
    valor("edttroco", QStringLiteral("Troco R$"), pagamento.troco);
    pn->setVisible(pagamento.visivel);

    auto* grade = new QGridLayout;
    int n = 0;
    for (const BotaoFim& b : botoesFimVenda()) {
        if (b.dica.isEmpty()) continue;  // a key without a button
        auto* bt = ui::botao(b.dica, b.nome, this);
        bt->setToolTip(b.dica);
        connect(bt, &QPushButton::clicked, this, [this, c = b.comando] { executa(c); });
        botoes_[b.comando] = bt;
        grade->addWidget(bt, n / 3, n % 3);
        ++n;
    }
    botoes_[ComandoFim::EmailNFe]->setEnabled(false);
    botoes_[ComandoFim::EmailNfce]->setEnabled(false);

    btfim_ = ui::botao(QStringLiteral("ENTER / ESC - FIM"), "btfim", this);
    btfim_->setFocusPolicy(Qt::StrongFocus);
    btfim_->installEventFilter(this);
    btfim_->hide();
    connect(btfim_, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(titulo_);
    layout->addWidget(pn);
    layout->addLayout(grade);
    layout->addWidget(btfim_);
}

void Tfrmfimvenda::titulo(const QString& texto, bool processando) {
    titulo_->setText(texto);
    QPalette p = titulo_->palette();
    p.setColor(QPalette::WindowText, processando ? QColor(Qt::red) : QColor(0, 0, 128));
    titulo_->setPalette(p);
    titulo_->repaint();  // seen at once, before the work starts
}

void Tfrmfimvenda::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (mostrado_) return;
    mostrado_ = true;
    // After the window is on screen, so that it shows while documents print.
    QTimer::singleShot(0, this, [this] { ativa(); });
}

void Tfrmfimvenda::ativa() {
    bool fecha = false;
    balcora::ui::protege(logica_.prompt(), [&] { fecha = logica_.ativa(); });
    botoes_[ComandoFim::EmailNfce]->setEnabled(logica_.podeEmailNfce());
    if (fecha) return accept();
    btfim_->show();
    btfim_->setFocus();
}

void Tfrmfimvenda::executa(ComandoFim comando) {
    bool fecha = false;
    balcora::ui::protege(logica_.prompt(), [&] { fecha = logica_.executa(comando); });
    botoes_[ComandoFim::Nfce]->setEnabled(logica_.podeNfce());
    botoes_[ComandoFim::EmailNfce]->setEnabled(logica_.podeEmailNfce());
    if (fecha) accept();
}

void Tfrmfimvenda::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
            return accept();
        default:
            break;
    }
    ComandoFim c;
    if (!e->text().isEmpty() && comandoDaTecla(e->text().front(), c)) return executa(c);
    QDialog::keyPressEvent(e);
}

bool Tfrmfimvenda::eventFilter(QObject* obj, QEvent* e) {
    // Every key on "ENTER / ESC - FIM" is the screen's.
    if (obj == btfim_ && e->type() == QEvent::KeyPress) {
        keyPressEvent(static_cast<QKeyEvent*>(e));
        return true;
    }
    return QDialog::eventFilter(obj, e);
}

}  // namespace balcora::closing
