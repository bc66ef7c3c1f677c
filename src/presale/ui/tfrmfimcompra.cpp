/*
 * Drives a Conferencia from a dialog. Each Enter in the single field is passed to
 * Conferencia::enter, and mostra then redraws every label, the comparison grid and the OK button
 * from the Conferencia's state. The item panel appears only once a pre-sale is loaded, and OK only
 * when the check is complete. An Aprovada result from enter or from ok closes the dialog as
 * accepted, and ESC in the field or on the button rejects it.
 */
#include "presale/ui/tfrmfimcompra.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "data/valores.h"
#include "ui/botao.h"
#include "ui/protege.h"

namespace balcora::presale::ui {

Tfrmfimcompra::Tfrmfimcompra(Conferencia& conferencia, data::OperatorPrompt& prompt, QWidget* parent)
    : QDialog(parent), c_(conferencia), prompt_(prompt) {
    setObjectName("frmfimcompra");
    setWindowTitle(QStringLiteral("Conferência de pré venda"));
    auto* titulo = new QLabel(QStringLiteral("Conferência de pré venda"), this);
    titulo->setStyleSheet("font-size: 18px; font-weight: bold;");
    edtid_ = new QLineEdit(this);
    edtid_->setObjectName("edtid");
    // The field takes at most 13 characters.
    edtid_->setMaxLength(13);
    edtid_->installEventFilter(this);
    lbconferente_ = new QLabel(this);
    lbconferente_->setObjectName("lbconferente");
    lbprevenda_ = new QLabel(this);
    lbprevenda_->setObjectName("lbprevenda");
    lbvendedor_ = new QLabel(this);
    lbtotal_ = new QLabel(this);
    lbtotal_->setObjectName("lbtotal");

    painelItens_ = new QWidget(this);
    auto* vi = new QVBoxLayout(painelItens_);
    vi->setContentsMargins(0, 0, 0, 0);
    // Nine columns, one for each value mostra puts in a row.
    grade_ = new QTableWidget(0, 9, painelItens_);
    grade_->setObjectName("dbgrid");
    grade_->setHorizontalHeaderLabels({QStringLiteral("Referência"), QStringLiteral("Descrição"), "UN", "Qtde.",
                                       "Qtde. Conferida", QStringLiteral("Diferença"), "Cod.Barras",
                                       QStringLiteral("Marca / Fábrica"), QStringLiteral("Código")});
    grade_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The grid takes no focus, so the keyboard stays in edtid_ and its event filter.
    grade_->setFocusPolicy(Qt::NoFocus);
    grade_->verticalHeader()->hide();
    vi->addWidget(grade_);
    painelItens_->hide();

    btok_ = balcora::ui::botao(QStringLiteral("ENTER - Ok"), "btok", this);
    // OK stays hidden until mostra finds the check complete.
    btok_->hide();
    connect(btok_, &QPushButton::clicked, this, [this] { confirma(); });
    auto* btcancela = balcora::ui::botao(QStringLiteral("ESC - Cancelar"), "btcancela", this);
    connect(btcancela, &QPushButton::clicked, this, &QDialog::reject);

    auto* g = new QGridLayout;
    g->addWidget(new QLabel(QStringLiteral("Crachá do conferente / Código da pré venda"), this), 0, 0);
    g->addWidget(edtid_, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Conferente"), this), 1, 0);
    g->addWidget(lbconferente_, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Pré venda"), this), 2, 0);
    g->addWidget(lbprevenda_, 2, 1);
    g->addWidget(new QLabel(QStringLiteral("Vendedor"), this), 3, 0);
    g->addWidget(lbvendedor_, 3, 1);
    g->addWidget(new QLabel(QStringLiteral("Total R$"), this), 4, 0);
    g->addWidget(lbtotal_, 4, 1);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(btok_);
    botoes->addWidget(btcancela);
    auto* v = new QVBoxLayout(this);
    v->addWidget(titulo);
    v->addLayout(g);
    v->addWidget(painelItens_, 1);
    v->addStretch();
    v->addLayout(botoes);
    resize(860, 520);
    edtid_->setFocus();
}

bool Tfrmfimcompra::eventFilter(QObject* o, QEvent* e) {
    if (o != edtid_ || e->type() != QEvent::KeyPress) return QDialog::eventFilter(o, e);
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
        enter();
        return true;
    }
    if (k->key() == Qt::Key_Escape) {
        reject();
        return true;
    }
    // An apostrophe is swallowed and never reaches the field.
    if (k->text() == "'") return true;
    return QDialog::eventFilter(o, e);
}

void Tfrmfimcompra::enter() {
    // r starts as Nada, which it keeps if c_.enter does not return, so the screen is only redrawn.
    Conferencia::Resultado r = Conferencia::Resultado::Nada;
    balcora::ui::protege(prompt_, [&] { r = c_.enter(edtid_->text()); });
    // The field is emptied after every Enter, so the next badge or code starts from a blank field.
    edtid_->clear();
    if (r == Conferencia::Resultado::Aprovada) {
        accept();
        return;
    }
    mostra();
}

void Tfrmfimcompra::confirma() {
    Conferencia::Resultado r = Conferencia::Resultado::Nada;
    // Unlike enter, the field is not cleared here.
    balcora::ui::protege(prompt_, [&] { r = c_.ok(); });
    if (r == Conferencia::Resultado::Aprovada) accept();
    else mostra();
}

void Tfrmfimcompra::mostra() {
    lbconferente_->setText(c_.identificado() ? QString::number(c_.conferente()) + " - " + c_.nomeConferente()
                                             : QString());
    const data::Row* p = c_.prevenda();
    painelItens_->setVisible(c_.carregada());
    lbprevenda_->setText(p ? p->value("numero").toString() + "  " + p->value("id").toString() + "  " +
                                 p->value("data").toDate().toString("dd/MM/yyyy") + " " +
                                 p->value("hora").toTime().toString("hh:mm:ss")
                           : QString());
    lbvendedor_->setText(p ? p->value("vendedor").toString() + " - " + c_.nomeVendedor() : QString());
    lbtotal_->setText(p ? data::Valor2d(p->value("vlliquido").toDouble()).trimmed() : QString());
    const auto& linhas = c_.linhas();
    // The grid is rebuilt from scratch on every call; setItem replaces the previous item of each
    // cell.
    grade_->setRowCount(int(linhas.size()));
    for (int r = 0; r < int(linhas.size()); ++r) {
        const LinhaConferencia& l = linhas[r];
        const QStringList t{l.ref, l.descricao, l.un, data::Valor3d(l.qtde_prevenda).trimmed(),
                            data::Valor3d(l.qtde_conferida).trimmed(), data::Valor3d(l.qtde_diferenca).trimmed(),
                            l.barra, l.marca, QString::number(l.codigo)};
        // Quantities are compared to three decimals: a difference of 0.0004 rounds to 0 and shows
        // green, while 0.001 gives 1 and shows red on yellow.
        const bool difere = qRound64(l.qtde_diferenca * 1000) != 0;
        for (int c = 0; c < t.size(); ++c) {
            auto* item = new QTableWidgetItem(t[c]);
            item->setForeground(difere ? QColor(Qt::red) : QColor(Qt::darkGreen));
            if (difere) item->setBackground(QColor(Qt::yellow));
            grade_->setItem(r, c, item);
        }
    }
    btok_->setVisible(c_.completa());
}

}  // namespace balcora::presale::ui
