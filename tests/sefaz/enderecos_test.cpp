// The web-service addresses by state and environment, their overrides in
// "webservices.xml", and the SOAP envelope the transport writes and reads.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "sefaz/enderecos.h"
#include "sefaz/transporte.h"

using namespace balcora::sefaz;

namespace {

// ASSERT_TRUE in a void helper returns only from grava, so a failed open marks the test failed but
// lets it go on with no file written, which the lookups then see as an absent file.
void grava(const QString& caminho, const QByteArray& dados) {
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(dados);
}

// The 27 state codes; the exhaustive test below tries each of them in environments 1 and 2.
const QStringList kUfs = {"AC", "AL", "AM", "AP", "BA", "CE", "DF", "ES", "GO", "MA", "MG", "MS", "MT", "PA",
                          "PB", "PE", "PI", "PR", "RJ", "RN", "RO", "RR", "RS", "SC", "SE", "SP", "TO"};

}  // namespace

// RS answers for itself in both environments; a lower-case "ba" is still found and maps to the
// SVRS hosts; SP keeps its own host, where the consult path differs from the RS layout.
TEST(Enderecos, RioGrandeDoSulEOsEstadosDaSvrs) {
    struct Caso {
        const char* uf;
        int tpAmb;
        const char* autorizador;
        const char* autorizacao;
        const char* consulta;
    } casos[] = {
        {"RS", 2, "RS", "https://nfce-homologacao.sefazrs.rs.gov.br/ws/NfeAutorizacao/NFeAutorizacao4.asmx",
         "https://nfce-homologacao.sefazrs.rs.gov.br/ws/NfeConsulta/NfeConsulta4.asmx"},
        {"RS", 1, "RS", "https://nfce.sefazrs.rs.gov.br/ws/NfeAutorizacao/NFeAutorizacao4.asmx",
         "https://nfce.sefazrs.rs.gov.br/ws/NfeConsulta/NfeConsulta4.asmx"},
        {"ba", 1, "SVRS", "https://nfce.svrs.rs.gov.br/ws/NfeAutorizacao/NFeAutorizacao4.asmx",
         "https://nfce.svrs.rs.gov.br/ws/NfeConsulta/NfeConsulta4.asmx"},
        {"SP", 2, "SP", "https://homologacao.nfce.fazenda.sp.gov.br/ws/NFeAutorizacao4.asmx",
         "https://homologacao.nfce.fazenda.sp.gov.br/ws/NFeConsultaProtocolo4.asmx"},
    };
    for (const Caso& c : casos) {
        // Tags every failure in the loop with the row's state, so a mismatch names its row.
        SCOPED_TRACE(c.uf);
        const EnderecosSefaz e = enderecosPadrao(QLatin1String(c.uf), c.tpAmb);
        EXPECT_EQ(e.autorizador, QLatin1String(c.autorizador));
        EXPECT_EQ(e.servico(Servico::Autorizacao).url, QLatin1String(c.autorizacao));
        EXPECT_EQ(e.servico(Servico::ConsultaProtocolo).url, QLatin1String(c.consulta));
        // The SOAP action is the namespace root, the service's WSDL name and its operation, so
        // consult yields the same action whichever host serves the state.
        EXPECT_EQ(e.servico(Servico::ConsultaProtocolo).acao(),
                  "http://www.portalfiscal.inf.br/nfe/wsdl/NFeConsultaProtocolo4/nfeConsultaNF");
    }
    // A state served by SVRS keeps its own QR-code and consult addresses.
    EXPECT_EQ(enderecosPadrao("BA", 1).urlQrCode, "http://nfe.sefaz.ba.gov.br/servicos/nfce/qrcode.aspx");
    // The default consult address is stored without a scheme.
    EXPECT_EQ(enderecosPadrao("RS", 2).urlChave, "www.sefaz.rs.gov.br/nfce/consulta");
}

