#pragma once
// The shop's back-office file service: the server side of the request
// protocol over one data folder, for shops whose terminals work on a
// database server. It answers ATIVO, PATH, ENVIO, RECTXT, DOWNLOAD and
// UPLOAD; for an UPLOAD it fetches the announced file from the asking
// terminal's embedded file service with a DOWNLOAD request.
//
// Who may ask: with a shop key, every request must carry a valid signature
// made with it (link/assinatura.h: within five minutes of this clock, each
// signature once), or it is refused with 401 before its body is read when
// the signature is missing, malformed or out of time. An allow-list of
// client addresses refuses everybody else with 403 before anything is read.
// Without a key requests are served unauthenticated, as before keys
// existed (the program says so at start).
//
// Confinement: a request's `pasta` must be the data folder's name as the
// terminals know it (`path.dados` - by default the folder's own absolute
// path) or a subfolder of it written below that name with "/" or "\"; it
// maps to the same subfolder of the served folder. Anything else, a ".."
// component or a file name with a separator is refused with status "ERRO".
// Below the served folder nothing is opened through a link: every folder
// and file is opened relative to the folder above it without following
// links, so a link (even a dangling one) is refused, never followed.
// Folders are never created by a request.
//
// Files are written beside their target and renamed over it, so terminals
// writing at the same time never leave half a file. An UPLOAD stores only a
// file of the size, digest and content type its request announced. Each
// request is logged as one line (peer, tpreq, pasta, arquivo, origem,
// status, sizes), never with a file's content.
//
// Connections are served concurrently under time and size limits (see
// servidorhttp.h); `inicia` and `executa` belong to the thread that runs the
// service, `para` may come from any.

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "servidorhttp.h"

namespace balcora::fileservice {

struct ConfiguracaoServico {
    QString pastadados;  // the served folder
    QString nome;        // how the terminals name it; empty: its absolute path
    QString endereco = QStringLiteral("0.0.0.0");
    int porta = 12003;         // 0: the system chooses
    int portaterminal = 12080;  // the terminals' embedded file service (their UPLOAD_Porta_Terminal)
    int tempolimitems = 5000;  // of silence on a connection, both ways
    QString chave;             // the shop key; empty: requests are not authenticated
    QStringList permitidos;    // addresses and subnets ("192.168.0.0/24"); empty: any
    LimitesServidor limites;
};

class ServicoArquivos {
  public:
    using Registro = std::function<void(const QString& linha)>;

    // Why a configuration cannot be served (a short key, an address or
    // subnet that does not parse); empty when it can.
    static QString problema(const ConfiguracaoServico& configuracao);

    ServicoArquivos(ConfiguracaoServico configuracao, Registro registro);
    ~ServicoArquivos();

    // Takes the port; the port taken, or -1 when it could not.
    int inicia();
    // Answers until `para`.
    void executa();
    void para();

  private:
    struct Interno;
    std::unique_ptr<Interno> i_;
};

}  // namespace balcora::fileservice
