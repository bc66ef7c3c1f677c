// The real HTTP transport against the central service's test double on
// loopback: headers, form body, token, redirects, failures, the web copy.
#include <gtest/gtest.h>

#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>

#include "fakes/centralfalsa.h"
#include "link/protocolo.h"
#include "link/retaguarda.h"
#include "support/ambienteteste.h"

using namespace balcora;
using namespace balcora::link;

namespace {

Retaguarda paraCentral(int porta, int tempolimitems = 5000, const QString& constante = "BLC19") {
    ConfiguracaoRetaguarda cfg;
    cfg.hostcentral = "127.0.0.1";
    cfg.portacentral = porta;
    cfg.constantechave = constante;
    cfg.tempolimitems = tempolimitems;
    cfg.urlwebupload = QString("http://127.0.0.1:%1/upload.php?pasta=arquivos&").arg(porta);
    Retaguarda::Ligacoes l;
    l.internet = [] { return true; };
    static const balcora::testsupport::AmbienteTeste relogio(QDateTime(QDate(2024, 3, 7), QTime(9, 5, 3, 42)));
    return Retaguarda(cfg, relogio, l);
}

int portaFechada() {
    QTcpServer s;
    s.listen(QHostAddress::LocalHost);
    return s.serverPort();  // closed again when `s` goes
}

TEST(CentralService, RequestsArriveAsFormPostsWithTheServicesHeaders) {
    testes::CentralFalsa central;
    central.participante(
        "12345678000195",
        "<codigo>501</codigo><cnpj>12345678000195</cnpj><xNome>Padaria São José</xNome>"
        "<UF>SC</UF><IE>251.234.567</IE>");
    Retaguarda r = paraCentral(central.porta());
    TCadastro_cliente c;
    ASSERT_TRUE(r.consultaparticipante("12345678000195", c));
    EXPECT_EQ(c.codigo, 501);
    EXPECT_EQ(c.nome, "Padaria São José");
    EXPECT_EQ(c.ie, "251234567");

    const auto pedidos = central.pedidos();
    ASSERT_EQ(pedidos.size(), 1u);
    const testes::PedidoGravado& p = pedidos[0];
    EXPECT_EQ(p.metodo, "POST");
    EXPECT_EQ(p.alvo, "/");
    EXPECT_EQ(p.cabecalho("Accept"), "text/html, */*");
    EXPECT_EQ(p.cabecalho("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(p.cabecalho("User-Agent"),
              "Mozilla/5.0 (Windows NT 6.1; WOW64; rv:12.0) Gecko/20100101 Firefox/12.0");
    EXPECT_EQ(p.cabecalho("Expect"), "");
    EXPECT_EQ(p.corpo,
              codificaformulario("<qov><req><chave>MDQyMDkwNTAzQkxDMTkyMDI0MDcwMw==</chave>"
                                 "<tpreq>PART</tpreq><cnpj>12345678000195</cnpj></req></qov>"));
}

TEST(CentralService, RegistrationAndPostalCodeThroughTheDouble) {
    testes::CentralFalsa central;
    central.endereco("88015000",
                     "<xLgr>Rua Felipe Schmidt</xLgr><xBairro>Centro</xBairro>"
                     "<xMun>Florianópolis</xMun><UF>SC</UF><CEP>88015000</CEP>");
    Retaguarda r = paraCentral(central.porta());
    TCadastro_cliente c;
    c.cnpj = "12345678000195";
    c.nome = "M&M <Ltda>";
    c.fantasia = "</xFant><UF>XX";  // a name that would add an element of its own
    EXPECT_EQ(r.cadastraparticipante(c), "1001");
    // Escaped on the way: the service reads back exactly what was typed,
    // and the request keeps its one element of each name.
    const QString texto = central.pedidos().back().texto;
    EXPECT_TRUE(texto.contains("<xNome>M&amp;M &lt;Ltda&gt;</xNome>"));
    EXPECT_EQ(desescapaxml(valorxml(texto, "xNome")), "M&M <Ltda>");
    EXPECT_EQ(desescapaxml(valorxml(texto, "xFant")), "</xFant><UF>XX");
    EXPECT_EQ(texto.count("<UF>"), 1);
    const TEndereco e = r.consultacep("88015000", "SC");
    EXPECT_TRUE(e.definido);
    EXPECT_EQ(e.cidade, "Florianópolis");
    EXPECT_FALSE(r.consultacep("00000000", "SC").definido);

    // A token built with another constant is turned down by the service.
    Retaguarda outra = paraCentral(central.porta(), 5000, "XXXXX");
    EXPECT_EQ(outra.cadastraparticipante(c), "99999");
    EXPECT_FALSE(outra.consultacep("88015000", "SC").definido);
}

TEST(CentralService, RedirectsAreFollowed) {
    testes::CentralFalsa central;
    central.trata([](const httplib::Request& req, httplib::Response& res) {
        if (req.path == "/") {
            res.status = 307;  // keeps the method and the body
            res.set_header("Location", "/novo");
            return;
        }
        res.set_content(textoresposta("OK", "<codigo>9</codigo>").toStdString(), "text/xml");
    });
    Retaguarda r = paraCentral(central.porta());
    TCadastro_cliente c;
    c.cnpj = "1";
    EXPECT_EQ(r.cadastraparticipante(c), "9");
    const auto pedidos = central.pedidos();
    ASSERT_EQ(pedidos.size(), 2u);
    EXPECT_EQ(pedidos[1].alvo, "/novo");
    EXPECT_EQ(pedidos[1].texto, pedidos[0].texto);
}

TEST(CentralService, AReplyThatDoesNotArriveReadsAsFalha) {
    TCadastro_cliente c;
    c.cnpj = "12345678000195";
    // Nobody listens.
    EXPECT_EQ(paraCentral(portaFechada()).cadastraparticipante(c), "99999");

    // The peer takes the connection and never answers.
    QTcpServer mudo;
    ASSERT_TRUE(mudo.listen(QHostAddress::LocalHost));
    EXPECT_FALSE(paraCentral(mudo.serverPort(), 1000).consultacep("90000000", "RS").definido);

    // An error status, whatever its body says.
    testes::CentralFalsa central;
    central.trata([](const httplib::Request&, httplib::Response& res) {
        res.status = 500;
        res.set_content(textoresposta("OK", "<codigo>1</codigo>").toStdString(), "text/xml");
    });
    EXPECT_EQ(paraCentral(central.porta()).cadastraparticipante(c), "99999");
}

TEST(WebCopy, TheFileGoesAsMultipartFieldArquivo) {
    testes::CentralFalsa web;
    QTemporaryDir dir;
    QFile xml(dir.filePath("nfce_431.xml"));
    ASSERT_TRUE(xml.open(QIODevice::WriteOnly));
    xml.write("<nfeProc>ç</nfeProc>");
    xml.close();
    EXPECT_TRUE(paraCentral(web.porta()).enviawebxml(xml.fileName()));
    const auto pedidos = web.pedidos();
    ASSERT_EQ(pedidos.size(), 1u);
    EXPECT_EQ(pedidos[0].alvo, "/upload.php?pasta=arquivos&");
    EXPECT_EQ(pedidos[0].cabecalho("Accept"), "text/html, */*");
    EXPECT_TRUE(pedidos[0].cabecalho("Content-Type").startsWith("multipart/form-data"))
        << pedidos[0].cabecalho("Content-Type").toStdString();
    ASSERT_EQ(pedidos[0].partes.count("arquivo"), 1u);
    const httplib::MultipartFormData& parte = pedidos[0].partes.find("arquivo")->second;
    EXPECT_EQ(parte.filename, "nfce_431.xml");
    EXPECT_EQ(parte.content_type, "text/xml");
    EXPECT_EQ(parte.content, "<nfeProc>ç</nfeProc>");

    EXPECT_FALSE(paraCentral(portaFechada()).enviawebxml(xml.fileName()));
}

}  // namespace
