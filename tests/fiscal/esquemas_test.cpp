// Schema validation: good notes pass, broken ones give readable errors.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "fiscal/assinatura.h"
#include "fiscal/certificado.h"
#include "fiscal/esquemas.h"
#include "notateste.h"

using namespace balcora::fiscal;

namespace {

// The schema requires the Signature, so the notes checked here are signed.
QByteArray notaAssinada() {
    const auto& c = fiscalteste::certificados();
    if (!c.erro.isEmpty()) return {};
    const CargaCertificado carga = CertificadoLoja::carregaArquivo(c.pfxModerno, c.senha);
    return carga.ok() ? assinaNFe(fiscalteste::notaMinima().xml, *carga.certificado).xml : QByteArray();
}

}  // namespace

TEST(Esquemas, PublicSampleNotesValidate) {
    const QStringList pastas = fiscalteste::pastasEsquemas();
    const QString amostras = fiscalteste::pastaAmostras();
    if (pastas.isEmpty() || amostras.isEmpty())
        GTEST_SKIP() << "needs a schema folder and the public sample notes";
    for (const QString& nome : QDir(amostras).entryList({QStringLiteral("*.xml")})) {
        QFile f(amostras + u'/' + nome);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray xml = f.readAll();
        for (const QString& pasta : pastas) {
            const ResultadoValidacao v = validaEsquema(xml, pasta, DocumentoFiscal::Nota);
            EXPECT_TRUE(v.valido) << qPrintable(nome) << " / " << qPrintable(pasta) << "\n"
                                  << qPrintable(v.texto());
        }
    }
}

TEST(Esquemas, BrokenNotesGiveReadableErrors) {
    const QStringList pastas = fiscalteste::pastasEsquemas();
    if (pastas.isEmpty())
        GTEST_SKIP() << "no NF-e schema folder: run scripts/schemas (npm) or provide ../shared/nfe-schemas";
    const QByteArray boa = notaAssinada();
    ASSERT_FALSE(boa.isEmpty());

    struct Caso {
        const char* nome;
        QByteArray de, para;
        const char* esperado;  // part of the message
    };
    const Caso casos[] = {
        {"cNF of 7 digits", "<cNF>00004711</cNF>", "<cNF>0004711</cNF>", "'cNF'"},
        {"Id without the prefix", "Id=\"NFe", "Id=\"", "'Id'"},
        {"element out of order", "<natOp>VENDA</natOp><mod>65</mod>", "<mod>65</mod><natOp>VENDA</natOp>", "'mod'"},
        {"required field missing", "<vNF>150.00</vNF>", "", "Expected is ( vNF )"},
        {"comma decimal", "<vNF>150.00</vNF>", "<vNF>150,00</vNF>", "'vNF'"},
    };
    for (const QString& pasta : pastas) {
        EXPECT_TRUE(validaEsquema(boa, pasta, DocumentoFiscal::Nota).valido)
            << qPrintable(validaEsquema(boa, pasta, DocumentoFiscal::Nota).texto());
        for (const Caso& k : casos) {
            QByteArray ruim = boa;
            ASSERT_TRUE(ruim.contains(k.de)) << k.nome;
            ruim.replace(k.de, k.para);
            const ResultadoValidacao v = validaEsquema(ruim, pasta, DocumentoFiscal::Nota);
            EXPECT_FALSE(v.valido) << k.nome;
            ASSERT_FALSE(v.erros.isEmpty()) << k.nome;
            EXPECT_TRUE(v.texto().contains(QLatin1String(k.esperado))) << k.nome << ": " << qPrintable(v.texto());
            EXPECT_TRUE(v.erros.first().startsWith(QStringLiteral("linha "))) << qPrintable(v.texto());
            EXPECT_FALSE(v.texto().contains(QStringLiteral("{http"))) << qPrintable(v.texto());
        }
        // A single note is not a batch.
        EXPECT_FALSE(validaEsquema(boa, pasta, DocumentoFiscal::Lote).valido);
    }
}

TEST(Esquemas, MissingSchemaOrUnreadableXml) {
    const ResultadoValidacao semPasta = validaEsquema(fiscalteste::notaMinima().xml,
                                                      QStringLiteral("/nao/existe"), DocumentoFiscal::Nota);
    EXPECT_FALSE(semPasta.valido);
    EXPECT_TRUE(semPasta.texto().contains(QStringLiteral("nfe_v4.00.xsd"))) << qPrintable(semPasta.texto());

    const QStringList pastas = fiscalteste::pastasEsquemas();
    if (pastas.isEmpty()) GTEST_SKIP() << "no NF-e schema folder";
    const ResultadoValidacao malFormado = validaEsquema("<NFe><infNFe>", pastas.first(), DocumentoFiscal::Nota);
    EXPECT_FALSE(malFormado.valido);
    EXPECT_TRUE(malFormado.texto().startsWith(QStringLiteral("XML mal formado"))) << qPrintable(malFormado.texto());
}
