#pragma once
// The NFC-e QR code, version 2, and the `infNFeSupl` group that carries it.
//
// The text is "<state URL>?p=" + fields joined by "|" + "|" + hash:
//   online  (key's tpEmis 1): key|2|tpAmb|cscId
//   offline (key's tpEmis 9): key|2|tpAmb|day|vNF|digVal|cscId
// The hash is the upper-case hex SHA-1 of those fields with the CSC token
// appended (no separator); the token itself never appears in the text.
// `digVal` is the hex of the ASCII of the signature's DigestValue, so the
// offline form exists only after signing. The CSC id is written without
// leading zeros ("000001" → "1").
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
    QString digestValue;    // the signature's DigestValue (Base64 text), offline only
};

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