// Each of the 54 lookups (27 states times 2 environments) must give every service in kServicos an
// https address and a non-empty operation.
TEST(Enderecos, TodoEstadoTemOsSeisServicosEEnderecosValidos) {
    for (const QString& uf : kUfs)
        for (int amb : {1, 2}) {
            const EnderecosSefaz e = enderecosPadrao(uf, amb);
            SCOPED_TRACE(qPrintable(uf + QString::number(amb)));
            for (Servico s : kServicos) {
                EXPECT_TRUE(e.servico(s).url.startsWith("https://")) << qPrintable(e.servico(s).url);
                EXPECT_FALSE(e.servico(s).operacao.isEmpty());
            }
            // The layout limits urlChave to 21..85 characters.
            EXPECT_GE(e.urlChave.size(), 21);
            EXPECT_LE(e.urlChave.size(), 85);
            // SC is excused from faltando() inside the loop because it has no default QR-code
            // address; the check after the loop pins that case down.
            if (uf != "SC") {
                EXPECT_TRUE(e.faltando().isEmpty()) << qPrintable(e.faltando());
            }
        }
    // No published QR-code address for SC: said plainly, to be set in webservices.xml.
    EXPECT_TRUE(enderecosPadrao("SC", 1).faltando().contains("QRCode"));
    // An unknown state still yields a value, but faltando() lists what is missing, and
    // autorizadorNfce returns an empty name instead of a fallback authoriser.
    EXPECT_FALSE(enderecosPadrao("XX", 1).faltando().isEmpty());
    EXPECT_TRUE(autorizadorNfce("XX").isEmpty());
}

// PR's RetAutorizacao operation differs between environments 1 and 2. GO's event WSDL name lacks
// the trailing 4 that RS has, so the action string depends on the state.
TEST(Enderecos, DesviosPublicadosDeOperacaoENomeDeServico) {
    EXPECT_EQ(enderecosPadrao("PR", 1).servico(Servico::RetAutorizacao).operacao, "nfeRetAutorizacao");
    EXPECT_EQ(enderecosPadrao("PR", 2).servico(Servico::RetAutorizacao).operacao, "nfeRetAutorizacaoLote");
    EXPECT_EQ(enderecosPadrao("GO", 1).servico(Servico::RecepcaoEvento).acao(),
              "http://www.portalfiscal.inf.br/nfe/wsdl/NFeRecepcaoEvento/nfeRecepcaoEvento");
    EXPECT_EQ(enderecosPadrao("RS", 1).servico(Servico::RecepcaoEvento).acao(),
              "http://www.portalfiscal.inf.br/nfe/wsdl/NFeRecepcaoEvento4/nfeRecepcaoEvento");
}

