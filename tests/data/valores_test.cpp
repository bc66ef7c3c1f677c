/*
 * Checks the number helpers: arredondaABNT rounding, fixed-width number texts with a point between
 * thousands and a comma before decimals, a range check, reading typed amounts with LeValor, and
 * ValorSQL's text for SQL. Doubles are compared with EXPECT_EQ, so each rounding must land exactly
 * on the double nearest the decimal result.
 */
#include "data/valores.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace balcora::data;

namespace {

// One rounding case: the input, the decimal places, and the exact double expected.
struct Arredondamento {
    double x;
    int casas;
    double esperado;
};

}  // namespace

TEST(ArredondaABNT, RoundsHalvesToTheEvenDigitUnlessSomethingFollows) {
    // An exact half rounds so the last kept digit is even: 1.985 gives 1.98 and 1.995 gives 2.00.
    // Anything past the half rounds up: 1.98501 gives 1.99.
    const Arredondamento casos[] = {
        {1.985, 2, 1.98},
        {1.995, 2, 2.00},
        {1.98501, 2, 1.99},
        {0.1995, 2, 0.20},
        {2.665, 2, 2.66},
        {1.234, 2, 1.23},
        {1.236, 2, 1.24},
        {0.125, 2, 0.12},
        {0.135, 2, 0.14},
        {2.5, 0, 2},
        {3.5, 0, 4},
        {0.5, 0, 0},
        {1.000005, 5, 1.0},
        {1.000015, 5, 1.00002},
        {4.45, 1, 4.4},
        {4.35, 1, 4.4},
        // A carry past the tens.
        {9.995, 2, 10.0},
        {19.995, 2, 20.0},
        {99999999.995, 2, 100000000.0},
        // What follows the half counts only beyond 0.00001 of the last place.
        {1.98500000001, 2, 1.98},
        {1.9850001, 2, 1.98},
        {1.98500011, 2, 1.99},
    };
    for (const auto& c : casos)
        EXPECT_EQ(arredondaABNT(c.x, c.casas), c.esperado) << c.x << " to " << c.casas;
}

TEST(ArredondaABNT, IsNotFooledByTheBinaryValue) {
    // Rounding follows the decimal typed, not the binary stored: 2.675 is held a little below the
    // half but still counts as a half, and its odd 7 rounds up to 2.68.
    const Arredondamento casos[] = {
        // Stored a little below the half: still a half, and 7 is odd.
        {2.675, 2, 2.68},
        {1.015, 2, 1.02},
        {std::nextafter(2.675, 0.0), 2, 2.68},
        // Computed values carry noise on either side of the half.
        {0.535 * 5, 2, 2.68},  // 2.6750000000000003
        {1.15 * 3, 1, 3.4},    // 3.4499999999999997: the half of 3,45, to even
        {1.15 * 3, 2, 3.45},
        {1.005 * 1000, 2, 1005.0},  // 1004.9999999999999
        // Large amounts, where the binary value is ~1e-9 off the typed one.
        {12345678.905, 2, 12345678.90},
        {12345678.915, 2, 12345678.92},
        {12345678.925, 2, 12345678.92},
        {87654321.005, 2, 87654321.00},
        {87654321.015, 2, 87654321.02},
    };
    for (const auto& c : casos)
        EXPECT_EQ(arredondaABNT(c.x, c.casas), c.esperado) << c.x << " to " << c.casas;
}

TEST(ArredondaABNT, KeepsTheSignAndNeverGivesMinusZero) {
    // Negative values round by their magnitude and keep the sign.
    EXPECT_EQ(arredondaABNT(-1.985, 2), -1.98);
    EXPECT_EQ(arredondaABNT(-2.675, 2), -2.68);
    EXPECT_EQ(arredondaABNT(-12345678.915, 2), -12345678.92);
    // Zero, minus zero and tiny values of either sign all give +0.0; signbit is checked because
    // EXPECT_EQ holds for -0.0 == 0.0.
    for (double zero : {0.0, -0.0, -0.001, 1e-20, -4.9e-324}) {
        const double r = arredondaABNT(zero, 2);
        EXPECT_EQ(r, 0.0) << zero;
        EXPECT_FALSE(std::signbit(r)) << zero;
    }
}

