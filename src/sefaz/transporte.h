#pragma once
// The channel to the tax authority over HTTPS with libcurl: SOAP 1.2, the
// shop's certificate (file or token) as the TLS client certificate, TLS 1.2 or later, the
// server's certificate always verified against a CA bundle, a time-out per
// attempt and a bounded number of attempts.
//
// Telling "not sent" from "sent, no answer". An attempt counts as not sent
// (Resposta::NaoEnviada) when the authority cannot have read the request:
// the name did not resolve, the connection was refused or timed out, the TLS
// handshake failed or was refused by the server (a certificate alert). Once
// the TLS session is up the request may have been read, so any later failure
// (time-out, reset, a cut answer, an answer without `nfeResultMsg`) is
// "sent, no answer" (Resposta::SemResposta).
//
// Retries (`tentativas`, `intervaloTentativasMs` apart). An attempt that was
// not sent is always repeated: the authority got nothing. An attempt without
// an answer is repeated only for the services that read and change nothing
// (result of a batch, consult, status). Authorisation, voiding and events are
// not resent by the channel: a second request could be processed twice (a
// note authorised once answers 204 the second time, an event 573), so the
// caller gets SemResposta and settles the outcome with a consult.
//
// Certificate and key go to each connection's TLS context as the loaded
// OpenSSL objects: the private key is never written out, neither to disk
// nor to a buffer. One TransporteSefaz per thread; envia blocks.
//
// One connection kept. The channel keeps its libcurl handle, so the next
// request to the same server goes out on the TLS connection the last one
// left open (no new handshake) while the server keeps it; one the server
// has closed is seen closed and replaced by a fresh one. libcurl would
// repeat on its own a request whose reused connection died with nothing
// read back; the body is handed over through a callback that refuses that
// second pass for the services that must not be resent, so such a request
// ends as "sent, no answer", never as a silent second send.

#include <QString>
#include <functional>
#include <memory>

#include "sefaz/canal.h"
#include "sefaz/enderecos.h"

namespace balcora::fiscal {
class CertificadoLoja;
}

namespace balcora::sefaz {

struct ConfiguracaoTransporte {
    std::shared_ptr<const fiscal::CertificadoLoja> certificado;  // the shop's; required
    EnderecosSefaz enderecos;       // addresses; `enderecos.autoridades` is the CA bundle
    int timeOutMs = 10000;          // per attempt, connection included
    int tentativas = 5;             // attempts per request (at least 1)
    int intervaloTentativasMs = 1000;
};

class TransporteSefaz : public CanalSefaz {
public:
    explicit TransporteSefaz(ConfiguracaoTransporte configuracao);
    ~TransporteSefaz() override;

    Resposta envia(Servico servico, const QByteArray& mensagem) override;

    // Attempts made by the last envia.
    int tentativasFeitas() const { return tentativasFeitas_; }
    // How the pause between attempts is waited (tests count it instead).
    void defineEspera(std::function<void(int ms)> espera) { espera_ = std::move(espera); }

    const ConfiguracaoTransporte& configuracao() const { return configuracao_; }

private:
    Resposta tentativa(Servico servico, const QByteArray& corpo);

    ConfiguracaoTransporte configuracao_;
    int tentativasFeitas_ = 0;
    std::function<void(int)> espera_;
    // The kept handle and what its connections' TLS contexts point at
    // (transporte.cpp).
    struct Conexao;
    std::unique_ptr<Conexao> conexao_;
};

// True for the services a lost answer may be asked again without effect.
bool servicoRepetivel(Servico servico);

// The SOAP 1.2 envelope around a message (its XML declaration dropped).
QByteArray envelopeSoap(const EnderecoServico& endereco, const QByteArray& mensagem);
// The content type with the action.
QByteArray tipoConteudo(const EnderecoServico& endereco);

// The element inside `nfeResultMsg` of a SOAP answer, serialised on its own
// (namespaces it inherits declared on it). False with `erro` (the SOAP fault's
// reason when there is one) otherwise.
bool extraiResultado(const QByteArray& soap, QByteArray* conteudo, QString* erro);

}  // namespace balcora::sefaz
