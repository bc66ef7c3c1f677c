#pragma once
// A loopback SMTP server for the tests: one connection at a time on
// 127.0.0.1, answering EHLO with AUTH PLAIN and LOGIN, and keeping what it
// received (the envelope and the message). `recusaSenha`: every login is
// refused (535).

#include <QByteArray>
#include <QStringList>
#include <atomic>
#include <mutex>
#include <thread>

namespace balcora::testemail {

class SmtpFalso {
public:
    explicit SmtpFalso(bool recusaSenha = false);
    ~SmtpFalso();
    int porta() const { return porta_; }

    // What the last session carried.
    struct Sessao {
        QByteArray credenciais;  // the AUTH exchange, decoded
        QByteArray de;
        QStringList para;
        QByteArray dados;        // the message, as sent
    };
    Sessao ultima();
    int sessoes() const { return sessoes_; }

private:
    void atende();
    int socket_ = -1;
    int porta_ = 0;
    bool recusa_;
    std::atomic<bool> fim_{false};
    std::atomic<int> sessoes_{0};
    std::mutex m_;
    Sessao ultima_;
    std::thread thread_;
};

}  // namespace balcora::testemail
