// The request and response files of the TEF client, and the card data of
// the NFC-e card group.
#include <gtest/gtest.h>

#include "tef/cartao.h"
#include "tef/requisicaotef.h"
#include "tef/retornotef.h"

using namespace balcora::tef;

namespace {

const QDateTime kAgora(QDate(2026, 3, 14), QTime(10, 30, 0));

TEST(RequisicaoTef, TheExactBytesOfASaleOf1234Comma50) {
    RequisicaoTef r;
    r.valor = 1234.5;
    r.rede = "REDECARD";
    r.tipo_operacao = "01";
    r.cnpj_do_usuario = "11.222.333/0001-81";
    EXPECT_EQ(textoRequisicao(r),
              QByteArray("[TEF]\r\n"
                         "operacao=VENDA\r\n"
                         "valor=      1.234,50\r\n"
                         "rede=REDECARD\r\n"
                         "tipo_financiamento=00\r\n"
                         "tipo_operacao=01\r\n"
                         "cnpj_do_usuario=11222333000181\r\n"));
}

TEST(RequisicaoTef, DocumentOnlyWhenGivenNetworkOnlyWhenSetAndTheAmountRoundedByAbnt) {
    RequisicaoTef r;
    r.documento = "000123";
    r.valor = 0.125;  // a half: to the even digit
    r.tipo_financiamento = "02";
    EXPECT_EQ(textoRequisicao(r),
              QByteArray("[TEF]\r\noperacao=VENDA\r\ndocumento=000123\r\nvalor=          0,12\r\n"
                         "tipo_financiamento=02\r\ntipo_operacao=00\r\ncnpj_do_usuario=\r\n"));
    // A network with an accent travels in Windows-1252.
    r.documento.clear();
    r.rede = "ALIMENTAÇÃO";
    EXPECT_TRUE(textoRequisicao(r).contains("rede=ALIMENTA\xC7\xC3O\r\n"));
}

TEST(RetornoTef, ReadTheWayWindowsReadsIniFiles) {
    // Amounts with commas, names in any case, Windows-1252, quotes,
    // comments, a second section, repeated keys and bare LF line ends.
    const QByteArray bytes =
        "; answer of the client\r\n"
        "[OUTRA]\r\nNSU=999\r\n"
        "[tef]\r\n"
        "operacao=VENDA\r\n"
        "valor = 1.234,50 \r\n"
        "nsu=000123456\n"
        "NSU=111\r\n"
        "Codigo_De_Autorizacao=\"A1B2C3\"\r\n"
        "Nome_do_Produto=CR\xC9" "DITO \xC0 VISTA\r\n"
        "Mensagem_ao_operador=TRANSA\xC7\xC3O APROVADA\r\n"
        "data=13/03/2026\r\n"
        "hora=23:59:58\r\n";
    const TRetorno_TEF r = leRetorno(bytes, kAgora);
    EXPECT_EQ(r.operacao, "VENDA");
    EXPECT_DOUBLE_EQ(r.valor, 1234.5);
    EXPECT_EQ(r.NSU, "000123456");
    EXPECT_EQ(r.Codigo_de_autorizacao, "A1B2C3");
    EXPECT_EQ(r.Nome_do_Produto, "CRÉDITO À VISTA");
    EXPECT_EQ(r.Mensagem_ao_operador, "TRANSAÇÃO APROVADA");
    EXPECT_EQ(r.data, QDate(2026, 3, 13));
    EXPECT_EQ(r.hora, QTime(23, 59, 58));
    EXPECT_EQ(r.quando, kAgora);  // missing: now
    EXPECT_TRUE(r.aprovado());
    EXPECT_TRUE(r.rede.isEmpty());
}

TEST(RetornoTef, WithoutTheSectionOrWithGarbageNothingIsApproved) {
    for (const QByteArray& bytes : {QByteArray(), QByteArray("NSU=123\r\n"),
                                    QByteArray("\x00\xFF[TEF\r\nvalor=abc\r\n", 19)}) {
        const TRetorno_TEF r = leRetorno(bytes, kAgora);
        EXPECT_FALSE(r.aprovado()) << bytes.toHex().constData();
        EXPECT_EQ(r.valor, 0);
        EXPECT_EQ(r.data, kAgora.date());
        EXPECT_EQ(r.hora, kAgora.time());
    }
}

TEST(RetornoTef, TheLogSummaryNeverCarriesTheCardNumberOrTheHolder) {
    TRetorno_TEF r;
    r.rede = "CIELO";
    r.NSU = "42";
    r.Codigo_de_autorizacao = "777";
    r.valor = 10;
    r.Numero_do_cartao = "4111111111111111";
    r.nome_do_cliente = "JOSE DA SILVA";
    EXPECT_EQ(r.resumoLog(), "REDE:CIELO NSU:42 AUT:777 R$ 10,00");
}

TEST(CartaoTef, BrandOfTheCardNameTheClientWrites) {
    const std::pair<const char*, int> casos[] = {
        {"VISA", 0},        {"Visa Electron", 0}, {"MASTERCARD", 1}, {"Maestro", 1},
        {"AMEX", 2},        {"American Express", 2}, {"SOROCRED", 3}, {"Diners Club", 4},
        {"ELO DÉBITO", 5},  {"HIPERCARD", 6},     {"Aura", 7},       {"CABAL", 8},
        {"GOODCARD", -1},   {"", -1},
    };
    for (const auto& [nome, indice] : casos) EXPECT_EQ(bandeiraDoNome(nome), indice) << nome;
    EXPECT_EQ(bandeirasCartao().size(), 10);
    EXPECT_EQ(bandeirasCartao().at(kBandeiraOutros), "Outros");
}

TEST(CartaoTef, CnpjByTheFederalRevenueRule) {
    for (const char* bom : {"11.222.333/0001-81", "11222333000181", "60746948000112"})
        EXPECT_TRUE(validacnpj(bom)) << bom;
    for (const char* ruim : {"11.222.333/0001-82", "11222333000118", "1122233300018", "00000000000000",
                             "", "abc"})
        EXPECT_FALSE(validacnpj(ruim)) << ruim;
}

}  // namespace
