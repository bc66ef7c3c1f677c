/*
 * Runs a small HTTP/1.1 server on POSIX sockets that answers one request per connection. `executa`
 * is the accept loop: it polls the listening socket and a self-pipe, and `aceita` checks each peer
 * against the allow-list and the connection limits before handing it to a detached thread. That
 * thread (`atende`) reads and checks the headers, asks the porteiro before reading any body,
 * spools the body into a temporary file while hashing it, then calls the tratador and sends its
 * answer. The counters and open-descriptor set in `Interno` are shared under `m`, and the
 * destructor waits until every connection thread has finished. `inicia` must run before `executa`;
 * `para` may be called from any thread and wakes the loop through the pipe.
 */
#include "servidorhttp.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QTemporaryFile>
#include <cstring>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>

namespace balcora::fileservice {

namespace {

using Relogio = std::chrono::steady_clock;

// Checked during reading and again once the terminator is found, because the read that completes
// the headers can overshoot the limit.
constexpr qsizetype kLimiteCabecalhos = 64 * 1024;
constexpr size_t kBloco = 64 * 1024;
// After an answer given before the whole request was read, what the peer
// still sends is read and dropped for a moment: closing at once would reset
// the connection and could take the answer with it.
constexpr int kDescarteMs = 1000;

// Statuses without a known phrase still get a valid status line: 502 gives "HTTP/1.1 502 Error".
const char* frase(int status) {
    switch (status) {
        case 200: return "OK";
        case 400: return "Bad Request";
        case 401: return "Unauthorized";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 408: return "Request Timeout";
        case 411: return "Length Required";
        case 413: return "Content Too Large";
        case 431: return "Request Header Fields Too Large";
        case 500: return "Internal Server Error";
        case 503: return "Service Unavailable";
    }
    return "Error";
}

// An IPv4-mapped IPv6 peer becomes the plain IPv4 address, so the allow-list and the per-address
// counts see one name for it on either socket family.
QHostAddress enderecode(const sockaddr_storage& a) {
    QHostAddress e(reinterpret_cast<const sockaddr*>(&a));
    bool ok = false;
    const quint32 v4 = e.toIPv4Address(&ok);  // IPv4 seen through IPv6
    return ok ? QHostAddress(v4) : e;
}

// One connection's socket, with its time limits.
class Conexao {
  public:
    // The connection does not own the descriptor and never closes it. `silenciams` bounds each
    // single wait, and `prazo` is an absolute deadline for reading the whole request.
    Conexao(int fd, int silenciams, Relogio::time_point prazo)
        : fd_(fd), silencio_(silenciams), prazo_(prazo) {}

    enum class Leitura { Dados, Fim, Esgotou };

