#pragma once
// The XML of one NFC-e: a Nota turned into the unsigned `NFe` document of
// layout 4.00, as the signature (assinaNFe) and the schemas expect it.
//
// - Elements in schema order, UTF-8, no whitespace between tags.
// - Decimals of the layout: money 2; qCom/qTrib 4; vUnCom/vUnTrib up to 10
//   (at least 2, trailing zeros dropped); rates 2 to 4.
// - Texts: control characters become blanks, runs of blanks one blank,
//   no blank at either end, characters the layout cannot carry (beyond
//   Latin-1) are replaced by their plain letter or dropped, and a text
//   longer than its element allows is cut. libxml2 escapes & < > ".
// - Optional elements whose text is empty, and optional values the layout
//   forbids at zero (vFrete, vSeg, vDesc, vOutro of an item), are left out;
//   an incomplete consumer address is left out whole.
// - The ICMS group follows the regime (CSOSN: Simples Nacional; CST: normal
//   regime) and the code; PIS/COFINS groups follow their CST.
// - The key and cDV are computed from the ide and emit fields (montaChave);
//   Nota::chave and Ide::cDV are not read.
// - `infRespTec` is written when the note names its technical responsible.
//
// Pure functions; any thread.

#include <QByteArray>
#include <QString>

#include "fiscal/nota.h"
#include "fiscal/xmlcomum.h"

namespace balcora::fiscal {

struct ResultadoXml {
    QByteArray xml;  // the NFe document, unsigned
    QString chave;   // 44 digits
    QString erro;    // for the operator; empty when written
    bool ok() const { return erro.isEmpty(); }
};

ResultadoXml escreveNota(const Nota& nota);
// The same document as a tree, for the steps that follow (signature, QR
// code, schemas) to work on in place and serialise once. Null, with
// `r.erro` set, when the note cannot be written; `r.xml` stays empty.
xml::Doc escreveDocumento(const Nota& nota, ResultadoXml& r);

// The key of the note from its ide/emit fields; empty when a field does not
// fit the key (see montaChave).
QString chaveDaNota(const Nota& nota);
// Sets nota.chave and nota.ide.cDV from chaveDaNota. False when no key.
bool atualizaChave(Nota& nota);

// A text as the layout's string types accept it (see above); `maximo`
// characters at most (0: no limit).
QString textoFiscal(const QString& texto, int maximo = 0);

// `valor` rounded (ABNT) to `maxCasas` decimals, written with a decimal point,
// trailing zeros dropped down to `minCasas`.
QString decimalFiscal(double valor, int minCasas, int maxCasas);

// "2025-01-15T10:30:00-03:00": to the second, with the UTC offset.
QString dataHoraFiscal(const QDateTime& dh);

}  // namespace balcora::fiscal