// Entries are applied in file order, each matched by service and, where given, by uf (case
// ignored, "rs" matches RS) and tpAmb. A later, narrower entry overwrites an earlier general one
// only for the states and environments it names.
TEST(Enderecos, WebservicesXmlSubstituiNaOrdemEmQueEsta) {
    QTemporaryDir d;
    grava(d.filePath("webservices.xml"),
          "<?xml version=\"1.0\"?>\n<webservices autoridades=\"/etc/ca.pem\">\n"
          "  <url servico=\"NFeAutorizacao4\">https://geral/aut</url>\n"
          "  <url servico=\"NFeAutorizacao4\" uf=\"rs\" tpAmb=\"2\">https://rs-hom/aut</url>\n"
          "  <url servico=\"NFeStatusServico4\" tpAmb=\"1\">https://so-producao</url>\n"
          "  <url servico=\"NFeRecepcaoEvento4\" operacao=\"outraOp\" wsdl=\"Outro\">https://ev</url>\n"
          "  <url servico=\"QRCode\" uf=\"SC\">https://sc/qr</url>\n"
          "  <url servico=\"ConsultaChave\">https://consulta.exemplo</url>\n"
          "  <url servico=\"Inexistente\">https://x</url>\n"
          "</webservices>\n");
    const EnderecosSefaz rs = enderecosSefaz("RS", 2, d.path());
    // The general NFeAutorizacao4 entry is applied first; the rs/tpAmb 2 entry after it wins for
    // RS in environment 2.
    EXPECT_EQ(rs.servico(Servico::Autorizacao).url, "https://rs-hom/aut");
    // The status entry is limited to tpAmb 1, so RS in environment 2 keeps its default address.
    EXPECT_EQ(rs.servico(Servico::StatusServico).url,
              enderecosPadrao("RS", 2).servico(Servico::StatusServico).url);
    // The operacao and wsdl attributes replace both parts that acao() is built from.
    EXPECT_EQ(rs.servico(Servico::RecepcaoEvento).acao(),
              "http://www.portalfiscal.inf.br/nfe/wsdl/Outro/outraOp");
    // ConsultaChave has no uf, so it sets urlChave for every state.
    EXPECT_EQ(rs.urlChave, "https://consulta.exemplo");
    // The QRCode entry names SC only, so RS keeps its default QR address.
    EXPECT_EQ(rs.urlQrCode, enderecosPadrao("RS", 2).urlQrCode);
    // The root's autoridades attribute becomes the CA bundle path.
    EXPECT_EQ(rs.autoridades, "/etc/ca.pem");
    // Only the unknown service name "Inexistente" yields a warning; every other entry is applied
    // without one.
    ASSERT_EQ(rs.avisos.size(), 1);
    EXPECT_TRUE(rs.avisos.first().contains("Inexistente")) << qPrintable(rs.avisos.first());

    const EnderecosSefaz sp = enderecosSefaz("SP", 1, d.path());
    // SP in environment 1 takes the general authorisation entry and the production-only status
    // entry.
    EXPECT_EQ(sp.servico(Servico::Autorizacao).url, "https://geral/aut");
    EXPECT_EQ(sp.servico(Servico::StatusServico).url, "https://so-producao");
    const EnderecosSefaz sc = enderecosSefaz("SC", 1, d.path());
    EXPECT_EQ(sc.urlQrCode, "https://sc/qr");
    // With the QR address supplied by the file, SC no longer reports anything missing.
    EXPECT_TRUE(sc.faltando().isEmpty());
}

// The QR code's version is the state's: 2 unless webservices.xml says 3;
// an entry without an address keeps the address.
TEST(Enderecos, VersaoDoQrCodePorEstado) {
    QTemporaryDir d;
    // The folder is still empty here, so with no file at all the version is 2.
    EXPECT_EQ(enderecosSefaz("SP", 2, d.path()).versaoQrCode, 2);
    grava(d.filePath("webservices.xml"),
          "<webservices>\n"
          "  <url servico=\"QRCode\" uf=\"SP\" versao=\"3\"/>\n"
          "  <url servico=\"QRCode\" uf=\"MG\" versao=\"3\">https://mg/qr3</url>\n"
          "  <url servico=\"QRCode\" uf=\"RS\" versao=\"4\"/>\n"
          "</webservices>\n");
    const EnderecosSefaz sp = enderecosSefaz("SP", 2, d.path());
    // An entry with only versao="3" and no text changes the version but keeps SP's default QR
    // address.
    EXPECT_EQ(sp.versaoQrCode, 3);
    EXPECT_EQ(sp.urlQrCode, enderecosPadrao("SP", 2).urlQrCode);
    const EnderecosSefaz mg = enderecosSefaz("MG", 1, d.path());
    EXPECT_EQ(mg.versaoQrCode, 3);
    EXPECT_EQ(mg.urlQrCode, "https://mg/qr3");
    const EnderecosSefaz rs = enderecosSefaz("RS", 2, d.path());
    // versao="4" is rejected: RS stays at 2, and one warning quotes the value it refused.
    EXPECT_EQ(rs.versaoQrCode, 2);
    ASSERT_EQ(rs.avisos.size(), 1);
    EXPECT_TRUE(rs.avisos.first().contains("'4'")) << qPrintable(rs.avisos.first());
    // BA has no entry, so it stays at 2 even with the file present.
    EXPECT_EQ(enderecosSefaz("BA", 2, d.path()).versaoQrCode, 2);
}