    // Up to `n` bytes into `destino`; `lidos` says how many.
    Leitura recebe(char* destino, size_t n, size_t& lidos) {
        lidos = 0;
        for (;;) {
            const auto falta = std::chrono::duration_cast<std::chrono::milliseconds>(
                                   prazo_ - Relogio::now())
                                   .count();
            if (falta <= 0) return Leitura::Esgotou;
            pollfd p{fd_, POLLIN, 0};
            const int r = ::poll(&p, 1, int(std::min<long long>(falta, silencio_)));
            if (r < 0 && errno == EINTR) continue;
            if (r < 0) return Leitura::Fim;
            if (r == 0) return Leitura::Esgotou;  // silence, or the request's time is up
            const ssize_t k = ::recv(fd_, destino, n, 0);
            if (k < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            if (k <= 0) return Leitura::Fim;
            lidos = size_t(k);
            return Leitura::Dados;
        }
    }

    // Sending obeys only the silence limit, not `prazo`. It returns false when the socket stays
    // unwritable, on an error, or when the peer has gone, and MSG_NOSIGNAL keeps a closed peer
    // from raising SIGPIPE.
    bool envia(const char* dados, size_t n) {
        while (n > 0) {
            pollfd p{fd_, POLLOUT, 0};
            const int r = ::poll(&p, 1, silencio_);
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) return false;
            const ssize_t k = ::send(fd_, dados, n, MSG_NOSIGNAL);
            if (k < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            if (k <= 0) return false;
            dados += k;
            n -= size_t(k);
        }
        return true;
    }

    // Reads and drops what the peer still sends, for a moment at most.
    void descarta() {
        ::shutdown(fd_, SHUT_WR);
        // The write side is shut first so the peer sees the answer end. Draining then stops after
        // one second, on silence until then, on the peer's close, or on an error.
        const auto limite = Relogio::now() + std::chrono::milliseconds(kDescarteMs);
        char lixo[4096];
        while (Relogio::now() < limite) {
            pollfd p{fd_, POLLIN, 0};
            const auto falta =
                std::chrono::duration_cast<std::chrono::milliseconds>(limite - Relogio::now());
            // At least 1 ms, so a remainder that rounds to zero does not turn the wait into an
            // immediate return.
            if (::poll(&p, 1, int(std::max<long long>(1, falta.count()))) <= 0) return;
            if (::recv(fd_, lixo, sizeof lixo, 0) <= 0) return;
        }
    }

  private:
    int fd_;
    int silencio_;
    Relogio::time_point prazo_;
};

// Every answer carries Content-Length and Connection: close, so the peer knows where the body ends
// and each connection serves a single request. The 405 answer lists the two methods `atende`
// accepts.
QByteArray cabecalhoresposta(const RespostaServidor& r, qint64 tamanho) {
    QByteArray t = "HTTP/1.1 " + QByteArray::number(r.status) + ' ' + frase(r.status) + "\r\n";
    if (!r.tipo.isEmpty()) t += "Content-Type: " + r.tipo + "\r\n";
    if (r.status == 405) t += "Allow: GET, POST\r\n";
    t += "Content-Length: " + QByteArray::number(tamanho) + "\r\nConnection: close\r\n\r\n";
    return t;
}

// The answer body comes either from `corpo` in memory (`arquivo` < 0) or from `tamanhoarquivo`
// bytes read from the descriptor. That descriptor is closed here and reset to -1, even when
// sending fails midway.
void respondeem(Conexao& c, RespostaServidor& r) {
    if (r.arquivo < 0) {
        const QByteArray tudo = cabecalhoresposta(r, r.corpo.size()) + r.corpo;
        c.envia(tudo.constData(), size_t(tudo.size()));
        return;
    }
    const QByteArray cab = cabecalhoresposta(r, r.tamanhoarquivo);
    bool ok = c.envia(cab.constData(), size_t(cab.size()));
    std::unique_ptr<char[]> bloco(new char[kBloco]);
    qint64 falta = r.tamanhoarquivo;
    while (ok && falta > 0) {
        const ssize_t k = ::read(r.arquivo, bloco.get(), size_t(std::min<qint64>(falta, kBloco)));
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0) break;  // the peer sees a short body: the connection closes early
        ok = c.envia(bloco.get(), size_t(k));
        falta -= k;
    }
    ::close(r.arquivo);
    r.arquivo = -1;
}

}  // namespace

// The first header matching case-insensitively wins. An absent header and an empty one both give
// an empty result.
QByteArray PedidoHttp::cabecalho(QByteArrayView nome) const {
    for (const auto& [n, v] : cabecalhos)
        if (QByteArrayView(n).compare(nome, Qt::CaseInsensitive) == 0) return v;
    return {};
}

QString PedidoHttp::textoendereco() const { return endereco.toString(); }

// `m` guards `ativas`, `porendereco` and `abertas`; `fim` is signalled each time a connection
// ends, so the destructor can wait for zero.
struct ServidorHttp::Interno {
    LimitesServidor limites;
    Permissao permissao;
    Porteiro porteiro;
    Tratador tratador;
    Registro registro;

