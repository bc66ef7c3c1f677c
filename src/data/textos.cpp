#include "data/textos.h"

#include <algorithm>
#include <iterator>

namespace balcora::data {

QString espacos(int n) { return QString(std::max(n, 0), ' '); }

QString zerosesquerda(qint64 n, int largura) {
    if (largura <= 0) return {};
    return (QString(largura, '0') + QString::number(n)).right(largura);
}

QString alinhadireita(const QString& t, int largura) {
    if (largura <= 0) return {};
    return (espacos(largura) + t).right(largura);
}

QString alinhaesquerda(const QString& t, int largura) {
    if (largura <= 0) return {};
    return (t + espacos(largura)).left(largura);
}

QString centraliza(const QString& t, int largura) {
    if (largura <= 0) return {};
    // Padded on both sides and read from the middle. The start position
    // lands the text one column right of the exact middle ("AB" in 6 is
    // "   AB "), and the printed layouts are lined up against that.
    const QString s = espacos(largura) + t + espacos(largura);
    const qsizetype inicio = s.size() / 2 - largura / 2;  // counted from 1
    // A text that fits but would lose its last character that way (as wide
    // as the field, or one narrower in an even width) ends at the field's end.
    if (t.size() <= largura && inicio - 1 + largura < largura + t.size())
        return espacos(int(largura - t.size())) + t;
    return s.mid(inicio - 1, largura);
}

QString semacentos(const QString& t) {
    // Printers and the shop's older programs only take plain letters; "&"
    // is spelled out, and characters that break SQL texts, file names or
    // printer commands become spaces.
    static const QString com = QStringLiteral("àâêôûãõáéíóúçüÀÂÊÔÛÃÕÁÉÍÓÚÇÜ&");
    static const QString sem = QStringLiteral("aaeouaoaeioucuAAEOUAOAEIOUCUE");
    static const QString espaco = QStringLiteral("%+'\"`´");
    // Letters typed as a base letter and a combining accent join first.
    QString r = t.normalized(QString::NormalizationForm_C);
    for (QChar& c : r) {
        if (const qsizetype i = com.indexOf(c); i >= 0)
            c = sem.at(i);
        else if (espaco.contains(c))
            c = ' ';
    }
    return r;
}

QString somentenumeros(const QString& t) {
    QString r;
    for (QChar c : t)
        if (c >= '0' && c <= '9') r += c;
    return r;
}

bool verdadeiro(const QString& t) {
    // Flags are kept as the texts "TRUE"/"FALSE"; anything else is false.
    return t.toUpper() == QLatin1String("TRUE");
}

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

namespace {

// Check digit of `digitos` with weights running 2..`maximo` from the right.
int digitoModulo11(QStringView digitos, int maximo) {
    int soma = 0;
    for (qsizetype i = digitos.size() - 1, peso = 2; i >= 0; --i) {
        soma += digitos.at(i).digitValue() * int(peso);
        peso = peso == maximo ? 2 : peso + 1;
    }
    const int resto = soma % 11;
    return resto < 2 ? 0 : 11 - resto;
}

bool documentoValido(const QString& d, int tamanho, int maximo) {
    if (d.size() != tamanho || somentenumeros(d) != d) return false;
    if (d.count(d.front()) == d.size()) return false;
    const QStringView v(d);
    return digitoModulo11(v.left(tamanho - 2), maximo) == d.at(tamanho - 2).digitValue() &&
           digitoModulo11(v.left(tamanho - 1), maximo) == d.at(tamanho - 1).digitValue();
}

}  // namespace

bool cpfValido(const QString& digitos) { return documentoValido(digitos, 11, 11); }
bool cnpjValido(const QString& digitos) { return documentoValido(digitos, 14, 9); }

bool cpfCnpjValido(const QString& texto) {
    for (QChar c : texto)
        if (!c.isDigit() && !QStringLiteral("./- ").contains(c)) return false;
    const QString d = somentenumeros(texto);
    return cpfValido(d) || cnpjValido(d);
}

}  // namespace balcora::data
