// A3 certificates on a token: a throwaway SoftHSM token (tokenteste.h)
// holding the test CA's leaf key, a certificate for it and the CA's
// certificate without a key. Skipped when softhsm2 or pkcs11-tool is absent.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>

#include <openssl/evp.h>
#include <openssl/x509.h>

#include "fiscal/assinatura.h"
#include "fiscal/certificado.h"
#include "notateste.h"
#include "tokenteste.h"

using namespace balcora::fiscal;
using fiscalteste::certificados;
using fiscalteste::roda;

namespace {

using fiscalteste::kModuloSoftHsm;
const QString kSerieToken = QStringLiteral("ABCDEF01");

struct Token {
    std::unique_ptr<fiscalteste::TokenTeste> t;
    QString serieAc;  // the CA's certificate is on the token without its key
    QString erro;
};

QByteArray le(const QString& arquivo) {
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A leaf for the test CA's key with a serial number that has letters, put on
// a fresh token together with that key and the CA's certificate.
Token* fazToken() {
    auto* r = new Token;
    r->t.reset(fiscalteste::novoToken());
    if (!r->t->pulo.isEmpty() || !r->t->erro.isEmpty()) return r;
    const auto& c = certificados();
    if (!c.erro.isEmpty()) {
        r->erro = c.erro;
        return r;
    }
    const QString d = r->t->pasta.path() + u'/';
    const QString ca = QFileInfo(c.caPem).absolutePath() + u'/';
    const QList<QStringList> passos = {
        {"x509", "-req", "-in", ca + "folha.csr", "-CA", ca + "ac.pem", "-CAkey", ca + "ac.key",
         "-set_serial", "0x" + kSerieToken, "-days", "30", "-extfile", ca + "openssl.cnf",
         "-extensions", "folha", "-outform", "DER", "-out", d + "folha.der"},
        {"pkey", "-in", ca + "folha.key", "-outform", "DER", "-out", d + "chave.der"},
        {"x509", "-in", ca + "ac.pem", "-outform", "DER", "-out", d + "ac.der"},
    };
    for (const QStringList& passo : passos) {
        QString saida;
        if (roda(QStringLiteral("openssl"), passo, &saida) != 0) {
            r->erro = QStringLiteral("openssl %1 failed: %2").arg(passo.first(), saida);
            return r;
        }
    }
    if (!r->t->guarda(le(d + "folha.der"), le(d + "chave.der"), QStringLiteral("01")) ||
        !r->t->guarda(le(d + "ac.der"), {}, QStringLiteral("02"))) {
        r->erro = r->t->erro;
        return r;
    }
    QString saida;
    roda(QStringLiteral("openssl"), {"x509", "-in", ca + "ac.pem", "-noout", "-serial"}, &saida);
    r->serieAc = saida.trimmed().section(u'=', 1);
    return r;
}

class CertificadoToken : public ::testing::Test {
protected:
    static Token& token() {
        static Token* t = fazToken();
        return *t;
    }
    static const QByteArray& pin() { return token().t->pin; }
    void SetUp() override {
        if (!token().t->pulo.isEmpty()) GTEST_SKIP() << qPrintable(token().t->pulo);
        ASSERT_TRUE(token().t->erro.isEmpty()) << qPrintable(token().t->erro);
        ASSERT_TRUE(token().erro.isEmpty()) << qPrintable(token().erro);
    }
    static CargaCertificado carrega(const QString& serie, const QByteArray& pin) {
        return CertificadoLoja::carregaToken(kModuloSoftHsm, serie, pin);
    }
};

TEST_F(CertificadoToken, FoundBySerialNumberWrittenAnyWay) {
    for (const QString& serie : {QStringLiteral("ABCDEF01"), QStringLiteral("abcdef01"),
                                 QStringLiteral("00ABCDEF01"), QStringLiteral(" ab:cd:ef:01 ")}) {
        SCOPED_TRACE(qPrintable(serie));
        const CargaCertificado c = carrega(serie, pin());
        ASSERT_TRUE(c.ok()) << qPrintable(c.erro);
        EXPECT_EQ(c.certificado->numeroSerie(), kSerieToken);
        EXPECT_FALSE(c.certificado->titular().isEmpty());
        EXPECT_TRUE(c.certificado->chave());
    }
}

TEST_F(CertificadoToken, TheTokenKeySignsAndTheCertificateVerifies) {
    const CargaCertificado c = carrega(kSerieToken, pin());
    ASSERT_TRUE(c.ok()) << qPrintable(c.erro);
    const QByteArray dados = fiscalteste::notaMinima().xml;
    unsigned char assinatura[512];
    size_t n = sizeof assinatura;
    EVP_MD_CTX* md = EVP_MD_CTX_new();
    ASSERT_EQ(EVP_DigestSignInit(md, nullptr, EVP_sha1(), nullptr, c.certificado->chave()), 1);
    ASSERT_EQ(EVP_DigestSign(md, assinatura, &n,
                             reinterpret_cast<const unsigned char*>(dados.constData()),
                             static_cast<size_t>(dados.size())),
              1);
    EVP_MD_CTX_free(md);

    md = EVP_MD_CTX_new();
    EVP_PKEY* publica = X509_get0_pubkey(c.certificado->x509());
    ASSERT_EQ(EVP_DigestVerifyInit(md, nullptr, EVP_sha1(), nullptr, publica), 1);
    EXPECT_EQ(EVP_DigestVerify(md, assinatura, n,
                               reinterpret_cast<const unsigned char*>(dados.constData()),
                               static_cast<size_t>(dados.size())),
              1);
    EVP_MD_CTX_free(md);
}

TEST_F(CertificadoToken, NoteSignedWithTheTokenKeyVerifiesHereAndWithXmlsec1) {
    const CargaCertificado c = carrega(kSerieToken, pin());
    ASSERT_TRUE(c.ok()) << qPrintable(c.erro);
    const QByteArray nota = fiscalteste::notaMinima().xml;
    const ResultadoAssinatura a = assinaNFe(nota, *c.certificado);
    ASSERT_TRUE(a.erro.isEmpty()) << qPrintable(a.erro);

    // The token holds the same key as the .pfx, and RSA PKCS#1 v1.5 is
    // deterministic: the note is the .pfx's one byte for byte, save the
    // certificate in KeyInfo (the token's has another serial number).
    const CargaCertificado pfx =
        CertificadoLoja::carregaArquivo(certificados().pfxModerno, certificados().senha);
    ASSERT_TRUE(pfx.ok()) << qPrintable(pfx.erro);
    const ResultadoAssinatura s = assinaNFe(nota, *pfx.certificado);
    ASSERT_TRUE(s.erro.isEmpty()) << qPrintable(s.erro);
    QByteArray esperado = s.xml;
    esperado.replace(pfx.certificado->der().toBase64(), c.certificado->der().toBase64());
    EXPECT_EQ(a.xml, esperado);
    EXPECT_EQ(a.digestValue, s.digestValue);

    QFile ca(certificados().caPem);
    ASSERT_TRUE(ca.open(QIODevice::ReadOnly));
    const QByteArray caPem = ca.readAll();
    const ResultadoVerificacao v = verificaAssinatura(a.xml, {caPem});
    EXPECT_TRUE(v.valida) << qPrintable(v.erro);
    EXPECT_EQ(v.certificadoDer, c.certificado->der());
    EXPECT_EQ(v.certificadosNaKeyInfo, 1);

    const auto xmlsec1Verifica = [&](const QByteArray& xml, QString* saida) {
        QFile f(token().t->pasta.path() + QStringLiteral("/assinada.xml"));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return -2;
        f.write(xml);
        f.close();
        return roda(QStringLiteral("xmlsec1"),
                    {"--verify", "--id-attr:Id", "http://www.portalfiscal.inf.br/nfe:infNFe",
                     "--trusted-pem", certificados().caPem, f.fileName()},
                    saida);
    };
    QString saida;
    EXPECT_EQ(xmlsec1Verifica(a.xml, &saida), 0) << qPrintable(saida);

    QByteArray mudado = a.xml;
    ASSERT_TRUE(mudado.contains("<vNF>150.00</vNF>"));
    mudado.replace("<vNF>150.00</vNF>", "<vNF>150.01</vNF>");
    EXPECT_FALSE(verificaAssinatura(mudado, {caPem}).valida);
    EXPECT_NE(xmlsec1Verifica(mudado, &saida), 0) << qPrintable(saida);
}

TEST_F(CertificadoToken, FailuresAreToldWithoutThePin) {
    const QByteArray pinErrado = "97531086";
    struct Caso {
        const char* nome;
        QString modulo, serie;
        QByteArray pin;
        CargaCertificado::Falha falha;
        QString erro;
    };
    const QString semModulo = token().t->pasta.path() + QStringLiteral("/nao-existe.so");
    const Caso casos[] = {
        {"PIN errado", kModuloSoftHsm, kSerieToken, pinErrado, CargaCertificado::PinIncorreto,
         "PIN do token incorreto."},
        {"sem PIN", kModuloSoftHsm, kSerieToken, {}, CargaCertificado::PinIncorreto,
         "O PIN do token não está configurado."},
        {"série desconhecida", kModuloSoftHsm, "DEAD01", pin(),
         CargaCertificado::CertificadoAusente,
         "O certificado de número de série DEAD01 não foi encontrado no token."},
        {"série vazia", kModuloSoftHsm, "", pin(), CargaCertificado::CertificadoAusente,
         "O certificado de número de série  não foi encontrado no token."},
        {"certificado sem chave", kModuloSoftHsm, token().serieAc, pin(),
         CargaCertificado::SemChave,
         "O token não contém a chave privada do certificado de número de série " +
             token().serieAc + "."},
        {"módulo ausente", semModulo, kSerieToken, pin(), CargaCertificado::ModuloAusente,
         "Módulo PKCS#11 do token não encontrado: " + semModulo},
        {"módulo que não é PKCS#11", certificados().caPem, kSerieToken, pin(),
         CargaCertificado::ModuloAusente,
         "Não foi possível carregar o módulo PKCS#11 " + certificados().caPem + "."},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const CargaCertificado c = CertificadoLoja::carregaToken(caso.modulo, caso.serie, caso.pin);
        EXPECT_EQ(c.falha, caso.falha);
        EXPECT_EQ(c.erro, caso.erro);
        EXPECT_FALSE(c.certificado);
        EXPECT_FALSE(c.erro.contains(QString::fromLatin1(pin())));
        EXPECT_FALSE(c.erro.contains(QString::fromLatin1(pinErrado)));
    }
}

TEST_F(CertificadoToken, NoInitializedTokenIsTold) {
    // Another configuration whose token folder is empty: SoftHSM then shows
    // only a blank slot. The module is loaded afresh since no certificate
    // from it is alive.
    const QByteArray antes = qgetenv("SOFTHSM2_CONF");
    QTemporaryDir vazio;
    qputenv("SOFTHSM2_CONF", fiscalteste::configuracaoVazia(vazio.path()).toLocal8Bit());
    const CargaCertificado c = carrega(kSerieToken, pin());
    qputenv("SOFTHSM2_CONF", antes);
    EXPECT_EQ(c.falha, CargaCertificado::SemToken);
    EXPECT_EQ(c.erro, "Nenhum token ou cartão com certificado foi encontrado.");
}

}  // namespace
