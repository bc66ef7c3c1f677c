#pragma once
// From a filled note to the signed document that is sent: XML → signature
// → infNFeSupl with the QR code (online or offline form by tpEmis) →
// schema validation. Checks first what the operator can mend (municipality,
// CSC, certificate), so a note is never half-built for a missing setting.
//
// Any thread; calls share nothing.

#include <QByteArray>
#include <QString>
#include <memory>

#include "fiscal/nota.h"
#include "fiscal/qrcode.h"

namespace balcora::fiscal {

class CertificadoLoja;

struct ParametrosEmissao {
    std::shared_ptr<const CertificadoLoja> certificado;
    Csc csc;                // QR code version 2 only
    int versaoQrCode = 2;   // 2 or 3, as the state takes it
    QString urlQrCode;      // the state's QR code address (without "?p=")
    QString urlChave;       // the state's consult-by-key address
    QString pastaEsquemas;  // the working folder's "Schemas"
    // False only when this very note (the same fields but its number) was
    // validated already: the number, the key and the QR code change no
    // format the schemas check.
    bool validar = true;
};

struct NotaPreparada {
    QByteArray xml;      // signed, with infNFeSupl, valid against the schemas
    QString chave;       // 44 digits
    QString qrCode;      // the QR code text as written
    QString digestValue; // the signature's DigestValue
    QString erro;        // for the operator; empty when ready
    bool ok() const { return erro.isEmpty(); }
};

// What keeps this note from being built, or empty.
QString verificaPreRequisitos(const Nota& nota, const ParametrosEmissao& p);

// Sets nota.chave, ide.cDV, qrCode and urlChave when it succeeds.
NotaPreparada preparaNota(Nota& nota, const ParametrosEmissao& p);

// The whole document of `nota` built as preparaNota builds it and checked
// against the schemas, under a stand-in signature of the same form (the
// key signs nothing): the check a note passes before its number is drawn.
// Empty when it passes, else the reason, worded as preparaNota's.
QString verificaNota(Nota nota, const ParametrosEmissao& p);

}  // namespace balcora::fiscal
