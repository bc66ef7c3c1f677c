/*
 * Builds the printer-choice dialog over a list the caller supplies, and keeps the name the user
 * confirms with ENTER, the Ok button or by activating a list item.
 */
#include "printing/ui/tfrmbuscaimpressoras.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace balcora::printing::ui {

Tfrmbuscaimpressoras::Tfrmbuscaimpressoras(const QStringList& portas, const QString& porta_impressora,
                                           QWidget* parent)
    : QDialog(parent), portas_(new QListWidget(this)) {
    setObjectName("Tfrmbuscaimpressoras");
    portas_->setObjectName("portas");
    portas_->addItems(portas);
    // When the current printer is not in the list, the first row is selected. An empty list leaves
    // no current item.
    const int atual = int(portas.indexOf(porta_impressora));
    portas_->setCurrentRow(atual >= 0 ? atual : 0);

    auto* btok = new QPushButton("ENTER - Ok", this);
    btok->setObjectName("btok");
    auto* btvoltar = new QPushButton("ESC - Voltar", this);
    btvoltar->setObjectName("btvoltar");
    // The buttons are not auto-default, so ENTER in the list activates the item instead of
    // pressing a button.
    btok->setAutoDefault(false);
    btvoltar->setAutoDefault(false);
    connect(btok, &QPushButton::clicked, this, &Tfrmbuscaimpressoras::confirma);
    connect(btvoltar, &QPushButton::clicked, this, &QDialog::reject);
    connect(portas_, &QListWidget::itemActivated, this, &Tfrmbuscaimpressoras::confirma);

    auto* botoes = new QHBoxLayout;
    botoes->addWidget(btok);
    botoes->addWidget(btvoltar);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(portas_);
    layout->addLayout(botoes);
    portas_->setFocus();
}

void Tfrmbuscaimpressoras::confirma() {
    // With no current item the kept name stays empty, yet the dialog is still accepted.
    if (auto* item = portas_->currentItem()) porta_impressora_ = item->text();
    accept();
}

}  // namespace balcora::printing::ui
