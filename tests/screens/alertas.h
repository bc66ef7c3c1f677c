#pragma once
// The terminal's alerts in a screen test: each one that opens is noted
// (its lines joined by " / ") and answered, yes when its text holds one of
// `confirma`, else no (Esc).

#include <QLabel>
#include <QStringList>
#include <QTimer>

#include "screens/dialogos.h"
#include "ui/tfrmalerta.h"

namespace balcora::testsupport {

struct Alertas {
    QStringList textos;
    QStringList confirma;
    QTimer timer;
    Alertas() {
        timer.setInterval(1);
        QObject::connect(&timer, &QTimer::timeout, &timer, [this] {
            if (auto* a = aberto<ui::Tfrmalerta>()) {
                QStringList t;
                for (QLabel* l : a->findChildren<QLabel*>()) t << l->text();
                textos << t.join(" / ");
                bool sim = false;
                for (const QString& c : confirma) sim = sim || textos.last().contains(c);
                sim ? a->accept() : a->reject();
            }
        });
        timer.start();
    }
};

}  // namespace balcora::testsupport
