#pragma once
// From an NFC-e operation's configuration (nfce::configuranfce) to the
// transport's: the loaded certificate, the state's addresses for the
// environment (with the working folder's "webservices.xml" applied), and
// TimeOut, Tentativas and IntervaloTentativas from "confnf.xml". The TLS
// floor is nfce::tlsMinimo's, which the transport always applies.
//
// Here, on the NFC-e side, so the web-service layer never depends on the
// NFC-e layer that builds on it; whoever includes this links sefaz_core.
//
//   auto conf = nfce::configuranfce(banco, dblocal, pastaTrabalho);
//   if (!conf.ok()) … conf.erro() …
//   sefaz::TransporteSefaz canal(nfce::configuracaoTransporte(conf, pastaTrabalho));
//   sefaz::Resposta r = canal.envia(sefaz::Servico::Autorizacao, enviNFe);

#include "nfce/configuracao.h"
#include "sefaz/transporte.h"

namespace balcora::nfce {

inline sefaz::ConfiguracaoTransporte configuracaoTransporte(const ConfiguracaoNfce& conf,
                                                            const QString& pastaTrabalho) {
    static_assert(static_cast<int>(VersaoTls::Tls1_2) == 0,
                  "the transport's floor is TLS 1.2; a new floor must be applied there");
    sefaz::ConfiguracaoTransporte t;
    t.certificado = conf.certificado;
    t.enderecos = sefaz::enderecosSefaz(conf.uf, conf.tpAmb, pastaTrabalho);
    t.timeOutMs = conf.timeOutMs;
    t.tentativas = conf.tentativas;
    t.intervaloTentativasMs = conf.intervaloTentativasMs;
    return t;
}

}  // namespace balcora::nfce
