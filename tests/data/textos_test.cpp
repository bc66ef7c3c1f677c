/*
 * Checks the text helpers used for fixed-width output and for cleaning typed input: zero padding,
 * alignment and centring that cut from a set side when the text is too long, accent removal, digit
 * extraction, a strict true check, and GTIN check digits. Each helper returns exactly the width
 * asked for, and a width of zero or less gives an empty text.
 */
#include "data/textos.h"

#include <gtest/gtest.h>

using namespace balcora::data;

TEST(Padding, KeepsTheWidthExactly) {
    EXPECT_EQ(zerosesquerda(42, 6), "000042");
    // A number wider than the width keeps its rightmost digits.
    EXPECT_EQ(zerosesquerda(1234567, 4), "4567");  // the last digits stay
    EXPECT_EQ(zerosesquerda(0, 3), "000");
    EXPECT_EQ(zerosesquerda(42, 0), "");

    EXPECT_EQ(alinhadireita("AB", 5), "   AB");
    // alinhadireita cuts from the left and alinhaesquerda from the right, so each keeps the end
    // next to its margin.
    EXPECT_EQ(alinhadireita("ABCDEF", 4), "CDEF");
    EXPECT_EQ(alinhadireita("AB", 0), "");
    EXPECT_EQ(alinhaesquerda("AB", 5), "AB   ");
    EXPECT_EQ(alinhaesquerda("ABCDEF", 4), "ABCD");
    EXPECT_EQ(alinhaesquerda("AB", -1), "");

    EXPECT_EQ(espacos(3), "   ");
    EXPECT_EQ(espacos(0), "");
    EXPECT_EQ(espacos(-2), "");
}

// Centred one column right of the middle; a text that fits is never cut.
TEST(Padding, CentralizaSitsOneColumnRightOfTheMiddle) {
    // The spare space goes mostly to the left: "AB" in 6 has 4 spare, 3 before and 1 after. A text
    // too long keeps its middle, cutting less on the left: "ABCDEFGH" in 4 loses one character on
    // the left and three on the right.
    const std::tuple<const char*, int, const char*> casos[] = {
        {"AB", 6, "   AB "},      {"ABC", 6, "   ABC"},    {"ABC", 7, "   ABC "},
        {"ABCD", 9, "   ABCD  "}, {"ÁGUA", 8, "   ÁGUA "}, {"", 3, "   "},
        {"ABCDEF", 6, "ABCDEF"},  {"ABCDE", 6, " ABCDE"},  {"ABCDEF", 7, " ABCDEF"},
        {"ABCDEFGH", 4, "BCDE"},  {"AB", 0, ""},
    };
    for (auto [t, w, esperado] : casos)
        EXPECT_EQ(centraliza(QString::fromUtf8(t), w), QString::fromUtf8(esperado)) << t << w;
}

TEST(Semacentos, LeavesPlainLettersAndSpaces) {
    // Accented letters become plain letters and & becomes E, while quotes, %, +, backtick and
    // acute accent become spaces; hyphen, comma and digits stay.
    const std::pair<const char*, const char*> casos[] = {
        {"ÁGUA & SABÃO", "AGUA E SABAO"},
        {"àâêôûãõáéíóúçü", "aaeouaoaeioucu"},
        {"ÀÂÊÔÛÃÕÁÉÍÓÚÇÜ", "AAEOUAOAEIOUCU"},
        {"D'AVILA \"10%\" +`x´", "D AVILA  10     x "},
        {"A\u0301GUA", "AGUA"},  // accent typed as a combining mark
        {"Pão-de-ló 1,5kg", "Pao-de-lo 1,5kg"},
    };
    for (auto [t, esperado] : casos)
        EXPECT_EQ(semacentos(QString::fromUtf8(t)), QString::fromUtf8(esperado)) << t;
}

TEST(Texts, SomentenumerosAndVerdadeiro) {
    EXPECT_EQ(somentenumeros("(11) 98765-4321"), "11987654321");
    // Only ASCII digits count, so the Arabic-Indic digit is dropped.
    EXPECT_EQ(somentenumeros(QString::fromUtf8("abc ٣")), "");  // Arabic-Indic digit
    for (const char* t : {"TRUE", "true", "True"}) EXPECT_TRUE(verdadeiro(t)) << t;
    // Only "true" in any case is true: not "1", "T", "yes" or a trailing space.
    for (const char* t : {"", "FALSE", "1", "T", "TRUE ", "yes"}) EXPECT_FALSE(verdadeiro(t)) << t;
}

TEST(CheckDigits, Ean13AndGtin) {
    // digitoEAN13 returns the check digit of the first 12 digits as a one-character text.
    EXPECT_EQ(digitoEAN13("789100031550"), "7");
    EXPECT_EQ(digitoEAN13("200012001500"), "5");
    EXPECT_EQ(digitoEAN13("400638133393"), "1");
    EXPECT_EQ(digitoEAN13("000000000000"), "0");
    EXPECT_EQ(digitoEAN13("7891000315507"), "7");  // only the first 12 count

    for (const char* valido :
         {"7891000315507", "2000120015005", "96385074", "036000291452", "17891000315504"})
        EXPECT_TRUE(validagtin(valido)) << valido;
    for (const char* invalido : {"7891000315508", "96385075", "789100031550", "789100031550777", "",
                                 "789100031550A", "7891 00315507", "1234567"})
        EXPECT_FALSE(validagtin(invalido)) << invalido;
    EXPECT_FALSE(validagtin(QString::fromUtf8("٧٨٩١٠٠٠٣١٥٥٠٧")));
}
