#include "ui/natela.h"

#include <QEvent>
#include <algorithm>
#include <QScreen>
#include <QWidget>

namespace balcora::ui {

bool MantemNaTela::eventFilter(QObject* alvo, QEvent* evento) {
    if (evento->type() == QEvent::Show && alvo->isWidgetType()) {
        auto* w = static_cast<QWidget*>(alvo);
        if (w->isWindow() && w->screen()) {
            const QRect area = w->screen()->availableGeometry();
            const QRect janela = w->frameGeometry();
            QPoint p = janela.topLeft();
            if (janela.right() > area.right()) p.setX(area.right() - janela.width() + 1);
            if (janela.bottom() > area.bottom()) p.setY(area.bottom() - janela.height() + 1);
            p.setX(std::max(p.x(), area.left()));
            p.setY(std::max(p.y(), area.top()));
            if (p != janela.topLeft()) w->move(p);
        }
    }
    return QObject::eventFilter(alvo, evento);
}

}  // namespace balcora::ui
