/*
 * Carries raw printer bytes inside QString text and converts that text to bytes. decodificaComando
 * reads numeric text such as "12#3" into bytes, and codigo packs each byte into one character from
 * U+F700 to U+F7FF. semComandos removes those characters and control characters for display.
 * paraImpressora turns packed characters back into their bytes and encodes the rest as
 * Windows-1252.
 */
#include "printing/comandos.h"

#include <QList>

namespace balcora::printing {

namespace {

constexpr char32_t kBaseCodigo = 0xF700;  // U+F700..U+F7FF carry one byte each

// Windows-1252 between 0x80 and 0x9F; the rest of 0x80..0xFF is Latin-1.
// 0x81, 0x8D, 0x8F, 0x90 and 0x9D are unassigned.
constexpr char32_t kEspeciais[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0, 0x017D, 0, 0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};

char byteWindows1252(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return char(c);
    for (int i = 0; i < 32; ++i)
        if (kEspeciais[i] != 0 && kEspeciais[i] == c) return char(0x80 + i);
    // Characters the code page lacks, including U+0080 to U+009F themselves, print as '?'.
    return '?';
}

}  // namespace

QByteArray decodificaComando(const QString& texto) {
    QByteArray bytes;
    bool pendente = false;
    int numero = 0;
    for (const QChar ch : texto) {
        if (ch >= u'0' && ch <= u'9') {
            // Characters other than digits and '#' are skipped without ending the number, so "1 2"
            // gives 12. The modulo keeps the int from overflowing on long digit runs, and only the
            // low 8 bits are kept: 300 becomes 44.
            numero = (numero * 10 + (ch.unicode() - u'0')) % 100000;
            pendente = true;
        } else if (ch == u'#') {
            // '#' with no digits before it, as in "##", emits nothing.
            if (pendente) bytes.append(char(numero & 0xFF));
            pendente = false;
            numero = 0;
        }
    }
    if (pendente) bytes.append(char(numero & 0xFF));
    return bytes;
}

QString codigo(const QByteArray& bytes) {
    QString s;
    s.reserve(bytes.size());
    // The quint8 cast maps a negative char to 128..255 before the offset: byte 0xFF becomes
    // U+F7FF.
    for (const char b : bytes) s.append(QChar(char16_t(kBaseCodigo + quint8(b))));
    return s;
}

QString semComandos(const QString& texto, bool manterQuebras) {
    const auto proibido = [manterQuebras](char16_t c) {
        if (manterQuebras && (c == u'\r' || c == u'\n')) return false;
        // Removes C0 controls, DEL, C1 controls and every packed byte character, unless
        // manterQuebras keeps \r and \n.
        return c < 0x20 || (c >= 0x7F && c <= 0x9F) ||
               (c >= kBaseCodigo && c <= kBaseCodigo + 0xFF);
    };
    // Most values hold none: hand them back without a copy.
    qsizetype i = 0;
    while (i < texto.size() && !proibido(texto[i].unicode())) ++i;
    if (i == texto.size()) return texto;
    QString limpo = texto.left(i);
    limpo.reserve(texto.size());
    for (; i < texto.size(); ++i)
        if (!proibido(texto[i].unicode())) limpo.append(texto[i]);
    return limpo;
}

QByteArray paraImpressora(const QString& texto) {
    QByteArray saida;
    saida.reserve(texto.size());
    // toUcs4 turns a surrogate pair into one code point, so a character outside the BMP gives a
    // single '?'.
    for (const char32_t c : texto.toUcs4()) {
        if (c >= kBaseCodigo && c <= kBaseCodigo + 0xFF)
            saida.append(char(c - kBaseCodigo));
        else
            saida.append(byteWindows1252(c));
    }
    return saida;
}

}  // namespace balcora::printing
