#include "smtpfalso.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace balcora::testemail {

namespace {

// Reads one CRLF line (without it) from `fd`; false at the end.
bool leLinha(int fd, QByteArray& buffer, QByteArray& linha) {
    // Lines are served from `buffer` first; only when no complete line is buffered does it wait up
    // to 10 s for more bytes. Bytes past the returned line stay in `buffer`, which is why the
    // caller keeps one buffer per connection.
    for (;;) {
        const qsizetype i = buffer.indexOf("\r\n");
        if (i >= 0) {
            linha = buffer.left(i);
            buffer.remove(0, i + 2);
            return true;
        }
        pollfd p{fd, POLLIN, 0};
        // A timeout, error or closed peer ends the read, and with it the whole session loop in
        // atende.
        if (::poll(&p, 1, 10000) <= 0) return false;
        char b[4096];
        const ssize_t n = ::recv(fd, b, sizeof b, 0);
        if (n <= 0) return false;
        buffer.append(b, n);
    }
}

// MSG_NOSIGNAL stops a send to a peer that already hung up from raising SIGPIPE and killing the
// test process; the result is deliberately discarded.
void envia(int fd, const QByteArray& t) { (void)!::send(fd, t.constData(), t.size(), MSG_NOSIGNAL); }

}  // namespace

SmtpFalso::SmtpFalso(bool recusaSenha) : recusa_(recusaSenha) {
    socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port, which getsockname then reads back into porta_.
    a.sin_port = 0;
    ::bind(socket_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(socket_, 4);
    socklen_t n = sizeof a;
    ::getsockname(socket_, reinterpret_cast<sockaddr*>(&a), &n);
    porta_ = ntohs(a.sin_port);
    // The thread starts last, so porta_ and the listening socket are ready before any test calls
    // porta().
    thread_ = std::thread([this] { atende(); });
}

SmtpFalso::~SmtpFalso() {
    // fim_ is set before the socket is shut, so the loop stops at its next check instead of
    // waiting on a new connection.
    fim_ = true;
    ::shutdown(socket_, SHUT_RDWR);
    ::close(socket_);
    thread_.join();
}

SmtpFalso::Sessao SmtpFalso::ultima() {
    std::lock_guard<std::mutex> l(m_);
    return ultima_;
}

void SmtpFalso::atende() {
    while (!fim_) {
        pollfd p{socket_, POLLIN, 0};
        // The 200 ms poll timeout makes the loop recheck fim_ even when no client ever connects.
        if (::poll(&p, 1, 200) <= 0) continue;
        const int fd = ::accept(socket_, nullptr, nullptr);
        if (fd < 0) continue;
        Sessao s;
        QByteArray buffer, linha;
        envia(fd, "220 teste ESMTP\r\n");
        while (leLinha(fd, buffer, linha)) {
            // The first four characters, upper-cased, match the commands whatever case the client
            // uses.
            const QByteArray cmd = linha.left(4).toUpper();
            if (cmd == "EHLO" || cmd == "HELO") {
                envia(fd, "250-teste\r\n250-AUTH PLAIN LOGIN\r\n250 OK\r\n");
            } else if (linha.toUpper().startsWith("AUTH PLAIN")) {
                // mid(11) skips "AUTH PLAIN " (10 characters plus the space). With no inline
                // argument, the server prompts with 334 and takes the next line as the argument.
                QByteArray arg = linha.mid(11).trimmed();
                if (arg.isEmpty()) {
                    envia(fd, "334 \r\n");
                    leLinha(fd, buffer, arg);
                }
                // The decoded PLAIN argument is kept whole, which is why the test can find the
                // password inside it.
                s.credenciais += QByteArray::fromBase64(arg);
                envia(fd, recusa_ ? "535 5.7.8 autenticacao recusada\r\n" : "235 2.7.0 ok\r\n");
            } else if (linha.toUpper().startsWith("AUTH LOGIN")) {
                // The user name may come on the command line after "AUTH LOGIN "; the password is
                // always asked for separately.
                QByteArray u = linha.mid(11).trimmed(), pw;
                if (u.isEmpty()) {
                    envia(fd, "334 VXNlcm5hbWU6\r\n");
                    leLinha(fd, buffer, u);
                }
                envia(fd, "334 UGFzc3dvcmQ6\r\n");
                leLinha(fd, buffer, pw);
                s.credenciais += QByteArray::fromBase64(u) + ' ' + QByteArray::fromBase64(pw);
                envia(fd, recusa_ ? "535 5.7.8 autenticacao recusada\r\n" : "235 2.7.0 ok\r\n");
            } else if (cmd == "MAIL") {
                s.de = linha.mid(10);
                envia(fd, "250 ok\r\n");
            } else if (cmd == "RCPT") {
                // mid(8) drops "RCPT TO:"; each RCPT appends one entry, in the order sent.
                s.para << QString::fromUtf8(linha.mid(8));
                envia(fd, "250 ok\r\n");
            } else if (cmd == "DATA") {
                envia(fd, "354 fim com .\r\n");
                while (leLinha(fd, buffer, linha) && linha != ".") s.dados += linha + "\r\n";
                {
                    std::lock_guard<std::mutex> l(m_);
                    ultima_ = s;
                }
                // Only completed DATA phases are counted, so a refused login leaves sessoes() at
                // 0.
                ++sessoes_;
                envia(fd, "250 ok\r\n");
            } else if (cmd == "QUIT") {
                envia(fd, "221 tchau\r\n");
                break;
            } else {
                // Any other command is simply accepted with 250.
                envia(fd, "250 ok\r\n");
            }
        }
        {
            std::lock_guard<std::mutex> l(m_);
            // A session that never reached DATA still publishes its envelope and credentials,
            // unless a stored session already holds message data.
            if (ultima_.dados.isEmpty()) ultima_ = s;
        }
        ::close(fd);
    }
}

}  // namespace balcora::testemail
