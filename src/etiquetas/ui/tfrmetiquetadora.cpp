/*
 * Dialog for printing the labels of the product that Etiquetadora holds. It shows the product's
 * fields read-only, takes a quantity, a label model and a printer, and hands these to logica_ when
 * a print button is pressed. Each print action runs inside ui::protege with the operator prompt,
 * and the dialog closes with accept only when the logic returns true. TelasEtiquetadora can
 * replace the printer chooser and the graphical preview; when those functions are empty, the
 * dialog uses its own. An event filter on the quantity field and the model list handles keyboard
 * moves between them.
 */
#include "etiquetas/ui/tfrmetiquetadora.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "data/valores.h"
#include "etiquetas/ui/etiquetasgraficas.h"
#include "printing/saida.h"
#include "printing/ui/tfrmbuscaimpressoras.h"
#include "ui/botao.h"
#include "ui/protege.h"

namespace balcora::etiquetas::ui {

namespace {

QLineEdit* somenteLeitura(const QString& nome, const QString& texto, QWidget* pai) {
    auto* e = new QLineEdit(texto, pai);
    e->setObjectName(nome);
    e->setReadOnly(true);
    // With NoFocus, Tab and the arrow keys skip these fields.
    e->setFocusPolicy(Qt::NoFocus);
    return e;
}

}  // namespace

Tfrmetiquetadora::Tfrmetiquetadora(Etiquetadora& logica, data::OperatorPrompt& prompt, TelasEtiquetadora telas,
                                   QWidget* parent)
    : QDialog(parent), logica_(logica), prompt_(prompt), telas_(std::move(telas)) {
    setObjectName(QStringLiteral("Tfrmetiquetadora"));
    setWindowTitle(QStringLiteral("Configuração da etiquetadora"));
    const data::Row* p = logica_.produto();
    // When there is no product, every field shows empty and the price shows 0.
    const auto campo = [p](const char* nome) { return p ? p->value(QString::fromLatin1(nome)).toString() : QString(); };

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Código de barras"), somenteLeitura("edtbarra", campo("barra"), this));
    form->addRow(QStringLiteral("Descrição do produto"), somenteLeitura("edtdescricao", campo("descricao"), this));
    form->addRow(QStringLiteral("Referência"), somenteLeitura("edtref", campo("ref"), this));
    form->addRow(QStringLiteral("Preço R$"),
                 somenteLeitura("edtvenda", data::Valor2d(p ? p->value("venda").toDouble() : 0).trimmed(), this));
    form->addRow(QStringLiteral("Marca / Fabricante"), somenteLeitura("edtmarca", campo("marca"), this));

    edtqtde_ = new QLineEdit(logica_.quantidade(), this);
    edtqtde_->setObjectName(QStringLiteral("edtqtde"));
    edtqtde_->setMaxLength(20);
    // Accepts digits only, up to 20 of them. An empty field is accepted too and reaches logica_ as
    // it is.
    edtqtde_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,20}")), edtqtde_));
    edtqtde_->installEventFilter(this);
    form->addRow(QStringLiteral("F3 - Qtde."), edtqtde_);

    cbetq_etiqueta_ = new QComboBox(this);
    cbetq_etiqueta_->setObjectName(QStringLiteral("cbetq_etiqueta"));
    cbetq_etiqueta_->addItems(logica_.lista());
    // The model list opens on the entry that the logic selects.
    cbetq_etiqueta_->setCurrentIndex(logica_.selecionado());
    cbetq_etiqueta_->installEventFilter(this);
    form->addRow(QStringLiteral("Modelo de etiqueta"), cbetq_etiqueta_);

    // Read-only: the printer name changes only through btimpressoraClick.
    edtetq_impressora_nome_ = somenteLeitura("edtetq_impressora_nome", logica_.impressora(), this);
    auto* btimpressora = ::balcora::ui::botao(QStringLiteral("..."), QStringLiteral("btimpressora"), this);
    auto* linhaImpressora = new QHBoxLayout;
    linhaImpressora->addWidget(edtetq_impressora_nome_, 1);
    linhaImpressora->addWidget(btimpressora);
    form->addRow(QStringLiteral("Impressora de Etiquetas"), linhaImpressora);

