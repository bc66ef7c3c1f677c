/*
 * Builds a read-only price check for one product and closes with the operator's answer. The
 * constructor reads the product row once through produtoConsulta and fills bold labels from its
 * fields. Enter and "Vender" both lead to fecha(true); Esc and "Voltar" both lead to fecha(false).
 * keyPressEvent tries the MapaTeclas table first and leaves all other keys to QDialog.
 */
#include "sale/ui/tfrmconsultapreco.h"
#include "ui/botao.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "data/valores.h"
#include "sale/pesquisaprodutos.h"

namespace balcora::sale {

namespace {

using ui::botao;

// The object name lets style sheets and lookups find each value label; every value is bold, and
// only its point size differs.
QLabel* valor(const QString& texto, const QString& nome, int pontos, QWidget* parent) {
    auto* l = new QLabel(texto, parent);
    l->setObjectName(nome);
    QFont f = l->font();
    f.setPointSize(pontos);
    f.setBold(true);
    l->setFont(f);
    return l;
}

}  // namespace

Tfrmconsultapreco::Tfrmconsultapreco(data::Database& banco, int codigo, QWidget* parent)
    : QDialog(parent) {
    setObjectName("frmconsultapreco");
    setWindowTitle(QStringLiteral("Consulta de preço"));
    setFocusPolicy(Qt::StrongFocus);

    // When no row comes back, every field and the price stay empty strings, so the dialog still
    // opens with blank values instead of failing.
    const std::optional<data::Row> p = produtoConsulta(banco, codigo);
    auto campo = [&](const char* nome) {
        return p ? p->value(QString::fromLatin1(nome)).toString() : QString();
    };

    auto* layout = new QVBoxLayout(this);
    auto* titulo = valor(QStringLiteral("CONSULTAR PREÇO DE PRODUTO"), "titulo", 18, this);
    titulo->setAlignment(Qt::AlignCenter);
    titulo->setStyleSheet("color: red;");
    layout->addWidget(titulo);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Referência"), valor(campo("ref"), "lblref", 12, this));
    form->addRow(QStringLiteral("Cod. Barras"), valor(campo("barra"), "lblbarra", 12, this));
    form->addRow(QStringLiteral("Descrição"), valor(campo("descricao"), "lbldescricao", 14, this));
    form->addRow(QStringLiteral("UN"), valor(campo("un"), "lblun", 12, this));
    form->addRow(QStringLiteral("Marca / Fábrica"), valor(campo("marca"), "lblmarca", 12, this));
    // The price is formatted only when the row exists, and Valor2d's text is trimmed of
    // surrounding spaces before it goes on the large label.
    const QString preco = p ? data::Valor2d(p->value("venda").toDouble()).trimmed() : QString();
    form->addRow(QStringLiteral("Preço R$"), valor(preco, "lblpreco", 24, this));
    layout->addLayout(form);

    auto* btvender = botao(QStringLiteral("ENTER - Vender"), "btvender", this);
    auto* btvoltar = botao(QStringLiteral("ESC - Voltar"), "btvoltar", this);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btvender);
    botoes->addWidget(btvoltar);
    botoes->addStretch();
    layout->addLayout(botoes);
    connect(btvender, &QPushButton::clicked, this, [this] { fecha(true); });
    connect(btvoltar, &QPushButton::clicked, this, [this] { fecha(false); });

    // Enter and Esc go through the same fecha calls as the two buttons, so keyboard and mouse give
    // the caller the same answer.
    teclas_.liga(Qt::Key_Return, [this](QObject*) { fecha(true); })
        .liga(Qt::Key_Escape, [this](QObject*) { fecha(false); });
    setMinimumWidth(520);
}

void Tfrmconsultapreco::keyPressEvent(QKeyEvent* e) {
    // A key the table handles is accepted and stops here, so QDialog's own Enter and Esc handling
    // never runs for it and cannot close the dialog without setting vender_.
    if (teclas_.trata(this, *e)) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

void Tfrmconsultapreco::fecha(bool vender) {
    // vender_ is set before accept or reject, because exec() returns on either and the caller
    // reads vender() right after.
    vender_ = vender;
    if (vender)
        accept();
    else
        reject();
}

}  // namespace balcora::sale
