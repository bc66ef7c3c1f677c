/*
 * Builds the test certificates once per process, plus the simulator setup each test uses.
 * certificados() makes two authorities and a server certificate signed by one of them. It then
 * makes three shop certificates: two from the shop authority with different CNPJs, and one from a
 * third authority with the shop's CNPJ. Ambiente starts a simulator that trusts only the shop
 * authority and writes the server authority to a PEM in its own temporary folder. transporte()
 * points every service at the simulator and uses that PEM as the CA bundle.
 */
#include "sefazteste.h"

#include <QFile>

#include "fiscal/assinatura.h"
#include "fiscal/notateste.h"

namespace sefazteste {

namespace {

// Keeps only the certificate field of the load result.
std::shared_ptr<const balcora::fiscal::CertificadoLoja> carrega(const QByteArray& pfx,
                                                              const QByteArray& senha) {
    return balcora::fiscal::CertificadoLoja::carregaDados(pfx, senha).certificado;
}

}  // namespace

const Certificados& certificados() {
    // A function-local static set by a lambda: the certificates are built on the first call and
    // shared by every later test in the process.
    static const Certificados c = [] {
        Certificados r;
        r.acLojas = sefazfalsa::novaAutoridade(QStringLiteral("AC Lojas Teste"));
        r.acServidor = sefazfalsa::novaAutoridade(QStringLiteral("AC Servidor Teste"));
        r.servidor = sefazfalsa::folhaServidor(r.acServidor);
        const QByteArray senha = "senha-de-teste";
        r.loja = carrega(sefazfalsa::pfxCliente(r.acLojas, QStringLiteral("LOJA TESTE LTDA"),
                                                QLatin1String(kCnpjLoja), senha),
                         senha);
        r.outroCnpj = carrega(sefazfalsa::pfxCliente(r.acLojas, QStringLiteral("OUTRA LOJA LTDA"),
                                                     QStringLiteral("99888777000166"), senha),
                              senha);
        // A third authority the simulator is not told to trust, so estranho has the shop's CNPJ
        // but an unknown issuer.
        const sefazfalsa::Par outra = sefazfalsa::novaAutoridade(QStringLiteral("AC Estranha"));
        r.estranho = carrega(sefazfalsa::pfxCliente(outra, QStringLiteral("LOJA TESTE LTDA"),
                                                    QLatin1String(kCnpjLoja), senha),
                             senha);
        return r;
    }();
    return c;
}

QStringList esquemas() { return fiscalteste::pastasEsquemas(); }

Ambiente::Ambiente(sefazfalsa::Opcoes op) {
    const Certificados& c = certificados();
    // Schema folders and the trusted authority are always overwritten; the server certificate is
    // replaced only when the caller left it empty.
    op.pastasEsquemas = esquemas();
    op.autoridadesClientes = {c.acLojas.certificadoPem};
    if (op.servidor.vazio()) op.servidor = c.servidor;
    sefaz = std::make_unique<sefazfalsa::SefazFalsa>(op);
    sefaz->inicia();
    // The PEM is written into the environment's own temporary folder; transporte() hands its path
    // to the client as the CA bundle.
    arquivoAcServidor = pasta.filePath(QStringLiteral("ac-servidor.pem"));
    QFile f(arquivoAcServidor);
    f.open(QIODevice::WriteOnly);
    f.write(c.acServidor.certificadoPem);
}

// Stops the simulator before the members, including the temporary folder, are destroyed.
Ambiente::~Ambiente() { sefaz->para(); }

balcora::sefaz::ConfiguracaoTransporte Ambiente::transporte(
    std::shared_ptr<const balcora::fiscal::CertificadoLoja> cert) const {
    balcora::sefaz::ConfiguracaoTransporte t;
    t.certificado = std::move(cert);
    t.enderecos = balcora::sefaz::enderecosPadrao(QStringLiteral("SP"), 2);
    // Starts from SP's environment 2 defaults and replaces only each service's URL, so operations
    // and WSDL names stay as published.
    for (balcora::sefaz::Servico s : balcora::sefaz::kServicos) t.enderecos.servico(s).url = sefaz->url(s);
    t.enderecos.autoridades = arquivoAcServidor;
    t.timeOutMs = 3000;
    t.tentativas = 3;
    // Three attempts with no pause between them and a 3000 ms time-out.
    t.intervaloTentativasMs = 0;
    return t;
}

QByteArray notaAssinada(qint64 nNF, const balcora::fiscal::CertificadoLoja& cert) {
    return balcora::fiscal::assinaNFe(fiscalteste::notaMinima(1, nNF).xml, cert).xml;
}

}  // namespace sefazteste
