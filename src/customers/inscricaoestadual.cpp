/*
 * Checks Brazilian state registrations and writes them with their state's punctuation.
 * inscricaoValida trims the UF and uppercases it, lets "ISENTO" through for any listed unit and
 * refuses letters. It then reduces the text to its digits with digitos and hands them to one
 * checker per state; SP gets the raw text, because its rural form depends on the leading P. Each
 * checker tests the length and the prefix, then recomputes the check digits from weighted sums
 * built with soma, decrescente and the modulus-11 rules. formataInscricao validates first, so the
 * mask it applies has as many 9s as the digits it receives.
 */
#include "customers/inscricaoestadual.h"

#include <QStringList>
#include <vector>

namespace balcora::customers {

namespace {

using Digitos = std::vector<int>;

// Keeps only digit characters, in their order; "24.12-3" gives 2, 4, 1, 2, 3.
Digitos digitos(const QString& t) {
    Digitos d;
    for (QChar c : t)
        if (c.isDigit()) d.push_back(c.digitValue());
    return d;
}

// Sum of the first pesos.size() digits of `d` from `inicio`, each times its weight.
int soma(const Digitos& d, const std::vector<int>& pesos, size_t inicio = 0) {
    // d.at throws when d is shorter than inicio plus the number of weights, so every checker tests
    // the length first. Example: digits 1, 2, 3 with weights 3, 2 give 1·3 + 2·2 = 7.
    int s = 0;
    for (size_t i = 0; i < pesos.size(); ++i) s += d.at(inicio + i) * pesos[i];
    return s;
}

// Weights n, n-1, ..., 2.
std::vector<int> decrescente(int n) {
    std::vector<int> p;
    // decrescente(n) yields n − 1 weights; decrescente(9) gives eight, one for each digit before a
    // ninth-position check digit.
    for (int i = n; i >= 2; --i) p.push_back(i);
    return p;
}

// The two usual modulus-11 digits: 11 - remainder, 10 and 11 becoming 0 ...
int onzeMenosResto(int s) {
    // Sum 25: 25 % 11 = 3, so the digit is 8. Sum 22: remainder 0 gives 11, which becomes 0. A
    // remainder of 1 gives 10, which also becomes 0.
    const int dv = 11 - s % 11;
    return dv >= 10 ? 0 : dv;
}
// ... or remainders 0 and 1 giving 0.
int restoAteUmZero(int s) {
    // Sum 12: remainder 1, so the digit is 0. Sum 30: remainder 8, so the digit is 3.
    const int r = s % 11;
    return r <= 1 ? 0 : 11 - r;
}

bool comeca(const Digitos& d, std::initializer_list<int> prefixo) {
    // d.at throws if d is shorter than the prefix, which is why each caller tests the size before
    // calling this.
    size_t i = 0;
    for (int p : prefixo)
        if (d.at(i++) != p) return false;
    return true;
}

// One check digit at position `pos` from the digits before it.
bool confere(const Digitos& d, size_t pos, int esperado) { return d.at(pos) == esperado; }

bool ac(const Digitos& d) {
    // 13 digits starting with 01. The check digit at position 11 weighs the 11 digits before it;
    // the one at position 12 weighs 12 digits, the first check digit included.
    if (d.size() != 13 || !comeca(d, {0, 1})) return false;
    return confere(d, 11, onzeMenosResto(soma(d, {4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}))) &&
           confere(d, 12, onzeMenosResto(soma(d, {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2})));
}

bool al(const Digitos& d) {
    if (d.size() != 9 || !comeca(d, {2, 4})) return false;
    // Sum times 10, modulo 11. Example: sum 100 gives 1000 % 11 = 10, and 10 becomes 0.
    const int dv = soma(d, decrescente(9)) * 10 % 11;
    return confere(d, 8, dv == 10 ? 0 : dv);
}

bool ap(const Digitos& d) {
    if (d.size() != 9 || !comeca(d, {0, 3})) return false;
    // The first eight digits, read as one number, choose p (added to the sum) and dd (the digit
    // used when the result is 11). Outside both ranges, both stay 0.
    int base = 0;
    for (int i = 0; i < 8; ++i) base = base * 10 + d[i];
    int p = 0, dd = 0;
    if (base >= 3000001 && base <= 3017000) {
        p = 5;
    } else if (base >= 3017001 && base <= 3019022) {
        p = 9;
        dd = 1;
    }
    int dv = 11 - (p + soma(d, decrescente(9))) % 11;
    if (dv == 10) dv = 0;
    if (dv == 11) dv = dd;
    return confere(d, 8, dv);
}

bool am(const Digitos& d) {
    if (d.size() != 9) return false;
    const int s = soma(d, decrescente(9));
    // Sums under 11 give 11 − sum directly, e.g. sum 7 gives 4; larger sums use the remainder
    // rule.
    return confere(d, 8, s < 11 ? 11 - s : restoAteUmZero(s));
}

bool ba(const Digitos& d) {
    if (d.size() != 8 && d.size() != 9) return false;
    const size_t n = d.size() - 2;  // digits before the two check digits
    // The type digit is the first of 8 digits or the second of 9. Types 6, 7 and 9 use modulus 11;
    // any other uses modulus 10, e.g. remainder 3 gives 7.
    const int tipo = d.size() == 8 ? d[0] : d[1];
    const bool modulo10 = tipo != 6 && tipo != 7 && tipo != 9;
    const auto calcula = [&](int s) {
        if (modulo10) {
            const int r = s % 10;
            return r == 0 ? 0 : 10 - r;
        }
        return restoAteUmZero(s);
    };
    // The second digit comes first, from the base; the first from the base
    // and the second.
    const int segundo = calcula(soma(d, decrescente(int(n) + 1)));
    // The n base digits followed by the second check digit, weighed n+2..2 to get the first check
    // digit.
    Digitos comSegundo(d.begin(), d.begin() + long(n));
    comSegundo.push_back(segundo);
    const int primeiro = calcula(soma(comSegundo, decrescente(int(n) + 2)));
    return d[n] == primeiro && d[n + 1] == segundo;
}

bool nove(const Digitos& d, int (*regra)(int)) {
    // Nine digits; the ninth comes from the first eight, weighed 9..2, under the rule passed in.
    return d.size() == 9 && confere(d, 8, regra(soma(d, decrescente(9))));
}

bool df(const Digitos& d) {
    if (d.size() != 13 || !comeca(d, {0, 7})) return false;
    return confere(d, 11, onzeMenosResto(soma(d, {4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}))) &&
           confere(d, 12, onzeMenosResto(soma(d, {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2})));
}

bool es(const Digitos& d) { return nove(d, restoAteUmZero); }

bool go(const Digitos& d) {
    if (d.size() != 9) return false;
    const int prefixo = d[0] * 10 + d[1];
    // Only the two-digit prefixes 10, 11 and 15 and the range 20..29 are accepted.
    if (prefixo != 10 && prefixo != 11 && prefixo != 15 && (prefixo < 20 || prefixo > 29)) return false;
    int base = 0;
    for (int i = 0; i < 8; ++i) base = base * 10 + d[i];
    // This single base accepts 0 or 1 as its check digit, with no computation.
    if (base == 11094402) return d[8] == 0 || d[8] == 1;
    const int r = soma(d, decrescente(9)) % 11;
    int dv = 11 - r;
    if (r == 0) dv = 0;
    // Remainder 1 gives 1 only for a base inside this range, and 0 for any other base.
    if (r == 1) dv = base >= 10103105 && base <= 10119997 ? 1 : 0;
    return confere(d, 8, dv);
}

bool ma(const Digitos& d) { return d.size() == 9 && comeca(d, {1, 2}) && nove(d, restoAteUmZero); }

bool mt(Digitos d) {
    if (d.size() > 11 || d.size() < 9) return false;
    while (d.size() < 11) d.insert(d.begin(), 0);
    return confere(d, 10, restoAteUmZero(soma(d, {3, 2, 9, 8, 7, 6, 5, 4, 3, 2})));
}

bool ms(const Digitos& d) {
    if (d.size() != 9 || !(comeca(d, {2, 8}) || comeca(d, {5, 0}))) return false;
    const int r = soma(d, decrescente(9)) % 11;
    // Remainder 1 gives 11 − 1 = 10, which is above 9, so it becomes 0, as remainder 0 does.
    const int dv = r == 0 ? 0 : (11 - r > 9 ? 0 : 11 - r);
    return confere(d, 8, dv);
}

bool mg(const Digitos& d) {
    if (d.size() != 13) return false;
    // First digit: a zero after the municipality, the digits times 1, 2,
    // 1, 2 ..., the digits of the products summed; what it lacks to the next ten.
    Digitos base(d.begin(), d.begin() + 3);
    base.push_back(0);
    base.insert(base.end(), d.begin() + 3, d.begin() + 11);
    int s = 0;
    for (size_t i = 0; i < base.size(); ++i) {
        const int p = base[i] * (i % 2 == 0 ? 1 : 2);
        s += p / 10 + p % 10;
    }
    const int primeiro = (10 - s % 10) % 10;
    if (d[11] != primeiro) return false;
    // The second check digit weighs all 12 digits before it, the first check digit included.
    return confere(d, 12, restoAteUmZero(soma(d, {3, 2, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2})));
}

bool pa(const Digitos& d) {
    return d.size() == 9 && (comeca(d, {1, 5}) || comeca(d, {7, 5})) && nove(d, restoAteUmZero);
}

bool pr(const Digitos& d) {
    if (d.size() != 10) return false;
    // Two check digits: the ninth from the eight digits before it, the tenth from nine digits, the
    // ninth included.
    return confere(d, 8, restoAteUmZero(soma(d, {3, 2, 7, 6, 5, 4, 3, 2}))) &&
           confere(d, 9, restoAteUmZero(soma(d, {4, 3, 2, 7, 6, 5, 4, 3, 2})));
}

bool pe(const Digitos& d) {
    if (d.size() == 9)
        return confere(d, 7, restoAteUmZero(soma(d, decrescente(8)))) &&
               confere(d, 8, restoAteUmZero(soma(d, decrescente(9))));
    if (d.size() == 14) {  // the register before eFisco
        int dv = 11 - soma(d, {5, 4, 3, 2, 1, 9, 8, 7, 6, 5, 4, 3, 2}) % 11;
        // Results 10 and 11 become 0 and 1.
        if (dv > 9) dv -= 10;
        return confere(d, 13, dv);
    }
    return false;
}

bool rj(const Digitos& d) {
    return d.size() == 8 && confere(d, 7, restoAteUmZero(soma(d, {2, 7, 6, 5, 4, 3, 2})));
}

bool rn(const Digitos& d) {
    if ((d.size() != 9 && d.size() != 10) || !comeca(d, {2, 0})) return false;
    const size_t n = d.size() - 1;
    // With 9 or 10 digits, the n digits before the last are weighed n+1..2, then the sum is taken
    // times 10, modulo 11.
    const int dv = soma(d, decrescente(int(n) + 1)) * 10 % 11;
    return confere(d, n, dv == 10 ? 0 : dv);
}

bool rs(const Digitos& d) {
    return d.size() == 10 && confere(d, 9, onzeMenosResto(soma(d, {2, 9, 8, 7, 6, 5, 4, 3, 2})));
}

bool ro(const Digitos& d) {
    const auto calcula = [](int s) {
        const int dv = 11 - s % 11;
        return dv >= 10 ? dv - 10 : dv;
    };
    if (d.size() == 14) return confere(d, 13, calcula(soma(d, {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2})));
    // Only digits 3..7 count here, weighed 6..2 through soma's inicio of 3; the 14-digit form
    // weighs its first 13 digits.
    if (d.size() == 9) return confere(d, 8, calcula(soma(d, {6, 5, 4, 3, 2}, 3)));  // after the municipality
    return false;
}

bool rr(const Digitos& d) {
    // Weights 1..8; the check digit is the remainder of the sum divided by 9.
    return d.size() == 9 && comeca(d, {2, 4}) && confere(d, 8, soma(d, {1, 2, 3, 4, 5, 6, 7, 8}) % 9);
}

bool sp(const QString& texto) {
    // The rural flag is read from the raw text, before digitos drops the letter.
    const bool rural = texto.startsWith(u'P', Qt::CaseInsensitive);
    const Digitos d = digitos(texto);
    if (d.size() != 12) return false;
    // Remainder 10 becomes 0; e.g. sum 21 gives 21 % 11 = 10, then 0.
    const auto calcula = [](int s) { return s % 11 % 10; };
    if (!confere(d, 8, calcula(soma(d, {1, 3, 4, 5, 6, 7, 8, 10})))) return false;
    // Rural registrations are checked only at position 8.
    return rural || confere(d, 11, calcula(soma(d, {3, 2, 10, 9, 8, 7, 6, 5, 4, 3, 2})));
}

bool to(const Digitos& d) {
    if (d.size() == 9) return confere(d, 8, restoAteUmZero(soma(d, decrescente(9))));
    if (d.size() != 11) return false;
    // Digits 2 and 3 form the type (01, 02, 03 or 99). They are left out, and the eight remaining
    // digits are weighed 9..2.
    const int tipo = d[2] * 10 + d[3];
    if (tipo != 1 && tipo != 2 && tipo != 3 && tipo != 99) return false;
    Digitos sem{d[0], d[1], d[4], d[5], d[6], d[7], d[8], d[9]};
    return confere(d, 10, restoAteUmZero(soma(sem, decrescente(9))));
}

// A mask: '9' takes the next digit, any other character is written as it is.
QString mascara(const Digitos& d, const char* m) {
    QString s;
    size_t i = 0;
    // d.at throws if the mask has more 9s than there are digits. Example: digits 12345678 with
    // "99.999.99-9" give "12.345.67-8".
    for (const char* c = m; *c; ++c) s += *c == '9' ? QChar(u'0' + d.at(i++)) : QChar::fromLatin1(*c);
    return s;
}

const char* mascaraDe(const QString& uf, size_t n) {
    if (uf == "AC") return "99.999.999/999-99";
    if (uf == "AM" || uf == "GO") return "99.999.999-9";
    if (uf == "BA") return n == 8 ? "999999-99" : "9999999-99";
    if (uf == "CE" || uf == "PB" || uf == "RR" || uf == "SE") return "99999999-9";
    if (uf == "DF") return "99999999999-99";
    if (uf == "ES") return "999.999.99-9";
    if (uf == "MT") return "9999999999-9";
    if (uf == "MG") return "999.999.999/9999";
    if (uf == "PA") return "99-999999-9";
    if (uf == "PR") return "99999999-99";
    if (uf == "PE") return n == 9 ? "9999999-99" : "99.9.999.9999999-9";
    if (uf == "RJ") return "99.999.99-9";
    if (uf == "RN") return n == 9 ? "99.999.999-9" : "99.9.999.999-9";
    if (uf == "RS") return "999/9999999";
    if (uf == "RO") return n == 9 ? "999.99999-9" : "9999999999999-9";
    if (uf == "SC") return "999.999.999";
    if (uf == "SP") return "999.999.999.999";
    // formataInscricao turns nullptr into a mask of only 9s, so the digits come out without
    // punctuation.
    return nullptr;  // AL, AP, MA, MS, PI, TO: the digits alone
}

}  // namespace

const QStringList& unidadesFederativas() {
    // Built once on the first call; every call returns the same list.
    static const QStringList ufs = {"AC", "AL", "AM", "AP", "BA", "CE", "DF", "ES", "GO",
                                    "MA", "MG", "MS", "MT", "PA", "PB", "PE", "PI", "PR",
                                    "RJ", "RN", "RO", "RR", "RS", "SC", "SE", "SP", "TO"};
    return ufs;
}

bool inscricaoValida(const QString& ieTexto, const QString& ufTexto) {
    const QString uf = ufTexto.trimmed().toUpper();
    const QString ie = ieTexto.trimmed();
    if (!unidadesFederativas().contains(uf) || ie.isEmpty()) return false;
    // Any letter case of "ISENTO" passes, but only once the UF is in the list.
    if (ie.compare(QLatin1String("ISENTO"), Qt::CaseInsensitive) == 0) return true;
    for (QChar c : ie)  // punctuation only, besides the digits (and SP's rural "P")
        if (c.isLetter() && !(uf == "SP" && c.toUpper() == u'P' && ie.startsWith(c))) return false;
    // SP takes the whole text, because its check depends on the leading P.
    if (uf == "SP") return sp(ie);
    const Digitos d = digitos(ie);
    // Text with no digit at all fails for every state.
    if (d.empty()) return false;
    if (uf == "AC") return ac(d);
    if (uf == "AL") return al(d);
    if (uf == "AP") return ap(d);
    if (uf == "AM") return am(d);
    if (uf == "BA") return ba(d);
    // These four units share the nine-digit rule with onzeMenosResto.
    if (uf == "CE" || uf == "PB" || uf == "PI" || uf == "SE") return nove(d, onzeMenosResto);
    if (uf == "DF") return df(d);
    if (uf == "ES") return es(d);
    if (uf == "GO") return go(d);
    if (uf == "MA") return ma(d);
    if (uf == "MT") return mt(d);
    if (uf == "MS") return ms(d);
    if (uf == "MG") return mg(d);
    if (uf == "PA") return pa(d);
    if (uf == "PR") return pr(d);
    if (uf == "PE") return pe(d);
    if (uf == "RJ") return rj(d);
    if (uf == "RN") return rn(d);
    if (uf == "RS") return rs(d);
    if (uf == "RO") return ro(d);
    if (uf == "RR") return rr(d);
    if (uf == "SC") return nove(d, restoAteUmZero);
    if (uf == "TO") return to(d);
    return false;
}

QString formataInscricao(const QString& ieTexto, const QString& ufTexto) {
    const QString ie = ieTexto.trimmed();
    const QString uf = ufTexto.trimmed().toUpper();
    // Invalid text and "ISENTO" come back trimmed and uppercased, with no mask.
    if (!inscricaoValida(ie, uf) || ie.compare(QLatin1String("ISENTO"), Qt::CaseInsensitive) == 0)
        return ie.toUpper();
    Digitos d = digitos(ie);
    // Rural SP: "P-" followed by the 12 digits laid out as 99999999.9/999.
    if (uf == "SP" && ie.startsWith(u'P', Qt::CaseInsensitive)) return "P-" + mascara(d, "99999999.9/999");
    if (uf == "MT") {
        while (d.size() < 11) d.insert(d.begin(), 0);
    }
    const char* m = mascaraDe(uf, d.size());
    return m ? mascara(d, m) : mascara(d, std::string(d.size(), '9').c_str());
}

}  // namespace balcora::customers
