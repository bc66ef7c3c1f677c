/*
 * Two answer parsers behind ProtocoloBalanca, plus the mapping from the stored model number to a
 * parser and to a name. Both protocols send a single ENQ byte. interpreta is called repeatedly on
 * a growing buffer: it consumes at most one frame per call and never lets the buffer grow past
 * kMaiorQuadro without returning a reading.
 */
#include "devices/protocolobalanca.h"

#include <QRegularExpression>

namespace balcora::devices {

namespace {

constexpr char STX = 0x02;
constexpr char ETX = 0x03;
constexpr char ENQ = 0x05;
// The longest frame any protocol here sends; more bytes than this without a
// frame's end are noise.
constexpr int kMaiorQuadro = 64;

// The weight is kept only for a stable reading; every other state reports 0 kg.
LeituraPeso leitura(EstadoPeso estado, QByteArray resposta, double kg = 0) {
    return {estado, estado == EstadoPeso::Estavel ? kg : 0, std::move(resposta)};
}

// True when `c` is made up only of `letra`, so "IIIII" reads as unstable but "II3II" does not.
bool repete(const QByteArray& c, char letra) {
    return !c.isEmpty() && c.count(letra) == c.size();
}

// STX + digits (grams) + ETX: Toledo Prix / P03 and Filizola.
class ProtocoloStxEtx : public ProtocoloBalanca {
public:
    QByteArray pedido() const override { return QByteArray(1, ENQ); }

    std::optional<LeituraPeso> interpreta(QByteArray& buffer) const override {
        const int inicio = buffer.indexOf(STX);
        if (inicio < 0) {
            // Nothing here can begin a frame.
            if (buffer.size() >= kMaiorQuadro) return esvazia(buffer);
            buffer.clear();
            return std::nullopt;
        }
        buffer.remove(0, inicio);
        // The search starts at 1 so that the STX at position 0 cannot be taken as the end.
        const int fim = buffer.indexOf(ETX, 1);
        if (fim < 0) {
            if (buffer.size() >= kMaiorQuadro) return esvazia(buffer);
            return std::nullopt;
        }
        const QByteArray quadro = buffer.left(fim + 1);
        buffer.remove(0, fim + 1);
        const QByteArray c = quadro.mid(1, quadro.size() - 2);
        // The payload must be 5 or 6 bytes; for example, STX "00350" ETX passes this check.
        if (c.size() < 5 || c.size() > 6) return leitura(EstadoPeso::Ilegivel, quadro);
        if (repete(c, 'I')) return leitura(EstadoPeso::Instavel, quadro);
        if (repete(c, 'S')) return leitura(EstadoPeso::Sobrecarga, quadro);
        if (repete(c, 'N')) return leitura(EstadoPeso::Negativo, quadro);
        bool ok = false;
        const qlonglong gramas = c.toLongLong(&ok);
        // A byte other than 0–9 makes the frame Ilegivel, whatever the conversion reported.
        for (char ch : c)
            if (ch < '0' || ch > '9') ok = false;
        if (!ok) return leitura(EstadoPeso::Ilegivel, quadro);
        // Grams to kilograms: 350 gives 0.350 kg.
        return leitura(EstadoPeso::Estavel, quadro, gramas / 1000.0);
    }

private:
    static LeituraPeso esvazia(QByteArray& buffer) {
        LeituraPeso l = leitura(EstadoPeso::Ilegivel, buffer);
        buffer.clear();
        return l;
    }
};

// A text line with the weight written out: Urano and the generic mode.
class ProtocoloTexto : public ProtocoloBalanca {
public:
    QByteArray pedido() const override { return QByteArray(1, ENQ); }

