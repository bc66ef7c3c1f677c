#pragma once
// Where the bytes of a document go. A printer name is one of three things:
//   - "socket://host:port": a network printer (or anything listening there),
//     written directly over TCP;
//   - a path starting with "/": a device file (/dev/usb/lp0), written directly;
//   - anything else: a CUPS queue, which gets one raw job per document.
// A whole document is always one job (one connection, one write of the
// device). A printer that is not there, and a job that fails on the way,
// are reported; neither is ever taken as printed.
//
// Thread: any, one call at a time per object.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace balcora::printing {

struct ResultadoEnvio {
    enum Estado { Impresso, NaoEncontrada, Falhou } estado = Impresso;
    QString motivo;  // what went wrong, for the operator (empty when printed)
    bool ok() const { return estado == Impresso; }
};

class SaidaImpressora {
public:
    virtual ~SaidaImpressora() = default;
    // Sends `bytes` to `impressora` as one job named `trabalho`.
    virtual ResultadoEnvio envia(const QString& impressora, const QString& trabalho,
                                 const QByteArray& bytes) = 0;
};

// The printers of this machine: CUPS (through libcups, never a shell
// command), device files and TCP sockets. The CUPS server is the one libcups
// finds (CUPS_SERVER, client.conf, the local scheduler). Connections and
// writes time out after `esperaMs`.
class SaidaSistema : public SaidaImpressora {
public:
    explicit SaidaSistema(int esperaMs = 10000) : esperaMs_(esperaMs) {}
    ResultadoEnvio envia(const QString& impressora, const QString& trabalho,
                         const QByteArray& bytes) override;

    ResultadoEnvio enviaCups(const QString& fila, const QString& trabalho, const QByteArray& bytes);
    ResultadoEnvio enviaDispositivo(const QString& caminho, const QByteArray& bytes);
    ResultadoEnvio enviaSocket(const QString& endereco, const QByteArray& bytes);

private:
    int esperaMs_;
};

// The queues of the CUPS server, the default one first.
QStringList impressorasInstaladas();

}  // namespace balcora::printing
