#include "data/textos.h"

#include <algorithm>
#include <iterator>

namespace balcora::data {

QString digitoEAN13(const QString& t) {
    // Digits in even positions (2nd, 4th, ...) weigh 3, the others 1.
    int soma = 0;
    for (int i = 0; i < 12 && i < t.size(); ++i) soma += t.at(i).digitValue() * (i % 2 ? 3 : 1);
    return QString::number((10 - soma % 10) % 10);
}

bool validagtin(const QString& codigo) {
    static const int tamanhos[] = {8, 12, 13, 14};
    if (std::find(std::begin(tamanhos), std::end(tamanhos), codigo.size()) == std::end(tamanhos))
        return false;
    for (QChar c : codigo)
        if (!c.isDigit() || c.unicode() > '9') return false;
    // From the right, the digits before the check digit weigh 3, 1, 3, ...
    int soma = 0;
    for (int i = codigo.size() - 2, peso = 3; i >= 0; --i, peso = 4 - peso)
        soma += codigo.at(i).digitValue() * peso;
    return (10 - soma % 10) % 10 == codigo.back().digitValue();
}

}  // namespace balcora::data
