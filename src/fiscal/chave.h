#pragma once
// The NFC-e access key: 44 digits that name one note everywhere (the
// `infNFe` Id, the QR code, the authority's answers, the DANFCe).
//
//   cUF(2) AAMM(4) CNPJ(14) mod(2) serie(3) nNF(9) tpEmis(1) cNF(8) cDV(1)
//
// The check digit is modulo 11 over the first 43 digits, weights 2..9 from
// the right, restarting at 2; a remainder of 0 or 1 gives 0, otherwise
// 11 - remainder.
//
// Pure functions; any thread.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QTimeZone>

namespace balcora::fiscal {

struct CamposChave {
    int cUF = 0;           // IBGE code of the emitter's state (35 SP, 43 RS…)
    QDate emissao;         // only year and month enter the key
    QString cnpj;          // emitter's CNPJ; punctuation is ignored
    int modelo = 65;       // 65 NFC-e, 55 NF-e
    int serie = 1;         // 0..999
    qint64 nNF = 0;        // 1..999999999
    int tpEmis = 1;        // 1 normal, 9 offline contingency…
    QString cNF;           // 8 digits (see codigoNumerico)
};

// Check digit of a 43-digit prefix; -1 when `digitos43` is not 43 digits.
int digitoVerificador(QStringView digitos43);

// The 44-digit key, check digit included; empty when a field does not fit
// its width (a REQUIRES failure reported softly, so a caller can show it).
QString montaChave(const CamposChave& campos);

// 44 digits whose last one is the check digit of the other 43.
bool chaveValida(QStringView chave);

// The `infNFe` Id attribute: "NFe" + key.
QString idNFe(const QString& chave);

// The authority refuses a `cNF` equal to the note's number (compared as
// numbers) and the sequences 00000000, 11111111 … 99999999, 12345678,
// 23456789 … 01234567 (ten digits counting up, read cyclically).
bool codigoNumericoAceito(QStringView cNF, qint64 nNF);

// The note's `cNF`. It is the sale number, zero-padded to 8 digits. When
// that is refused (equal to nNF, a forbidden sequence, zero, negative or
// wider than 8 digits) another 8-digit code is derived from the sale and
// the note number: the first 8 bytes of SHA-256("cNF|<sale>|<nNF>|<n>"),
// as a number modulo 10^8, for n = 0, 1, … until the code is accepted.
// The same sale and number always give the same code, so a note rebuilt
// for the same number keeps its key.
QString codigoNumerico(qint64 numeroVenda, qint64 nNF);

// True when codigoNumerico(numeroVenda, nNF) is not the sale number itself.
bool codigoNumericoDerivado(qint64 numeroVenda, qint64 nNF);

// The 2-digit IBGE code of a state by its abbreviation ("SP" → 35); 0 when unknown.
int codigoUF(QStringView uf);
// The same by the IBGE code (35 → "SP"); empty when unknown.
QString siglaUF(int cUF);

// The legal time of a state (its capital's zone: AM America/Manaus, MT
// America/Cuiaba, AC America/Rio_Branco…; São Paulo's for the states on
// Brasília time and for an unknown state). The note's dates are written in
// it, whatever zone the machine runs in: the authority refuses a time that
// is not the shop's own.
QTimeZone fusoDaUF(QStringView uf);
// `instante` as the same moment in the legal time of `uf`.
QDateTime horaLegal(const QDateTime& instante, QStringView uf);

}  // namespace balcora::fiscal
