// The note's signature, its QR code group and schema validation, end to end:
// a note built by hand, signed with a certificate made for the test, checked
// by our verifier, by the xmlsec1 tool and by the official schemas.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <functional>
#include <QFile>
#include <QRegularExpression>

#include "fiscal/assinatura.h"
#include "fiscal/certificado.h"
#include "fiscal/esquemas.h"
#include "fiscal/infnfesupl.h"
#include "fiscal/qrcode.h"
#include "notateste.h"

using namespace balcora::fiscal;
using fiscalteste::certificados;

namespace {

const Csc kCscTeste{QStringLiteral("000001"), QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ")};
const QString kUrlQr = QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode");
const QString kUrlChave = QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/consulta");

class Assinatura : public ::testing::Test {
protected:
    void SetUp() override {
        const auto& c = certificados();
        ASSERT_TRUE(c.erro.isEmpty()) << qPrintable(c.erro);
        const CargaCertificado carga = CertificadoLoja::carregaArquivo(c.pfxModerno, c.senha);
        ASSERT_TRUE(carga.ok()) << qPrintable(carga.erro);
        certificado = carga.certificado;
        QFile ca(c.caPem);
        ASSERT_TRUE(ca.open(QIODevice::ReadOnly));
        caPem = ca.readAll();
    }

    void esperaEsquemaValido(const QByteArray& xml, DocumentoFiscal tipo) {
        const QStringList pastas = fiscalteste::pastasEsquemas();
        if (pastas.isEmpty()) {
            std::cerr << "[ NOTE     ] no NF-e schema folder (scripts/schemas or ../shared/nfe-schemas); "
                         "schema checks skipped\n";
            return;
        }
        for (const QString& pasta : pastas) {
            const ResultadoValidacao v = validaEsquema(xml, pasta, tipo);
            EXPECT_TRUE(v.valido) << qPrintable(pasta) << "\n" << qPrintable(v.texto());
        }
    }

    // xmlsec1's own verification, trusting the test CA only.
    int xmlsec1Verifica(const QByteArray& xml, QString* saida) {
        QFile f(certificados().pasta->path() + QStringLiteral("/verificar.xml"));
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(xml);
        f.close();
        return fiscalteste::roda(QStringLiteral("xmlsec1"),
                                 {"--verify", "--id-attr:Id",
                                  "http://www.portalfiscal.inf.br/nfe:infNFe", "--trusted-pem",
                                  certificados().caPem, f.fileName()},
                                 saida);
    }

    std::shared_ptr<const CertificadoLoja> certificado;
    QByteArray caPem;
};

}  // namespace

TEST_F(Assinatura, SignedNoteValidatesAndVerifiesHereAndWithXmlsec1) {
    const fiscalteste::Nota nota = fiscalteste::notaMinima();
    const ResultadoAssinatura a = assinaNFe(nota.xml, *certificado);
    ASSERT_TRUE(a.ok()) << qPrintable(a.erro);
    EXPECT_EQ(a.digestValue.size(), 28);

    // The form the authority expects: one Reference to infNFe, the fixed
    // algorithms, the signer's certificate alone, nothing between the tags.
    const QString xml = QString::fromUtf8(a.xml);
    EXPECT_TRUE(xml.contains(QStringLiteral("<Reference URI=\"#NFe%1\">").arg(nota.chave)));
    for (const char* alg : {"http://www.w3.org/TR/2001/REC-xml-c14n-20010315",
                            "http://www.w3.org/2000/09/xmldsig#rsa-sha1",
                            "http://www.w3.org/2000/09/xmldsig#enveloped-signature",
                            "http://www.w3.org/2000/09/xmldsig#sha1"})
        EXPECT_TRUE(xml.contains(QLatin1String(alg))) << alg;
    EXPECT_EQ(xml.count(QStringLiteral("<X509Certificate>")), 1);
    EXPECT_TRUE(xml.contains(QStringLiteral("</infNFe><Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\">")));
    EXPECT_FALSE(xml.section(u'\n', 1).trimmed().contains(u'\n')) << "formatting whitespace after the declaration";

    esperaEsquemaValido(a.xml, DocumentoFiscal::Nota);

    const ResultadoVerificacao semCadeia = verificaAssinatura(a.xml);
    EXPECT_TRUE(semCadeia.valida) << qPrintable(semCadeia.erro);
    EXPECT_EQ(semCadeia.id, QStringLiteral("NFe") + nota.chave);
    EXPECT_EQ(semCadeia.certificadoDer, certificado->der());
    EXPECT_EQ(semCadeia.certificadosNaKeyInfo, 1);
    const ResultadoVerificacao comCadeia = verificaAssinatura(a.xml, {caPem});
    EXPECT_TRUE(comCadeia.valida) << qPrintable(comCadeia.erro);

    QString saida;
    EXPECT_EQ(xmlsec1Verifica(a.xml, &saida), 0) << qPrintable(saida);
}

TEST_F(Assinatura, AnyChangeAfterSigningIsCaught) {
    const ResultadoAssinatura a = assinaNFe(fiscalteste::notaMinima().xml, *certificado);
    ASSERT_TRUE(a.ok()) << qPrintable(a.erro);

    struct Caso {
        const char* nome;
        std::function<void(QByteArray&)> muda;
    };
    const Caso casos[] = {
        {"one byte of the total", [](QByteArray& x) { x.replace("<vNF>150.00</vNF>", "<vNF>150.01</vNF>"); }},
        {"one character of the signature value",
         [](QByteArray& x) {
             const qsizetype p = x.indexOf("<SignatureValue>") + 16;
             x[p] = x[p] == 'A' ? 'B' : 'A';
         }},
        {"indentation added inside infNFe", [](QByteArray& x) { x.replace("<ide>", "<ide>\n  "); }},
    };
    for (const Caso& k : casos) {
        QByteArray mudado = a.xml;
        k.muda(mudado);
        ASSERT_NE(mudado, a.xml) << k.nome;
        const ResultadoVerificacao v = verificaAssinatura(mudado, {caPem});
        EXPECT_FALSE(v.valida) << k.nome;
        EXPECT_FALSE(v.erro.isEmpty()) << k.nome;
        QString saida;
        EXPECT_NE(xmlsec1Verifica(mudado, &saida), 0) << k.nome;
    }
}

TEST_F(Assinatura, SignatureOfAnotherElementIsRefused) {
    const ResultadoAssinatura a = assinaNFe(fiscalteste::notaMinima().xml, *certificado);
    ASSERT_TRUE(a.ok());
    QByteArray desviado = a.xml;
    desviado.replace("<Reference URI=\"#NFe", "<Reference URI=\"#XNFe");
    const ResultadoVerificacao v = verificaAssinatura(desviado);
    EXPECT_FALSE(v.valida);
    EXPECT_TRUE(v.erro.contains(QStringLiteral("não se refere"))) << qPrintable(v.erro);

    EXPECT_FALSE(verificaAssinatura(fiscalteste::notaMinima().xml).valida);  // unsigned
    EXPECT_FALSE(verificaAssinatura("<NFe").valida);                         // not XML
}

TEST_F(Assinatura, LegacyCertificateSignsToo) {
    const auto& c = certificados();
    const CargaCertificado legado = CertificadoLoja::carregaArquivo(c.pfxLegado, c.senha);
    ASSERT_TRUE(legado.ok()) << qPrintable(legado.erro);
    const ResultadoAssinatura a = assinaNFe(fiscalteste::notaMinima().xml, *legado.certificado);
    ASSERT_TRUE(a.ok()) << qPrintable(a.erro);
    EXPECT_TRUE(verificaAssinatura(a.xml, {caPem}).valida);
}

TEST_F(Assinatura, OfflineQrCodeIsBuiltAfterSigningFromTheDigest) {
    const fiscalteste::Nota nota = fiscalteste::notaMinima(9, 124);
    const ResultadoAssinatura a = assinaNFe(nota.xml, *certificado);
    ASSERT_TRUE(a.ok()) << qPrintable(a.erro);
    const ResultadoSupl s = adicionaInfNFeSupl(a.xml, kUrlQr, kUrlChave, kCscTeste);
    ASSERT_TRUE(s.ok()) << qPrintable(s.erro);

    // Recompute what the authority will: fields from the note, hash with the CSC.
    const QString campos = nota.chave + QStringLiteral("|2|2|15|150.00|") +
                           QString::fromLatin1(a.digestValue.toLatin1().toHex()) + QStringLiteral("|1");
    const QString hash = QString::fromLatin1(
        QCryptographicHash::hash((campos + kCscTeste.token).toLatin1(), QCryptographicHash::Sha1).toHex().toUpper());
    EXPECT_EQ(s.qrCode, kUrlQr + QStringLiteral("?p=") + campos + u'|' + hash);

    const QString xml = QString::fromUtf8(s.xml);
    EXPECT_TRUE(xml.contains(QStringLiteral("</infNFe><infNFeSupl><qrCode>") + s.qrCode +
                             QStringLiteral("</qrCode><urlChave>") + kUrlChave +
                             QStringLiteral("</urlChave></infNFeSupl><Signature")));
    esperaEsquemaValido(s.xml, DocumentoFiscal::Nota);
    // infNFeSupl is outside the signed part.
    EXPECT_TRUE(verificaAssinatura(s.xml, {caPem}).valida);

    // Adding it again replaces it.
    const ResultadoSupl denovo = adicionaInfNFeSupl(s.xml, kUrlQr, kUrlChave, kCscTeste);
    ASSERT_TRUE(denovo.ok());
    EXPECT_EQ(QString::fromUtf8(denovo.xml).count(QStringLiteral("<infNFeSupl>")), 1);

    EXPECT_FALSE(adicionaInfNFeSupl(nota.xml, kUrlQr, kUrlChave, kCscTeste).ok());  // unsigned
    EXPECT_FALSE(adicionaInfNFeSupl(a.xml, kUrlQr, kUrlChave, Csc{}).ok());         // no CSC
}

TEST_F(Assinatura, OnlineNoteInABatch) {
    const ResultadoAssinatura a = assinaNFe(fiscalteste::notaMinima(1, 125).xml, *certificado);
    ASSERT_TRUE(a.ok());
    const ResultadoSupl s = adicionaInfNFeSupl(a.xml, kUrlQr, kUrlChave, kCscTeste);
    ASSERT_TRUE(s.ok());
    EXPECT_EQ(s.qrCode.count(u'|'), 4);

    QByteArray nota = s.xml;
    nota.remove(0, nota.indexOf("<NFe"));
    const QByteArray lote = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                            "<enviNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">"
                            "<idLote>1</idLote><indSinc>1</indSinc>" +
                            nota.trimmed() + "</enviNFe>";
    esperaEsquemaValido(lote, DocumentoFiscal::Lote);
    EXPECT_TRUE(verificaAssinatura(lote, {caPem}).valida);
}

TEST_F(Assinatura, SampleNoteResignedWithTheTestCertificate) {
    const QString amostras = fiscalteste::pastaAmostras();
    if (amostras.isEmpty()) GTEST_SKIP() << "public sample notes not available";
    QFile f(amostras + QStringLiteral("/nfce_com_qrcode.xml"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray original = f.readAll();

    // As published it was pretty-printed after signing: its own signature fails.
    EXPECT_FALSE(verificaAssinatura(original).valida);

    const ResultadoAssinatura a = assinaNFe(original, *certificado);
    ASSERT_TRUE(a.ok()) << qPrintable(a.erro);
    EXPECT_TRUE(QString::fromUtf8(a.xml).contains(QStringLiteral("</infNFeSupl><Signature")));
    esperaEsquemaValido(a.xml, DocumentoFiscal::Nota);
    EXPECT_TRUE(verificaAssinatura(a.xml, {caPem}).valida);
    QString saida;
    EXPECT_EQ(xmlsec1Verifica(a.xml, &saida), 0) << qPrintable(saida);
}

// Voidings and events carry the same signature over their own group; the
// xmlsec1 tool checks them by that group's Id, and a change is caught.
TEST_F(Assinatura, VoidingAndEventGroupsAreSignedLikeTheNote) {
    const struct {
        const char* elemento;
        QByteArray xml;
    } casos[] = {
        {"infInut",
         "<inutNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">"
         "<infInut Id=\"ID43261234567800019965001000000012000000013\"><tpAmb>2</tpAmb>"
         "<xServ>INUTILIZAR</xServ><cUF>43</cUF><ano>26</ano><CNPJ>12345678000199</CNPJ>"
         "<mod>65</mod><serie>1</serie><nNFIni>12</nNFIni><nNFFin>13</nNFFin>"
         "<xJust>FALHA NO GERENCIAMENTO DA SEQUENCIA</xJust></infInut></inutNFe>"},
        {"infEvento",
         "<envEvento xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\"><idLote>1</idLote>"
         "<evento versao=\"1.00\"><infEvento Id=\"ID1101114326011234567800019965001000000123100004711801\">"
         "<cOrgao>43</cOrgao><tpAmb>2</tpAmb><CNPJ>12345678000199</CNPJ>"
         "<chNFe>43260112345678000199650010000001231000047118</chNFe>"
         "<dhEvento>2026-01-10T10:00:00-03:00</dhEvento><tpEvento>110111</tpEvento>"
         "<nSeqEvento>1</nSeqEvento><verEvento>1.00</verEvento><detEvento versao=\"1.00\">"
         "<descEvento>Cancelamento</descEvento><nProt>143260000000001</nProt>"
         "<xJust>VENDA DESFEITA A PEDIDO DO CLIENTE</xJust></detEvento></infEvento></evento>"
         "</envEvento>"},
    };
    for (const auto& k : casos) {
        const ResultadoAssinatura a = assinaXml(k.xml, k.elemento, *certificado);
        ASSERT_TRUE(a.ok()) << k.elemento << ": " << qPrintable(a.erro);
        const ResultadoVerificacao v = verificaAssinaturaDe(a.xml, k.elemento, {caPem});
        EXPECT_TRUE(v.valida) << k.elemento << ": " << qPrintable(v.erro);
        EXPECT_EQ(v.certificadosNaKeyInfo, 1) << k.elemento;

        QFile f(certificados().pasta->path() + QStringLiteral("/grupo.xml"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(a.xml);
        f.close();
        QString saida;
        EXPECT_EQ(fiscalteste::roda(QStringLiteral("xmlsec1"),
                                    {"--verify", "--id-attr:Id",
                                     QStringLiteral("http://www.portalfiscal.inf.br/nfe:") +
                                         QString::fromLatin1(k.elemento),
                                     "--trusted-pem", certificados().caPem, f.fileName()},
                                    &saida),
                  0)
            << k.elemento << ": " << qPrintable(saida);

        QByteArray mudado = a.xml;
        mudado.replace("<tpAmb>2</tpAmb>", "<tpAmb>1</tpAmb>");
        EXPECT_FALSE(verificaAssinaturaDe(mudado, k.elemento).valida) << k.elemento;
        // A note verifier finds no note in them.
        EXPECT_FALSE(verificaAssinatura(a.xml).valida) << k.elemento;
    }
}
