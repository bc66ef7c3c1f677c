#include "ui/tfrmalerta.h"
#include "ui/botao.h"
#include "ui/tela.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QVBoxLayout>

namespace balcora::ui {

namespace {

QLabel* linhaGrande(const QString& texto, const QString& nome, QWidget* parent) {
    auto* l = new QLabel(texto, parent);
    l->setObjectName(nome);
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    QFont f = l->font();
    f.setPointSize(16);
    f.setBold(true);
    l->setFont(f);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, Qt::black);
    l->setPalette(p);
    return l;
}

}  // namespace

Tfrmalerta::Tfrmalerta(const QString& linha1, data::TipoAlerta tipo, const QString& linha2,
                       QWidget* parent)
    : QDialog(parent), tipo_(tipo) {
    monta(linha1, linha2, nullptr, false);
}

Tfrmalerta::Tfrmalerta(const QString& linha1, const QString& linha2, const QStringList* lista,
                       bool fixa, data::TipoAlerta tipo, QWidget* parent)
    : QDialog(parent), tipo_(tipo) {
    monta(linha1, linha2, lista, fixa);
}

void Tfrmalerta::monta(const QString& linha1, const QString& linha2, const QStringList* lista,
                       bool fixa) {
    setObjectName("frmalerta");
    setWindowTitle(QStringLiteral("Atenção"));
    setFocusPolicy(Qt::StrongFocus);

    auto* layout = new QVBoxLayout(this);
    // The dialog grows with the list box (its own minimum width aside).
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    linha1_ = linhaGrande(linha1, "lblinha1", this);
    layout->addWidget(linha1_);
    if (lista) {
        memo_ = new QPlainTextEdit(this);
        memo_->setObjectName("memo");
        memo_->setReadOnly(true);
        memo_->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
        memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
        memo_->setPlainText(lista->join('\n'));
        QFont f = memo_->font();
        if (fixa) {
            f.setFamily(QStringLiteral("Courier New"));
            f.setStyleHint(QFont::TypeWriter);
            f.setPointSize(16);
            f.setBold(true);
        } else {
            f.setFamily(QStringLiteral("MS Sans Serif"));
            f.setStyleHint(QFont::SansSerif);
        }
        memo_->setFont(f);
        // The box shows its lines whole as far as the screen allows: a
        // figure behind a scroll bar is a figure the operator misses.
        const QFontMetrics fm(f);
        int largura = 0;
        for (const QString& l : *lista) largura = std::max(largura, fm.horizontalAdvance(l));
        const int margem = 2 * (memo_->frameWidth() + int(memo_->document()->documentMargin())) + 8;
        const int altura = fm.lineSpacing() * (int(lista->size()) + 1) + margem;
        largura += 2 * fm.averageCharWidth();  // the cursor and the layout's rounding
        // Room left by the two lines, the buttons and the dialog's margins.
        const QSize maximo = kAreaUtil - QSize(40, 220);
        memo_->setMinimumSize(std::clamp(largura + margem, 520, maximo.width()),
                              std::clamp(altura, 120, maximo.height()));
        layout->addWidget(memo_, 1);
    }
    linha2_ = linhaGrande(linha2, "lblinha2", this);
    layout->addWidget(linha2_);

    btok_ = botao(lista ? QStringLiteral("Enter - Ok") : QStringLiteral("ENTER - OK"), "btok", this);
    btvoltar_ = botao(QStringLiteral("ESC - Voltar"), "btvoltar", this);
    btok_->setVisible(tipo_ != data::Mensagem);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btok_);
    botoes->addWidget(btvoltar_);
    botoes->addStretch();
    layout->addLayout(botoes);

    connect(btok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(btvoltar_, &QPushButton::clicked, this, &QDialog::reject);
    setMinimumWidth(480);
}

void Tfrmalerta::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Enter and Esc work at once; the list box keeps the arrows for scrolling
    // and passes Enter and Esc on to the dialog.
    if (memo_)
        memo_->setFocus();
    else
        setFocus();
}

void Tfrmalerta::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Only a question of kind 1 is confirmed from the keyboard; for
            // a message and for kind 2 Enter does nothing.
            if (tipo_ == data::Pergunta) btok_->click();
            e->accept();
            return;
        case Qt::Key_Escape:
            btvoltar_->click();
            e->accept();
            return;
        default:
            QDialog::keyPressEvent(e);
    }
}

}  // namespace balcora::ui
