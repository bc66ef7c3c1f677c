// The transport against the SEFAZ simulator: TLS with client certificates,
// never-sent told apart from unanswered, retries that cannot duplicate.

#include <gtest/gtest.h>
#include <curl/curl.h>
#include <openssl/ssl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "fiscal/mensagens.h"
#include "sefazteste.h"

using namespace balcora;
using namespace balcora::sefaz;
using sefazfalsa::Cenario;
using sefazteste::Ambiente;

namespace {

class Transporte : public ::testing::Test {
protected:
    void SetUp() override {
        if (sefazteste::esquemas().isEmpty()) GTEST_SKIP() << "no NF-e schemas";
        ASSERT_TRUE(sefazteste::certificados().loja);
    }
    void TearDown() override {
        if (amb) {
            EXPECT_TRUE(amb->sefaz->errosInternos().isEmpty())
                << qPrintable(amb->sefaz->errosInternos().join('\n'));
        }
    }
    Ambiente& ambiente(sefazfalsa::Opcoes op = {}) {
        amb = std::make_unique<Ambiente>(op);
        return *amb;
    }
    std::unique_ptr<Ambiente> amb;
};

// A bare HTTPS POST with libcurl: no client certificate, or a TLS ceiling.
CURLcode postCru(const QString& url, const QString& ca, long versao) {
    CURL* c = curl_easy_init();
    const QByteArray u = url.toUtf8(), a = ca.toUtf8();
    curl_easy_setopt(c, CURLOPT_URL, u.constData());
    curl_easy_setopt(c, CURLOPT_CAINFO, a.constData());
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, "<x/>");
    curl_easy_setopt(c, CURLOPT_SSLVERSION, versao);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, 3000L);
    const CURLcode rc = curl_easy_perform(c);
    curl_easy_cleanup(c);
    return rc;
}

// A TLS 1.1 handshake against `porta`, with everything old allowed on the
// client side: only the server's floor can make it fail.
bool apertoTls11(int porta) {
    SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
    SSL_CTX_set_security_level(ctx, 0);
    SSL_CTX_set_cipher_list(ctx, "DEFAULT:@SECLEVEL=0");
    SSL_CTX_set_min_proto_version(ctx, TLS1_1_VERSION);
    SSL_CTX_set_max_proto_version(ctx, TLS1_1_VERSION);
    // With the shop's certificate, so the only thing that can fail is the version.
    const auto& loja = *sefazteste::certificados().loja;
    SSL_CTX_use_certificate(ctx, loja.x509());
    SSL_CTX_use_PrivateKey(ctx, loja.chave());
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(porta));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = false;
    if (::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
        SSL* ssl = SSL_new(ctx);
        SSL_set_fd(ssl, s);
        ok = SSL_connect(ssl) == 1;
        SSL_free(ssl);
    }
    ::close(s);
    SSL_CTX_free(ctx);
    return ok;
}

}  // namespace

TEST_F(Transporte, StatusDeIdaEVoltaComCertificadoDaLoja) {
    Ambiente& a = ambiente();
    TransporteSefaz t(a.transporte());
    const Resposta r = t.envia(Servico::StatusServico, fiscal::consStatServ(2, 35));
    ASSERT_TRUE(r.respondida()) << qPrintable(r.erro);
    EXPECT_EQ(r.http, 200);
    const fiscal::RetornoSefaz ret = fiscal::leRetorno(r.conteudo);
    EXPECT_EQ(ret.raiz, "retConsStatServ");
    EXPECT_EQ(ret.cStat, 107);
    EXPECT_EQ(a.sefaz->ultimaResposta(Servico::StatusServico), r.conteudo);
    EXPECT_EQ(t.tentativasFeitas(), 1);
}

TEST_F(Transporte, ConexaoRecusadaNaoEnviada) {
    // Without a client certificate, with one from an unknown authority, or
    // trusting the system's bundle (which does not know the simulator's
    // authority): the authority got nothing.
    Ambiente& a = ambiente();
    EXPECT_NE(postCru(a.sefaz->url(Servico::StatusServico), a.arquivoAcServidor, CURL_SSLVERSION_TLSv1_2),
              CURLE_OK);

    TransporteSefaz estranho(a.transporte(sefazteste::certificados().estranho));
    ConfiguracaoTransporte semAc = a.transporte();
    semAc.enderecos.autoridades.clear();
    TransporteSefaz servidorDesconhecido(semAc);
    for (TransporteSefaz* t : {&estranho, &servidorDesconhecido}) {
        const Resposta r = t->envia(Servico::StatusServico, fiscal::consStatServ(2, 35));
        EXPECT_EQ(r.situacao, Resposta::NaoEnviada) << qPrintable(r.erro);
        EXPECT_FALSE(r.erro.isEmpty());
        EXPECT_EQ(t->tentativasFeitas(), 3);  // nothing was sent, so every attempt is made
    }
    EXPECT_EQ(a.sefaz->pedidosTotal(), 0);
}

