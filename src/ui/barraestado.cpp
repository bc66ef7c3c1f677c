#include "ui/barraestado.h"

#include <QLabel>

namespace balcora::ui {

BarraEstado::BarraEstado(QWidget* parent) : QStatusBar(parent) {
    setObjectName("barraestado");
    setSizeGripEnabled(false);
}

QLabel* BarraEstado::campo(const QString& nome) const {
    return findChild<QLabel*>("lb" + nome, Qt::FindDirectChildrenOnly);
}

void BarraEstado::mostra(const QString& nome, const QString& texto, bool alerta) {
    QLabel* lb = campo(nome);
    if (!lb) {
        lb = new QLabel(this);
        lb->setObjectName("lb" + nome);
        lb->setFocusPolicy(Qt::NoFocus);
        // Permanent: a passing message of the bar never hides it.
        addPermanentWidget(lb);
    }
    lb->setText(texto);
    lb->setVisible(!texto.isEmpty());
    lb->setStyleSheet(alerta ? QStringLiteral("color: #c00000; font-weight: bold;") : QString());
}

}  // namespace balcora::ui
