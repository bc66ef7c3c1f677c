#pragma once
// The terminal's embedded file service: while an UPLOAD request is under
// way, the shop's file service comes back to this workstation with a
// DOWNLOAD request to fetch the announced file. This small HTTP server
// answers that one request.
//
// It is deliberately narrow. It serves only the file it was started for
// (a private copy the caller made for this one UPLOAD), only to the file
// service's own address, and only once; any other request - another path,
// another `tpreq`, another address, no request markers, or the same request
// again - gets an empty answer and leaves the slot as it was. Each
// connection carries one request, a header line is at most 8 KiB, a body at
// most 64 KiB, and a peer silent for 5 s is dropped.
//
// Lifecycle: `inicia` takes the port and answers on the server's own
// threads; the caller `para`s it as soon as the UPLOAD returns (the
// destructor does too). Stopping never waits more than two seconds for a
// connection that is still open; such a connection finishes on its own.
// `inicia` and `para` belong to one thread (the caller's); the queries may
// be asked from any thread.

#include <QString>
#include <memory>

namespace balcora::link {

class ServicoArquivosEmbutido {
  public:
    static constexpr int kPortaPadrao = 12080;  // no privilege needed (see retaguarda.h)

    // REQUIRES: 0 <= porta <= 65535 (0: the system chooses a free port).
    explicit ServicoArquivosEmbutido(int porta = kPortaPadrao,
                                     QString endereco = QStringLiteral("0.0.0.0"));
    ~ServicoArquivosEmbutido();
    ServicoArquivosEmbutido(const ServicoArquivosEmbutido&) = delete;
    ServicoArquivosEmbutido& operator=(const ServicoArquivosEmbutido&) = delete;

    // Starts serving `arquivo` (a full local path) to one DOWNLOAD request
    // from `enderecopermitido` (an IPv4 address as "a.b.c.d"), as content
    // type `tipo`. False when the port cannot be taken or the service is
    // already active.
    bool inicia(const QString& arquivo, const QString& enderecopermitido,
                const QByteArray& tipo = "application/octet-stream");
    void para();

    bool ativo() const;
    bool entregue() const;  // the file went out
    int porta() const;      // the port taken by the last `inicia`

  private:
    struct Estado;
    std::shared_ptr<Estado> estado_;
    int portapedida_;
    int porta_ = 0;
    bool entregue_ = false;  // of the last activity, once stopped
    QString endereco_;
};

}  // namespace balcora::link
