// The shop key's signatures: what the file service accepts and refuses.
#include "link/assinatura.h"

#include <gtest/gtest.h>

using namespace balcora::link;

namespace {

const QByteArray kChave = "0123456789abcdef0123456789abcdef";
constexpr qint64 kAgora = 1734150108;

TEST(Signature, OnlyTheSameRequestWithTheSameKeyInTimeAndOnceIsValid) {
    using R = VerificadorAssinatura::Resultado;
    const QByteArray corpo = resumohex("%3Cqov%3E");
    struct Caso {
        const char* nome;
        QByteArray cabecalho;
        QByteArray alvo = "/";
        QByteArray resumo;
        QByteArray envio;
        R esperado;
    } casos[] = {
        {"valid", assinapedido(kChave, kAgora, "POST", "/", corpo), "/", corpo, {}, R::Valida},
        {"another key", assinapedido("outra chave qualquer 123", kAgora, "POST", "/", corpo), "/",
         corpo, {}, R::Invalida},
        {"another body", assinapedido(kChave, kAgora, "POST", "/", corpo), "/", resumohex("x"), {},
         R::Invalida},
        {"another target", assinapedido(kChave, kAgora, "POST", "/", corpo), "/?x", corpo, {},
         R::Invalida},
        {"another announcement", assinapedido(kChave, kAgora, "POST", "/", corpo, "4 ab image/png"),
         "/", corpo, "5 ab image/png", R::Invalida},
        {"five minutes old", assinapedido(kChave, kAgora - 300, "POST", "/", corpo), "/", corpo, {},
         R::Valida},
        {"older", assinapedido(kChave, kAgora - 301, "POST", "/", corpo), "/", corpo, {},
         R::ForaDoPrazo},
        {"from the future", assinapedido(kChave, kAgora + 301, "POST", "/", corpo), "/", corpo, {},
         R::ForaDoPrazo},
        {"none", "", "/", corpo, {}, R::Ausente},
        {"malformed", "1734150108 zz 00", "/", corpo, {}, R::Malformada},
    };
    for (const Caso& c : casos) {
        VerificadorAssinatura v(kChave);
        EXPECT_EQ(v.confere(c.cabecalho, "POST", c.alvo, c.resumo, c.envio, kAgora), c.esperado)
            << c.nome;
    }

    VerificadorAssinatura v(kChave);
    const QByteArray a = assinapedido(kChave, kAgora, "GET", "/?q", resumohex(""));
    const QByteArray b = assinapedido(kChave, kAgora, "GET", "/?q", resumohex(""));
    EXPECT_NE(a, b);  // the same request twice in one second: two signatures
    EXPECT_EQ(v.confere(a, "GET", "/?q", resumohex(""), {}, kAgora), R::Valida);
    EXPECT_EQ(v.confere(b, "GET", "/?q", resumohex(""), {}, kAgora), R::Valida);
    EXPECT_EQ(v.confere(a, "GET", "/?q", resumohex(""), {}, kAgora + 10), R::Repetida);
    EXPECT_EQ(v.confere(a, "GET", "/?q", resumohex(""), {}, kAgora + 301), R::ForaDoPrazo);
}

TEST(Signature, AnUploadAnnouncementReadsBack) {
    const AnuncioEnvio a{48211, resumohex("foto"), "image/jpeg"};
    const auto lido = AnuncioEnvio::le(a.texto());
    ASSERT_TRUE(lido.has_value());
    EXPECT_EQ(lido->tamanho, 48211);
    EXPECT_EQ(lido->resumo, a.resumo);
    EXPECT_EQ(lido->tipo, "image/jpeg");
    for (const char* ruim : {"", "12 abc image/png", "-1 " "0000000000000000000000000000000000000000000000000000000000000000 a/b",
                             "x 0000000000000000000000000000000000000000000000000000000000000000 a/b"})
        EXPECT_FALSE(AnuncioEnvio::le(ruim).has_value()) << ruim;
}

}  // namespace