TEST(Enderecos, ArquivoQuebradoOuAusenteMantemOPadrao) {
    QTemporaryDir d;
    const EnderecosSefaz padrao = enderecosPadrao("RS", 2);
    // Nothing has been written yet, so this covers the absent file.
    EXPECT_EQ(enderecosSefaz("RS", 2, d.path()).servico(Servico::Autorizacao).url,
              padrao.servico(Servico::Autorizacao).url);
    // The first sample is cut off before its root closes, the second has the wrong root; each
    // leaves the default address in place and records exactly one warning.
    for (const QByteArray& ruim : {QByteArray("<webservices><url servico=\"NFeAutorizacao4\">https://x</url>"),
                                   QByteArray("<outra/>")}) {
        grava(d.filePath("webservices.xml"), ruim);
        const EnderecosSefaz e = enderecosSefaz("RS", 2, d.path());
        EXPECT_EQ(e.servico(Servico::Autorizacao).url, padrao.servico(Servico::Autorizacao).url);
        EXPECT_EQ(e.avisos.size(), 1) << ruim.constData();
    }
}

// The message's own XML declaration is dropped and the rest is wrapped in nfeDadosMsg under the
// service's WSDL namespace, so the envelope ends up with exactly one declaration.
TEST(EnvelopeSoap, LevaAMensagemSemDeclaracaoNoEspacoDoServico) {
    const EnderecoServico e = enderecosPadrao("RS", 2).servico(Servico::StatusServico);
    const QByteArray env = envelopeSoap(
        e, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<consStatServ versao=\"4.00\"/>\n");
    EXPECT_TRUE(env.contains("<soap12:Body><nfeDadosMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/"
                             "NFeStatusServico4\"><consStatServ versao=\"4.00\"/></nfeDadosMsg>"))
        << env.constData();
    EXPECT_EQ(env.count("<?xml"), 1);
    // The SOAP 1.2 content type carries the same action as acao(), as a quoted parameter.
    EXPECT_EQ(tipoConteudo(e), "application/soap+xml; charset=utf-8; action=\"http://www.portalfiscal.inf."
                               "br/nfe/wsdl/NFeStatusServico4/nfeStatusServicoNF\"");
}

TEST(EnvelopeSoap, ResultadoComNamespaceHerdadoEFalha) {
    QByteArray conteudo;
    QString erro;
    // The answer's namespace declared on an ancestor is declared on the element handed back.
    ASSERT_TRUE(extraiResultado(
        "<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\" xmlns:n=\"http://www.portalfiscal."
        "inf.br/nfe\"><s:Body><nfeResultMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServi"
        "co4\"><n:retConsStatServ versao=\"4.00\"><n:cStat>107</n:cStat></n:retConsStatServ></nfeResultMsg>"
        "</s:Body></s:Envelope>",
        &conteudo, &erro));
    // The n prefix is declared only on Envelope, so extraiResultado copies that declaration onto
    // the returned element; without it the bytes would not parse on their own.
    EXPECT_EQ(conteudo, "<n:retConsStatServ xmlns:n=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">"
                        "<n:cStat>107</n:cStat></n:retConsStatServ>");
    // A SOAP Fault makes the extraction fail, and its Reason text is written to erro behind the
    // "Falha SOAP: " prefix.
    EXPECT_FALSE(extraiResultado(
        "<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\"><s:Body><s:Fault><s:Reason><s:Text>"
        "Server was unable</s:Text></s:Reason></s:Fault></s:Body></s:Envelope>",
        &conteudo, &erro));
    EXPECT_EQ(erro, "Falha SOAP: Server was unable");
    // A non-SOAP body with an unclosed tag also fails.
    EXPECT_FALSE(extraiResultado("<html>502</html", &conteudo, &erro));
}
