// Instalment arithmetic: amounts to the cent, due dates across short months
// and year ends, simple interest, the down payment; the card-charge dialog.
#include <gtest/gtest.h>

#include "closing/pagamentos.h"
#include "closing/parcelas.h"

using namespace balcora::closing;

namespace {

// Comparing whole cents avoids exact equality on doubles.
std::vector<qint64> valores(const std::vector<Parcela>& ps) {
    std::vector<qint64> r;
    for (const Parcela& p : ps) r.push_back(centavos(p.valor));
    return r;
}

std::vector<QDate> datas(const std::vector<Parcela>& ps) {
    std::vector<QDate> r;
    for (const Parcela& p : ps) r.push_back(p.vencimento);
    return r;
}

// 100,00 in 3 rows leaves one cent over 3 × 33,33; monthly plans put it on the last row, plans by
// terms on the first. The terms run 30, 60 and 90 days from 5 March: 4 April, 4 May and 3 June.
TEST(Parcelas, TheCentLeftOverGoesToTheLastMonthlyRowAndToTheFirstRowByTerms) {
    const QDate hoje(2024, 3, 5);
    const auto mensal = planoMensal(100, 3, "CREDIARIO", hoje, QDate(2024, 4, 10), 10, 0);
    EXPECT_EQ(valores(mensal), (std::vector<qint64>{3333, 3333, 3334}));
    EXPECT_EQ(mensal[2].vlnominal, 33.34);
    const auto prazos = planoPrazos(100, 3, 30, 30, 0, "CREDIARIO", hoje);
    EXPECT_EQ(valores(prazos), (std::vector<qint64>{3334, 3333, 3333}));
    EXPECT_EQ(datas(prazos),
              (std::vector<QDate>{QDate(2024, 4, 4), QDate(2024, 5, 4), QDate(2024, 6, 3)}));
    EXPECT_EQ(prazos[0].forma, "CREDIARIO");
}

// At zero interest the cents add up exactly, even when rows outnumber the cents: 0,01 in 12 rows
// still gives 12 rows, so at least 11 of them are zero.
TEST(Parcelas, RowsAlwaysAddUpToTheAmountAndInterest) {
    const QDate hoje(2024, 3, 5);
    for (double valor : {0.01, 0.05, 10.0, 99.99, 100.0, 1234.57}) {
        for (int n : {1, 2, 3, 7, 12}) {
            for (double juro : {0.0, 2.5, 3.0}) {
                const auto m = planoMensal(valor, n, "C", hoje, QDate(2024, 3, 31), 31, juro);
                EXPECT_EQ(int(m.size()), n);
                const auto t = planoPrazos(valor, n, 10, 30, juro, "C", hoje);
                if (juro == 0) {
                    EXPECT_EQ(totalCentavos(m), centavos(valor)) << valor << " / " << n;
                    EXPECT_EQ(totalCentavos(t), centavos(valor)) << valor << " / " << n;
                } else {
                    EXPECT_GE(totalCentavos(m), centavos(valor));
                    EXPECT_GE(totalCentavos(t), centavos(valor));
                }
            }
        }
    }
}

// A due day missing from a month falls on that month's last day and returns to the day asked for
// afterwards; without subsequente, a day already past this month still moves the start to next
// month.
TEST(Parcelas, MonthlyDueDates) {
    struct Caso {
        const char* nome;
        QDate hoje;
        int dia;
        bool subsequente;
        int n;
        std::vector<QDate> esperado;
    };
    const std::vector<Caso> casos = {
        {"day 31 falls on 30 and on February's last day, then 31 again",
         QDate(2023, 12, 10), 31, true, 4,
         {QDate(2024, 1, 31), QDate(2024, 2, 29), QDate(2024, 3, 31), QDate(2024, 4, 30)}},
        {"a common year's February", QDate(2025, 1, 2), 31, false, 2,
         {QDate(2025, 1, 31), QDate(2025, 2, 28)}},
        {"current month, day 5 on the 20th: starts next month", QDate(2024, 3, 20), 5, false, 2,
         {QDate(2024, 4, 5), QDate(2024, 5, 5)}},
        {"current month, day 25 on the 20th: this month", QDate(2024, 3, 20), 25, false, 1,
         {QDate(2024, 3, 25)}},
        {"following month, day 25 on the 20th: next month", QDate(2024, 3, 20), 25, true, 1,
         {QDate(2024, 4, 25)}},
        {"December into the next year", QDate(2024, 12, 3), 10, true, 2,
         {QDate(2025, 1, 10), QDate(2025, 2, 10)}},
    };
    for (const Caso& c : casos) {
        const QDate d0 = primeiroVencimentoMensal(c.hoje, c.dia, c.subsequente);
        EXPECT_EQ(vencimentosMensais(c.hoje, d0, c.dia, c.n), c.esperado) << c.nome;
    }
}

// 14 monthly rows from 15 December 2024 run to 15 January 2026, 13 months later, each exactly one
// month after the one before.
TEST(Parcelas, FourteenInstalmentsFromDecemberNeitherSkipNorRepeatAMonth) {
    const QDate hoje(2024, 12, 1);
    const auto ds = vencimentosMensais(hoje, primeiroVencimentoMensal(hoje, 15, false), 15, 14);
    ASSERT_EQ(ds.size(), 14u);
    EXPECT_EQ(ds.front(), QDate(2024, 12, 15));
    for (std::size_t i = 1; i < ds.size(); ++i) EXPECT_EQ(ds[i], ds[i - 1].addMonths(1)) << i;
    EXPECT_EQ(ds.back(), QDate(2026, 1, 15));
}

TEST(Parcelas, SimpleInterestIsSpreadEvenly) {
    const QDate hoje(2024, 3, 5);
    // 3 % a month: 50,00 for 31 and 61 days gives 1,55 + 3,05 = 4,60.
    const auto m = planoMensal(100, 2, "C", hoje, QDate(2024, 4, 5), 5, 3);
    // 100,00 plus 4,60 of interest is 104,60, split into two equal rows of 52,30.
    EXPECT_EQ(valores(m), (std::vector<qint64>{5230, 5230}));
    // By terms: 30,00 for 30, 60 and 90 days gives 0,90 + 1,80 + 2,70 = 5,40.
    const auto t = planoPrazos(90, 3, 30, 30, 3, "C", hoje);
    // 90,00 plus 5,40 is 95,40, three rows of 31,80; vlnominal keeps the 30,00 share before
    // interest.
    EXPECT_EQ(valores(t), (std::vector<qint64>{3180, 3180, 3180}));
    EXPECT_EQ(t[0].vlnominal, 30);
}

// parcelas counts the down payment as a row: 4 rows are 40,00 now plus 60,00 over 3 instalments of
// 20,00, the first due 10 April.
TEST(Parcelas, DownPaymentThenMonthlyInstalmentsOverTheRest) {
    Plano p;
    p.parcelas = 4;
    p.vencimento_dia = 10;
    p.forma = "CREDIARIO";
    const QDate hoje(2024, 3, 5);
    const QDate d0 = primeiroVencimentoMensal(hoje, 10, true);
    const auto r = planoComEntrada(100, 40, hoje, "DINHEIRO", p, hoje, d0, false, 0);
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0].forma, "DINHEIRO");
    EXPECT_EQ(r[0].vencimento, hoje);
    EXPECT_EQ(valores(r), (std::vector<qint64>{4000, 2000, 2000, 2000}));
    EXPECT_EQ(r[1].vencimento, QDate(2024, 4, 10));
    EXPECT_EQ(r[3].forma, "CREDIARIO");
    // With interest, only the instalments carry it.
    const auto j = planoComEntrada(100, 40, hoje, "DINHEIRO", p, hoje, d0, true, 3);
    EXPECT_EQ(centavos(j[0].valor), 4000);
    EXPECT_GT(totalCentavos(j), 10000);
    // A single-instalment plan keeps the whole amount on the down payment.
    p.parcelas = 1;
    EXPECT_EQ(valores(planoComEntrada(100, 40, hoje, "DINHEIRO", p, hoje, d0, false, 0)),
              (std::vector<qint64>{10000}));
}

