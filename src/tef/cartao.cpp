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

bool validacnpj(const QString& cnpj) { return data::cnpjValido(data::somentenumeros(cnpj)); }

}  // namespace balcora::tef