TEST(ArredondaABNT, LeavesValuesWithoutRoomForDecimalsAlone) {
    // Values with no room left for decimals come back unchanged, and NaN stays NaN.
    EXPECT_EQ(arredondaABNT(1e20, 2), 1e20);
    EXPECT_EQ(arredondaABNT(-123456789012345678.0, 5), -123456789012345678.0);
    EXPECT_TRUE(std::isnan(arredondaABNT(std::numeric_limits<double>::quiet_NaN(), 2)));
}

namespace {

struct Formato {
    double x;
    const char* esperado;  // without the padding
};

// Compares each result with its expected text right-justified to largura; a longer expected text
// is not padded, so a result wider than the field is compared in full.
void confere(QString (*formata)(double), int largura, std::initializer_list<Formato> casos) {
    for (const auto& c : casos) {
        const QString texto = QString::fromUtf8(c.esperado);
        EXPECT_EQ(formata(c.x), texto.rightJustified(largura)) << c.x;
    }
}

}  // namespace

TEST(NumberTexts, Valor2dRoundsByAbntAndGroupsThousands) {
    // Valor2d rounds by arredondaABNT to 2 places in a field of 14; minus zero and tiny negatives
    // show 0,00 without a sign.
    confere(Valor2d, 14,
            {
                {0, "0,00"},
                {-0.0, "0,00"},
                {-0.004, "0,00"},
                {100, "100,00"},
                {1234.5, "1.234,50"},
                {-1234.5, "-1.234,50"},
                {1.985, "1,98"},
                {1.995, "2,00"},
                {2.675, "2,68"},
                {999.995, "1.000,00"},
                {100000, "100.000,00"},
                {1234567.891, "1.234.567,89"},
                {99999999.99, "99.999.999,99"},
                // Beyond 14 characters: in full, never cut.
                {99999999999.99, "99.999.999.999,99"},
                {-12345678901.5, "-12.345.678.901,50"},
            });
}

TEST(NumberTexts, Valor3dAnd4dRoundHalvesAwayFromZeroOn15Digits) {
    // Valor3d rounds a half away from zero, 1.0005 to 1,001 and -1.0005 to -1,001, and 0.1 + 0.2
    // still shows 0,300.
    confere(Valor3d, 14,
            {
                {0, "0,000"},
                {-0.0004, "0,000"},
                {1.0005, "1,001"},
                {-1.0005, "-1,001"},
                {2.0004, "2,000"},
                {0.1 + 0.2, "0,300"},
                {1234.5678, "1.234,568"},
                {9999.9995, "10.000,000"},
                {12345678901.2345, "12.345.678.901,235"},
            });
    // Valor4d also rounds a half away from zero: 0.12345 gives 0,1235.
    confere(Valor4d, 14,
            {
                {0, "0,0000"},
                {1.00005, "1,0001"},
                {0.12345, "0,1235"},
                {-3.5, "-3,5000"},
                {-0.00004, "0,0000"},
                {1234567.12345, "1.234.567,1235"},
                {123456789.5, "123.456.789,5000"},
            });
}

TEST(NumberTexts, Valor5dRoundsByAbnt) {
    // Valor5d rounds by arredondaABNT: 1.000005 gives 1,00000 (0 is even) and 1.000015 gives
    // 1,00002.
    confere(Valor5d, 14,
            {
                {0, "0,00000"},
                {1.000005, "1,00000"},
                {1.000015, "1,00002"},
                {-0.000001, "0,00000"},
                {123456.789, "123.456,78900"},
                {-123456.789, "-123.456,78900"},
                {1234567.5, "1.234.567,50000"},
            });
}

