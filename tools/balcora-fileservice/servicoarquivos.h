#pragma once
// The shop's back-office file service: the server side of the request
// protocol over one data folder, for shops whose terminals work on a
// database server. It answers ATIVO, PATH, ENVIO, RECTXT, DOWNLOAD and
// UPLOAD; for an UPLOAD it fetches the announced file from the asking
// terminal's embedded file service with a DOWNLOAD request.
//
// Confinement: a request's `pasta` must be the data folder's name as the
// terminals know it (`path.dados` - by default the folder's own absolute
// path) or a subfolder of it written below that name with "/" or "\"; it
// maps to the same subfolder of the served folder. Anything else, a ".."
// component, a file name with a separator or a path that resolves (through
// links) outside the served folder is refused with status "ERRO". Folders
// are never created by a request.
//
// Files are written beside their target and renamed over it, so terminals
// writing at the same time never leave half a file. Each request is logged
// as one line (peer, tpreq, pasta, arquivo, origem, status, sizes), never
// with a file's content.
//
// Requests are answered on the server's threads; `inicia` and `executa`
// belong to the thread that runs the service, `para` may come from any.

#include <QString>
#include <functional>
#include <memory>

namespace balcora::fileservice {

struct ConfiguracaoServico {
    QString pastadados;  // the served folder
    QString nome;        // how the terminals name it; empty: its absolute path
    QString endereco = QStringLiteral("0.0.0.0");
    int porta = 12003;         // 0: the system chooses
    int portaterminal = 80;    // the terminals' embedded file service
    int tempolimitems = 5000;  // of silence on a connection, both ways
};

class ServicoArquivos {
  public:
    using Registro = std::function<void(const QString& linha)>;

    ServicoArquivos(ConfiguracaoServico configuracao, Registro registro);
    ~ServicoArquivos();

    // Takes the port; the port taken, or -1 when it could not.
    int inicia();
    // Answers until `para`.
    void executa();
    void para();

    // The served path for a request's `pasta`, or empty when refused.
    QString mapeia(const QString& pasta) const;

  private:
    struct Interno;
    std::unique_ptr<Interno> i_;
};

}  // namespace balcora::fileservice