    auto* btimprimir = ::balcora::ui::botao(QStringLiteral("&Imprimir etiqueta(s)"), QStringLiteral("btimprimir"), this);
    auto* bttodos = ::balcora::ui::botao(QStringLiteral("&Imprimir 1 etiqueta p/produto todo cadastro"),
                                         QStringLiteral("bttodos"), this);
    auto* btgraficas = ::balcora::ui::botao(QStringLiteral("Imprimir etiquetas gráficas"), QStringLiteral("btgraficas"), this);
    auto* btcancelar = ::balcora::ui::botao(QStringLiteral("ESC - Cancelar"), QStringLiteral("btcancelar"), this);
    connect(btimprimir, &QPushButton::clicked, this, [this] { btimprimirClick(); });
    connect(bttodos, &QPushButton::clicked, this, [this] { bttodosClick(); });
    connect(btgraficas, &QPushButton::clicked, this, [this] { btgraficasClick(); });
    connect(btcancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(btimpressora, &QPushButton::clicked, this, [this] { btimpressoraClick(); });

    auto* botoes = new QVBoxLayout;
    botoes->addWidget(btimprimir);
    botoes->addWidget(bttodos);
    botoes->addWidget(btgraficas);
    botoes->addWidget(btcancelar);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(form, 1);
    layout->addLayout(botoes);
    resize(760, 300);

    edtqtde_->setFocus();
    // Selected, so the first keystroke replaces the quantity.
    edtqtde_->selectAll();
}

bool Tfrmetiquetadora::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(evento);
        // In the quantity field, Enter prints, Escape cancels, and either arrow key moves to the
        // model list. Returning true keeps these keys from the field.
        if (objeto == edtqtde_) {
            switch (k->key()) {
                case Qt::Key_Return:
                case Qt::Key_Enter: btimprimirClick(); return true;
                case Qt::Key_Escape: reject(); return true;
                case Qt::Key_Down: cbetq_etiqueta_->setFocus(); return true;
                case Qt::Key_Up: cbetq_etiqueta_->setFocus(); return true;
                default: break;
            }
        } else if (objeto == cbetq_etiqueta_ && (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down) &&
                   k->modifiers() == Qt::NoModifier && !cbetq_etiqueta_->view()->isVisible()) {
            // Up and Down move between the controls; Alt+Down opens the list.
            edtqtde_->setFocus();
            // Selecting the text on return lets the next number typed replace it.
            edtqtde_->selectAll();
            return true;
        }
    } else if (evento->type() == QEvent::FocusIn || evento->type() == QEvent::FocusOut) {
        if (objeto == edtqtde_) {
            // The field in front shows it: window colour while focused.
            QPalette pal = edtqtde_->palette();
            // The focused field takes the window's base colour; otherwise it takes the button
            // colour.
            pal.setColor(QPalette::Base, evento->type() == QEvent::FocusIn ? palette().color(QPalette::Base)
                                                                          : palette().color(QPalette::Button));
            edtqtde_->setPalette(pal);
        }
    }
    // Every event, including the focus events handled above, still goes on through the base class.
    return QDialog::eventFilter(objeto, evento);
}

void Tfrmetiquetadora::btimprimirClick() {
    ::balcora::ui::protege(prompt_, [this] {
        // Passes the list index, the printer name and the quantity text exactly as entered.
        if (logica_.imprime(cbetq_etiqueta_->currentIndex(), edtetq_impressora_nome_->text(), edtqtde_->text()))
            accept();
    });
}

void Tfrmetiquetadora::bttodosClick() {
    ::balcora::ui::protege(prompt_, [this] {
        // Prints one label per product with the same model and printer; the quantity field plays
        // no part.
        if (logica_.imprimeTodoCadastro(cbetq_etiqueta_->currentIndex(), edtetq_impressora_nome_->text())) accept();
    });
}

void Tfrmetiquetadora::btgraficasClick() {
    ::balcora::ui::protege(prompt_, [this] {
        const std::vector<EtiquetaGrafica> etiquetas = logica_.etiquetasGraficas();
        // A supplied mostraGraficas takes the place of the preview dialog.
        if (telas_.mostraGraficas)
            telas_.mostraGraficas(etiquetas);
        else
            previaEtiquetasGraficas(etiquetas, this);
    });
}

void Tfrmetiquetadora::btimpressoraClick() {
    QString nome;
    if (telas_.escolheImpressora) {
        // The chooser receives the current name. An empty reply leaves the name as it is, through
        // the check at the end.
        nome = telas_.escolheImpressora(edtetq_impressora_nome_->text());
    } else {
        printing::ui::Tfrmbuscaimpressoras dialogo(printing::impressorasInstaladas(), edtetq_impressora_nome_->text(),
                                                   this);
        // A name is taken only when the dialog is accepted, so cancelling keeps the current
        // printer.
        if (dialogo.exec() == QDialog::Accepted) nome = dialogo.porta_impressora();
    }
    if (!nome.isEmpty()) edtetq_impressora_nome_->setText(nome);
}

}  // namespace balcora::etiquetas::ui