TEST(NumberTexts, ValorCurto2dRoundsOnTheThirdDecimalAlone) {
    // ValorCurto2d, in a field of 10, rounds up when the third decimal is 5 or more, whatever
    // follows: 1.2349 gives 1,23 despite the 9, and 0.005 gives 0,01 where arredondaABNT would
    // give 0,00.
    confere(ValorCurto2d, 10,
            {
                {0, "0,00"},
                {1.2349, "1,23"},
                {1.235, "1,24"},
                {1.2399, "1,24"},
                {-1.235, "-1,24"},
                {-0.004, "0,00"},
                {0.005, "0,01"},
                {2.675, "2,68"},
                {999.9951, "1.000,00"},
                {1234567.891, "1.234.567,89"},
            });
}

TEST(NumberTexts, NonFiniteValuesShowAsSuch) {
    // trimmed() drops the padding, leaving the bare "inf" or "nan".
    EXPECT_EQ(Valor2d(std::numeric_limits<double>::infinity()).trimmed(), "inf");
    EXPECT_EQ(Valor3d(std::numeric_limits<double>::quiet_NaN()).trimmed(), "nan");
}

TEST(NumberTexts, AdmissibleValuesAreFiniteAndBelowOneHundredMillion) {
    // An admissible value is finite with magnitude below 1e8; 1e8 itself is refused.
    for (double x : {0.0, -0.0, 99'999'999.999, -99'999'999.999, 1e-300})
        EXPECT_TRUE(valorAdmissivel(x)) << x;
    for (double x : {1e8, -1e8, 1e300, std::numeric_limits<double>::infinity(),
                     -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()})
        EXPECT_FALSE(valorAdmissivel(x)) << x;
}

TEST(LeValor, ReadsScreenTexts) {
    // LeValor reads amounts as typed on screen: points between thousands and spaces are skipped,
    // the comma marks decimals, "R$" is ignored, and an empty text reads as 0.
    const std::pair<const char*, double> casos[] = {
        {"", 0},
        {"0", 0},
        {"-0", 0},
        {"1.234,56", 1234.56},
        {" -12,5 ", -12.5},
        {"R$ 10,00", 10},
        {"0,5", 0.5},
        {",5", 0.5},
        {"5,", 5},
        {"1 000", 1000},
        {"  -1.234,50", -1234.5},
        {"12345678,915", 12345678.915},
    };
    for (auto [texto, valor] : casos) {
        const double lido = LeValor(QString::fromUtf8(texto));
        EXPECT_EQ(lido, valor) << texto;
        // Zero results are checked for their sign, since EXPECT_EQ holds for -0.0 == 0.0.
        if (valor == 0) {
            EXPECT_FALSE(std::signbit(lido)) << texto << " must not read as minus zero";
        }
    }
}

TEST(LeValor, RefusesTextsThatHoldNoNumber) {
    // Even a text made only of digits is refused when it is 400 characters long.
    const QString lixo = QString(400, '9');
    for (const QString& texto :
         {QString("abc"), QString(" "), QString("R$"), QString("-"), QString(","), QString("-,"),
          QString("1,2,3"), QString("12-"), QString("--5"), QString("1-2"), lixo}) {
        try {
            LeValor(texto);
            ADD_FAILURE() << qPrintable(texto) << " was read";
        } catch (const ValorInvalido& e) {
            // ValorInvalido keeps the refused text and repeats it in what().
            EXPECT_EQ(e.texto(), texto);
            EXPECT_NE(QString::fromStdString(e.what()).indexOf(texto), -1);
        }
    }
}

TEST(ValorSQL, WritesFiveDecimalsWithAPoint) {
    // ValorSQL writes five decimals after a point, with no grouping and rounded: 1234567.123456
    // gives 1234567.12346, and -0.000001 gives 0.00000 without a minus.
    const std::pair<double, const char*> casos[] = {
        {1234.5, "1234.50000"},
        {-12.5, "-12.50000"},
        {0, "0.00000"},
        {-0.000001, "0.00000"},
        {1234567.123456, "1234567.12346"},
        {0.000015, "0.00002"},
    };
    for (auto [x, sql] : casos) EXPECT_EQ(ValorSQL(x), sql) << x;
}