TEST_F(Transporte, Tls11RecusadoDosDoisLados) {
    Ambiente& a = ambiente();
    EXPECT_FALSE(apertoTls11(a.sefaz->porta()));  // the simulator refuses an old client

    sefazfalsa::Opcoes antigo;
    antigo.apenasTls11 = true;
    Ambiente velho(antigo);
    ASSERT_TRUE(apertoTls11(velho.sefaz->porta()));  // the old server does speak TLS 1.1
    TransporteSefaz t(velho.transporte());
    const Resposta r = t.envia(Servico::StatusServico, fiscal::consStatServ(2, 35));
    EXPECT_EQ(r.situacao, Resposta::NaoEnviada) << qPrintable(r.erro);
    EXPECT_EQ(velho.sefaz->pedidosTotal(), 0);
}

TEST_F(Transporte, InacessivelTentaTodasAsVezesComIntervalo) {
    Ambiente& a = ambiente();
    a.sefaz->para();
    ConfiguracaoTransporte c = a.transporte();
    c.tentativas = 4;
    c.intervaloTentativasMs = 250;
    TransporteSefaz t(c);
    QList<int> pausas;
    t.defineEspera([&](int ms) { pausas << ms; });
    const Resposta r = t.envia(Servico::Autorizacao, "<enviNFe/>");
    EXPECT_EQ(r.situacao, Resposta::NaoEnviada);
    EXPECT_EQ(t.tentativasFeitas(), 4);
    EXPECT_EQ(pausas, QList<int>({250, 250, 250}));

    // Back on line: the same transport gets through.
    ASSERT_TRUE(a.sefaz->inicia());
    EXPECT_TRUE(t.envia(Servico::StatusServico, fiscal::consStatServ(2, 35)).respondida());
}

TEST_F(Transporte, CorteAposLeituraNaAutorizacaoNaoReenvia) {
    // The authority read and authorised the note, then the connection was
    // cut: SemResposta, one attempt only; a resend would be a duplicate.
    Ambiente& a = ambiente();
    a.sefaz->enfileira(Cenario::reset(Servico::Autorizacao));
    TransporteSefaz t(a.transporte());
    const QByteArray nota = sefazteste::notaAssinada(10);
    const QByteArray lote = fiscal::enviNFe(nota, 1);
    const Resposta r = t.envia(Servico::Autorizacao, lote);
    EXPECT_EQ(r.situacao, Resposta::SemResposta) << qPrintable(r.erro);
    EXPECT_EQ(t.tentativasFeitas(), 1);
    EXPECT_EQ(a.sefaz->pedidos(Servico::Autorizacao), 1);
    const QString chave = fiscal::leRetorno(a.sefaz->ultimaResposta(Servico::Autorizacao)).prot.chNFe;
    ASSERT_TRUE(a.sefaz->autorizada(chave));

    // The caller's resend is a duplicate; the consult tells the truth.
    const fiscal::RetornoSefaz dup = fiscal::leRetorno(t.envia(Servico::Autorizacao, lote).conteudo);
    EXPECT_EQ(dup.prot.cStat, 204);
    const fiscal::RetornoSefaz cons =
        fiscal::leRetorno(t.envia(Servico::ConsultaProtocolo, fiscal::consSitNFe(2, chave)).conteudo);
    EXPECT_EQ(cons.cStat, 100);
    EXPECT_EQ(cons.prot.nProt, a.sefaz->autorizada(chave)->nProt);
}

TEST_F(Transporte, ConexaoMantidaEntrePedidosERefeitaQuandoOServidorAFecha) {
    sefazfalsa::Opcoes op;
    op.conexoesPersistentes = true;
    Ambiente& a = ambiente(op);
    TransporteSefaz t(a.transporte());
    const auto status = [&] {
        const Resposta r = t.envia(Servico::StatusServico, fiscal::consStatServ(2, 35));
        EXPECT_TRUE(r.respondida()) << qPrintable(r.erro);
        EXPECT_EQ(t.tentativasFeitas(), 1);
        return fiscal::leRetorno(r.conteudo).cStat;
    };
    for (int i = 0; i < 3; ++i) EXPECT_EQ(status(), 107);
    EXPECT_EQ(a.sefaz->conexoes(), 1);

    // The server closes the idle connection (restarted on the same port):
    // the next request finds it closed and goes out on a fresh one.
    a.sefaz->para();
    ASSERT_TRUE(a.sefaz->inicia());
    EXPECT_EQ(status(), 107);
    EXPECT_EQ(a.sefaz->conexoes(), 2);

    // Stopped: nothing reached it, on the kept connection or a new one.
    a.sefaz->para();
    const Resposta parado = t.envia(Servico::Autorizacao, fiscal::enviNFe(sefazteste::notaAssinada(11), 1));
    EXPECT_EQ(parado.situacao, Resposta::NaoEnviada) << qPrintable(parado.erro);
    ASSERT_TRUE(a.sefaz->inicia());
}

