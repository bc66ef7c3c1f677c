#pragma once
// The `infNFeSupl` group of a signed note: the QR code text and the state's
// consult address. It sits between `infNFe` and `Signature`, outside the
// signed part, so it is added to the signed document; for an offline note it
// must be, since its QR code carries the signature's DigestValue.
//
// Any thread.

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

// Reads the key (infNFe Id), tpAmb, the day of dhEmi, vNF and the
// DigestValue from the signed note in `xml` and writes infNFeSupl with
// qrCode = textoQrCode(urlQrCode, …, csc) and urlChave.
// REQUIRES: `xml` is one signed NFe.
ResultadoSupl adicionaInfNFeSupl(const QByteArray& xml, const QString& urlQrCode,
                                 const QString& urlChave, const Csc& csc);

}  // namespace balcora::fiscal
