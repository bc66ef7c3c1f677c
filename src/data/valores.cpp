#include "data/valores.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

namespace balcora::data {

ValorInvalido::ValorInvalido(const QString& texto)
    : std::runtime_error(QStringLiteral("'%1' não é um valor válido").arg(texto).toStdString()),
      texto_(texto) {}

namespace {

// A number written out in decimal digits, so that rounding and cutting work
// on the digits the operator sees instead of on the binary value (which for
// 2,675 is a little below the half and for 12345678,915 lies ~1e-9 away).
struct Decimal {
    bool negativo = false;
    std::string inteiro = "0";  // no leading zeros, at least one digit
    std::string fracao;         // digits after the decimal comma

    bool ehZero() const {
        auto zero = [](const std::string& s) {
            return std::all_of(s.begin(), s.end(), [](char c) { return c == '0'; });
        };
        return zero(inteiro) && zero(fracao);
    }
};

// Splits "-123.4500" (the output of std::to_chars in fixed notation).
Decimal deTextoFixo(std::string_view s) {
    Decimal d;
    if (!s.empty() && s.front() == '-') {
        d.negativo = true;
        s.remove_prefix(1);
    }
    const auto ponto = s.find('.');
    d.inteiro = std::string(s.substr(0, ponto));
    d.fracao = ponto == std::string_view::npos ? std::string() : std::string(s.substr(ponto + 1));
    const auto primeiro = d.inteiro.find_first_not_of('0');
    d.inteiro = primeiro == std::string::npos ? "0" : d.inteiro.substr(primeiro);
    return d;
}

// Room for any double in fixed notation (1e308 has 309 digits, the smallest
// subnormal 324 decimals).
constexpr int kBuffer = 400;

// The shortest digits that read back as x: what the operator typed or the
// program computed, without the noise of the binary fraction.
Decimal curto(double x) {
    char buf[kBuffer];
    const auto r = std::to_chars(buf, buf + kBuffer, x, std::chars_format::fixed);
    return deTextoFixo(std::string_view(buf, r.ptr - buf));
}

// x with exactly `casas` decimals, rounded from its exact binary value.
Decimal fixo(double x, int casas) {
    char buf[kBuffer];
    const auto r = std::to_chars(buf, buf + kBuffer, x, std::chars_format::fixed, casas);
    return deTextoFixo(std::string_view(buf, r.ptr - buf));
}

// x reduced to 15 significant digits, the precision at which a double
// still reproduces every decimal typed with that many digits.
Decimal significativos15(double x) {
    char buf[64];
    const auto r =
        std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific, 14);
    const std::string_view s(buf, r.ptr - buf);  // "d.dddddddddddddde+XX"
    const auto e = s.find('e');
    std::string digitos = std::string(s.substr(0, 1)) + std::string(s.substr(2, e - 2));
    int expoente = 0;
    std::from_chars(s.data() + e + 1 + (s[e + 1] == '+'), s.data() + s.size(), expoente);

    Decimal d;
    d.negativo = std::signbit(x);
    if (expoente < 0) {
        d.inteiro = "0";
        d.fracao = std::string(-expoente - 1, '0') + digitos;
    } else if (expoente + 1 >= int(digitos.size())) {
        d.inteiro = digitos + std::string(expoente + 1 - digitos.size(), '0');
    } else {
        d.inteiro = digitos.substr(0, expoente + 1);
        d.fracao = digitos.substr(expoente + 1);
    }
    const auto primeiro = d.inteiro.find_first_not_of('0');
    d.inteiro = primeiro == std::string::npos ? "0" : d.inteiro.substr(primeiro);
    return d;
}

// Keeps `casas` decimals, dropping the rest (padding with zeros).
void corta(Decimal& d, int casas) { d.fracao.resize(casas, '0'); }

// Keeps `casas` decimals, rounding the first dropped digit 5 away from zero.
void arredondaMeioAcima(Decimal& d, int casas) {
    const bool sobe = int(d.fracao.size()) > casas && d.fracao[casas] >= '5';
    corta(d, casas);
    if (!sobe) return;
    for (auto* parte : {&d.fracao, &d.inteiro}) {
        for (auto c = parte->rbegin(); c != parte->rend(); ++c) {
            if (*c != '9') {
                ++*c;
                return;
            }
            *c = '0';
        }
    }
    d.inteiro.insert(d.inteiro.begin(), '1');
}

// Brazilian text: thousands point in every group, decimal comma, a minus
// sign only when something other than zeros is shown, padded on the left to
// `largura` but never cut (a cut amount would be read as another amount).
QString mostra(const Decimal& d, int largura) {
    QString s;
    if (d.negativo && !d.ehZero()) s += '-';
    const int n = int(d.inteiro.size());
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) s += '.';
        s += QChar(d.inteiro[i]);
    }
    if (!d.fracao.empty()) s += ',' + QString::fromLatin1(d.fracao.data(), d.fracao.size());
    return s.rightJustified(largura, ' ');
}

// NaN and infinities never come from the shop's data; shown as they are so
// that the fault is seen rather than passed off as an amount.
QString naoFinito(double x, int largura) { return QString::number(x).rightJustified(largura); }

}  // namespace

