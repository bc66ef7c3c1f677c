/*
 * Builds a modal dialog that edits a delivery schedule (date, time and whether to deliver), seeded
 * from a Programacao and read back with valores(). Confirmation always goes through ok(), which
 * sets definiu_ before accepting, and pergunta() trusts definiu_ rather than the result of exec().
 * The calendar writes into the date field, but typing in the field never moves the calendar, so
 * the field's text is what valores() returns.
 */
#include "receitas/ui/tfrmentrega.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "ui/botao.h"

namespace balcora::receitas::ui {

Tfrmentrega::Tfrmentrega(const Programacao& inicial, QWidget* parent) : QDialog(parent) {
    setObjectName("frmentrega");
    setWindowTitle(QStringLiteral("Programação de Entrega"));
    auto* raiz = new QVBoxLayout(this);
    auto* campos = new QFormLayout;
    // An invalid initial date prints as an empty string, so the field opens as the bare mask; the
    // mask only fixes digit positions, so an impossible date such as 31/02 still passes it.
    edtdtentrega_ = new QLineEdit(inicial.data.toString("dd/MM/yyyy"), this);
    edtdtentrega_->setObjectName("edtdtentrega");
    edtdtentrega_->setInputMask("99/99/9999");
    edthoraentrega_ = new QLineEdit(inicial.hora.toString("HH:mm:ss"), this);
    edthoraentrega_->setObjectName("edthoraentrega");
    edthoraentrega_->setInputMask("99:99:99");
    campos->addRow(QStringLiteral("Data"), edtdtentrega_);
    campos->addRow(QStringLiteral("Hora"), edthoraentrega_);
    raiz->addLayout(campos);
    calendario_ = new QCalendarWidget(this);
    calendario_->setObjectName("calendario");
    // Only a valid date is pushed to the calendar; otherwise it keeps its own default selection.
    if (inicial.data.isValid()) calendario_->setSelectedDate(inicial.data);
    raiz->addWidget(calendario_);
    cbentregar_ = new QCheckBox(QStringLiteral("Entregar"), this);
    cbentregar_->setObjectName("cbentregar");
    cbentregar_->setChecked(inicial.entregar);
    raiz->addWidget(cbentregar_);
    // A day picked on the calendar is the delivery day, to deliver.
    connect(calendario_, &QCalendarWidget::clicked, this, [this](QDate d) {
        // A single click fills the field and ticks Entregar but leaves the dialog open for the
        // time.
        edtdtentrega_->setText(d.toString("dd/MM/yyyy"));
        cbentregar_->setChecked(true);
    });
    // Enter on the calendar (which keeps the key) confirms too.
    connect(calendario_, &QCalendarWidget::activated, this, [this](QDate d) {
        edtdtentrega_->setText(d.toString("dd/MM/yyyy"));
        cbentregar_->setChecked(true);
        // The field is written before ok() so that valores() reads the activated day.
        ok();
    });
    auto* botoes = new QHBoxLayout;
    auto* btok = balcora::ui::botao(QStringLiteral("ENTER - Ok"), "btok", this);
    auto* btvolta = balcora::ui::botao(QStringLiteral("ESC - Voltar"), "btvolta", this);
    connect(btok, &QPushButton::clicked, this, &Tfrmentrega::ok);
    connect(btvolta, &QPushButton::clicked, this, &QDialog::reject);
    botoes->addWidget(btok);
    botoes->addWidget(btvolta);
    raiz->addLayout(botoes);
}

// Parses the three widgets with the same formats used to fill them; a partly typed or impossible
// date or time parses to an invalid QDate or QTime and is returned as it is.
Programacao Tfrmentrega::valores() const {
    return {QDate::fromString(edtdtentrega_->text(), "dd/MM/yyyy"),
            QTime::fromString(edthoraentrega_->text(), "HH:mm:ss"), cbentregar_->isChecked()};
}

void Tfrmentrega::ok() {
    // Must be set before accept(), because accept() ends exec() and pergunta() reads definiu()
    // right after.
    definiu_ = true;
    accept();
}

void Tfrmentrega::keyPressEvent(QKeyEvent* e) {
    // Return or Enter anywhere in the dialog confirms; every other key, Escape included, is left
    // to QDialog.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        ok();
        return;
    }
    QDialog::keyPressEvent(e);
}

std::optional<Programacao> Tfrmentrega::pergunta(const Programacao& inicial, QWidget* parent) {
    // The dialog lives on the stack for one exec(); ESC, the Voltar button and closing the window
    // all leave definiu_ false and give nullopt.
    Tfrmentrega d(inicial, parent);
    d.exec();
    if (!d.definiu()) return std::nullopt;
    return d.valores();
}

}  // namespace balcora::receitas::ui
