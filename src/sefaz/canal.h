#pragma once
// The channel to the tax authority's NF-e/NFC-e web services (layout 4.00):
// one request in, one answer out. What goes in is the service's message (the
// element that travels inside `nfeDadosMsg`: `enviNFe`, `consReciNFe`,
// `consSitNFe`, `consStatServ`, `inutNFe`, `envEvento`); what comes back is
// the element inside `nfeResultMsg` (`retEnviNFe`, ...). The SOAP envelope,
// the address, TLS with the shop's certificate, time-outs and retries are
// the channel's business; building and reading the messages is the caller's.
//
// The answer tells apart a request that never reached the authority from
// one that did and got no answer, because the contingency rules depend on
// it: a note that was never sent may go offline under the same number; one
// that may have been received must be consulted first.

#include <QByteArray>
#include <QString>

namespace balcora::sefaz {

enum class Servico {
    Autorizacao,        // NFeAutorizacao4: enviNFe -> retEnviNFe
    RetAutorizacao,     // NFeRetAutorizacao4: consReciNFe -> retConsReciNFe
    ConsultaProtocolo,  // NFeConsultaProtocolo4: consSitNFe -> retConsSitNFe
    StatusServico,      // NFeStatusServico4: consStatServ -> retConsStatServ
    Inutilizacao,       // NFeInutilizacao4: inutNFe -> retInutNFe
    RecepcaoEvento,     // NFeRecepcaoEvento4: envEvento -> retEnvEvento
};

struct Resposta {
    enum Situacao {
        Respondida,   // an answer arrived; `conteudo` holds it
        NaoEnviada,   // no connection was made: the authority got nothing
        SemResposta,  // the request may have been received; no (whole) answer
    };
    Situacao situacao = NaoEnviada;
    int http = 0;         // HTTP status when one arrived
    QByteArray conteudo;  // the result element, UTF-8, as received
    QString erro;         // for the operator and the log; empty when answered
    bool respondida() const { return situacao == Respondida; }
};

class CanalSefaz {
public:
    virtual ~CanalSefaz() = default;
    // `mensagem`: the service's message element (UTF-8, no XML declaration
    // needed). Blocks for at most the configured time-out per attempt.
    virtual Resposta envia(Servico servico, const QByteArray& mensagem) = 0;
};

}  // namespace balcora::sefaz
