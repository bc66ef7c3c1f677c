/*
 * Turns a label model and its elements, each with its value already resolved, into one print job
 * in the model's printer language. etiquetaLinguagem picks the generator by ETQ_Modelo. PPLA has
 * etiquetaPPLA, ZPL has etiquetaZPL, and PPLB and EPL2 share epl, which differ only in a leading
 * line feed. Each generator appends commands to one byte array through a lambda that adds the
 * language's line ending: first the model's settings, then one or more commands per element by its
 * operation (0 text, 1 bar code, 2 box, 3 line), and last the copy count. Lengths go through
 * pontos (dots) or ppla (PPLA units), both of which depend on dpi.
 */
#include "etiquetas/linguagens.h"

#include <algorithm>
#include <cmath>

#include "etiquetas/script.h"
#include "printing/comandos.h"

namespace balcora::etiquetas {

namespace {

// Precedes the PPLA system commands written below: the unit (m or n), the feed (f), the start of
// label format (L) and the memory clear (Q).
constexpr char kSTX = 0x02;

QByteArray num(int n) { return QByteArray::number(n); }
// Every value and every font letter written to a printer goes through this one encoding step.
QByteArray texto(const QString& t) { return printing::paraImpressora(t); }

// Orientations: 0 normal, 1 270° (reads upwards), 2 180°, 3 90° (reads
// downwards); angles clockwise.
int orientacao(const ElementoEtiqueta& e) {
    const int o = e.Orientacao.value_or(0);
    // Values outside 0..3 fall back to 0, so the orientation tables below, which are indexed by
    // this result, are never read out of range.
    return o >= 0 && o <= 3 ? o : 0;
}

// A length of the model's unit in dots.
int pontos(const ModeloEtiqueta& m, int v) {
    // A missing or unknown unit counts as millimetres. At 203 dpi, 10 mm gives 10 × 203 / 25.4 =
    // 79.9, which rounds to 80 dots. At 300 dpi, 25 tenths of a millimetre give 25 × 300 / 254 =
    // 29.5, which rounds to 30.
    switch (m.ETQ_Unidade.value_or(0)) {
        case 1: return v * dpi(m);                                       // inches
        case 2: return v;                                                // dots
        case 3: return int(std::lround(v * double(dpi(m)) / 254.0));    // tenths of mm
        default: return int(std::lround(v * double(dpi(m)) / 25.4));   // millimetres
    }
}

// --- PPLA: label format records -------------------------------------------------

// PPLA positions: tenths of a millimetre (STX m), or hundredths of an inch
// (STX n) when the model counts in inches.
int ppla(const ModeloEtiqueta& m, int v) {
    // With millimetres, 5 gives 50. With inches, 2 gives 200 hundredths, matching the STX n that
    // etiquetaPPLA writes. With dots at 203 dpi, 100 gives 100 × 254 / 203 = 125.1, which rounds
    // to 125 tenths of a millimetre.
    switch (m.ETQ_Unidade.value_or(0)) {
        case 1: return v * 100;
        case 2: return int(std::lround(v * 254.0 / dpi(m)));
        case 3: return v;
        default: return v * 10;
    }
}

// A one-character magnification or bar width: 1..9, then A..O for 10..24.
char caractere(int n) {
    // Out-of-range values are clamped first: 0 or a negative number gives '1', 12 gives 'C', and
    // 30 clamps to 24 and gives 'O'.
    n = std::clamp(n, 1, 24);
    return n <= 9 ? char('0' + n) : char('A' + n - 10);
}

// PPLA bar-code letters; symbologies without one print as Code 128.
char letraPPLA(int tipo) {
    // Types 2, 4 and 10, and any higher number, reach the default.
    switch (tipo) {
        case 0: return 'F';  // EAN-13
        case 1: return 'G';  // EAN-8
        case 3: return 'D';  // interleaved 2 of 5
        case 5: return 'A';  // Code 39
        case 6: return 'O';  // Code 93
        case 7: return 'B';  // UPC-A
        case 8: return 'I';  // Codabar
        case 9: return 'K';  // MSI (Plessey)
        default: return 'E';  // Code 128
    }
}

// --- ZPL II ---------------------------------------------------------------------

char orientacaoZPL(int o) {
    // Follows the orientation numbers above: 1 (reads upwards) becomes B and 3 (reads downwards)
    // becomes R. The index is always 0..3 because it comes from orientacao.
    static const char k[] = {'N', 'B', 'I', 'R'};
    return k[o];
}

QByteArray comandoBarrasZPL(int tipo) {
    // Type 4, and any type not listed, writes ^BC.
    switch (tipo) {
        case 0: return "^BE";  // EAN-13
        case 1: return "^B8";  // EAN-8
        case 2: return "^BJ";  // standard 2 of 5
        case 3: return "^B2";  // interleaved 2 of 5
        case 5: return "^B3";  // Code 39
        case 6: return "^BA";  // Code 93
        case 7: return "^BU";  // UPC-A
        case 8: return "^BK";  // Codabar
        case 9: return "^BM";  // MSI
        case 10: return "^B1";  // Code 11
        default: return "^BC";  // Code 128
    }
}

// Field data: "^" and "~" would start commands; "_" is left alone (no ^FH).
QByteArray dadoZPL(const QString& v) {
    QString t = v;
    // Swapping in a space, instead of deleting the character, keeps the data the same length.
    t.replace(u'^', u' ').replace(u'~', u' ');
    return texto(t);
}

// --- EPL2 and PPLB --------------------------------------------------------------

int orientacaoEPL(int o) {
    // The file's 1 (270°) becomes 3 and its 3 (90°) becomes 1; 0 and 2 stay the same.
    static const int k[] = {0, 3, 2, 1};
    return k[o];
}

QByteArray tipoBarrasEPL(int tipo) {
    switch (tipo) {
        case 0: return "E30";  // EAN-13
        case 1: return "E80";  // EAN-8
        case 3: return "2";    // interleaved 2 of 5
        case 5: return "3";    // Code 39
        case 6: return "9";    // Code 93
        case 7: return "UA0";  // UPC-A
        case 8: return "K";    // Codabar
        case 9: return "M";    // MSI
        default: return "1";   // Code 128 (also standard 2 of 5 and Code 11)
    }
}

// A quoted field: backslash and double quote escaped with a backslash.
QByteArray aspasEPL(const QString& v) {
    QString t = v;
    // Backslashes are escaped first, so the backslashes added for quotes are not doubled: a"b
    // becomes a\"b.
    t.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
    return '"' + texto(t) + '"';
}

// The code-page selection "I8,<page>,001"; empty for none.
QByteArray paginaEPL(int pagina) {
    // Page 0, or any number not listed, gives an empty result, so no I8 line is written.
    switch (pagina) {
        case 1: return "0";  // 437
        case 2: return "1";  // 850
        case 3: return "2";  // 852
        case 4: return "3";  // 860
        case 5: return "B";  // 1250
        case 6: return "A";  // 1252
        default: return {};
    }
}

// The flag only decides the leading line feed. Every other command is the same for PPLB and EPL2.
QByteArray epl(const ModeloEtiqueta& m, const std::vector<ElementoComValor>& elementos, int copias, bool pplb) {
    QByteArray s;
    const auto l = [&s](const QByteArray& t) { s += t + '\n'; };
    // A leading line feed ends whatever a previous job left half sent.
    if (!pplb) s += '\n';
    // Comes first so that nothing from an earlier image is printed with this label.
    l("N");  // clears the image buffer
    if (const QByteArray p = paginaEPL(m.ETQ_PaginaDeCodigo); !p.isEmpty()) l("I8," + p + ",001");
    // A negative speed, like a missing one, writes no S command.
    if (m.ETQ_Velocidade && *m.ETQ_Velocidade >= 0) l("S" + num(*m.ETQ_Velocidade));
    if (m.ETQ_Temperatura) l("D" + num(std::clamp(*m.ETQ_Temperatura, 0, 15)));
    // Any origin other than 1 or 2 writes neither command.
    if (m.ETQ_Origem == 1) l("ZT");
    if (m.ETQ_Origem == 2) l("ZB");
    l(m.ETQ_BackFeed ? "JF" : "JB");
    // Puts the reference point at the left margin, converted to dots, on row 0.
    l("R" + num(pontos(m, m.ETQ_MargemEsquerda)) + ",0");
    for (const ElementoComValor& ev : elementos) {
        const ElementoEtiqueta& e = ev.elemento;
        // Shared by the text and bar-code commands; the box case computes its corners from the
        // same coordinates.
        const QByteArray xy = num(pontos(m, coluna(m, e))) + ',' + num(pontos(m, linha(m, e)));
        const QByteArray rot = num(orientacaoEPL(orientacao(e)));
        switch (e.operacaoOu0()) {
            case 0: {
                bool ok = false;
                int fonte = e.fonte.trimmed().toInt(&ok);
                // A font that is not a number, such as "A", prints as font 1. A numeric font is
                // passed on without being clamped.
                if (!ok) fonte = 1;
                // Both magnifications are at least 1, so a missing or zero value prints at normal
                // size.
                l("A" + xy + ',' + rot + ',' + num(fonte) + ',' + num(std::max(e.MultiplicadorH.value_or(0), 1)) +
                  ',' + num(std::max(e.MultiplicadorV.value_or(0), 1)) + ',' + (e.ImprimirReverso ? 'R' : 'N') +
                  ',' + aspasEPL(ev.valor));
                break;
            }
            case 1:
                // ExibeCodigo 2 gives N (no human-readable line); any other value gives B. The
                // height defaults to 90 in the model's unit and is converted to dots. The bar
                // widths are written as stored, so a missing width writes 0.
                l("B" + xy + ',' + rot + ',' + tipoBarrasEPL(e.TipoBarras.value_or(0)) + ',' +
                  num(e.LarguraBarraFina.value_or(0)) + ',' + num(e.LarguraBarraLarga.value_or(0)) + ',' +
                  num(pontos(m, e.AlturaCodBarras.value_or(90))) + ',' + (e.ExibeCodigo.value_or(0) == 2 ? 'N' : 'B') +
                  ',' + aspasEPL(ev.valor));
                break;
            case 2: {
                const int x = pontos(m, coluna(m, e)), y = pontos(m, linha(m, e));
                const int w = pontos(m, e.Largura.value_or(0)), h = pontos(m, e.Altura.value_or(0));
                const int th = pontos(m, e.EspessuraHorizontal.value_or(0)), tv = pontos(m, e.EspessuraVertical.value_or(0));
                // With equal thicknesses, one X command draws the box from its corner (x, y) to (x
                // + w, y + h) with that line width.
                if (th == tv) {
                    l("X" + num(x) + ',' + num(y) + ',' + num(th) + ',' + num(x + w) + ',' + num(y + h));
                } else {
                    // Sides of their own thickness: four bars.
                    l("LO" + num(x) + ',' + num(y) + ',' + num(w) + ',' + num(th));
                    // The bottom bar sits inside the box: with y 20, h 50 and th 4 it starts at
                    // row 66. The left and right bars run the full height and overlap the top and
                    // bottom bars at the corners.
                    l("LO" + num(x) + ',' + num(y + h - th) + ',' + num(w) + ',' + num(th));
                    l("LO" + num(x) + ',' + num(y) + ',' + num(tv) + ',' + num(h));
                    l("LO" + num(x + w - tv) + ',' + num(y) + ',' + num(tv) + ',' + num(h));
                }
                break;
            }
            case 3:
                // A line is a horizontal bar, Largura long and EspessuraHorizontal thick. The
                // element's orientation plays no part.
                l("LO" + xy + ',' + num(pontos(m, e.Largura.value_or(0))) + ',' +
                  num(pontos(m, e.EspessuraHorizontal.value_or(0))));
                break;
            default: break;
        }
    }
    // A copy count below 1 prints one label.
    l("P" + num(std::max(copias, 1)));
    return s;
}

}  // namespace

int dpi(const ModeloEtiqueta& m) {
    // A setting of 0, or any unknown one, means 203 dpi.
    switch (m.ETQ_DPI) {
        case 1: return 300;
        case 2: return 600;
        default: return 203;
    }
}

QByteArray etiquetaPPLA(const ModeloEtiqueta& m, const std::vector<ElementoComValor>& elementos, int copias) {
    QByteArray s;
    // PPLA lines end in CR only.
    const auto l = [&s](const QByteArray& t) { s += t + '\r'; };
    const bool polegadas = m.ETQ_Unidade.value_or(0) == 1;
    // The unit command is sent first so that every position that follows is read in tenths of a
    // millimetre or in hundredths of an inch.
    l(QByteArray(1, kSTX) + (polegadas ? 'n' : 'm'));
    // The feed is written only when it is positive, in three digits.
    if (m.ETQ_Avanco > 0) l(QByteArray(1, kSTX) + 'f' + digitos(m.ETQ_Avanco, 3));
    l(QByteArray(1, kSTX) + 'L');
    l("D11");
    if (m.ETQ_Temperatura) l("H" + digitos(std::clamp(*m.ETQ_Temperatura, 0, 30), 2));
    if (m.ETQ_Velocidade && *m.ETQ_Velocidade >= 0)
        l(QByteArray("P") + char('A' + std::clamp(2 * (*m.ETQ_Velocidade - 1), 0, 25)));
    // The margin is written only when it is positive, in PPLA units, in four digits.
    if (m.ETQ_MargemEsquerda > 0) l("C" + digitos(ppla(m, m.ETQ_MargemEsquerda), 4));
    for (const ElementoComValor& ev : elementos) {
        const ElementoEtiqueta& e = ev.elemento;
        // The orientations 0..3 are written as '1'..'4'.
        const QByteArray rot = num(orientacao(e) + 1);
        // The row comes before the column, each in four digits; digitos keeps only the rightmost
        // four.
        const QByteArray pos = digitos(ppla(m, linha(m, e)), 4) + digitos(ppla(m, coluna(m, e)), 4);
        switch (e.operacaoOu0()) {
            case 0: {
                bool ok = false;
                int fonte = e.fonte.trimmed().toInt(&ok);
                if (!ok) fonte = 1;
                // Only a single digit can hold the font, so it is clamped to 0..9. Each
                // magnification becomes one character through caractere, and SubFonte takes three
                // digits.
                l(rot + char('0' + std::clamp(fonte, 0, 9)) + caractere(e.MultiplicadorH.value_or(0)) +
                  caractere(e.MultiplicadorV.value_or(0)) + digitos(e.SubFonte.value_or(0), 3) + pos + texto(ev.valor));
                break;
            }
            case 1: {
                char letra = letraPPLA(e.TipoBarras.value_or(0));
                // The lowercase form of the letter prints without the human-readable line; 'F'
                // becomes 'f'. Every letter from letraPPLA is uppercase, so the subtraction stays
                // a letter.
                if (e.ExibeCodigo.value_or(0) == 2) letra = char(letra - 'A' + 'a');
                // The wide bar comes before the narrow one. The height is converted to PPLA units
                // and written in three digits.
                l(rot + letra + caractere(e.LarguraBarraLarga.value_or(0)) + caractere(e.LarguraBarraFina.value_or(0)) +
                  digitos(ppla(m, e.AlturaCodBarras.value_or(90)), 3) + pos + texto(ev.valor));
                break;
            }
            case 2:
                // After the shared prefix and the position, B is followed by the width, the height
                // and the two thicknesses, each in four digits.
                l("1X11000" + pos + "B" + digitos(ppla(m, e.Largura.value_or(0)), 4) +
                  digitos(ppla(m, e.Altura.value_or(0)), 4) + digitos(ppla(m, e.EspessuraHorizontal.value_or(0)), 4) +
                  digitos(ppla(m, e.EspessuraVertical.value_or(0)), 4));
                break;
            case 3:
                l("1X11000" + pos + "L" + digitos(ppla(m, e.Largura.value_or(0)), 4) +
                  digitos(ppla(m, e.EspessuraHorizontal.value_or(0)), 4));
                break;
            default: break;
        }
    }
    // The copy count is at least 1 and is written in four digits. E then ends the format and
    // prints.
    l("Q" + digitos(std::max(copias, 1), 4));
    l("E");
    l(QByteArray(1, kSTX) + 'Q');  // clears the printer's memory
    return s;
}

QByteArray etiquetaPPLB(const ModeloEtiqueta& m, const std::vector<ElementoComValor>& elementos, int copias) {
    // Differs from EPL2 only by the missing leading line feed.
    return epl(m, elementos, copias, true);
}

QByteArray etiquetaEPL2(const ModeloEtiqueta& m, const std::vector<ElementoComValor>& elementos, int copias) {
    return epl(m, elementos, copias, false);
}

QByteArray etiquetaZPL(const ModeloEtiqueta& m, const std::vector<ElementoComValor>& elementos, int copias) {
    QByteArray s;
    // ZPL lines end in LF. The label sits between ^XA and ^XZ.
    const auto l = [&s](const QByteArray& t) { s += t + '\n'; };
    l("^XA");
    l("^MCY");  // clears the image after printing
    // Code pages 3, 4 and 5, and any unknown page, write no ^CI.
    switch (m.ETQ_PaginaDeCodigo) {
        case 1: l("^CI0"); break;   // 437 (U.S.A. 1)
        case 2: l("^CI13"); break;  // 850
        case 6: l("^CI27"); break;  // 1252
        default: break;             // 852, 860 and 1250 have no single-byte set: the printer's own
    }
    // A negative speed writes nothing. Any other speed is clamped to 1..14.
    if (m.ETQ_Velocidade && *m.ETQ_Velocidade >= 0) l("^PR" + num(std::clamp(*m.ETQ_Velocidade, 1, 14)));
    if (m.ETQ_Temperatura) l("~SD" + digitos(std::clamp(*m.ETQ_Temperatura, 0, 30), 2));
    if (m.ETQ_Origem == 1) l("^PON");
    if (m.ETQ_Origem == 2) l("^POI");
    l(m.ETQ_BackFeed ? "~JSN" : "~JSO");
    // Any feed other than zero is clamped to -120..120 and written in three digits.
    if (m.ETQ_Avanco != 0) l("~TA" + digitos(std::clamp(m.ETQ_Avanco, -120, 120), 3));
    // Sets the label home to the left margin, converted to dots, with y 0.
    l("^LH" + num(pontos(m, m.ETQ_MargemEsquerda)) + ",0");
    for (const ElementoComValor& ev : elementos) {
        const ElementoEtiqueta& e = ev.elemento;
        const int x = pontos(m, coluna(m, e)), y = pontos(m, linha(m, e));
        // Shared by every element command; the four-bar box builds its own ^FO for the bars that
        // start away from (x, y).
        const QByteArray fo = "^FO" + num(x) + ',' + num(y);
        const char o = orientacaoZPL(orientacao(e));
        switch (e.operacaoOu0()) {
            case 0: {
                // A font is one letter or digit: anything else is the scalable font.
                QString f = e.fonte.trimmed().left(1).toUpper();
                // Lowercase is raised first, so "a" becomes "A". An empty font, a non-ASCII
                // character such as "ç", or punctuation clears the letter, and the line writes
                // font "0".
                if (f.isEmpty() || f[0].unicode() > 0x7F || !f[0].isLetterOrNumber()) f.clear();
                // Height and width: ten dots for each step of magnification.
                l(fo + "^A" + texto(f.isEmpty() ? QStringLiteral("0") : f) + o + ',' +
                  num(10 * std::max(e.MultiplicadorV.value_or(0), 1)) + ',' +
                  num(10 * std::max(e.MultiplicadorH.value_or(0), 1)) + (e.ImprimirReverso ? "^FR" : "") + "^FD" +
                  dadoZPL(ev.valor) + "^FS");
                break;
            }
            case 1: {
                const int fina = std::max(e.LarguraBarraFina.value_or(0), 1);
                // The wide-to-narrow ratio is clamped to 2.0..3.0 and written with one decimal.
                // Narrow 2 and wide 5 give 2.5; a missing wide width gives 0 / fina, which clamps
                // to 2.0.
                const double razao = std::clamp(double(e.LarguraBarraLarga.value_or(0)) / fina, 2.0, 3.0);
                const int exibe = e.ExibeCodigo.value_or(0);
                // An ExibeCodigo of 0, or any other value, leaves the field empty, so the
                // printer's default applies.
                const QByteArray legenda = exibe == 1 ? "Y" : exibe == 2 ? "N" : "";
                const QByteArray altura = num(pontos(m, e.AlturaCodBarras.value_or(90)));
                const int tipo = e.TipoBarras.value_or(0);
                // Code 39, 11, 93 and MSI take a check-digit field before the height.
                const bool comVerificador = tipo == 5 || tipo == 6 || tipo == 9 || tipo == 10;
                l(fo + "^BY" + num(fina) + ',' + QByteArray::number(razao, 'f', 1) + comandoBarrasZPL(tipo) + o + ',' +
                  (comVerificador ? QByteArray("N,") : QByteArray()) + altura + ',' + legenda + ",N^FD" +
                  dadoZPL(ev.valor) + "^FS");
                break;
            }
            case 2: {
                const int w = pontos(m, e.Largura.value_or(0)), h = pontos(m, e.Altura.value_or(0));
                const int th = pontos(m, e.EspessuraHorizontal.value_or(0)),
                          tv = pontos(m, e.EspessuraVertical.value_or(0));
                if (th == tv) {
                    // With equal thicknesses, one ^GB draws the frame with that border.
                    l(fo + "^GB" + num(w) + ',' + num(h) + ',' + num(th) + "^FS");
                } else {
                    // Sides of their own thickness: four filled bars.
                    l(fo + "^GB" + num(w) + ',' + num(th) + ',' + num(th) + "^FS");
                    l("^FO" + num(x) + ',' + num(y + h - th) + "^GB" + num(w) + ',' + num(th) + ',' + num(th) + "^FS");
                    l(fo + "^GB" + num(tv) + ',' + num(h) + ',' + num(tv) + "^FS");
                    l("^FO" + num(x + w - tv) + ',' + num(y) + "^GB" + num(tv) + ',' + num(h) + ',' + num(tv) + "^FS");
                }
                break;
            }
            case 3: {
                const int w = pontos(m, e.Largura.value_or(0)), h = pontos(m, e.EspessuraHorizontal.value_or(0));
                // The border is the smaller side, at least 1, so the box prints solid. With w 80
                // and h 3 the border is 3.
                l(fo + "^GB" + num(w) + ',' + num(h) + ',' + num(std::max(std::min(w, h), 1)) + "^FS");
                break;
            }
            default: break;
        }
    }
    // A copy count below 1 prints one label.
    l("^PQ" + num(std::max(copias, 1)));
    l("^XZ");
    return s;
}

QByteArray etiquetaLinguagem(const ModeloEtiqueta& m, const std::vector<ElementoComValor>& elementos, int copias) {
    // ETQ_Modelo is cast to the language enum. Any value without a case, including 0, returns an
    // empty job.
    switch (Linguagem(m.ETQ_Modelo)) {
        case Linguagem::PPLA: return etiquetaPPLA(m, elementos, copias);
        case Linguagem::PPLB: return etiquetaPPLB(m, elementos, copias);
        case Linguagem::ZPL: return etiquetaZPL(m, elementos, copias);
        case Linguagem::EPL2: return etiquetaEPL2(m, elementos, copias);
        default: return {};
    }
}

}  // namespace balcora::etiquetas