    std::optional<LeituraPeso> interpreta(QByteArray& buffer) const override {
        int fim = -1;
        // The frame ends at the first ETX, CR or LF, whichever comes first.
        for (int i = 0; i < buffer.size(); ++i) {
            const char ch = buffer[i];
            if (ch == ETX || ch == '\r' || ch == '\n') {
                fim = i;
                break;
            }
        }
        if (fim < 0) {
            if (buffer.size() < kMaiorQuadro) return std::nullopt;
            LeituraPeso l = leitura(EstadoPeso::Ilegivel, buffer);
            buffer.clear();
            return l;
        }
        const QByteArray quadro = buffer.left(fim + 1);
        buffer.remove(0, fim + 1);
        // A line ending right after another (CR LF) is no frame.
        QByteArray c = quadro.left(quadro.size() - 1);
        // Only the text after the last STX counts, so noise before it is ignored.
        if (const int stx = c.lastIndexOf(STX); stx >= 0) c = c.mid(stx + 1);
        const QString texto = QString::fromLatin1(c).trimmed().toUpper();
        // An empty frame, such as the LF after CR, is skipped and parsing goes on with the
        // remaining bytes.
        if (texto.isEmpty()) return interpretaResto(buffer);
        if (texto.contains(QStringLiteral("INSTAVEL")) || texto.contains(QStringLiteral("IIIII")))
            return leitura(EstadoPeso::Instavel, quadro);
        if (texto.contains(QStringLiteral("SOBRECARGA")) || texto.contains(QStringLiteral("SSSSS")))
            return leitura(EstadoPeso::Sobrecarga, quadro);
        // An optional minus sign, up to 6 integer digits and up to 3 decimals after "," or ".";
        // the first match in the text is used.
        static const QRegularExpression numero(QStringLiteral("(-?)\\s*(\\d{1,6})(?:[,.](\\d{1,3}))?"));
        const auto m = numero.match(texto);
        if (!m.hasMatch()) return leitura(EstadoPeso::Ilegivel, quadro);
        if (!m.captured(1).isEmpty()) return leitura(EstadoPeso::Negativo, quadro);
        // "PESO:  0,350 KG" gives "0" + "." + "350" + "0" = 0.35. "350 G" gives "350.0" = 350,
        // which the G suffix then turns into 0.35 kg.
        const double kg = (m.captured(2) + u'.' + m.captured(3) + u'0').toDouble();
        // A weight in grams ("350 g") is given in kilograms.
        const bool gramas = texto.mid(m.capturedEnd()).trimmed().startsWith(u'G');
        return leitura(EstadoPeso::Estavel, quadro, gramas ? kg / 1000.0 : kg);
    }

private:
    std::optional<LeituraPeso> interpretaResto(QByteArray& buffer) const {
        // Stops the recursion once the empty frames have consumed the whole buffer.
        if (buffer.isEmpty()) return std::nullopt;
        return interpreta(buffer);
    }
};

}  // namespace

std::unique_ptr<ProtocoloBalanca> protocoloDoModelo(int modelo) {
    // Models with a name but not listed here (LucasTec, Magna…) get no protocol, and ativa then
    // reports the name.
    switch (modelo) {
    case 1:   // Filizola
    case 2:   // Toledo
    case 3:   // Toledo 2090
    case 4:   // Toledo 2180
        return std::make_unique<ProtocoloStxEtx>();
    case 5:   // Urano
    case 10:  // Urano POP
    case 16:  // generic
        return std::make_unique<ProtocoloTexto>();
    default:
        return nullptr;
    }
}

QString nomeModeloBalanca(int modelo) {
    static const char* const nomes[] = {"Nenhuma",  "Filizola", "Toledo",  "Toledo 2090", "Toledo 2180",
                                        "Urano",    "LucasTec", "Magna",   "Digitron",    "Magellan",
                                        "Urano POP", "Lider",   "Rinnert", "Muller",      "Saturno",
                                        "AFTS",     "Genérica", "Libratek"};
    // The 18 names are indexed by model number, 0 to 17; any other number gives an empty string.
    if (modelo < 0 || modelo >= int(std::size(nomes))) return {};
    return QString::fromUtf8(nomes[modelo]);
}

}  // namespace balcora::devices
