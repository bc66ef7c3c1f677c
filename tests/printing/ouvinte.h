/*
 * Test printers on loopback. Ouvinte binds to a port the kernel picks, listens, and on a
 * background task accepts a single connection and collects its bytes until the sender closes it.
 * portaFechada hands out a loopback port that was free when checked and has no listener, for
 * refusal tests.
 */
#pragma once
// Loopback printers of the output tests.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QByteArray>
#include <future>

namespace balcora::testprinting {

// A printer on loopback: accepts one connection and keeps what it got.
class Ouvinte {
public:
    Ouvinte() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        // A zeroed sin_port of 0 lets the kernel choose a free port, which getsockname then
        // reports.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t n = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n);
        porta_ = ntohs(a.sin_port);
        ::listen(fd_, 1);
        // The task owns a copy of the listening descriptor; a failed accept yields an empty
        // result.
        recebido_ = std::async(std::launch::async, [fd = fd_] {
            QByteArray dados;
            const int c = ::accept(fd, nullptr, nullptr);
            if (c < 0) return dados;
            char buf[4096];
            for (ssize_t n; (n = ::read(c, buf, sizeof buf)) > 0;) dados.append(buf, n);
            ::close(c);
            return dados;
        });
    }
    // Members are destroyed after this body, and the std::async future waits for its task when
    // destroyed, so the listener is shut down first to let a pending accept return.
    ~Ouvinte() {
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
    }
    int porta() const { return porta_; }
    // Blocks until the connection ends, and can be called only once, because get() releases the
    // future's result.
    QByteArray recebido() { return recebido_.get(); }

private:
    int fd_, porta_;
    std::future<QByteArray> recebido_;
};

// A loopback port nobody listens on.
inline int portaFechada() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    ::close(fd);
    // The socket is closed before returning, so nothing listens on the port and a connect to it is
    // refused.
    return ntohs(a.sin_port);
}

}  // namespace balcora::testprinting
