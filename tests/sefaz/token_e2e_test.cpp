// The transport with an A3 certificate: the shop's key and certificate on a
// throwaway SoftHSM token, the TLS client authentication done by the token.
// Skipped when softhsm2 or pkcs11-tool is absent.

#include <gtest/gtest.h>
#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <memory>

#include "fiscal/mensagens.h"
#include "fiscal/tokenteste.h"
#include "sefazteste.h"

using namespace balcora;
using namespace balcora::sefaz;
using sefazteste::Ambiente;

namespace {

// Encodes the key as unencrypted PKCS#8 DER through a memory BIO and copies the bytes out before
// BIO_free releases them; if the BIO or the encoding fails, the result is empty.
QByteArray pkcs8Der(EVP_PKEY* chave) {
    BIO* bio = BIO_new(BIO_s_mem());
    QByteArray saida;
    if (bio && i2d_PKCS8PrivateKey_bio(bio, chave, nullptr, nullptr, 0, nullptr, nullptr) == 1) {
        char* dados = nullptr;
        const long n = BIO_get_mem_data(bio, &dados);
        saida = QByteArray(dados, static_cast<int>(n));
    }
    BIO_free(bio);
    return saida;
}

TEST(TransporteToken, StatusRoundTripWithTheKeyOnAToken) {
    // The token is created before the skip checks, so the unique_ptr disposes of it on every exit
    // path.
    std::unique_ptr<fiscalteste::TokenTeste> token(fiscalteste::novoToken());
    if (sefazteste::esquemas().isEmpty()) GTEST_SKIP() << "no NF-e schemas";
    if (!token->pulo.isEmpty()) GTEST_SKIP() << qPrintable(token->pulo);
    ASSERT_TRUE(token->erro.isEmpty()) << qPrintable(token->erro);
    const auto& loja = *sefazteste::certificados().loja;
    // The certificate and key go onto the token under id "01".
    ASSERT_TRUE(token->guarda(loja.der(), pkcs8Der(loja.chave()), QStringLiteral("01")))
        << qPrintable(token->erro);

    // Loads the certificate back from the token by serial number through the SoftHSM module, so
    // the TLS client authentication uses the key held on the token.
    const fiscal::CargaCertificado c =
        fiscal::CertificadoLoja::carregaToken(fiscalteste::kModuloSoftHsm, loja.numeroSerie(), token->pin);
    ASSERT_TRUE(c.ok()) << qPrintable(c.erro);

    Ambiente a;
    TransporteSefaz t(a.transporte(c.certificado));
    const Resposta r = t.envia(Servico::StatusServico, fiscal::consStatServ(2, 35));
    ASSERT_TRUE(r.respondida()) << qPrintable(r.erro);
    // The round trip must give HTTP 200 and status 107.
    EXPECT_EQ(r.http, 200);
    EXPECT_EQ(fiscal::leRetorno(r.conteudo).cStat, 107);
}

}  // namespace
