#include "tef/cartao.h"

#include "data/textos.h"

namespace balcora::tef {

const QStringList& bandeirasCartao() {
    static const QStringList kBandeiras{"Visa",        "MasterCard", "AmericanExpress", "Sorocred",
                                        "DinersClub",  "Elo",        "Hipercard",       "Aura",
                                        "Cabal",       "Outros"};
    return kBandeiras;
}

int bandeiraDoNome(const QString& nome) {
    QString n;
    for (const QChar c : data::semacentos(nome).toUpper())
        if (c.isLetter()) n += c;
    if (n.isEmpty()) return -1;
    struct Prefixo {
        const char* texto;
        int indice;
    };
    static const Prefixo kPrefixos[] = {
        {"VISA", 0},     {"MASTER", 1}, {"MAESTRO", 1}, {"AMERICAN", 2}, {"AMEX", 2},
        {"SOROCRED", 3}, {"DINERS", 4}, {"ELO", 5},     {"HIPER", 6},    {"AURA", 7},
        {"CABAL", 8},
    };
    for (const Prefixo& p : kPrefixos)
        if (n.startsWith(QLatin1String(p.texto))) return p.indice;
    return -1;
}

bool validacnpj(const QString& cnpj) {
    const QString d = data::somentenumeros(cnpj);
    if (d.size() != 14) return false;
    if (d.count(d.front()) == d.size()) return false;
    auto digito = [&](int n) {
        // Weights 2..9 from the right, starting again after 9.
        int soma = 0;
        for (int i = n - 1, peso = 2; i >= 0; --i) {
            soma += d[i].digitValue() * peso;
            peso = peso == 9 ? 2 : peso + 1;
        }
        const int resto = soma % 11;
        return resto < 2 ? 0 : 11 - resto;
    };
    return digito(12) == d[12].digitValue() && digito(13) == d[13].digitValue();
}

}  // namespace balcora::tef