    int escuta = -1;
    int despertador[2] = {-1, -1};  // a byte on it wakes the accept loop
    // Set by `para` from any thread, read by the accept loop.
    std::atomic<bool> parando = false;

    std::mutex m;
    std::condition_variable fim;
    int ativas = 0;
    // An address's entry is erased when its count drops to zero, so the map holds only addresses
    // with open connections.
    std::map<QString, int> porendereco;
    // Descriptors being served, so that `executa` can shut them down when stopping.
    std::set<int> abertas;

    void registra(const QString& linha) {
        if (registro) registro(linha);
    }

    // A refusal before any request was read, on the accept loop's thread:
    // it never waits for the peer. What the peer already sent is read first,
    // so that closing does not reset the connection over the answer.
    static void recusa(int fd, int status) {
        // At most 16 non-blocking reads of 4096 bytes (64 KiB), so the accept loop never blocks on
        // a slow peer.
        char lixo[4096];
        for (int i = 0; i < 16 && ::recv(fd, lixo, sizeof lixo, MSG_DONTWAIT) > 0; ++i) {
        }
        RespostaServidor r;
        r.status = status;
        const QByteArray cab = cabecalhoresposta(r, 0);
        ::send(fd, cab.constData(), size_t(cab.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
        ::shutdown(fd, SHUT_WR);
        ::close(fd);
    }

    // Runs on the accept loop's thread. The allow-list is checked before the limits, so refused
    // addresses never take a connection slot.
    void aceita(int fd, const QHostAddress& de) {
        const QString nome = de.toString();
        if (permissao && !permissao(de)) {
            registra(nome + QStringLiteral(" recusado (endereço não permitido)"));
            recusa(fd, 403);
            return;
        }
        {
            std::lock_guard t(m);
            // `operator[]` creates a zero entry for a new address; the next line erases it again
            // so a refusal leaves nothing behind.
            if (ativas >= limites.conexoes || porendereco[nome] >= limites.porendereco) {
                if (porendereco[nome] == 0) porendereco.erase(nome);
                registra(nome + QStringLiteral(" recusado (conexões demais)"));
                recusa(fd, 503);
                return;
            }
            ++ativas;
            ++porendereco[nome];
            abertas.insert(fd);
        }
        // The only place where the counts go down and the descriptor is closed. It runs under `m`,
        // so the destructor's wait and the shutdown loop in `executa` never see a descriptor that
        // is already closed.
        const auto encerra = [this, fd, nome] {
            std::lock_guard t(m);
            abertas.erase(fd);
            ::close(fd);
            if (--porendereco[nome] == 0) porendereco.erase(nome);
            --ativas;
            fim.notify_all();
        };
        // When no thread can be started, the slot is released and the socket closed without an
        // answer.
        try {
            std::thread([this, fd, de, encerra] {
                atende(fd, de);
                encerra();
            }).detach();
        } catch (const std::system_error&) {
            registra(nome + QStringLiteral(" recusado (sem linha de execução livre)"));
            encerra();
        }
    }

    // Works in stages: headers, their checks, the porteiro, the body, then the tratador. `falha`
    // logs only when given a reason and sends a bodiless answer. It drains afterwards when the
    // answer went out before the whole request was read; it skips draining after a timeout or when
    // the peer has gone.
    void atende(int fd, const QHostAddress& de) {
        Conexao c(fd, limites.silenciems,
                  Relogio::now() + std::chrono::milliseconds(limites.pedidoms));
        PedidoHttp pedido;
        pedido.endereco = de;
        const QString quem = de.toString();
        const auto falha = [&](int status, const QString& motivo, bool descartar) {
            if (!motivo.isEmpty()) registra(quem + QStringLiteral(" recusado (%1)").arg(motivo));
            RespostaServidor r;
            r.status = status;
            respondeem(c, r);
            if (descartar) c.descarta();
        };

        // Request line and headers.
        QByteArray entrada;
        qsizetype fimcab = -1;
        // Each new search starts 3 bytes before the old end, so a terminator split across reads is
        // still found, for example "\r\n\r" at the end of one read and "\n" at the start of the
        // next.
        qsizetype procura = 0;  // where the end of the headers may start
        std::unique_ptr<char[]> bloco(new char[kBloco]);
        while ((fimcab = entrada.indexOf("\r\n\r\n", procura)) < 0) {
            procura = std::max<qsizetype>(0, entrada.size() - 3);
            if (entrada.size() > kLimiteCabecalhos)
                return falha(431, QStringLiteral("cabeçalhos grandes demais"), true);
            size_t n = 0;
            const Conexao::Leitura l = c.recebe(bloco.get(), kBloco, n);
            if (l == Conexao::Leitura::Fim) return;  // nothing to answer
            if (l == Conexao::Leitura::Esgotou)
                return falha(408, QStringLiteral("tempo esgotado nos cabeçalhos"), false);
            entrada.append(bloco.get(), qsizetype(n));
        }
        if (fimcab > kLimiteCabecalhos)
            return falha(431, QStringLiteral("cabeçalhos grandes demais"), true);
        // Lines are split on '\n' and lose their trailing '\r' below. The request line is split on
        // single spaces, so doubled spaces produce extra parts and a 400.
        const QList<QByteArray> linhas = entrada.left(fimcab).split('\n');
        const QList<QByteArray> inicio = linhas.value(0).trimmed().split(' ');
        if (inicio.size() != 3 || !inicio[2].startsWith("HTTP/1."))
            return falha(400, QStringLiteral("linha de pedido malformada"), true);
        pedido.metodo = inicio[0];
        pedido.alvo = inicio[1];
        for (qsizetype i = 1; i < linhas.size(); ++i) {
            const QByteArray linha = linhas[i].endsWith('\r') ? linhas[i].chopped(1) : linhas[i];
            const qsizetype dois = linha.indexOf(':');
            // Refuses lines without a name before the colon, and folded continuation lines
            // starting with a space or tab. Names are stored in lower case; duplicates are kept in
            // order.
            if (dois <= 0 || linha.startsWith(' ') || linha.startsWith('\t'))
                return falha(400, QStringLiteral("cabeçalho malformado"), true);
            pedido.cabecalhos.append({linha.left(dois).trimmed().toLower(),
                                      linha.mid(dois + 1).trimmed()});
        }
        // No reason is given, so this refusal is not logged.
        if (pedido.metodo != "GET" && pedido.metodo != "POST")
            return falha(405, QString(), true);
        // Any Transfer-Encoding is refused; a body is accepted only with a Content-Length.
        if (!pedido.cabecalho("transfer-encoding").isEmpty())
            return falha(411, QStringLiteral("corpo sem tamanho"), true);
        qint64 tamanho = 0;
        bool temtamanho = false;
        // Every Content-Length must be plain digits, at most 18 of them so it fits a qint64, and
        // all copies must agree. "10" twice passes; "10" with "12", or "+5", gives 400.
        for (const auto& [n, v] : pedido.cabecalhos) {
            if (n != "content-length") continue;
            bool ok = !v.isEmpty();
            for (char ch : v) ok = ok && ch >= '0' && ch <= '9';
            const qint64 t = ok && v.size() <= 18 ? v.toLongLong() : -1;
            if (t < 0 || (temtamanho && t != tamanho))
                return falha(400, QStringLiteral("Content-Length inválido"), true);
            tamanho = t;
            temtamanho = true;
        }
        // A GET without Content-Length has an empty body; a POST must state its size.
        if (pedido.metodo == "POST" && !temtamanho)
            return falha(411, QStringLiteral("corpo sem tamanho"), true);
        // The size limit is checked before any body byte is read.
        if (tamanho > limites.corpo)
            return falha(413, QStringLiteral("corpo de %1 bytes acima do limite").arg(tamanho),
                         true);
        {
            RespostaServidor r;
            // The porteiro sees the method, target and headers but no body, and fills in its own
            // refusal. The unread body is then drained.
            if (porteiro && !porteiro(pedido, r)) {
                respondeem(c, r);
                c.descarta();
                return;
            }
        }

        // The body, into a file of this service's own.
        QTemporaryFile corpo(QDir::tempPath() + QStringLiteral("/balcora-fileservice-XXXXXX"));
        // The temporary file is removed when `corpo` goes out of scope at the end of this method,
        // so the tratador must finish with `arquivocorpo` before it returns.
        if (!corpo.open()) return falha(500, QStringLiteral("sem arquivo temporário"), true);
        QCryptographicHash resumo(QCryptographicHash::Sha256);
        // Bytes already read past the blank line belong to the body, up to `tamanho`, and any
        // surplus is ignored. With the terminator at 100, 300 bytes read and a size of 50, 196
        // bytes follow it and 50 are taken.
        const QByteArrayView inicial =
            QByteArrayView(entrada).sliced(fimcab + 4).first(
                std::min<qsizetype>(entrada.size() - fimcab - 4, qsizetype(tamanho)));
        qint64 recebidos = inicial.size();
        resumo.addData(inicial);
        if (corpo.write(inicial.data(), inicial.size()) != inicial.size())
            return falha(500, QStringLiteral("falha ao gravar o corpo"), true);
        // Never asks for more than what remains, so nothing beyond the body is consumed.
        while (recebidos < tamanho) {
            size_t n = 0;
            const Conexao::Leitura l = c.recebe(
                bloco.get(), size_t(std::min<qint64>(tamanho - recebidos, kBloco)), n);
            if (l == Conexao::Leitura::Fim)
                return falha(400,
                             QStringLiteral("corpo incompleto: %1 de %2 bytes")
                                 .arg(recebidos)
                                 .arg(tamanho),
                             false);
            if (l == Conexao::Leitura::Esgotou)
                return falha(408,
                             QStringLiteral("tempo esgotado no corpo: %1 de %2 bytes")
                                 .arg(recebidos)
                                 .arg(tamanho),
                             false);
            resumo.addData(QByteArrayView(bloco.get(), qsizetype(n)));
            if (corpo.write(bloco.get(), qint64(n)) != qint64(n))
                return falha(500, QStringLiteral("falha ao gravar o corpo"), true);
            recebidos += qint64(n);
        }
        // Flushed so the tratador, which opens the body by its file name, sees every byte.
        if (!corpo.flush()) return falha(500, QStringLiteral("falha ao gravar o corpo"), true);
        pedido.arquivocorpo = corpo.fileName();
        pedido.tamanhocorpo = tamanho;
        // Hex SHA-256 of the whole body, computed as it arrived.
        pedido.resumocorpo = resumo.result().toHex();

        RespostaServidor r;
        // Called without a null check, unlike the porteiro and permissao, so a tratador is
        // required.
        tratador(pedido, r);
        respondeem(c, r);
        ::shutdown(fd, SHUT_WR);
    }
};

ServidorHttp::ServidorHttp(LimitesServidor limites, Permissao permissao, Porteiro porteiro,
                           Tratador tratador, Registro registro)
    : i_(std::make_unique<Interno>()) {
    i_->limites = limites;
    i_->permissao = std::move(permissao);
    i_->porteiro = std::move(porteiro);
    i_->tratador = std::move(tratador);
    i_->registro = std::move(registro);
    // If the pipe cannot be made, `despertador[0]` is -1 and `inicia` then fails.
    if (::pipe2(i_->despertador, O_CLOEXEC | O_NONBLOCK) != 0) i_->despertador[0] = -1;
}

// Stops the accept loop, then waits until every connection thread has run `encerra`, because those
// threads use `Interno`, before closing the descriptors.
ServidorHttp::~ServidorHttp() {
    para();
    std::unique_lock t(i_->m);
    i_->fim.wait(t, [this] { return i_->ativas == 0; });
    t.unlock();
    if (i_->escuta >= 0) ::close(i_->escuta);
    for (int fd : i_->despertador)
        if (fd >= 0) ::close(fd);
}

// The address must be a literal IPv4 or IPv6 address. Returns the bound port, which is the
// system's choice when `porta` is 0.
int ServidorHttp::inicia(const QString& endereco, int porta) {
    QHostAddress a;
    if (!a.setAddress(endereco) || i_->despertador[0] < 0) return -1;
    const bool v6 = a.protocol() == QAbstractSocket::IPv6Protocol;
    const int fd = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    // Only SO_REUSEADDR: no other process may share the port (SO_REUSEPORT).
    int sim = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &sim, sizeof sim);
    sockaddr_storage s{};
    socklen_t tam = 0;
    if (v6) {
        auto* s6 = reinterpret_cast<sockaddr_in6*>(&s);
        s6->sin6_family = AF_INET6;
        s6->sin6_port = htons(quint16(porta));
        const Q_IPV6ADDR b = a.toIPv6Address();
        std::memcpy(&s6->sin6_addr, &b, sizeof b);
        tam = sizeof *s6;
    } else {
        auto* s4 = reinterpret_cast<sockaddr_in*>(&s);
        s4->sin_family = AF_INET;
        s4->sin_port = htons(quint16(porta));
        s4->sin_addr.s_addr = htonl(a.toIPv4Address());
        tam = sizeof *s4;
    }
    if (::bind(fd, reinterpret_cast<sockaddr*>(&s), tam) != 0 || ::listen(fd, 128) != 0) {
        ::close(fd);
        return -1;
    }
    tam = sizeof s;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&s), &tam);
    i_->escuta = fd;
    return ntohs(v6 ? reinterpret_cast<sockaddr_in6*>(&s)->sin6_port
                    : reinterpret_cast<sockaddr_in*>(&s)->sin_port);
}

