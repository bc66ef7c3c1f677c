#pragma once
// The NFC-e QR code, versions 2 and 3, and the `infNFeSupl` group that
// carries it.
//
// Version 2:
// The text is "<state URL>?p=" + fields joined by "|" + "|" + hash:
//   online  (key's tpEmis 1): key|2|tpAmb|cscId
//   offline (key's tpEmis 9): key|2|tpAmb|day|vNF|digVal|cscId
// The hash is the upper-case hex SHA-1 of those fields with the CSC token
// appended (no separator); the token itself never appears in the text.
// `digVal` is the hex of the ASCII of the signature's DigestValue, so the
// offline form exists only after signing. The CSC id is written without
// leading zeros ("000001" → "1").
//
// Version 3 needs no CSC:
//   online  (key's tpEmis 1): key|3|tpAmb
//   offline (key's tpEmis 9): key|3|tpAmb|day|vNF|tpIdDest|idDest|signature
// where tpIdDest is 1 for a consumer's CNPJ, 2 for a CPF and 3 for a
// foreign id, idDest that document's digits (both empty without a
// consumer), and the signature the Base64 RSA-SHA1 (PKCS#1 v1.5) signature,
// by the shop's certificate, of the UTF-8 text of the fields before it
// joined by "|" (without a trailing "|").
//
// Pure functions; any thread.

#include <QString>
#include <QStringView>

namespace balcora::fiscal {

// The consumer security code the state issued to the company, and its id as
// configured ("000001").
struct Csc {
    QString id;
    QString token;
    bool vazio() const { return id.trimmed().isEmpty() || token.trimmed().isEmpty(); }
};

struct DadosQrCode {
    QString chave;          // 44 digits; its tpEmis (char 35) picks the form
    int tpAmb = 2;          // 1 production, 2 homologation
    int diaEmissao = 0;     // day of dhEmi, offline only
    QString vNF;            // total as written in the note ("150.00"), offline only
    QString digestValue;    // the signature's DigestValue (Base64 text), offline v2 only
    QString tpIdDest;       // offline v3: "1" CNPJ, "2" CPF, "3" foreign id; empty without consumer
    QString idDest;         // offline v3: the consumer's document, digits
};

// The version 3 fields that are signed (offline) or the whole parameter
// (online): key|3|tpAmb[|day|vNF|tpIdDest|idDest]. Empty when the key is not
// 44 digits or an offline field is missing.
QString camposQrCodeV3(const DadosQrCode& dados);

// The version 3 text after "p=": the fields, and for an offline key "|" +
// `assinatura` (the Base64 signature of camposQrCodeV3). Empty when a field
// or the offline signature is missing.
QString parametroQrCodeV3(const DadosQrCode& dados, const QString& assinatura);

// urlQrCode + "?p=" + `parametro` (a URL that already ends in "?p=" or "?"
// is used as it is); empty when `parametro` is.
QString juntaQrCode(const QString& urlQrCode, const QString& parametro);

// "000001" → "1"; "0" stays "0".
QString idCscQrCode(const QString& id);

// Hex of the ASCII bytes of a Base64 DigestValue.
QString digValHex(const QString& digestValue);

// Upper-case hex SHA-1 of `campos` + `token`.
QString hashQrCode(const QString& campos, const QString& token);

// The text after "p=", hash included. Empty when the key is not 44 digits,
// or an offline field is missing.
QString parametroQrCode(const DadosQrCode& dados, const Csc& csc);

// The whole QR code text: `urlQrCode` + "?p=" + parametroQrCode(…).
// A URL that already ends in "?p=" or "?" is used as it is.
QString textoQrCode(const QString& urlQrCode, const DadosQrCode& dados, const Csc& csc);

}  // namespace balcora::fiscal
