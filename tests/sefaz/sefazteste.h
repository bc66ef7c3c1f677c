#pragma once
// The SEFAZ simulator set up for a test: throwaway authorities and
// certificates (made once per process), a simulator on loopback trusting
// the shop's authority, and the transport's configuration pointing at it.

#include <QTemporaryDir>
#include <memory>

#include "fiscal/certificado.h"
#include "sefaz/transporte.h"
#include "sefazfalsa.h"

namespace sefazteste {

inline constexpr char kCnpjLoja[] = "11222333000181";  // the emitter of fiscalteste::notaMinima

struct Certificados {
    sefazfalsa::Par acLojas;       // the authority the simulator trusts
    sefazfalsa::Par servidor;      // the simulator's certificate (signed by acServidor)
    sefazfalsa::Par acServidor;
    std::shared_ptr<const balcora::fiscal::CertificadoLoja> loja;        // CN "...:11222333000181"
    std::shared_ptr<const balcora::fiscal::CertificadoLoja> outroCnpj;   // same authority, another CNPJ
    std::shared_ptr<const balcora::fiscal::CertificadoLoja> estranho;    // another authority
};
const Certificados& certificados();

// The schema folders; empty when none is available (the tests skip).
QStringList esquemas();

struct Ambiente {
    explicit Ambiente(sefazfalsa::Opcoes extra = {});
    ~Ambiente();
    QTemporaryDir pasta;
    QString arquivoAcServidor;  // the CA bundle the transport trusts
    std::unique_ptr<sefazfalsa::SefazFalsa> sefaz;

    // Addresses, CA bundle and the shop's certificate; no pause between
    // attempts; a short time-out.
    balcora::sefaz::ConfiguracaoTransporte transporte(
        std::shared_ptr<const balcora::fiscal::CertificadoLoja> cert = certificados().loja) const;
};

// fiscalteste::notaMinima(1, nNF) signed by `cert`.
QByteArray notaAssinada(qint64 nNF,
                        const balcora::fiscal::CertificadoLoja& cert = *certificados().loja);

}  // namespace sefazteste
