// The web services' messages against the official schemas (xmllint), the
// signed voiding and event checked by xmlsec1, the processed files byte for
// byte, and the reading of the authority's answers.
#include "fiscal/mensagens.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTimeZone>

#include "fiscal/assinatura.h"
#include "fiscal/certificado.h"
#include "fiscal/notateste.h"

namespace balcora::fiscal {
namespace {

const QString kChave = "35250111222333000181650010000001231800294897";

class Mensagens : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto& c = fiscalteste::certificados();
        if (!c.erro.isEmpty()) GTEST_SKIP() << qPrintable(c.erro);
        certificado = CertificadoLoja::carregaArquivo(c.pfxModerno, c.senha).certificado;
        ASSERT_TRUE(certificado);
    }

    // Every schema folder that has `esquema` accepts `xml`.
    void valida(const QByteArray& xml, const char* esquema) {
        const QString arquivo = fiscalteste::certificados().pasta->path() + "/mensagem.xml";
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(xml);
        f.close();
        for (const QString& pasta : fiscalteste::pastasEsquemas()) {
            const QString xsd = pasta + "/" + esquema;
            if (!QFile::exists(xsd)) continue;
            QString saida;
            EXPECT_EQ(fiscalteste::roda("xmllint", {"--noout", "--schema", xsd, arquivo}, &saida),
                      0)
                << esquema << "\n"
                << qPrintable(saida) << "\n"
                << xml.constData();
        }
    }

    std::shared_ptr<const CertificadoLoja> certificado;
};

TEST_F(Mensagens, RequestsFollowTheSchemas) {
    valida(consReciNFe(2, "351000000012345"), "consReciNFe_v4.00.xsd");
    valida(consSitNFe(2, kChave), "consSitNFe_v4.00.xsd");
    valida(consStatServ(1, 35), "consStatServ_v4.00.xsd");
    EXPECT_EQ(
        consSitNFe(2, kChave),
        "<consSitNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><tpAmb>2</tpAmb>"
        "<xServ>CONSULTAR</xServ><chNFe>" +
            kChave.toUtf8() + "</chNFe></consSitNFe>");

    const fiscalteste::Nota n = fiscalteste::notaMinima();
    const ResultadoAssinatura a = assinaNFe(n.xml, *certificado);
    ASSERT_TRUE(a.ok()) << qPrintable(a.erro);
    const QByteArray lote = enviNFe(a.xml, 80029489);
    valida(lote, "enviNFe_v4.00.xsd");
    EXPECT_TRUE(lote.contains("<idLote>80029489</idLote><indSinc>1</indSinc><NFe "));
    EXPECT_TRUE(verificaAssinatura(lote).valida);  // the note travels byte for byte

    PedidoInutilizacao p;
    p.cUF = 35;
    p.ano = 2025;
    p.CNPJ = "11.222.333/0001-81";
    p.serie = 1;
    p.nNFIni = p.nNFFin = 12;
    p.xJust = "FALHA NO GERENCIAMENTO DA SEQUENCIA & <outros>";
    EXPECT_EQ(idInutilizacao(p), "ID35251122233300018165001000000012000000012");
    const MensagemAssinada i = inutNFe(p, *certificado);
    ASSERT_TRUE(i.ok()) << qPrintable(i.erro);
    valida(i.xml, "inutNFe_v4.00.xsd");
    EXPECT_TRUE(verificaAssinaturaDe(i.xml, "infInut").valida);
    EXPECT_TRUE(i.xml.contains("&amp; &lt;outros&gt;"));

    EventoCancelamento e;
    e.idLote = 103015250;
    e.cOrgao = 35;
    e.CNPJ = "11222333000181";
    e.chNFe = kChave;
    e.dhEvento = QDateTime(QDate(2025, 1, 15), QTime(10, 30, 15), QTimeZone(-3 * 3600));
    e.nProt = "135250000000001";
    e.xJust = "CLIENTE DESISTIU DA COMPRA";
    const MensagemAssinada c = envEventoCancelamento(e, *certificado);
    ASSERT_TRUE(c.ok()) << qPrintable(c.erro);
    valida(c.xml, "envEventoCancNFe_v1.00.xsd");
    EXPECT_TRUE(verificaAssinaturaDe(c.xml, "infEvento").valida);
    EXPECT_TRUE(
        c.xml.startsWith("<envEvento xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\">"
                         "<idLote>103015250</idLote><evento "));
    EXPECT_TRUE(c.assinado.contains("Id=\"ID110111" + kChave.toUtf8() + "01\""));
    EXPECT_TRUE(c.assinado.contains("<dhEvento>2025-01-15T10:30:15-03:00</dhEvento>"));
}

