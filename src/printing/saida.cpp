/*
 * Sends a finished byte stream to a printer by one of three routes, and `envia` picks the route
 * from the shape of the name. A CUPS queue gets one raw job through libcups, a device file is
 * opened and written directly, and a TCP endpoint is connected and written. Device and socket
 * writes go through `escreveTudo`, which loops over partial writes on a non-blocking descriptor
 * and waits in poll for at most `esperaMs_` each time it stalls. `Descritor` closes a descriptor
 * on every early return. Each route reports NaoEncontrada when the printer is absent, Falhou when
 * the job breaks, and a default result when printed. `impressorasInstaladas` lists the CUPS
 * queues, with the default one first.
 */
#include "printing/saida.h"

#include <cups/cups.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QFile>
#include <QUrl>
#include <utility>
#include <cerrno>
#include <cstring>

namespace balcora::printing {

namespace {

// These build the two failing outcomes. A default-built `ResultadoEnvio` is Impresso with no
// reason.
ResultadoEnvio falha(const QString& motivo) { return {ResultadoEnvio::Falhou, motivo}; }
ResultadoEnvio naoEncontrada(const QString& motivo = {}) {
    return {ResultadoEnvio::NaoEncontrada, motivo};
}
// Gives the system's text for an errno value.
QString erroSistema(int erro) { return QString::fromLocal8Bit(std::strerror(erro)); }

// Writes everything to a descriptor, waiting up to `esperaMs` each time it
// cannot take more.
bool escreveTudo(int fd, const QByteArray& bytes, int esperaMs, int& erro) {
    // `feito` counts the bytes already accepted. An empty array returns true without writing
    // anything.
    qsizetype feito = 0;
    while (feito < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + feito, size_t(bytes.size() - feito));
        if (n > 0) {
            feito += n;
            continue;
        }
        // A write interrupted by a signal is retried at once.
        if (n < 0 && errno == EINTR) continue;
        // The descriptor is non-blocking, so a full buffer shows up as EAGAIN. Poll then waits
        // until it can take more, and a timeout is reported as ETIMEDOUT.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd p{fd, POLLOUT, 0};
            const int r = ::poll(&p, 1, esperaMs);
            if (r > 0) continue;
            erro = r == 0 ? ETIMEDOUT : errno;
            return false;
        }
        // A write of 0 bytes with data still pending sets no errno, so it is reported as EIO.
        erro = n < 0 ? errno : EIO;
        return false;
    }
    return true;
}

// Owns one descriptor and closes it on destruction unless `release` took it first. Copying is
// deleted, so the descriptor is closed only once.
class Descritor {
public:
    explicit Descritor(int fd) : fd_(fd) {}
    ~Descritor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descritor(const Descritor&) = delete;
    Descritor& operator=(const Descritor&) = delete;
    int get() const { return fd_; }
    // Hands the descriptor to the caller and leaves -1 behind, so the destructor then does
    // nothing.
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

}  // namespace

ResultadoEnvio SaidaSistema::envia(const QString& impressora, const QString& trabalho,
                                   const QByteArray& bytes) {
    // Surrounding blanks are dropped. An empty name is reported as not found, with no reason.
    const QString nome = impressora.trimmed();
    if (nome.isEmpty()) return naoEncontrada();
    // The scheme test ignores case. Anything that is neither a socket URL nor an absolute path is
    // taken as a CUPS queue name.
    if (nome.startsWith("socket://", Qt::CaseInsensitive)) return enviaSocket(nome, bytes);
    if (nome.startsWith('/')) return enviaDispositivo(nome, bytes);
    return enviaCups(nome, trabalho, bytes);
}

ResultadoEnvio SaidaSistema::enviaCups(const QString& fila, const QString& trabalho,
                                       const QByteArray& bytes) {
    const QByteArray nome = fila.toUtf8();
    const QByteArray titulo = trabalho.toUtf8();
    // A queue the server does not know is "not found"; so is a server that
    // cannot be reached, as there is then no printer to print on.
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nome.constData(), nullptr);
    if (!dest) return naoEncontrada(QString::fromUtf8(cupsLastErrorString()));
    // The destination is looked up only to check that the queue exists, and is freed at once.
    cupsFreeDests(1, dest);

    // A job id of 0 or less means the server refused the job.
    const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, nome.constData(), titulo.constData(), 0, nullptr);
    if (job <= 0) return falha(QString::fromUtf8(cupsLastErrorString()));
    // The data is sent as raw, so the printer's control codes pass unchanged. The final argument
    // marks it as the job's last, and only, document.
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, nome.constData(), job, titulo.constData(), CUPS_FORMAT_RAW,
                          1) != HTTP_STATUS_CONTINUE) {
        const QString motivo = QString::fromUtf8(cupsLastErrorString());
        cupsCancelJob2(CUPS_HTTP_DEFAULT, nome.constData(), job, 0);
        return falha(motivo);
    }
    // An empty array skips the write but still finishes the document. When the write fails, the
    // document is closed first and the job is canceled after.
    if (!bytes.isEmpty() &&
        cupsWriteRequestData(CUPS_HTTP_DEFAULT, bytes.constData(), size_t(bytes.size())) !=
            HTTP_STATUS_CONTINUE) {
        const QString motivo = QString::fromUtf8(cupsLastErrorString());
        cupsFinishDocument(CUPS_HTTP_DEFAULT, nome.constData());
        cupsCancelJob2(CUPS_HTTP_DEFAULT, nome.constData(), job, 0);
        return falha(motivo);
    }
    // Statuses above IPP_STATUS_OK_CONFLICTING are errors. The success codes up to it count as
    // printed.
    if (cupsFinishDocument(CUPS_HTTP_DEFAULT, nome.constData()) > IPP_STATUS_OK_CONFLICTING) {
        const QString motivo = QString::fromUtf8(cupsLastErrorString());
        cupsCancelJob2(CUPS_HTTP_DEFAULT, nome.constData(), job, 0);
        return falha(motivo);
    }
    return {};
}