TEST_F(Transporte, CorteNaConexaoMantidaNaoReenviaAAutorizacao) {
    // On a connection already up, the authority reads and authorises the
    // note, then cuts the connection with nothing written back. libcurl
    // would send the request again on a fresh connection by itself; for an
    // authorisation that is refused: SemResposta, read once.
    sefazfalsa::Opcoes op;
    op.conexoesPersistentes = true;
    Ambiente& a = ambiente(op);
    TransporteSefaz t(a.transporte());
    ASSERT_TRUE(t.envia(Servico::StatusServico, fiscal::consStatServ(2, 35)).respondida());
    a.sefaz->enfileira(Cenario::reset(Servico::Autorizacao));
    const Resposta r = t.envia(Servico::Autorizacao, fiscal::enviNFe(sefazteste::notaAssinada(12), 1));
    EXPECT_EQ(r.situacao, Resposta::SemResposta) << qPrintable(r.erro);
    EXPECT_EQ(t.tentativasFeitas(), 1);
    EXPECT_EQ(a.sefaz->pedidos(Servico::Autorizacao), 1);
    EXPECT_EQ(a.sefaz->conexoes(), 1);

    // A consult cut the same way is asked again (it changes nothing).
    a.sefaz->enfileira(Cenario::reset(Servico::ConsultaProtocolo));
    const QString chave = fiscal::leRetorno(a.sefaz->ultimaResposta(Servico::Autorizacao)).prot.chNFe;
    const Resposta c = t.envia(Servico::ConsultaProtocolo, fiscal::consSitNFe(2, chave));
    ASSERT_TRUE(c.respondida()) << qPrintable(c.erro);
    EXPECT_EQ(fiscal::leRetorno(c.conteudo).cStat, 100);
    EXPECT_EQ(a.sefaz->pedidos(Servico::ConsultaProtocolo), 2);
}

TEST_F(Transporte, ConsultaSemRespostaERepetida) {
    Ambiente& a = ambiente();
    a.sefaz->enfileira(Cenario::reset(Servico::ConsultaProtocolo));
    TransporteSefaz t(a.transporte());
    const Resposta r = t.envia(Servico::ConsultaProtocolo,
                               fiscal::consSitNFe(2, "35250111222333000181650010000001231123456785"));
    ASSERT_TRUE(r.respondida()) << qPrintable(r.erro);
    EXPECT_EQ(t.tentativasFeitas(), 2);
    EXPECT_EQ(fiscal::leRetorno(r.conteudo).cStat, 217);
}

TEST_F(Transporte, TempoEsgotadoDepoisDoEnvioESemResposta) {
    sefazfalsa::Opcoes op;
    op.silencioMaximoMs = 5000;
    Ambiente& a = ambiente(op);
    a.sefaz->enfileira(Cenario::silencio(Servico::Inutilizacao));
    ConfiguracaoTransporte c = a.transporte();
    c.timeOutMs = 600;
    TransporteSefaz t(c);
    fiscal::PedidoInutilizacao p;
    p.cUF = 35;
    p.ano = 25;
    p.CNPJ = sefazteste::kCnpjLoja;
    p.nNFIni = p.nNFFin = 50;
    p.xJust = "Numero pulado por falha do sistema";
    const fiscal::MensagemAssinada m = fiscal::inutNFe(p, *sefazteste::certificados().loja);
    ASSERT_TRUE(m.ok()) << qPrintable(m.erro);
    const Resposta r = t.envia(Servico::Inutilizacao, m.xml);
    EXPECT_EQ(r.situacao, Resposta::SemResposta) << qPrintable(r.erro);
    EXPECT_EQ(t.tentativasFeitas(), 1);
    EXPECT_EQ(a.sefaz->inutilizadas().size(), 1);  // it was acted upon all the same
}

TEST_F(Transporte, FalhaSoapEhSemRespostaComOHttp) {
    // A state whose service answers a SOAP fault (here: a wrong WSDL name
    // in webservices.xml): the request arrived, no result came back.
    Ambiente& a = ambiente();
    ConfiguracaoTransporte c = a.transporte();
    c.enderecos.servico(Servico::Inutilizacao).wsdl = "NFeOutroServico4";
    TransporteSefaz t(c);
    const Resposta r = t.envia(Servico::Inutilizacao, "<inutNFe/>");
    EXPECT_EQ(r.situacao, Resposta::SemResposta);
    EXPECT_EQ(r.http, 500);
    EXPECT_TRUE(r.erro.startsWith("Falha SOAP: ")) << qPrintable(r.erro);
    EXPECT_EQ(t.tentativasFeitas(), 1);
}
