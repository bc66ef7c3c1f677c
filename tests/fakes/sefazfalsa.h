#pragma once
// A stand-in for the state tax authority's NFC-e web services (layout 4.00),
// for tests and for training in homologation without the internet.
//
// HTTPS on loopback, TLS 1.2 or later, and a client certificate that chains
// to one of the given authorities is required (the handshake fails without
// one). The six services answer SOAP 1.2 as the authority does; every
// request is checked against the official schemas, its signature (the note's
// infNFe, the voiding's infInut, the event's infEvento), the access key's
// check digit, the environment and the client certificate's CNPJ (read from
// the subject's CN "NAME:CNPJ", as ICP-Brasil A1 certificates carry it)
// against the emitter. What was authorised, cancelled and voided is kept, so
// consult, cancellation and voiding answers agree with each other. Every
// answer is checked against its own schema before it goes out; a failure
// there is kept in `errosInternos`.
//
// Scenario control: a queue of next outcomes (per service or for whatever
// comes next) and rules per access key; see Cenario.
//
// Thread-safe: the server answers on its own threads; the controls and the
// inspection may be called from any thread.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "sefaz/canal.h"

namespace sefazfalsa {

using balcora::sefaz::Servico;

// ---------------------------------------------------------------------------
// Throwaway certificates, made in memory (RSA 2048, SHA-256, 30 days).
struct Par {
    QByteArray certificadoPem, chavePem;
    bool vazio() const { return certificadoPem.isEmpty(); }
};
Par novaAutoridade(const QString& nome);
// A server certificate for 127.0.0.1 and localhost.
Par folhaServidor(const Par& autoridade);
// A client certificate with CN "titular:cnpj", exported as a PKCS#12 file
// (AES) protected by `senha`.
QByteArray pfxCliente(const Par& autoridade, const QString& titular, const QString& cnpj,
                      const QByteArray& senha);

// ---------------------------------------------------------------------------
// The next outcome of a request. A request is first checked (schema,
// signature, key, environment, CNPJ: those rejections always win), then:
//  - Codigo: answered with that status instead of the natural one. For the
//    authorisation, 100 and 150 authorise, 110 denies (both recorded), 105
//    answers "Lote em processamento" without a protocol, anything else
//    rejects the note with that code; consult 217 says the note is unknown;
//    voiding 102 voids, 241/256/563 reject; event 135 registers, 501 (or
//    any other) rejects; status 107/108/109.
//  - Silencio: processed as usual (state changes), then no answer is ever
//    written: the client times out.
//  - Reset: processed as usual, then the connection is cut before the
//    answer (the request was read and acted upon).
struct Cenario {
    enum Tipo { Codigo, Silencio, Reset };
    Tipo tipo = Codigo;
    int cStat = 0;
    std::optional<Servico> servico;  // empty: the next request, whatever its service
    bool sempre = false;             // not consumed: applies to every later request

    static Cenario codigo(int cStat, std::optional<Servico> s = {}) {
        return {Codigo, cStat, s, false};
    }
    static Cenario silencio(std::optional<Servico> s = {}) { return {Silencio, 0, s, false}; }
    static Cenario reset(std::optional<Servico> s = {}) { return {Reset, 0, s, false}; }
    Cenario repetindo() const {
        Cenario c = *this;
        c.sempre = true;
        return c;
    }
};

struct NotaAutorizada {
    QString chave, nProt, digVal;
    int cStat = 100;  // 100, 150 or 110 (denied)
    QDateTime dhRecbto;
    QByteArray protNFe;
};
struct NotaCancelada {
    QString chave, nProt, xJust;
    QDateTime dhRegEvento;
};
struct FaixaInutilizada {
    QString cnpj;
    int mod = 65, serie = 0;
    qint64 nNFIni = 0, nNFFin = 0;
    QString nProt;
    QDateTime dhRecbto;
};

struct Opcoes {
    QStringList pastasEsquemas;              // the first folder that has a schema file is used
    QList<QByteArray> autoridadesClientes;   // PEM; client certificates must chain to one
    Par servidor;                            // empty: made by a fresh authority
    QString host = QStringLiteral("127.0.0.1");
    int porta = 0;                           // 0: any free port
    int tpAmb = 2;                           // the environment it plays
    bool assincrono = false;                 // answer every batch with a receipt (infRec)
    bool apenasTls11 = false;                // speaks TLS 1.1 only (to test clients that refuse it)
    int silencioMaximoMs = 60000;            // how long a Silencio holds the connection
    // Keeps a client's connection open between requests (for `inativoMaximoS`
    // seconds idle), as the authority's servers do; off, every answer closes
    // its connection.
    bool conexoesPersistentes = false;
    int inativoMaximoS = 5;
    std::function<void(const QString&)> registro;  // one line per request, from the server's threads
    QString pastaPedidos;  // when set, each request's message is kept there as "<ms>-<n>-<service>.xml"
};

class SefazFalsa {
public:
    explicit SefazFalsa(Opcoes opcoes);
    ~SefazFalsa();
    SefazFalsa(const SefazFalsa&) = delete;
    SefazFalsa& operator=(const SefazFalsa&) = delete;

    // Starts listening (again after para, on the same port, state kept).
    bool inicia(QString* erro = nullptr);
    // Closes the listener: clients find the authority unreachable.
    void para();
    bool ativa() const;
    int porta() const;

    // https://127.0.0.1:PORT/ws/<service name>
    QString url(Servico servico) const;
    // The authority that signed the server's certificate (the CA bundle a
    // client must trust).
    QByteArray autoridadeServidorPem() const;
    // A "webservices.xml" that points every service of every state at this
    // simulator, trusting `arquivoAutoridades` (the file where the caller
    // saved autoridadeServidorPem()).
    QByteArray webservicesXml(const QString& arquivoAutoridades) const;

    void enfileira(const Cenario& cenario);
    void regraChave(const QString& chave, const Cenario& cenario);
    void limpaCenarios();

    int pedidos(Servico servico) const;
    int pedidosTotal() const;
    QByteArray ultimaMensagem(Servico servico) const;  // the message inside nfeDadosMsg
    QByteArray ultimaResposta(Servico servico) const;  // the answer inside nfeResultMsg
    std::optional<NotaAutorizada> autorizada(const QString& chave) const;
    std::optional<NotaCancelada> cancelada(const QString& chave) const;
    QList<FaixaInutilizada> inutilizadas() const;
    QStringList errosInternos() const;  // answers that failed their own schema, etc.
    int conexoes() const;  // TLS handshakes completed since the simulator was made

    struct Impl;

private:
    std::unique_ptr<Impl> d;
};

}  // namespace sefazfalsa
