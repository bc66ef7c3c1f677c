/*
 * Writes a label model's command script line by line through escreve, which appends CR LF to each
 * line. Lines that also add kCR themselves end in CR CR LF. Unlike the language generators, it
 * writes element positions and sizes exactly as stored, with no unit conversion, and digitos gives
 * each a fixed width.
 */
#include "etiquetas/script.h"

#include "printing/comandos.h"

namespace balcora::etiquetas {

namespace {

constexpr char kSTX = 0x02;
constexpr char kCR = 0x0D;

QByteArray numero(int n) { return QByteArray::number(n); }

}  // namespace

QByteArray digitos(int n, int d) {
    // Pads on the left and then keeps the last d characters: digitos(7, 4) joins "0000" and "7"
    // into "00007" and returns "0007".
    const QByteArray t = QByteArray(d, '0') + QByteArray::number(n);
    return t.right(d);
}

QByteArray scriptEtiqueta(const ModeloEtiqueta& m, const std::vector<ElementoComValor>& elementos,
                          int copias) {
    QByteArray s;
    const auto escreve = [&s](const QByteArray& l) { s += l + "\r\n"; };
    escreve(QByteArray(1, kSTX) + 'L' + kCR);
    const int unidade = m.ETQ_Unidade.value_or(0);
    // Units 0 and 3 write m, and units 1 and 2 write n. Any other unit writes no unit line.
    if (unidade == 0 || unidade == 3)
        escreve(QByteArray(1, kSTX) + 'm' + kCR);
    else if (unidade == 1 || unidade == 2)
        escreve(QByteArray(1, kSTX) + 'n' + kCR);
    // Without a heat setting, each H line is written bare.
    const QByteArray calor = m.ETQ_Temperatura ? numero(*m.ETQ_Temperatura) : QByteArray();
    escreve("H" + calor);
    escreve("D11");
    escreve("H" + calor);
    escreve(QByteArray("D11") + kCR);

    for (const ElementoComValor& ev : elementos) {
        const ElementoEtiqueta& e = ev.elemento;
        const QByteArray lin = digitos(linha(m, e), 4), col = digitos(coluna(m, e), 4);
        switch (e.operacaoOu0()) {
            case 0:
                // The font text goes through semComandos before it is encoded. A missing
                // magnification writes 1.
                escreve(numero(e.Orientacao.value_or(0) + 1) + printing::paraImpressora(printing::semComandos(e.fonte)) +
                      numero(e.MultiplicadorH.value_or(1)) + numero(e.MultiplicadorV.value_or(1)) +
                      digitos(e.SubFonte.value_or(0), 3) + lin + col + printing::paraImpressora(ev.valor) + kCR);
                break;
            case 1: {
                const int tipo = e.TipoBarras.value_or(0);
                // Only types 0, 4 and 5 have a letter. For any other type the line goes out with
                // no letter between the orientation and the widths.
                const QByteArray letra = tipo == 0 ? "F" : tipo == 4 ? "E" : tipo == 5 ? "A" : "";
                // Missing bar widths write 5, and a missing height writes 90 in three digits.
                escreve(numero(e.Orientacao.value_or(0) + 1) + letra + numero(e.LarguraBarraLarga.value_or(5)) +
                      numero(e.LarguraBarraFina.value_or(5)) + digitos(e.AlturaCodBarras.value_or(90), 3) + lin +
                      col + printing::paraImpressora(ev.valor) + kCR);
                break;
            }
            case 2:
                // A missing box size writes 10 and a missing thickness writes 3. Here the
                // thicknesses take three digits each.
                escreve("1X11000" + lin + col + "B" + digitos(e.Largura.value_or(10), 4) +
                      digitos(e.Altura.value_or(10), 4) + digitos(e.EspessuraHorizontal.value_or(3), 3) +
                      digitos(e.EspessuraVertical.value_or(3), 3) + kCR);
                break;
            case 3:
                escreve("1X11000" + lin + col + "L" + digitos(e.Largura.value_or(10), 4) +
                      digitos(e.EspessuraHorizontal.value_or(3), 3) + kCR);
                break;
            default: break;  // an element the script does not know writes nothing
        }
    }
    // The copy count is written as given, in four digits.
    escreve("Q" + digitos(copias, 4) + kCR);
    escreve(QByteArray("E") + kCR);
    escreve(QByteArray(1, kSTX) + 'Q' + kCR);
    return s;
}

}  // namespace balcora::etiquetas