// ABNT NBR 5891 on the decimal digits of x. The amount is split into its tens
// and the rest h = (|x| - 10 g) * 10^casas, so that h stays small; h is taken
// to nine decimals, which removes the noise of computed values (1,15 * 3
// gives 3,4499999999999997) while keeping any real digit beyond the half.
// Taking h from the shortest digits of x rather than from binary arithmetic
// keeps large amounts right too: 12345678,915 is 12345678,91499999910... in
// binary, which subtraction and multiplication would leave at 891,4999999.
double arredondaABNT(double x, int casas) {
    if (x == 0 || !std::isfinite(x)) return x == 0 ? 0.0 : x;
    casas = std::clamp(casas, 0, 8);  // h to nine decimals must fit 64 bits
    const double p = std::pow(10.0, casas);
    // From here on the doubles next to x are more than 2/p apart: x is the
    // nearest double to its own rounding.
    if (std::fabs(x) * p >= 0x1p53) return x;

    const Decimal d = curto(std::fabs(x));
    std::uint64_t g = 0;  // the tens of |x|
    std::from_chars(d.inteiro.data(), d.inteiro.data() + d.inteiro.size() - 1, g);
    std::string fracao = d.fracao;
    fracao.resize(std::max<size_t>(fracao.size(), casas + 10), '0');

    // h to nine decimals, counted in units of 1e-9.
    std::uint64_t h = d.inteiro.back() - '0';
    for (int i = 0; i < casas + 9; ++i) h = h * 10 + (fracao[i] - '0');
    if (fracao[casas + 9] >= '5') ++h;

    constexpr std::uint64_t bilhao = 1'000'000'000;
    const std::uint64_t l = h / bilhao;
    const std::uint64_t m = h % bilhao / 10'000'000;  // first two decimals of h
    const std::uint64_t alem = h % 10'000'000;        // what follows them
    std::uint64_t escolhido;
    if (m > 50)
        escolhido = l + 1;
    else if (m < 50)
        escolhido = l;
    else  // exactly on the half (or a hair beyond): to the even digit
        escolhido = (l % 2 == 0 && alem <= 10'000) ? l : l + 1;

    // Whole numbers below 2^53 and the power of ten are exact, so the one
    // division gives the double nearest to the rounded decimal.
    const double r = (double(g) * 10 * p + double(escolhido)) / p;
    if (r == 0) return 0.0;
    return x < 0 ? -r : r;
}

QString Valor2d(double x) {
    if (!std::isfinite(x)) return naoFinito(x, 14);
    return mostra(fixo(arredondaABNT(x, 2), 2), 14);
}

QString Valor3d(double x) {
    if (!std::isfinite(x)) return naoFinito(x, 14);
    Decimal d = significativos15(x);
    arredondaMeioAcima(d, 3);
    return mostra(d, 14);
}

QString Valor4d(double x) {
    if (!std::isfinite(x)) return naoFinito(x, 14);
    Decimal d = significativos15(x);
    arredondaMeioAcima(d, 4);
    return mostra(d, 14);
}

QString Valor5d(double x) {
    if (!std::isfinite(x)) return naoFinito(x, 14);
    return mostra(fixo(arredondaABNT(x, 5), 5), 14);
}

// The text of x is cut three places after the comma, and the two-decimal
// pattern then rounds that third decimal half away from zero: the amount is
// rounded on its third decimal alone, whatever follows it is ignored
// (1,2349 → 1,23; 1,235 → 1,24; 1,2399 → 1,24).
QString ValorCurto2d(double x) {
    if (!std::isfinite(x)) return naoFinito(x, 10);
    Decimal d = significativos15(x);
    corta(d, 3);
    arredondaMeioAcima(d, 2);
    return mostra(d, 10);
}

double LeValor(const QString& texto) {
    if (texto.isEmpty()) return 0;
    std::string s;
    for (QChar c : texto)
        if (c == ',' || c == '-' || (c >= '0' && c <= '9')) s += char(c.unicode());

    // What remains must be [-]digits[,digits] with at least one digit.
    const bool negativo = !s.empty() && s.front() == '-';
    const std::string_view resto = std::string_view(s).substr(negativo ? 1 : 0);
    const auto virgula = resto.find(',');
    const std::string_view inteiro = resto.substr(0, virgula);
    const std::string_view fracao =
        virgula == std::string_view::npos ? std::string_view() : resto.substr(virgula + 1);
    auto soDigitos = [](std::string_view v) {
        return std::all_of(v.begin(), v.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (!soDigitos(inteiro) || !soDigitos(fracao) || inteiro.size() + fracao.size() == 0)
        throw ValorInvalido(texto);

    std::string numero = negativo ? "-" : "";
    numero += inteiro.empty() ? std::string("0") : std::string(inteiro);
    numero += '.';
    numero += fracao.empty() ? std::string("0") : std::string(fracao);
    double valor = 0;
    const auto r = std::from_chars(numero.data(), numero.data() + numero.size(), valor);
    if (r.ec != std::errc() || r.ptr != numero.data() + numero.size()) throw ValorInvalido(texto);
    return valor == 0 ? 0.0 : valor;
}

bool valorAdmissivel(double x) { return std::isfinite(x) && std::fabs(x) < kLimiteValor; }

QString ValorSQL(double x) {
    QString s = Valor5d(x);
    s.remove(' ');
    s.remove('.');
    s.replace(',', '.');
    return s;
}

}  // namespace balcora::data
