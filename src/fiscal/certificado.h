#pragma once
// The shop's certificate, the one that signs its notes and opens the TLS
// connections to the authority, wherever it lives: an A1 certificate from a
// PKCS#12 (.pfx) file and its password, or an A3 one on a token.
//
// OpenSSL 3 loads it with the default and the legacy providers, so files
// made by older tools (RC2 or 3DES encrypted) load as well as AES ones. Only
// the leaf certificate (the one that matches the private key) is kept; the
// chain in the file is dropped, because the signature carries the signer's
// certificate alone. The password is used for the load and not kept; no
// message ever contains it.
//
// A3 certificates live on a smart card or USB token instead: carregaToken
// reaches them through a PKCS#11 module (libp11). The certificate is found by
// its serial number and its private key never leaves the token; the object
// keeps the module's context open for as long as the key is in use. The PIN
// is used for the login and not kept; no message ever contains it.
//
// A loaded certificate is read-only and may be used from any thread.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <memory>

#include "fiscal/posse.h"

namespace balcora::fiscal {

class CertificadoLoja;

struct CargaCertificado {
    enum Falha {
        Nenhuma, ArquivoAusente, SenhaIncorreta, ArquivoInvalido, SemChave, ChaveNaoRsa,
        // from a token
        ModuloAusente, SemToken, PinIncorreto, CertificadoAusente
    };
    Falha falha = Nenhuma;
    QString erro;  // for the operator
    std::shared_ptr<const CertificadoLoja> certificado;
    bool ok() const { return falha == Nenhuma; }
};

class CertificadoLoja {
public:
    static CargaCertificado carregaArquivo(const QString& caminho, const QByteArray& senha);
    static CargaCertificado carregaDados(const QByteArray& pfx, const QByteArray& senha);
    // The certificate with serial number `numeroSerie` (hex; case, leading
    // zeros, spaces and colons do not matter) on any token the PKCS#11
    // module `modulo` sees, with its private key after a login with `pin`.
    static CargaCertificado carregaToken(const QString& modulo, const QString& numeroSerie,
                                         const QByteArray& pin);

    ~CertificadoLoja();
    CertificadoLoja(const CertificadoLoja&) = delete;
    CertificadoLoja& operator=(const CertificadoLoja&) = delete;

    QString titular() const;       // the subject's common name
    QString numeroSerie() const;   // upper-case hex
    QDateTime validoDesde() const; // UTC
    QDateTime validoAte() const;   // UTC
    QByteArray der() const;        // the leaf certificate, DER

    // Borrowed; valid while this object lives.
    EVP_PKEY* chave() const { return chave_.get(); }
    X509* x509() const { return x509_.get(); }

private:
    CertificadoLoja(Posse<EVP_PKEY> chave, Posse<X509> x509, std::shared_ptr<void> token = {});
    // The PKCS#11 module the key lives in: declared first, so it is released
    // after the key.
    std::shared_ptr<void> token_;
    Posse<EVP_PKEY> chave_;
    Posse<X509> x509_;
};

}  // namespace balcora::fiscal
