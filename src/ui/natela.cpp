#include "ui/natela.h"

#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <algorithm>

namespace balcora::ui {

namespace {

void trazParaATela(QWidget* w) {
    if (!w->isVisible() || !w->screen()) return;
    const QRect area = w->screen()->availableGeometry();
    const QRect janela = w->frameGeometry();
    QPoint p = janela.topLeft();
    if (janela.right() > area.right()) p.setX(area.right() - janela.width() + 1);
    if (janela.bottom() > area.bottom()) p.setY(area.bottom() - janela.height() + 1);
    p.setX(std::max(p.x(), area.left()));
    p.setY(std::max(p.y(), area.top()));
    if (p != janela.topLeft()) w->move(p);
}

}  // namespace

bool MantemNaTela::eventFilter(QObject* alvo, QEvent* evento) {
    if (evento->type() == QEvent::Show && alvo->isWidgetType() &&
        static_cast<QWidget*>(alvo)->isWindow()) {
        // A window's final size and place are settled after its Show event
        // (layouts, the centring over its opener): look once they are.
        QPointer<QWidget> w = static_cast<QWidget*>(alvo);
        QTimer::singleShot(0, w, [w] {
            if (w) trazParaATela(w);
        });
    }
    return QObject::eventFilter(alvo, evento);
}

}  // namespace balcora::ui
