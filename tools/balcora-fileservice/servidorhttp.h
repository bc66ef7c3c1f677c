#pragma once
// The file service's HTTP server: small, and strict about what a peer may
// cost it.
//
// - Every connection is served on a thread of its own, so a slow peer
//   delays nobody but itself; at most `conexoes` connections at a time, and
//   `porendereco` from one address (beyond that: 503 at once).
// - A peer silent for `silenciems` is dropped (408), and the whole request
//   - request line, headers and body - must arrive within `pedidoms`.
// - Headers are at most 64 KiB. A POST must say its Content-Length (411);
//   a body above `corpo` bytes is refused before it is read (413); a body
//   that ends before its Content-Length is refused as soon as the peer
//   closes (400) and is never handed on.
// - Bodies are kept in a private temporary file, never in memory.
// - One request per connection ("Connection: close").
//
// `inicia` and `executa` belong to the thread that runs the server; `para`
// may come from any thread (and a signal's thread). Destroying the server
// waits for the connections still being served.

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>
#include <memory>

namespace balcora::fileservice {

struct PedidoHttp {
    QHostAddress endereco;  // the peer (IPv4 as such, also when seen through IPv6)
    QByteArray metodo;      // "GET" or "POST"
    QByteArray alvo;        // path and query as on the request line
    QList<QPair<QByteArray, QByteArray>> cabecalhos;  // names in lower case, values trimmed
    QString arquivocorpo;   // the body's temporary file; empty before the body is read
    qint64 tamanhocorpo = 0;
    QByteArray resumocorpo;  // SHA-256 of the body, hex

    // The first header of that name (case-insensitive); empty when none.
    QByteArray cabecalho(QByteArrayView nome) const;
    // The address as logged ("192.168.0.21").
    QString textoendereco() const;
};

struct RespostaServidor {
    int status = 200;
    QByteArray tipo;   // Content-Type; none when empty
    QByteArray corpo;
    int arquivo = -1;  // when not -1: the body is this open file instead (closed once sent)
    qint64 tamanhoarquivo = 0;
};

struct LimitesServidor {
    int silenciems = 5000;
    int pedidoms = 120000;
    qint64 corpo = 64 * 1024 * 1024;
    int conexoes = 256;
    int porendereco = 32;
};

class ServidorHttp {
  public:
    // Whether the peer may talk to the service at all (else 403 at once).
    using Permissao = std::function<bool(const QHostAddress&)>;
    // Looks at the request line and headers before the body is read: false
    // refuses the request with the response it filled.
    using Porteiro = std::function<bool(const PedidoHttp&, RespostaServidor&)>;
    // Answers a whole request.
    using Tratador = std::function<void(const PedidoHttp&, RespostaServidor&)>;
    // What went wrong before a request could be handed on (refused peers,
    // time-outs, bodies too large or cut short).
    using Registro = std::function<void(const QString&)>;

    ServidorHttp(LimitesServidor limites, Permissao permissao, Porteiro porteiro,
                 Tratador tratador, Registro registro);
    ~ServidorHttp();
    ServidorHttp(const ServidorHttp&) = delete;
    ServidorHttp& operator=(const ServidorHttp&) = delete;

    // Binds `endereco` ("0.0.0.0", "192.168.0.10", "::"); `porta` 0 takes
    // any free port. The port taken, or -1.
    int inicia(const QString& endereco, int porta);
    // Accepts connections until `para`.
    void executa();
    void para();

  private:
    struct Interno;
    std::unique_ptr<Interno> i_;
};

}  // namespace balcora::fileservice