// Blocks until `para` or a poll error. Accepted sockets stay blocking; all their waits go through
// poll.
void ServidorHttp::executa() {
    if (i_->escuta < 0) return;
    while (!i_->parando) {
        pollfd p[2] = {{i_->escuta, POLLIN, 0}, {i_->despertador[0], POLLIN, 0}};
        if (::poll(p, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        // The flag is checked again after waking, so a stop requested during the wait is not
        // followed by one more accept.
        if (i_->parando || p[1].revents) break;
        sockaddr_storage de{};
        socklen_t tam = sizeof de;
        const int fd = ::accept4(i_->escuta, reinterpret_cast<sockaddr*>(&de), &tam, SOCK_CLOEXEC);
        if (fd < 0) {
            // Out of descriptors: a short pause instead of a busy loop.
            if (errno == EMFILE || errno == ENFILE)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            continue;
        }
        i_->aceita(fd, enderecode(de));
    }
    // The connections under way are cut; their threads end on their own.
    std::lock_guard t(i_->m);
    // Shutting down the sockets, rather than closing them, makes the threads' pending receive or
    // send fail; each thread then closes its own descriptor in `encerra`. This happens under `m`,
    // so no descriptor is closed meanwhile.
    for (int fd : i_->abertas) ::shutdown(fd, SHUT_RDWR);
}

void ServidorHttp::para() {
    // The flag is set before the byte is written, so the woken loop sees it.
    i_->parando = true;
    if (i_->despertador[1] >= 0) {
        const char um = 1;
        [[maybe_unused]] const ssize_t k = ::write(i_->despertador[1], &um, 1);
    }
}

}  // namespace balcora::fileservice
