#pragma once
// Helpers of the screen tests: where the keys go, and acting on a modal
// dialog that opens inside another one's event loop.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <functional>

namespace balcora::testsupport {

// The widget that receives the keyboard in `janela`.
inline QWidget* foco(QWidget& janela) {
    QWidget* f = janela.focusWidget();
    return f ? f : &janela;
}

// The visible top-level dialog of type T, if one is open.
template <class T>
T* aberto() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<T*>(w); d && d->isVisible()) return d;
    return nullptr;
}

// Acts once on the first dialog of type T to open while this object lives,
// also inside the event loop of a modal exec(). The action is the dialog's
// scripted answer: one never given (the dialog did not open) fails the test.
template <class T>
class QuandoAbrir {
public:
    explicit QuandoAbrir(std::function<void(T&)> acao) : acao_(std::move(acao)) {
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] {
            if (T* d = aberto<T>()) {
                timer_.stop();
                ++vezes_;
                acao_(*d);
            }
        });
        timer_.start();
    }
    QuandoAbrir(const QuandoAbrir&) = delete;
    QuandoAbrir& operator=(const QuandoAbrir&) = delete;
    ~QuandoAbrir() {
        if (vezes_ == 0) ADD_FAILURE() << "a dialog scripted to open never opened";
    }
    int vezes() const { return vezes_; }

private:
    QTimer timer_;
    std::function<void(T&)> acao_;
    int vezes_ = 0;
};

}  // namespace balcora::testsupport
