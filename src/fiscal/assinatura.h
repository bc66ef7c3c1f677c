#pragma once
// The note's XML signature: XMLDSig enveloped, over `infNFe` only (by its Id),
// RSA-SHA1 with inclusive C14N, transforms enveloped-signature and C14N, and
// the signer's certificate alone in KeyInfo/X509Data. The Signature element
// is the last child of `NFe`, after `infNFeSupl` when there is one (that
// group stays outside the signed part, so it may be added after signing).
//
// Built on libxmlsec1 with OpenSSL. Any thread; calls do not share state.

#include <libxml/tree.h>

#include <QByteArray>
#include <QList>
#include <QString>

namespace balcora::fiscal {

class CertificadoLoja;

struct ResultadoAssinatura {
    QByteArray xml;       // the signed document, UTF-8, no formatting whitespace
    QString digestValue;  // the Reference's DigestValue (Base64), for the offline QR code
    QString erro;         // for the operator; empty when signed
    bool ok() const { return erro.isEmpty(); }
};

// Signs the first `infNFe` of `xml` (a document whose root is `NFe`). Any
// Signature already in that `NFe` is replaced, and indentation between
// elements is dropped first.
ResultadoAssinatura assinaNFe(const QByteArray& xml, const CertificadoLoja& certificado);
// The same on a document tree, in place (`xml` of the result stays empty):
// the note built by escreveDocumento, with no whitespace between elements.
// `provisoria`: a Signature of the same form whose SignatureValue is a
// stand-in of the key's length (the key is not used), to check the whole
// document against the schemas before it is signed for good.
ResultadoAssinatura assinaNFe(xmlDoc* doc, const CertificadoLoja& certificado,
                              bool provisoria = false);

// The same signature over another signed group of the layout: `elemento`
// is "infInut" (voiding, inside inutNFe) or "infEvento" (inside evento).
// The first such element with an Id is signed and the Signature becomes the
// last child of its parent.
ResultadoAssinatura assinaXml(const QByteArray& xml, const char* elemento,
                              const CertificadoLoja& certificado);

// The RSA-SHA1 signature (PKCS#1 v1.5) of `dados` by the certificate's key,
// in Base64 on one line: the signature the offline QR code of version 3
// carries. Empty, with `erro` set, when the key would not sign.
QString assinaTexto(const QByteArray& dados, const CertificadoLoja& certificado,
                    QString* erro = nullptr);

struct ResultadoVerificacao {
    bool valida = false;
    QString erro;              // why not, for diagnosis
    QString id;                // the signed infNFe's Id
    QByteArray certificadoDer; // the signer's certificate as found in KeyInfo
    int certificadosNaKeyInfo = 0;
};

// Checks the signature of every `NFe` in `xml` (one note or a batch): the
// Reference must point at its own `infNFe` and use only the transforms and
// algorithms above, the digest must match and the signature value must be
// the certificate's. With `autoridadesPem` (PEM certificates) the signer's
// certificate must also chain to one of them and be within its validity;
// without, the certificate is taken as it is (the authority checks the
// chain against ICP-Brasil). The document is read as it is: whitespace
// added after signing makes the digest fail, as it would at the authority.
ResultadoVerificacao verificaAssinatura(const QByteArray& xml,
                                        const QList<QByteArray>& autoridadesPem = {});

// The same checks for every `elemento` ("infInut", "infEvento", …) of the
// document against the Signature that is its sibling: one voiding, one
// event or a batch of events.
ResultadoVerificacao verificaAssinaturaDe(const QByteArray& xml, const char* elemento,
                                          const QList<QByteArray>& autoridadesPem = {});

}  // namespace balcora::fiscal
