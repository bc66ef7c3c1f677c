#pragma once
// Where the tax authority's web services live: for each state and
// environment, the address of the six NFC-e services of layout 4.00, the QR
// code address and the "consulte pela chave" address printed on the DANFCe.
//
// The built-in table holds the addresses the states publish for model 65.
// States without services of their own for the NFC-e are served by the
// virtual authority of Rio Grande do Sul (SVRS); their QR-code and consult
// addresses are still their own. Any address can be replaced, without a new
// build, by an optional file "webservices.xml" in the working folder:
//
//   <webservices autoridades="/etc/balcora/ca-sefaz.pem">
//     <url servico="NFeAutorizacao4" uf="RS" tpAmb="2">https://…</url>
//     <url servico="QRCode" tpAmb="2">https://…</url>
//     <url servico="QRCode" uf="SP" versao="3"/>
//     <url servico="ConsultaChave">https://…</url>
//   </webservices>
//
// `servico` is a service name (NFeAutorizacao4, NFeRetAutorizacao4,
// NFeConsultaProtocolo4, NFeStatusServico4, NFeInutilizacao4,
// NFeRecepcaoEvento4), "QRCode" or "ConsultaChave"; `uf` and `tpAmb` narrow
// the entry and, when left out, it applies to every state or environment.
// Entries are applied in the order they stand, so a later one wins. An
// entry may also give `operacao` (the SOAP operation) and `wsdl` (the name
// in the WSDL namespace) for a state whose service deviates. `autoridades`
// A "QRCode" entry may give `versao`, the layout of the QR code the state
// takes: "2" (the default, with the CSC) or "3" (no CSC; the offline form
// signed by the shop's certificate); an entry with no address keeps the
// address and changes only the version. `autoridades`
// names the CA bundle that the authority's server certificate must chain to
// (default: the system's bundle).
//
// Plain functions; any thread.

#include <QString>
#include <QStringList>
#include <array>

#include "sefaz/canal.h"

namespace balcora::sefaz {

inline constexpr char kArquivoWebservices[] = "webservices.xml";
inline constexpr char kNsWsdl[] = "http://www.portalfiscal.inf.br/nfe/wsdl/";

// "NFeAutorizacao4", … : the service's name in its WSDL namespace.
QString nomeServico(Servico servico);
// The SOAP operation: "nfeAutorizacaoLote", "nfeRetAutorizacaoLote",
// "nfeConsultaNF", "nfeStatusServicoNF", "nfeInutilizacaoNF", "nfeRecepcaoEvento".
QString operacaoServico(Servico servico);
// The service by its name; false when `nome` names none.
bool servicoPorNome(const QString& nome, Servico* servico);
inline constexpr std::array<Servico, 6> kServicos = {
    Servico::Autorizacao,       Servico::RetAutorizacao, Servico::ConsultaProtocolo,
    Servico::StatusServico,     Servico::Inutilizacao,   Servico::RecepcaoEvento};

struct EnderecoServico {
    QString url;
    QString wsdl;      // name in the namespace kNsWsdl + wsdl (usually nomeServico)
    QString operacao;  // usually operacaoServico
    QString espacoNomes() const { return QLatin1String(kNsWsdl) + wsdl; }
    // The SOAP 1.2 action: namespace + "/" + operation.
    QString acao() const { return espacoNomes() + u'/' + operacao; }
};

struct EnderecosSefaz {
    QString uf;
    int tpAmb = 2;                          // 1 production, 2 homologation
    QString autorizador;                    // "RS", "SVRS", "SP", …
    std::array<EnderecoServico, 6> servicos;  // by kServicos order
    QString urlQrCode;                      // without "?p="
    QString urlChave;                       // the DANFCe's consult address
    int versaoQrCode = 2;                   // 2 or 3 (webservices.xml, QRCode versao)
    QString autoridades;                    // CA bundle file; empty: the system's
    QStringList avisos;                     // problems met in webservices.xml

    const EnderecoServico& servico(Servico s) const { return servicos[static_cast<int>(s)]; }
    EnderecoServico& servico(Servico s) { return servicos[static_cast<int>(s)]; }
    // Empty, or why this state cannot be served (unknown state, missing address).
    QString faltando() const;
};

// The authority that serves the NFC-e of a state: "SVRS" or the state itself;
// empty for an unknown state.
QString autorizadorNfce(const QString& uf);

// The built-in addresses for a state ("RS") and environment (1 or 2).
EnderecosSefaz enderecosPadrao(const QString& uf, int tpAmb);

// The built-in addresses with the overrides of `arquivo` applied (a missing
// file changes nothing; a file that is not XML is reported in `avisos` and
// ignored).
EnderecosSefaz aplicaWebservices(EnderecosSefaz enderecos, const QString& arquivo);

// enderecosPadrao + pastaTrabalho/"webservices.xml".
EnderecosSefaz enderecosSefaz(const QString& uf, int tpAmb, const QString& pastaTrabalho);

}  // namespace balcora::sefaz
