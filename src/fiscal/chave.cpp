/*
 * Builds and checks the 44-digit access key and supplies the pieces it is made of. montaChave
 * range-checks every field, zero-pads each to its fixed width and appends the modulo-11 digit from
 * digitoVerificador. chaveValida recomputes that digit over a finished key. codigoNumerico picks
 * the 8-digit cNF: it uses the sale number when codigoNumericoAceito passes it, and otherwise
 * hashes sale, note number and a counter until a code passes. A constant state table maps an
 * abbreviation to its IBGE code and zone, and a code back to its abbreviation.
 */
#include "fiscal/chave.h"

#include <QCryptographicHash>
#include <QtEndian>
#include <array>

namespace balcora::fiscal {

namespace {

// Empty input is refused, so an empty cNF or prefix never counts as digits.
bool somenteDigitos(QStringView texto) {
    for (QChar c : texto)
        if (c < u'0' || c > u'9') return false;
    return !texto.isEmpty();
}

// Drops every non-digit, so the dots, slash and dash of a formatted CNPJ vanish and only its
// digits enter the key.
QString digitosDe(const QString& texto) {
    QString saida;
    for (QChar c : texto)
        if (c >= u'0' && c <= u'9') saida += c;
    return saida;
}

// rightJustified pads but never truncates, so a value wider than `largura` keeps all its digits;
// callers range-check first.
QString zeros(qint64 valor, int largura) {
    return QString::number(valor).rightJustified(largura, u'0');
}

}  // namespace

int digitoVerificador(QStringView digitos43) {
    if (digitos43.size() != 43 || !somenteDigitos(digitos43)) return -1;
    int soma = 0;
    int peso = 2;
    // Walks leftwards from the last digit: the rightmost gets weight 2, the eighth from the right
    // 9, the ninth 2 again.
    for (qsizetype i = digitos43.size() - 1; i >= 0; --i) {
        soma += (digitos43[i].unicode() - u'0') * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    // E.g. soma 23 gives resto 1 and digit 0; soma 30 gives resto 8 and digit 3.
    const int resto = soma % 11;
    return resto < 2 ? 0 : 11 - resto;
}

QString montaChave(const CamposChave& c) {
    const QString cnpj = digitosDe(c.cnpj);
    // The ranges hold each field to the width it is padded to, because a wider one would not be
    // cut. The parts then add up to 2+2+2+14+2+3+9+1+8 = 43 digits, as digitoVerificador requires.
    if (c.cUF < 11 || c.cUF > 99 || !c.emissao.isValid() || cnpj.size() > 14 || cnpj.isEmpty() ||
        c.modelo < 1 || c.modelo > 99 || c.serie < 0 || c.serie > 999 || c.nNF < 1 ||
        c.nNF > 999999999 || c.tpEmis < 1 || c.tpEmis > 9 || c.cNF.size() != 8 ||
        !somenteDigitos(c.cNF))
        return {};
    // Month 3 becomes "03", serie 1 "001", nNF 42 "000000042"; only the year's last two digits
    // enter.
    const QString prefixo = zeros(c.cUF, 2) + zeros(c.emissao.year() % 100, 2) +
                            zeros(c.emissao.month(), 2) + cnpj.rightJustified(14, u'0') +
                            zeros(c.modelo, 2) + zeros(c.serie, 3) + zeros(c.nNF, 9) +
                            QString::number(c.tpEmis) + c.cNF;
    return prefixo + QString::number(digitoVerificador(prefixo));
}

bool chaveValida(QStringView chave) {
    return chave.size() == 44 && somenteDigitos(chave) &&
           digitoVerificador(chave.left(43)) == chave[43].unicode() - u'0';
}

QString idNFe(const QString& chave) { return QStringLiteral("NFe") + chave; }

bool codigoNumericoAceito(QStringView cNF, qint64 nNF) {
    if (cNF.size() != 8 || !somenteDigitos(cNF)) return false;
    // Compared as numbers: cNF "00000042" is refused for nNF 42 although the strings differ.
    if (cNF.toLongLong() == nNF) return false;
    bool repetido = true;
    bool crescente = true;
    // Each digit is compared with the one before it. All equal marks a repeated run; each one up
    // by one modulo 10 marks a rising run. So "89012345" is refused just like "12345678".
    for (int i = 1; i < 8; ++i) {
        const int anterior = cNF[i - 1].unicode() - u'0';
        const int atual = cNF[i].unicode() - u'0';
        repetido = repetido && atual == anterior;
        crescente = crescente && atual == (anterior + 1) % 10;
    }
    return !repetido && !crescente;
}

QString codigoNumerico(qint64 numeroVenda, qint64 nNF) {
    // Zero, negative or 9-digit sale numbers go straight to derivation, since they cannot be an
    // 8-digit code.
    if (numeroVenda > 0 && numeroVenda <= 99999999) {
        const QString proprio = zeros(numeroVenda, 8);
        if (codigoNumericoAceito(proprio, nNF)) return proprio;
    }
    // Ends at the first accepted code. n changes the hash input, so a refused code is followed by
    // a different one, and the same sale and nNF always walk the same sequence.
    for (int n = 0;; ++n) {
        const QByteArray semente = QStringLiteral("cNF|%1|%2|%3").arg(numeroVenda).arg(nNF).arg(n).toLatin1();
        const QByteArray resumo = QCryptographicHash::hash(semente, QCryptographicHash::Sha256);
        // The digest's first 8 bytes are read big-endian as one unsigned number; its remainder
        // modulo 10^8 is padded, e.g. 1234 becomes "00001234".
        const quint64 valor = qFromBigEndian<quint64>(resumo.constData());
        const QString codigo = zeros(static_cast<qint64>(valor % 100000000ULL), 8);
        if (codigoNumericoAceito(codigo, nNF)) return codigo;
    }
}

bool codigoNumericoDerivado(qint64 numeroVenda, qint64 nNF) {
    return codigoNumerico(numeroVenda, nNF) != zeros(numeroVenda, 8);
}

namespace {

struct Estado {
    const char16_t* sigla;
    int codigo;
    const char* fuso;  // IANA zone of the state's legal time
};
// Codes are unique in the table, so siglaUF's first match is the only one.
constexpr std::array<Estado, 27> kEstados{{
    {u"RO", 11, "America/Porto_Velho"}, {u"AC", 12, "America/Rio_Branco"},
    {u"AM", 13, "America/Manaus"},      {u"RR", 14, "America/Boa_Vista"},
    {u"PA", 15, "America/Belem"},       {u"AP", 16, "America/Belem"},
    {u"TO", 17, "America/Araguaina"},   {u"MA", 21, "America/Fortaleza"},
    {u"PI", 22, "America/Fortaleza"},   {u"CE", 23, "America/Fortaleza"},
    {u"RN", 24, "America/Fortaleza"},   {u"PB", 25, "America/Fortaleza"},
    {u"PE", 26, "America/Recife"},      {u"AL", 27, "America/Maceio"},
    {u"SE", 28, "America/Maceio"},      {u"BA", 29, "America/Bahia"},
    {u"MG", 31, "America/Sao_Paulo"},   {u"ES", 32, "America/Sao_Paulo"},
    {u"RJ", 33, "America/Sao_Paulo"},   {u"SP", 35, "America/Sao_Paulo"},
    {u"PR", 41, "America/Sao_Paulo"},   {u"SC", 42, "America/Sao_Paulo"},
    {u"RS", 43, "America/Sao_Paulo"},   {u"MS", 50, "America/Campo_Grande"},
    {u"MT", 51, "America/Cuiaba"},      {u"GO", 52, "America/Sao_Paulo"},
    {u"DF", 53, "America/Sao_Paulo"},
}};

const Estado* estado(QStringView uf) {
    // Trimmed and upper-cased, so " sp" and "Sp" both match; an unmatched text gives nullptr.
    const QString sigla = uf.trimmed().toString().toUpper();
    for (const auto& e : kEstados)
        if (sigla == QStringView(e.sigla)) return &e;
    return nullptr;
}

}  // namespace

int codigoUF(QStringView uf) {
    const Estado* e = estado(uf);
    return e ? e->codigo : 0;
}

QString siglaUF(int cUF) {
    for (const auto& e : kEstados)
        if (e.codigo == cUF) return QString::fromUtf16(e.sigla);
    return {};
}

QTimeZone fusoDaUF(QStringView uf) {
    const Estado* e = estado(uf);
    // An unknown state falls back to São Paulo's zone, like the states on Brasília time.
    QTimeZone z(e ? e->fuso : "America/Sao_Paulo");
    // Without the zone database: Brasília time as a fixed offset.
    return z.isValid() ? z : QTimeZone(-3 * 3600);
}

QDateTime horaLegal(const QDateTime& instante, QStringView uf) {
    return instante.toTimeZone(fusoDaUF(uf));
}

}  // namespace balcora::fiscal
