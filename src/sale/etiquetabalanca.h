#pragma once
// Labels printed by the shop's scales: 13 digits in EAN-13 form beginning
// with "2", laid out by the mask `sistema.balanca_mascara_leitura`. The
// first "C" of the mask starts the product's scale code, the first "P" the
// weight, the first "T" the total price; the count of each letter is the
// length of its part. The weight is in thousandths of a kilogram, the total
// in cents; the last digit is the check digit.
//
// Pure functions; any thread.

#include <QString>
#include <optional>

namespace balcora::sale {

struct EtiquetaBalanca {
    int codigo = 0;      // the product's `codigo_balanca`
    QString textoCodigo; // the code digits as printed ("00012")
    double peso = 0;     // kg (0 when the mask has no "P")
    double total = 0;    // R$ (0 when the mask has no "T")
};

// The message of a mask that cannot decode a label.
inline constexpr auto kCodificacaoInvalida = "Codificação inválida!";

// Whether `codigo` is a scale label: 13 characters, "2" first, a valid
// EAN-13 check digit.
bool ehEtiquetaBalanca(const QString& codigo);

// Decomposes `etiqueta` with `mascara`. nullopt when the mask is shorter
// than 13 characters or a part holds something other than digits; then
// `erro` (when given) receives kCodificacaoInvalida.
std::optional<EtiquetaBalanca> decodificaEtiqueta(const QString& mascara, const QString& etiqueta,
                                                  QString* erro = nullptr);

}  // namespace balcora::sale
