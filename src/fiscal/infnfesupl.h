#pragma once
// The `infNFeSupl` group of a signed note: the QR code text and the state's
// consult address. It sits between `infNFe` and `Signature`, outside the
// signed part, so it is added to the signed document; for an offline note it
// must be, since its QR code carries the signature's DigestValue.
//
// Any thread.

#include <libxml/tree.h>

#include <QByteArray>
#include <QString>

#include "fiscal/qrcode.h"

namespace balcora::fiscal {

struct ResultadoSupl {
    QByteArray xml;   // the note with infNFeSupl (replacing one already there)
    QString qrCode;   // the QR code text as written
    QString erro;     // for the operator; empty when done
    bool ok() const { return erro.isEmpty(); }
};

class CertificadoLoja;

// Which QR code the state takes: version 2 (with the CSC) or version 3 (no
// CSC; offline, signed by the shop's certificate).
struct OpcoesQrCode {
    int versao = 2;
    Csc csc;                                      // version 2
    const CertificadoLoja* certificado = nullptr;  // version 3 offline
};

// Reads the key (infNFe Id), tpAmb, the day of dhEmi, vNF, the consumer's
// document and the DigestValue from the signed note in `xml` and writes
// infNFeSupl with the QR code of the chosen version and urlChave.
// REQUIRES: `xml` is one signed NFe.
ResultadoSupl adicionaInfNFeSupl(const QByteArray& xml, const QString& urlQrCode,
                                 const QString& urlChave, const OpcoesQrCode& opcoes);
// The same on the signed note's tree, in place (`xml` of the result stays empty).
ResultadoSupl adicionaInfNFeSupl(xmlDoc* doc, const QString& urlQrCode, const QString& urlChave,
                                 const OpcoesQrCode& opcoes);
// Version 2 with `csc`.
ResultadoSupl adicionaInfNFeSupl(const QByteArray& xml, const QString& urlQrCode,
                                 const QString& urlChave, const Csc& csc);

}  // namespace balcora::fiscal