// A down payment that covers the amount leaves nothing to divide: one row
// of the amount, never a negative or empty instalment.
TEST(Parcelas, ADownPaymentAtOrAboveTheAmountLeavesNoInstalment) {
    Plano p;
    p.parcelas = 4;
    p.vencimento_dia = 10;
    const QDate hoje(2024, 3, 5);
    const QDate d0 = primeiroVencimentoMensal(hoje, 10, true);
    struct Caso {
        double entrada;
        std::vector<qint64> valores;
    };
    // 100 and 150 both give one row of the amount; at 99,97 the 0,03 left splits into three rows
    // of one cent, and 3 % interest adds nothing visible at that size.
    for (const Caso& c : {Caso{100, {10000}}, Caso{150, {10000}}, Caso{99.97, {9997, 1, 1, 1}}}) {
        const auto r = planoComEntrada(100, c.entrada, hoje, "DINHEIRO", p, hoje, d0, true, 3);
        EXPECT_EQ(valores(r), c.valores) << c.entrada;
        EXPECT_EQ(r[0].forma, "DINHEIRO");
    }
}

// Without a due day the plan counts from today (a day 0 would be the last
// day of the month before).
TEST(Parcelas, APlanWithoutADueDayStartsFromToday) {
    // Setting inicio_parcelamento_mes_atual to 1 with no partida puts the first due date 30 days
    // on (4 April, not 5 April); partida 15 gives today plus 15 days; i.dia becomes that date's
    // day for the following rows.
    const QDate hoje(2024, 3, 5);
    struct Caso {
        const char* nome;
        int subsequente, partida;
        QDate d0;
    };
    for (const Caso& c : {Caso{"current month", 0, 0, hoje}, Caso{"following month", 1, 0, QDate(2024, 4, 4)},
                          Caso{"15 days to the first", 1, 15, QDate(2024, 3, 20)}}) {
        Plano p;
        p.parcelas = 3;
        p.vencimento_dia = 0;
        p.inicio_parcelamento_mes_atual = c.subsequente;
        p.partida = c.partida;
        const InicioMensal i = inicioMensal(p, hoje);
        EXPECT_EQ(i.d0, c.d0) << c.nome;
        EXPECT_EQ(i.dia, c.d0.day()) << c.nome;
        // With a down payment today, the instalments follow on that day.
        const auto r = planoComEntrada(90, 30, hoje, "DINHEIRO", p, hoje, i.d0, false, 0);
        ASSERT_EQ(r.size(), 3u) << c.nome;
        EXPECT_EQ(r[1].vencimento, c.d0) << c.nome;
        EXPECT_EQ(r[2].vencimento, c.d0.addMonths(1)) << c.nome;
    }
}

