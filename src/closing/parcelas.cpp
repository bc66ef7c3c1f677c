/*
 * Reads the shop's instalment plans and turns an amount into dated instalment rows. Monthly dates
 * use a month index (year × 12 + month − 1) that diaDoMes turns back into a date, clamping the day
 * to the month's length. divideMensal splits an amount into equal cent-rounded rows, and
 * aplicaJuroMensal adds simple interest spread evenly over them. planoMensal, planoComEntrada and
 * planoPrazos combine these steps, each bringing the total back to the cent on one row.
 */
#include "closing/parcelas.h"

#include <cmath>

#include "data/valores.h"

namespace balcora::closing {

namespace {

// NULL columns read as 0, false or empty, so a plan with no due day comes out with
// `vencimento_dia` 0.
Plano lePlano(const data::Row& r) {
    Plano p;
    p.codigo = r.value("codigo").toInt();
    p.descricao = r.value("descricao").toString();
    p.parcelas = r.value("parcelas").toInt();
    p.periodo = r.value("periodo").toInt();
    p.partida = r.value("partida").toInt();
    p.forma = r.value("forma").toString();
    p.tipo = r.value("tipo").toInt();
    p.vencimento_dia = r.value("vencimento_dia").toInt();
    p.inicio_parcelamento_mes_atual = r.value("inicio_parcelamento_mes_atual").toInt();
    p.aplicar_juro = r.value("aplicar_juro").toBool();
    p.com_entrada = r.value("com_entrada").toBool();
    return p;
}

// Day `dia` of the month `indice` months after January of year 0, lowered
// to the month's last day.
QDate diaDoMes(int indice, int dia) {
    // Index 24289 is February 2024 (2024 × 12 + 1), so day 31 becomes 29 February 2024; a `dia` of
    // 0 or less steps back into the month before.
    const QDate primeiro(indice / 12, indice % 12 + 1, 1);
    return primeiro.addDays(std::min(dia, primeiro.daysInMonth()) - 1);
}

int indiceMes(const QDate& d) { return d.year() * 12 + d.month() - 1; }

// Rows of `valor` split in `n` equal parts, the cent left over on the last.
std::vector<Parcela> divideMensal(double valor, const std::vector<QDate>& datas,
                                  const QString& forma) {
    const int n = int(datas.size());
    // 100.00 over 3 dates starts each row at 33.33 (9999 cents), and the last row becomes 33.34.
    // Over 200.00 the rows start at 66.67 and the last drops to 66.66, so the correction can be
    // negative.
    const double per = n < 1 ? valor : r2(valor / n);
    std::vector<Parcela> r;
    qint64 soma = 0;
    for (const QDate& d : datas) {
        r.push_back({d, per, forma, 0, per});
        soma += centavos(per);
    }
    if (!r.empty()) {
        r.back().valor = r2(r.back().valor + double(centavos(valor) - soma) / 100);
        r.back().vlnominal = r.back().valor;
    }
    return r;
}

// Simple interest over rows [de, end) spread evenly over them; the cent left
// over to the last row. Returns the interest added.
double aplicaJuroMensal(std::vector<Parcela>& r, std::size_t de, const QDate& hoje,
                        double juro_mensal) {
    if (de >= r.size()) return 0;
    double soma = 0;
    qint64 base = 0;
    for (std::size_t i = de; i < r.size(); ++i) {
        r[i].vl_juro = juro_mensal / 100 * r[i].valor / 30 * hoje.daysTo(r[i].vencimento);
        soma += r[i].vl_juro;
        base += centavos(r[i].valor);
    }
    // The interest is rounded once as a whole, then split equally, so rows due later carry no more
    // of it. Two rows of 100.00 due in 30 and 60 days at 3 % give 3 + 6 = 9.00, each row +4.50.
    const double J = r2(soma);
    const double n = double(r.size() - de);
    qint64 novos = 0;
    for (std::size_t i = de; i < r.size(); ++i) {
        r[i].valor = r2(r[i].valor + J / n);
        novos += centavos(r[i].valor);
    }
    // The last row absorbs the cents lost in splitting, so the rows total the old values plus J
    // exactly.
    r.back().valor = r2(r.back().valor + double(base + centavos(J) - novos) / 100);
    return J;
}

}  // namespace

std::optional<Plano> Plano::busca(data::Database& banco, int codigo) {
    const auto r = banco.selectOne("SELECT * FROM desdobra WHERE codigo=?", {codigo});
    if (!r) return std::nullopt;
    return lePlano(*r);
}

std::vector<Plano> Plano::rapidos(data::Database& banco) {
    std::vector<Plano> r;
    for (const data::Row& row :
         banco.select("SELECT * FROM desdobra WHERE tipo=1 ORDER BY codigo LIMIT 15"))
        r.push_back(lePlano(row));
    return r;
}

std::vector<Plano> Plano::todos(data::Database& banco) {
    std::vector<Plano> r;
    for (const data::Row& row : banco.select("SELECT * FROM desdobra ORDER BY codigo"))
        r.push_back(lePlano(row));
    return r;
}

// The value is first rounded to two places by the ABNT rule, then llround makes whole cents, so
// 0.29, which scales to 28.999…, counts as 29.
qint64 centavos(double valor) { return std::llround(data::arredondaABNT(valor, 2) * 100); }
double r2(double valor) { return data::arredondaABNT(valor, 2); }

double leValor(const QString& texto) {
    try {
        // An amount beyond what the fields show (and cents can count)
        // reads as nothing typed, like a text without a number.
        const double v = r2(data::LeValor(texto));
        return data::valorAdmissivel(v) ? v : 0;
    } catch (const data::ValorInvalido&) {
        return 0;
    }
}

QString textoValor(double valor) { return data::Valor2d(valor).trimmed(); }

QDate primeiroVencimentoMensal(const QDate& hoje, int dia, bool subsequente) {
    return diaDoMes(indiceMes(hoje) + (subsequente ? 1 : 0), dia);
}

QDate propostaVencimento(const QDate& hoje, bool subsequente) {
    return subsequente ? hoje.addDays(30) : hoje;
}

InicioMensal inicioMensal(const Plano& plano, const QDate& hoje) {
    if (!plano.semDiaVencimento())
        return {primeiroVencimentoMensal(hoje, plano.vencimento_dia, plano.subsequente()),
                plano.vencimento_dia};
    // Day 0 would be the last day of the month before: a date already past.
    const QDate d0 = plano.partida > 0 ? hoje.addDays(plano.partida)
                                       : propostaVencimento(hoje, plano.subsequente());
    // The later rows fall on d0's day: today 10 March with `partida` 15 gives 25 March, then the
    // 25th of each month.
    return {d0, d0.day()};
}

std::vector<QDate> vencimentosMensais(const QDate& hoje, const QDate& d0, int dia, int n) {
    // A first date already past (current month, due day before today) starts
    // the series a month later.
    const int inicio = indiceMes(d0) + (d0 < hoje ? 1 : 0);
    std::vector<QDate> r;
    // With today 20 March, d0 on 5 March and day 5, the series starts on 5 April. Only d0's month
    // is used, and the day always comes from `dia`.
    for (int i = 0; i < n; ++i) r.push_back(diaDoMes(inicio + i, dia));
    return r;
}

std::vector<Parcela> planoMensal(double valor, int n, const QString& forma, const QDate& hoje,
                                 const QDate& d0, int dia, double juro_mensal) {
    std::vector<Parcela> r = divideMensal(valor, vencimentosMensais(hoje, d0, dia, std::max(n, 1)), forma);
    if (juro_mensal > 0) aplicaJuroMensal(r, 0, hoje, juro_mensal);
    return r;
}

std::vector<Parcela> planoPrazos(double valor, int n, int partida, int periodo,
                                 double juro_mensal, const QString& forma, const QDate& hoje) {
    n = std::max(n, 1);
    const double base = r2(valor / n);
    std::vector<Parcela> r;
    double J = 0;
    for (int i = 0; i < n; ++i) {
        const int dias = partida + periodo * i;
        // The interest is taken on the base share for each row's own days and left unrounded; the
        // nominal amount stays the base.
        Parcela p{hoje.addDays(dias), base, forma, (juro_mensal / 100 * base / 30) * dias, base};
        J += p.vl_juro;
        r.push_back(p);
    }
    const double parte = r2(J / n);
    for (Parcela& p : r) p.valor = r2(base + parte);
    const qint64 total = centavos(valor + J);
    const qint64 diferenca = total - totalCentavos(r);
    // 100.00 in 3 with no interest gives 33.33 three times (9999 cents against 10000), so the
    // first row becomes 33.34.
    if (diferenca != 0) r.front().valor = r2(r.front().valor + double(diferenca) / 100);
    return r;
}

std::vector<Parcela> planoComEntrada(double valor, double entrada, const QDate& dataEntrada,
                                     const QString& formaEntrada, const Plano& plano,
                                     const QDate& hoje, const QDate& d0, bool juros,
                                     double juro_mensal) {
    const double resto = r2(valor - entrada);
    const int n = plano.parcelas;
    std::vector<Parcela> r{{dataEntrada, r2(entrada), formaEntrada, 0, r2(entrada)}};
    // 300.00 with a down payment of 350.00 gives one row of 300.00. With 100.00 down and a plan of
    // 3, it gives the down payment, then two monthly rows of 100.00.
    if (n < 2 || centavos(resto) <= 0) {
        // No instalment after the down payment (none in the plan, or nothing
        // left to divide): the down payment is the whole amount, never more.
        r.front().valor = r.front().vlnominal = r2(valor);
        return r;
    }
    // Only a plan with a fixed day from 1 to 31 imposes it; otherwise the day comes from the
    // chosen first date.
    const bool diaDoPlano = !plano.perguntaVencimento() && !plano.semDiaVencimento();
    const int dia = diaDoPlano ? plano.vencimento_dia : d0.day();
    for (const Parcela& p : divideMensal(resto, vencimentosMensais(hoje, d0, dia, n - 1), plano.forma))
        r.push_back(p);
    // Starting at row 1 leaves the down payment without interest; the leftover cent lands on the
    // last instalment.
    if (juros && juro_mensal > 0) aplicaJuroMensal(r, 1, hoje, juro_mensal);
    return r;
}

qint64 totalCentavos(const std::vector<Parcela>& parcelas) {
    qint64 t = 0;
    for (const Parcela& p : parcelas) t += centavos(p.valor);
    return t;
}

void gravaPrevia(data::Database& dblocal, const std::vector<Parcela>& parcelas) {
    // The preview is replaced whole; each row's interest is not stored, only its value and nominal
    // amount.
    dblocal.exec("DELETE FROM venda2");
    for (const Parcela& p : parcelas)
        dblocal.insert("venda2", {{"venc", p.vencimento},
                                  {"valor", p.valor},
                                  {"forma", p.forma},
                                  {"vlnominal", p.vlnominal},
                                  {"imprimeadicional", false},
                                  {"imprimecarne", false}});
}

}  // namespace balcora::closing
