/*
 * Builds the print-type dialog. Each button, and the keys a, c and ESC, record the chosen type in
 * `escolhe` and close the dialog.
 */
#include "printing/ui/tfrmtipoimpresso.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace balcora::printing::ui {

Tfrmtipoimpresso::Tfrmtipoimpresso(QWidget* parent) : QDialog(parent) {
    setObjectName("Tfrmtipoimpresso");
    auto* layout = new QVBoxLayout(this);
    const auto botao = [&](const char* nome, const QString& texto, int tipo) {
        auto* b = new QPushButton(texto, this);
        b->setObjectName(nome);
        b->setAutoDefault(false);
        // `tipo` is captured by value, so each button reports its own type.
        connect(b, &QPushButton::clicked, this, [this, tipo] { escolhe(tipo); });
        layout->addWidget(b);
    };
    botao("btmini", "1 - Mini impressora 80mm", kMiniImpressora);
    botao("btwindows", "3 - Impressora do windows", kImpressoraDoSistema);
    botao("btvoltar", "ESC - Voltar", kVoltar);
}

void Tfrmtipoimpresso::keyPressEvent(QKeyEvent* e) {
    const QString t = e->text().toLower();
    // The letters match in either case. Every other key goes to QDialog's own handling.
    if (t == "a")
        escolhe(kMiniImpressora);
    else if (t == "c")
        escolhe(kImpressoraDoSistema);
    else if (e->key() == Qt::Key_Escape)
        escolhe(kVoltar);
    else
        QDialog::keyPressEvent(e);
}

void Tfrmtipoimpresso::escolhe(int tipo) {
    tipo_de_impresso_ = tipo;
    // Voltar rejects the dialog, so exec reports rejection, while `tipo_de_impresso` still reads
    // kVoltar.
    if (tipo == kVoltar)
        reject();
    else
        accept();
}

}  // namespace balcora::printing::ui