// de(200, 2.5) gives 5,00 in charges and 205,00 in total. Charges of 10,00 mean a 5 % rate; a
// total of 230,00 means 30,00 in charges at 15 %. A total below the value yields negative charges
// (100 − 200 = −100,00) and an invalid result, and so does a zero value.
TEST(CalculoTaxa, EachFieldRecomputesTheOthers) {
    CalculoTaxa c = CalculoTaxa::de(200, 2.5);
    EXPECT_EQ(centavos(c.vl_encargos), 500);
    EXPECT_EQ(centavos(c.total), 20500);
    c.vl_encargos = 10;
    c.saiEncargos();
    EXPECT_EQ(centavos(c.taxa), 500);
    EXPECT_EQ(centavos(c.total), 21000);
    c.total = 230;
    c.saiTotal();
    EXPECT_EQ(centavos(c.vl_encargos), 3000);
    EXPECT_EQ(centavos(c.taxa), 1500);
    EXPECT_TRUE(c.valido());
    c.total = 100;  // below the value
    c.saiTotal();
    EXPECT_EQ(centavos(c.total), 10000);
    EXPECT_EQ(centavos(c.vl_encargos), -10000);
    EXPECT_FALSE(c.valido());
    EXPECT_FALSE(CalculoTaxa::de(0, 3).valido());
}

}  // namespace
