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
        lb->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        lb->setContentsMargins(4, 0, 4, 0);
        // On a narrow screen a field is cut rather than widening the
        // window; its tooltip keeps the whole text.
        lb->setMinimumWidth(1);
        addWidget(lb);
    }
    lb->setText(texto);
    lb->setToolTip(texto);
    // Short fields (the authority, the pending notes) are always read whole;
    // only a long one (the printer's name) gives way.
    lb->setMinimumWidth(texto.size() <= 32 ? lb->sizeHint().width() : 1);
    lb->setVisible(!texto.isEmpty());
    lb->setStyleSheet(alerta ? QStringLiteral("color: #c00000; font-weight: bold;") : QString());
}

}  // namespace balcora::ui
