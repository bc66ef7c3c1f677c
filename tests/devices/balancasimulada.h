#pragma once
// A checkout scale at the other end of a pseudo-terminal: the reader under
// test opens the terminal's slave side as its serial port; the simulated
// scale reads the requests on the master side and answers each with the
// next of the answers it was given (nothing when they ran out).

#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <QByteArray>
#include <QSocketNotifier>
#include <QString>
#include <deque>
#include <memory>

namespace balcora::devicestest {

class BalancaSimulada {
public:
    // What to do with one request: send `bytes`; then, when `desliga`, the
    // cable goes (the master side closes).
    struct Resposta {
        QByteArray bytes;
        bool desliga = false;
    };

    BalancaSimulada() {
        char nome[128] = {};
        if (openpty(&mestre_, &escravo_, nome, nullptr, nullptr) != 0) return;
        porta_ = QString::fromLocal8Bit(nome);
        // Raw on the master side too: the bytes go through as they are.
        termios t{};
        tcgetattr(escravo_, &t);
        cfmakeraw(&t);
        tcsetattr(escravo_, TCSANOW, &t);
        notificador_ = std::make_unique<QSocketNotifier>(mestre_, QSocketNotifier::Read);
        QObject::connect(notificador_.get(), &QSocketNotifier::activated, [this] { leu(); });
    }
    ~BalancaSimulada() {
        notificador_.reset();
        if (mestre_ >= 0) ::close(mestre_);
        if (escravo_ >= 0) ::close(escravo_);
    }

    bool pronta() const { return !porta_.isEmpty(); }
    QString porta() const { return porta_; }
    void responde(QByteArray bytes, bool desliga = false) { respostas_.push_back({std::move(bytes), desliga}); }
    // The requests received, as they came.
    const QByteArray& pedidos() const { return pedidos_; }

private:
    void leu() {
        char b[256];
        const ssize_t n = ::read(mestre_, b, sizeof b);
        if (n <= 0) return;
        pedidos_.append(b, int(n));
        if (respostas_.empty()) return;
        const Resposta r = respostas_.front();
        respostas_.pop_front();
        if (!r.bytes.isEmpty()) {
            const ssize_t w = ::write(mestre_, r.bytes.constData(), size_t(r.bytes.size()));
            (void)w;
        }
        if (r.desliga) {
            notificador_.reset();
            ::close(mestre_);
            mestre_ = -1;
        }
    }

    int mestre_ = -1, escravo_ = -1;
    QString porta_;
    std::unique_ptr<QSocketNotifier> notificador_;
    std::deque<Resposta> respostas_;
    QByteArray pedidos_;
};

}  // namespace balcora::devicestest