TEST_F(Mensagens, ProcessedFilesKeepTheSignedDocumentAndAppendTheAnswer) {
    const ResultadoAssinatura a = assinaNFe(fiscalteste::notaMinima().xml, *certificado);
    ASSERT_TRUE(a.ok());
    // An answer whose groups use a prefix: the protocol still stands alone.
    const QByteArray resposta =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><ns2:retEnviNFe "
        "xmlns:ns2=\"http://www.portalfiscal.inf.br/nfe\" "
        "versao=\"4.00\"><ns2:tpAmb>2</ns2:tpAmb><ns2:verAplic>SP_NFCE</"
        "ns2:verAplic><ns2:cStat>104</ns2:cStat>"
        "<ns2:xMotivo>Lote processado</ns2:xMotivo><ns2:cUF>35</ns2:cUF>"
        "<ns2:dhRecbto>2025-01-15T10:30:01-03:00</ns2:dhRecbto><ns2:protNFe "
        "versao=\"4.00\"><ns2:infProt>"
        "<ns2:tpAmb>2</ns2:tpAmb><ns2:verAplic>SP_NFCE</ns2:verAplic><ns2:chNFe>" +
        kChave.toUtf8() +
        "</ns2:chNFe><ns2:dhRecbto>2025-01-15T10:30:01-03:00</"
        "ns2:dhRecbto><ns2:nProt>135250000000001</ns2:nProt>"
        "<ns2:digVal>m9ZrQTKMxv7A1Blnf/nmNGVX+N8=</ns2:digVal><ns2:cStat>100</ns2:cStat>"
        "<ns2:xMotivo>Autorizado o uso da "
        "NF-e</ns2:xMotivo><ns2:cMsg>200</ns2:cMsg><ns2:xMsg>Obrigado</ns2:xMsg></ns2:infProt>"
        "</ns2:protNFe></ns2:retEnviNFe>";
    const RetornoSefaz r = leRetorno(resposta);
    ASSERT_TRUE(r.ok()) << qPrintable(r.erro);
    EXPECT_EQ(r.raiz, "retEnviNFe");
    EXPECT_EQ(r.cStat, 104);
    EXPECT_EQ(r.prot.cStat, 100);
    EXPECT_EQ(r.prot.nProt, "135250000000001");
    EXPECT_EQ(r.prot.chNFe, kChave);
    EXPECT_EQ(r.xMsg, "Obrigado");
    EXPECT_EQ(r.prot.dhRecbto,
              QDateTime(QDate(2025, 1, 15), QTime(10, 30, 1), QTimeZone(-3 * 3600)));

    const QByteArray proc = procNFe(a.xml, r.protXml);
    EXPECT_TRUE(
        proc.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc "
                        "xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
                        "versao=\"4.00\">" +
                        semDeclaracao(a.xml) + "<ns2:protNFe xmlns:ns2="));
    EXPECT_TRUE(proc.endsWith("</ns2:protNFe></nfeProc>"));
    EXPECT_EQ(procNFe(a.xml, r.protXml), proc);  // the same inputs, the same bytes
    EXPECT_TRUE(verificaAssinatura(proc).valida);
    valida(proc, "procNFe_v4.00.xsd");

    // Not an answer of the layout.
    EXPECT_FALSE(leRetorno("<html>erro</html>").ok());
    EXPECT_FALSE(leRetorno("").ok());
}

TEST_F(Mensagens, AnswersOfVoidingAndEventsAreReadFromTheirOwnGroups) {
    const RetornoSefaz i = leRetorno(
        "<retInutNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
        "versao=\"4.00\"><infInut><tpAmb>2</tpAmb>"
        "<verAplic>SIM</verAplic><cStat>102</cStat><xMotivo>Inutilizacao de numero "
        "homologado</xMotivo>"
        "<cUF>35</cUF><nProt>135250000000055</nProt></infInut></retInutNFe>");
    EXPECT_EQ(i.cStat, 102);
    EXPECT_EQ(i.nProt, "135250000000055");
    const RetornoSefaz e = leRetorno(
        "<retEnvEvento xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
        "versao=\"1.00\"><idLote>1</idLote>"
        "<tpAmb>2</tpAmb><verAplic>SIM</verAplic><cOrgao>35</cOrgao><cStat>128</"
        "cStat><xMotivo>Lote</xMotivo>"
        "<retEvento "
        "versao=\"1.00\"><infEvento><tpAmb>2</tpAmb><verAplic>SIM</verAplic><cOrgao>35</cOrgao>"
        "<cStat>135</cStat><xMotivo>Evento "
        "registrado</xMotivo><nProt>135250000000099</nProt></infEvento>"
        "</retEvento></retEnvEvento>");
    EXPECT_EQ(e.cStat, 128);
    EXPECT_EQ(e.eventoCStat, 135);
    EXPECT_EQ(e.eventoNProt, "135250000000099");
    EXPECT_TRUE(e.retEventoXml.startsWith("<retEvento versao=\"1.00\"><infEvento>"));
    EXPECT_EQ(procEventoNFe("<evento/>", e.retEventoXml),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><procEventoNFe "
              "xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
              "versao=\"1.00\"><evento/>" +
                  e.retEventoXml + "</procEventoNFe>");
}

}  // namespace
}  // namespace balcora::fiscal