ResultadoEnvio SaidaSistema::enviaDispositivo(const QString& caminho, const QByteArray& bytes) {
    // Never created: a path that is not there is a printer that is not there.
    Descritor fd(::open(QFile::encodeName(caminho).constData(),
                        O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK | O_APPEND));
    // ENOENT, ENXIO and ENODEV mean there is no device at the path, or no device behind it, and
    // are reported as not found. Any other error, such as a denied permission, is a failure.
    if (fd.get() < 0)
        return errno == ENOENT || errno == ENXIO || errno == ENODEV ? naoEncontrada(erroSistema(errno))
                                                                    : falha(erroSistema(errno));
    int erro = 0;
    if (!escreveTudo(fd.get(), bytes, esperaMs_, erro)) return falha(erroSistema(erro));
    // The descriptor is released before the explicit close, so the destructor does not close it
    // again. An error on close counts as a failed job.
    if (::close(fd.release()) != 0) return falha(erroSistema(errno));
    return {};
}

ResultadoEnvio SaidaSistema::enviaSocket(const QString& endereco, const QByteArray& bytes) {
    const QUrl url(endereco);
    if (!url.isValid() || url.host().isEmpty() || url.port() <= 0) return naoEncontrada(endereco);
    addrinfo dica{};
    dica.ai_family = AF_UNSPEC;
    dica.ai_socktype = SOCK_STREAM;
    addrinfo* lista = nullptr;
    const QByteArray host = url.host().toUtf8();
    const QByteArray porta = QByteArray::number(url.port());
    // A host that does not resolve is also not found.
    if (::getaddrinfo(host.constData(), porta.constData(), &dica, &lista) != 0 || !lista)
        return naoEncontrada(endereco);
    // `erro` starts as ECONNREFUSED so that a failure always has a reason. Each failed address
    // overwrites it, so the last address's error is the one reported.
    int erro = ECONNREFUSED;
    int conectado = -1;
    // Resolved addresses are tried in order until one connects. Each try's `Descritor` closes its
    // socket when the try fails.
    for (addrinfo* a = lista; a && conectado < 0; a = a->ai_next) {
        Descritor fd(::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol));
        if (fd.get() < 0) {
            erro = errno;
            continue;
        }
        // A non-blocking connect normally returns EINPROGRESS. The wait for writability is bounded
        // by `esperaMs_`, and SO_ERROR then tells whether the connection was made.
        if (::connect(fd.get(), a->ai_addr, a->ai_addrlen) != 0) {
            if (errno != EINPROGRESS) {
                erro = errno;
                continue;
            }
            pollfd p{fd.get(), POLLOUT, 0};
            const int r = ::poll(&p, 1, esperaMs_);
            if (r <= 0) {
                erro = r == 0 ? ETIMEDOUT : errno;
                continue;
            }
            int so = 0;
            socklen_t len = sizeof so;
            ::getsockopt(fd.get(), SOL_SOCKET, SO_ERROR, &so, &len);
            if (so != 0) {
                erro = so;
                continue;
            }
        }
        // The connected descriptor is taken out of the loop's `Descritor`, so it survives the end
        // of the iteration.
        conectado = fd.release();
    }
    ::freeaddrinfo(lista);
    if (conectado < 0) return falha(erroSistema(erro));
    Descritor fd(conectado);
    if (!escreveTudo(fd.get(), bytes, esperaMs_, erro)) return falha(erroSistema(erro));
    ::shutdown(fd.get(), SHUT_WR);
    // The write side is shut down before the close, so the peer sees the end of the data. An error
    // on close counts as a failure.
    if (::close(fd.release()) != 0) return falha(erroSistema(errno));
    return {};
}

QStringList impressorasInstaladas() {
    cups_dest_t* dests = nullptr;
    // When there are no destinations, n is 0 and the list comes back empty.
    const int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    QStringList nomes;
    for (int i = 0; i < n; ++i) {
        // Named instances of a queue are skipped, so each queue appears once. The default queue is
        // put at the front.
        if (dests[i].instance) continue;
        const QString nome = QString::fromUtf8(dests[i].name);
        if (dests[i].is_default)
            nomes.prepend(nome);
        else
            nomes.append(nome);
    }
    cupsFreeDests(n, dests);
    return nomes;
}

}  // namespace balcora::printing
