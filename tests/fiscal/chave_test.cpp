// The access key, its check digit and the cNF rules.
#include <gtest/gtest.h>

#include "fiscal/chave.h"

using namespace balcora::fiscal;

TEST(ChaveAcesso, CheckDigitCoversEveryRemainderCase) {
    struct Caso {
        const char* prefixo;
        int dv;
    };
    const Caso casos[] = {
        {"5206043300991100250655012000000780026730161", 5},  // sum 644, remainder 6
        {"3525011122233300018165001000000123112345678", 5},  // NFC-e, sum 479
        {"3525011122233300018165001000000124987654321", 1},  // remainder 10 -> 1
        {"1318101792142700012565001000000030988725117", 0},  // remainder 0 -> 0
    };
    for (const Caso& c : casos) EXPECT_EQ(digitoVerificador(QString::fromLatin1(c.prefixo)), c.dv) << c.prefixo;

    // Remainder 1 also gives 0: the remainder-0 prefix with its last digit 2
    // instead of 7 sums 683 = 62 x 11 + 1.
    EXPECT_EQ(digitoVerificador(u"1318101792142700012565001000000030988725112"), 0);

    EXPECT_EQ(digitoVerificador(u"520604330099110025065501200000078002673016"), -1);  // 42 digits
    EXPECT_EQ(digitoVerificador(u"520604330099110025065501200000078002673016X"), -1);
}

TEST(ChaveAcesso, BuiltFromTheNoteFields) {
    CamposChave c;
    c.cUF = 35;
    c.emissao = QDate(2025, 1, 20);
    c.cnpj = QStringLiteral("11.222.333/0001-81");
    c.modelo = 65;
    c.serie = 1;
    c.nNF = 123;
    c.tpEmis = 1;
    c.cNF = QStringLiteral("12345678");
    const QString chave = montaChave(c);
    EXPECT_EQ(chave, QStringLiteral("35250111222333000181650010000001231123456785"));
    EXPECT_TRUE(chaveValida(chave));
    EXPECT_EQ(idNFe(chave), QStringLiteral("NFe35250111222333000181650010000001231123456785"));

    c.nNF = 124;
    c.tpEmis = 9;
    c.cNF = QStringLiteral("87654321");
    EXPECT_EQ(montaChave(c), QStringLiteral("35250111222333000181650010000001249876543211"));

    // Fields that do not fit give no key rather than a wrong one.
    CamposChave ruim = c;
    ruim.nNF = 1000000000;
    EXPECT_TRUE(montaChave(ruim).isEmpty());
    ruim = c;
    ruim.cNF = QStringLiteral("1234567");
    EXPECT_TRUE(montaChave(ruim).isEmpty());
    ruim = c;
    ruim.serie = 1000;
    EXPECT_TRUE(montaChave(ruim).isEmpty());
}

TEST(ChaveAcesso, ValidityChecksLengthDigitsAndCheckDigit) {
    EXPECT_TRUE(chaveValida(u"13181017921427000125650010000000309887251170"));
    // The public samples carry wrong check digits: both must be refused.
    EXPECT_FALSE(chaveValida(u"29181033657677000156650010001654399001654399"));
    EXPECT_FALSE(chaveValida(u"43211105730928000145650010000002401717268120"));
    EXPECT_FALSE(chaveValida(u"1318101792142700012565001000000030988725117"));
    EXPECT_FALSE(chaveValida(u"1318101792142700012565001000000030988725117a"));
}

TEST(CodigoNumerico, RefusedCodes) {
    struct Caso {
        const char* cNF;
        qint64 nNF;
        bool aceito;
    };
    const Caso casos[] = {
        {"00000000", 5, false}, {"11111111", 5, false}, {"99999999", 5, false},
        {"12345678", 5, false}, {"23456789", 5, false}, {"90123456", 5, false},
        {"01234567", 5, false}, {"89012345", 5, false},
        {"00000123", 123, false},  // equal to nNF as numbers
        {"00000123", 124, true},   {"87654321", 5, true},  {"12345679", 5, true},
        {"1234567", 5, false},     {"1234567a", 5, false},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(codigoNumericoAceito(QString::fromLatin1(c.cNF), c.nNF), c.aceito) << c.cNF << " " << c.nNF;
}

TEST(CodigoNumerico, IsTheSaleNumberUnlessRefused) {
    EXPECT_EQ(codigoNumerico(4711, 15), QStringLiteral("00004711"));
    EXPECT_FALSE(codigoNumericoDerivado(4711, 15));

    // Refused sale numbers: equal to nNF, a forbidden sequence, zero, too wide.
    const qint64 recusados[][2] = {{15, 15}, {12345678, 15}, {11111111, 9}, {0, 9}, {123456789, 9}};
    for (const auto& r : recusados) {
        const QString codigo = codigoNumerico(r[0], r[1]);
        EXPECT_TRUE(codigoNumericoAceito(codigo, r[1])) << r[0];
        EXPECT_NE(codigo, QString::number(r[0]).rightJustified(8, u'0'));
        EXPECT_TRUE(codigoNumericoDerivado(r[0], r[1]));
        // Derived from the sale and the note: the same inputs, the same code.
        EXPECT_EQ(codigoNumerico(r[0], r[1]), codigo);
    }
    EXPECT_NE(codigoNumerico(15, 15), codigoNumerico(16, 16));

    // The worked example of the fiscal notes, end to end.
    CamposChave c;
    c.cUF = 35;
    c.emissao = QDate(2025, 1, 15);
    c.cnpj = QStringLiteral("11222333000181");
    c.nNF = 123;
    c.cNF = codigoNumerico(12345678, 123);
    EXPECT_EQ(c.cNF, QStringLiteral("80029489"));
    EXPECT_EQ(montaChave(c), QStringLiteral("35250111222333000181650010000001231800294897"));
}

TEST(ChaveAcesso, StateCodes) {
    EXPECT_EQ(codigoUF(u"SP"), 35);
    EXPECT_EQ(codigoUF(u"rs"), 43);
    EXPECT_EQ(codigoUF(u"BA"), 29);
    EXPECT_EQ(codigoUF(u"DF"), 53);
    EXPECT_EQ(codigoUF(u"XX"), 0);
}
