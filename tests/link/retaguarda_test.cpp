// The back-office client without a network: a recording transport shows the
// exact bytes sent and plays the replies.
#include "link/retaguarda.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTemporaryDir>
#include <deque>
#include <functional>

#include "link/assinatura.h"
#include "link/protocolo.h"
#include "support/ambienteteste.h"

using namespace balcora::link;

namespace {

// One recorded transport call. Fields the call kind does not use stay empty: a GET has no body,
// and a file post keeps its content type in conteudo.
struct Chamada {
    QString tipo;  // "form", "get", "file"
    QString url;
    QByteArray corpo;
    QString campo, conteudo, caminho;
    Transporte::Cabecalhos cabecalhos;

    // Turns the form body back into request text, so tests compare readable XML instead of percent
    // codes.
    QString texto() const { return decodificaformulario(corpo); }
};

// A reply that arrived with the given status and body. chegou is what sets it apart from a failed
// connection.
RespostaHttp resposta(const QByteArray& corpo, long status = 200) {
    RespostaHttp r;
    r.chegou = true;
    r.status = status;
    r.corpo = corpo;
    return r;
}

// Records every call in order and answers from a queue of prepared replies, so tests see the exact
// bytes sent and decide what comes back.
class TransporteGravador : public Transporte {
  public:
    std::vector<Chamada> chamadas;
    std::deque<RespostaHttp> respostas;  // played in order; none left: no reply arrives
    // Runs after the call is recorded and before a reply is taken, so a test can look at files
    // while the request is still in flight.
    std::function<void(const Chamada&)> durante;

    RespostaHttp postaformulario(const QString& url, const QByteArray& corpo,
                                 const Cabecalhos& extras) override {
        return grava({"form", url, corpo, {}, {}, {}, extras});
    }
    RespostaHttp busca(const QString& url, const Cabecalhos& extras) override {
        return grava({"get", url, {}, {}, {}, {}, extras});
    }
    RespostaHttp postaarquivo(const QString& url, const QString& campo, const QString& tipo,
                              const QString& caminho) override {
        return grava({"file", url, {}, campo, tipo, caminho, {}});
    }

  private:
    // Each call uses at most one queued reply. An empty queue gives a reply with chegou unset and
    // an error text, which the client must treat as no reply.
    RespostaHttp grava(const Chamada& c) {
        chamadas.push_back(c);
        if (durante) durante(c);
        if (respostas.empty()) {
            RespostaHttp falhou;
            falhou.erro = "Connection refused";
            return falhou;
        }
        RespostaHttp r = respostas.front();
        respostas.pop_front();
        return r;
    }
};

// Fixed clock for every client; kChave is the token expected at this time.
const QDateTime kAgora(QDate(2024, 3, 7), QTime(9, 5, 3, 42));
const QString kChave = "MDQyMDkwNTAzQkxDMTkyMDI0MDcwMw==";  // "042090503" "BLC19" "20240703"

// Each test gets its own temporary working folder, the fixed clock, one recording transport shared
// by every client it builds, a log of resolved host names and an internet switch.
class Link : public ::testing::Test {
  protected:
    QTemporaryDir dir;
    balcora::testsupport::AmbienteTeste relogio{kAgora};
    std::shared_ptr<TransporteGravador> t = std::make_shared<TransporteGravador>();
    QStringList resolvidos;
    bool internet = true;

    // Builds a client on the fixture's transport, so calls from several clients in one test share
    // one log.
    Retaguarda retaguarda(bool local = false, QString host = "servidor", QString chave = {}) {
        ConfiguracaoRetaguarda cfg;
        cfg.chaveloja = chave;
        cfg.local = local;
        cfg.hostservidor = host;
        cfg.hostcentral = "central.test";
        cfg.pastatrabalho = dir.path();
        cfg.portaembutido = 0;
        cfg.enderecoembutido = "127.0.0.1";
        Retaguarda::Ligacoes l;
        l.transporte = t;
        // Only "servidor" and this machine's own host name resolve, both to 10.0.0.5. Any other
        // name resolves to an empty address.
        l.resolvedor = [this](const QString& h) {
            resolvidos << h;
            return h == "servidor" || h == QSysInfo::machineHostName() ? QString("10.0.0.5")
                                                                       : QString();
        };
        // The switch is read at each call, so changing internet after the client is built changes
        // what the client does.
        l.internet = [this] { return internet; };
        return Retaguarda(cfg, relogio, l);
    }
    void responde(const QString& corpo, long status = 200) {
        t->respostas.push_back(resposta(corpo.toUtf8(), status));
    }
    // Creates dados/sub under the working folder and returns its path. With no sub it creates and
    // returns dados itself.
    QString pasta(const QString& sub = {}) {
        QDir(dir.path()).mkpath("dados/" + sub);
        return dir.filePath("dados" + (sub.isEmpty() ? QString() : "/" + sub));
    }
};

// A missing file reads as "<missing>" and never as empty bytes.
QByteArray le(const QString& arquivo) {
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Each operation must make exactly one form post. File-server requests go to the resolved address
// on port 12003, and central requests go to the central host on port 19007 with the token in
// chave. The body must equal the encoding of the exact text, so element order and escaping are
// part of the contract.
TEST_F(Link, EveryRequestIsSentAsItsExactTextToItsService) {
    const QString fs = "http://10.0.0.5:12003/";
    const QString central = "http://central.test:19007/";
    TCadastro_cliente c;
    c.cnpj = "12345678000195";
    c.nome = "Ferragem Ação & Cia";
    c.fantasia = "Ferragem";
    c.endereco = "Rua A";
    c.numero = "10";
    c.complemento = "sala 2";
    c.bairro = "Centro";
    c.cidade = "Porto Alegre";
    c.uf = "RS";
    c.cep = "90000000";
    c.fone = "5133334444";
    c.ie = "0960001234";
    struct Caso {
        const char* nome;
        std::function<void(Retaguarda&)> faz;
        QString url;
        QString texto;
    } casos[] = {
        {"ENVIO",
         [](Retaguarda& r) {
             // The text carries a newline and markup. The ENVIO body puts it inside texto as it
             // is, while CADPART escapes "&" in the name.
             r.enviaarquivo("Olá\n<a/>", "/srv/dados/documentos", "obscli_7.txt");
         },
         fs,
         "<qov><req><tpreq>ENVIO</tpreq><pasta>/srv/dados/documentos</pasta><arquivo>obscli_7.txt</"
         "arquivo>"
         "<texto>Olá\n<a/></texto></req></qov>"},
        {"RECTXT", [](Retaguarda& r) { r.recebetexto("/srv/dados/documentos", "termo.txt"); }, fs,
         "<qov><req><tpreq>RECTXT</tpreq><pasta>/srv/dados/documentos</pasta><arquivo>termo.txt</"
         "arquivo>"
         "</req></qov>"},
        {"ATIVO", [](Retaguarda& r) { r.servidorativo(); }, fs,
         "<qov><req><tpreq>ATIVO</tpreq></req></qov>"},
        {"PATH", [](Retaguarda& r) { r.pastaexiste("c:\\qov\\rv19-k\\dados"); }, fs,
         "<qov><req><tpreq>PATH</tpreq><pasta>c:\\qov\\rv19-k\\dados</pasta></req></qov>"},
        {"PART",
         [](Retaguarda& r) {
             TCadastro_cliente x;
             r.consultaparticipante("12345678000195", x);
         },
         central,
         "<qov><req><chave>" + kChave +
             "</chave><tpreq>PART</tpreq><cnpj>12345678000195</cnpj></req></qov>"},
        {"CADPART", [&c](Retaguarda& r) { r.cadastraparticipante(c); }, central,
         "<qov><req><chave>" + kChave +
             "</chave><tpreq>CADPART</tpreq><cnpj>12345678000195</cnpj>"
             "<xNome>Ferragem Ação &amp; Cia</xNome><xFant>Ferragem</xFant><xLgr>Rua "
             "A</xLgr><nro>10</nro>"
             "<xCpl>sala 2</xCpl><xBairro>Centro</xBairro><xMun>Porto Alegre</xMun><UF>RS</UF>"
             "<CEP>90000000</CEP><fone>5133334444</fone><IE>0960001234</IE></req></qov>"},
        {"CEP", [](Retaguarda& r) { r.consultacep("90000-000", "RS"); }, central,
         "<qov><req><chave>" + kChave +
             "</chave><tpreq>CEP</tpreq><cep>90000-000</cep><uf>RS</uf></req></qov>"},
        {"CEP, not a state", [](Retaguarda& r) { r.consultacep("90000000", "XX"); }, central,
         "<qov><req><chave>" + kChave +
             "</chave><tpreq>CEP</tpreq><cep>90000000</cep></req></qov>"},
    };
    // Each row gets a fresh client and a cleared call log, so it sees only its own request. "XX"
    // is not taken as a state, and its uf element is left out.
    for (const Caso& caso : casos) {
        t->chamadas.clear();
        Retaguarda r = retaguarda();
        caso.faz(r);
        // ASSERT ends the loop at the first row that made no call or more than one.
        ASSERT_EQ(t->chamadas.size(), 1u) << caso.nome;
        EXPECT_EQ(t->chamadas[0].tipo, "form") << caso.nome;
        EXPECT_EQ(t->chamadas[0].url, caso.url) << caso.nome;
        EXPECT_EQ(t->chamadas[0].texto(), caso.texto) << caso.nome;
        EXPECT_EQ(t->chamadas[0].corpo, codificaformulario(caso.texto)) << caso.nome;
    }
}

// The download request travels in the query string after "/?", encoded like a post body, so the
// space in "foto 1.jpg" becomes %20.
TEST_F(Link, DownloadIsAGetWhoseQueryIsTheRequest) {
    Retaguarda r = retaguarda();
    r.baixaarquivo("/srv/dados/imagens", "foto 1.jpg");
    ASSERT_EQ(t->chamadas.size(), 1u);
    EXPECT_EQ(t->chamadas[0].tipo, "get");
    EXPECT_EQ(
        t->chamadas[0].url,
        "http://10.0.0.5:12003/?" +
            codificaformulario("<qov><req><tpreq>DOWNLOAD</tpreq><pasta>/srv/dados/imagens</pasta>"
                               "<arquivo>foto 1.jpg</arquivo></req></qov>"));
}

// Notes the terminal writes back are read whole, and a read that failed is
// told apart from a file that does not exist.
TEST_F(Link, WholeTextsTellAFailureFromAMissingFile) {
    // recebetextointeiro keeps the whole texto, past an inner "</texto>", up to the outer closing
    // tag. An "arquivo inexistente" error reads as an empty file. A folder error, or a non-200
    // reply, gives nullopt.
    Retaguarda r = retaguarda();
    const QString p = "/srv/dados/documentos";
    responde("<qov><resp><status>OK</status><texto><x>a</texto></x></texto></resp></qov>");
    EXPECT_EQ(r.recebetextointeiro(p, "a.txt"), "<x>a</texto></x>");
    responde("<qov><resp><status>ERRO</status><msg>arquivo inexistente</msg></resp></qov>");
    EXPECT_EQ(r.recebetextointeiro(p, "a.txt"), "");
    responde("<qov><resp><status>ERRO</status><msg>pasta inexistente</msg></resp></qov>");
    EXPECT_EQ(r.recebetextointeiro(p, "a.txt"), std::nullopt);
    responde("<qov><resp><status>OK</status></resp></qov>", 500);  // no reply
    EXPECT_EQ(r.recebetextointeiro(p, "a.txt"), std::nullopt);
}

// Two clients built separately must give the same token, because it depends only on the fixture
// clock. The token must decode from base64 to the expected ASCII.
TEST_F(Link, TheTokenIsTimeConstantAndDateInBase64) {
    EXPECT_EQ(retaguarda().chave(), kChave);
    EXPECT_EQ(QByteArray::fromBase64(retaguarda().chave().toLatin1()), "042090503BLC1920240703");
}

// An empty host is resolved as this machine's name, and the request is sent but gets no reply. A
// name the resolver cannot map stops before any call and leaves a message in ultimoerro.
TEST_F(Link, EmptyHostMeansThisWorkstationAndAnUnknownHostSendsNothing) {
    EXPECT_FALSE(retaguarda(false, "").servidorativo());  // resolved, but no reply
    EXPECT_EQ(resolvidos.last(), QSysInfo::machineHostName());
    t->chamadas.clear();
    Retaguarda r = retaguarda(false, "nenhum");
    EXPECT_FALSE(r.servidorativo());
    EXPECT_TRUE(t->chamadas.empty());
    EXPECT_FALSE(r.ultimoerro().isEmpty());
}

// recebetexto cuts texto at its first closing tag, as valorxml does. It returns empty whenever the
// status is not exactly "OK". A 500 reply counts as no reply even when its body says OK.
TEST_F(Link, FileRepliesAreReadByStatusAndFirstTags) {
    Retaguarda r = retaguarda();
    const QString p = "/srv/dados/documentos";
    responde("<qov><resp><status>OK</status><texto>Olá, mundo</texto></resp></qov>");
    EXPECT_EQ(r.recebetexto(p, "a.txt"), "Olá, mundo");
    responde("<qov><resp><status>OK</status></resp></qov>");  // no <texto> at all
    EXPECT_EQ(r.recebetexto(p, "a.txt"), "");
    responde("<qov><resp><status>OK</status><texto><x>a</texto></x></texto></resp></qov>");
    EXPECT_EQ(r.recebetexto(p, "a.txt"), "<x>a");  // content holding "</texto>" is cut there
    responde("<qov><resp><status>ERRO</status><texto>x</texto></resp></qov>");
    EXPECT_EQ(r.recebetexto(p, "a.txt"), "");
    responde("<qov><resp><status>OK</status></resp></qov>", 500);  // an error page is no reply
    EXPECT_FALSE(r.servidorativo());
    responde("<qov><resp><status>OK</status></resp></qov>");
    EXPECT_TRUE(r.enviaarquivo("x", p, "a.txt"));
    responde("<qov><resp><status>OK</status></resp></qov>");
    EXPECT_TRUE(r.pastaexiste(p));
    responde("<qov><resp><status>ok</status></resp></qov>");  // "OK" exactly
    EXPECT_FALSE(r.pastaexiste(p));
}

TEST_F(Link, NoReplyGivesEachOperationItsFailureResult) {
    // With an empty queue every operation returns its failure value: false, empty text, an
    // unchanged record, "99999" for a registration or an undefined address. All eight still reach
    // the transport, and ultimoerro stays empty.
    Retaguarda r = retaguarda();  // the transport answers nothing
    const QString p = "/srv/dados/documentos";
    EXPECT_FALSE(r.enviaarquivo("x", p, "a.txt"));
    EXPECT_EQ(r.recebetexto(p, "a.txt"), "");
    EXPECT_FALSE(r.servidorativo());
    EXPECT_FALSE(r.pastaexiste(p));
    EXPECT_FALSE(r.baixaarquivo(p, "a.txt"));
    TCadastro_cliente c;
    c.nome = "ANTES";
    const TCadastro_cliente antes = c;
    EXPECT_FALSE(r.consultaparticipante("12345678000195", c));
    EXPECT_EQ(c, antes);
    c.cnpj = "12345678000195";
    EXPECT_EQ(r.cadastraparticipante(c), "99999");
    EXPECT_FALSE(r.consultacep("90000000", "RS").definido);
    EXPECT_EQ(t->chamadas.size(), 8u);
    EXPECT_EQ(r.ultimoerro(), "");  // the peer failed, not the terminal
}

TEST_F(Link, ParticipantFillsTheRecordOnlyWhenOk) {
    Retaguarda r = retaguarda();
    TCadastro_cliente c;
    // email is not among the reply's fields, so the record keeps its value.
    c.email = "fica@loja.com.br";  // not part of the reply: kept
    responde(
        "<qov><resp><status>OK</status><codigo>77</codigo><cnpj>12345678000195</cnpj>"
        "<xNome>Ferragem Ação</xNome><xFant>Ferragem</xFant><xLgr>Rua A</xLgr><nro>10</nro><xCpl>s "
        "2</xCpl>"
        "<xBairro>Centro</xBairro><xMun>Porto Alegre</xMun><UF>RS</UF><CEP>90000000</CEP>"
        "<fone>5133334444</fone><IE>096/000.123-4</IE></resp></qov>");
    ASSERT_TRUE(r.consultaparticipante("12345678000195", c));
    TCadastro_cliente esperado;
    esperado.codigo = 77;
    esperado.cnpj = "12345678000195";
    esperado.nome = "Ferragem Ação";
    esperado.fantasia = "Ferragem";
    esperado.endereco = "Rua A";
    esperado.numero = "10";
    esperado.complemento = "s 2";
    esperado.bairro = "Centro";
    esperado.cidade = "Porto Alegre";
    esperado.uf = "RS";
    esperado.cep = "90000000";
    esperado.fone = "5133334444";
    // Only the digits of IE are kept: "096/000.123-4" becomes "0960001234".
    esperado.ie = "0960001234";  // digits only
    esperado.email = "fica@loja.com.br";
    EXPECT_EQ(c, esperado);

    responde("<qov><resp><status>OK</status><codigo>A1</codigo><IE>ISENTO</IE></resp></qov>");
    ASSERT_TRUE(r.consultaparticipante("1", c));
    // "A1" is not a number, so codigo becomes 0. "ISENTO" has no digits, so IE becomes empty.
    EXPECT_EQ(c.codigo, 0);  // not a number
    EXPECT_EQ(c.ie, "");

    c = esperado;
    // Any status other than OK leaves the record untouched, even when the reply carries fields.
    responde("<qov><resp><status>NAOENCONTRADO</status><xNome>X</xNome></resp></qov>");
    EXPECT_FALSE(r.consultaparticipante("1", c));
    EXPECT_EQ(c, esperado);
}

TEST_F(Link, RegistrationAndPostalCodeReplies) {
    Retaguarda r = retaguarda();
    TCadastro_cliente c;
    // A CNPJ or CEP made only of blanks returns the failure value and sends nothing.
    c.cnpj = "  ";
    EXPECT_EQ(r.cadastraparticipante(c), "99999");     // no CNPJ: nothing is sent
    EXPECT_EQ(r.consultacep(" ", "RS"), TEndereco{});  // no CEP: nothing is sent
    EXPECT_TRUE(t->chamadas.empty());

    c.cnpj = "12345678000195";
    responde("<qov><resp><status>OK</status><codigo>4321</codigo></resp></qov>");
    EXPECT_EQ(r.cadastraparticipante(c), "4321");
    responde("<qov><resp><status>ERRO</status><codigo>4321</codigo></resp></qov>");
    EXPECT_EQ(r.cadastraparticipante(c), "99999");

    // The address reply maps xLgr, nro, xCpl, xBairro, xMun, UF and CEP into TEndereco, with
    // latitude stored before longitude. The state is sent as typed, lower case included, while UF
    // is taken from the reply.
    responde(
        "<qov><resp><status>OK</status><xLgr>Av. Ipiranga</xLgr><nro></nro><xCpl>lado par</xCpl>"
        "<xBairro>Azenha</xBairro><xMun>Porto Alegre</xMun><UF>RS</UF><CEP>90160093</CEP>"
        "<longitude>-51.21</longitude><latitude>-30.05</latitude></resp></qov>");
    const TEndereco e = r.consultacep("90160093", "rs");
    EXPECT_EQ(e, (TEndereco{true, "90160093", "Av. Ipiranga", "", "lado par", "Azenha",
                            "Porto Alegre", "RS", "-30.05", "-51.21"}));
    EXPECT_TRUE(t->chamadas.back().texto().contains("<uf>rs</uf>"));
    responde("<qov><resp><status>NAOENCONTRADO</status><xLgr>x</xLgr></resp></qov>");
    EXPECT_FALSE(r.consultacep("99999999", "").definido);
}

TEST_F(Link, DownloadKeepsOnlyANonEmptyFileFromAnOkAnswer) {
    Retaguarda r = retaguarda();
    // Downloads land under temp in the working folder, under the requested name.
    const QString destino = r.arquivobaixado("foto.jpg");
    EXPECT_EQ(destino, dir.filePath("temp/foto.jpg"));
    struct Caso {
        RespostaHttp resposta;
        bool baixou;
    } casos[] = {
        {resposta("JPEGDATA"), true},
        {resposta(""), false},
        {resposta("pagina de erro", 404), false},
        {resposta("redirecionado", 302), false},
        {RespostaHttp{}, false},  // nothing arrived
    };
    // A stale file is planted before each row. Only a 200 reply with a non-empty body may leave a
    // file, and every failing row must also remove the old one. Rows cover an empty body, a 404, a
    // 302 and nothing arriving.
    for (const Caso& c : casos) {
        QDir().mkpath(dir.filePath("temp"));
        QFile velho(destino);  // a file from an earlier fetch never passes for this one
        ASSERT_TRUE(velho.open(QIODevice::WriteOnly));
        velho.write("velho");
        velho.close();
        t->respostas.push_back(c.resposta);
        EXPECT_EQ(r.baixaarquivo("/srv/dados/imagens", "foto.jpg"), c.baixou) << c.resposta.status;
        EXPECT_EQ(QFileInfo::exists(destino), c.baixou);
        if (c.baixou) {
            EXPECT_EQ(le(destino), "JPEGDATA");
        }
    }
}

TEST_F(Link, NamesThatCouldInjectTagsOrLeaveTheFolderAreRefusedBeforeAnything) {
    const QString boa = pasta("documentos");
    // Each bad name is refused in both remote and local mode. No transport call is made and
    // nothing is written outside dados.
    for (bool local : {false, true}) {
        t->chamadas.clear();
        Retaguarda r = retaguarda(local);
        EXPECT_FALSE(r.enviaarquivo("x", boa, "../fora.txt"));
        // The error message quotes the name that was refused.
        EXPECT_TRUE(r.ultimoerro().contains("../fora.txt")) << r.ultimoerro().toStdString();
        EXPECT_FALSE(r.enviaarquivo("x", boa + "/..", "fora.txt"));
        EXPECT_FALSE(r.enviaarquivo("x", boa, "a</arquivo><arquivo>b"));
        EXPECT_EQ(r.recebetexto(boa + "/..", "a.txt"), "");
        EXPECT_FALSE(r.ultimoerro().isEmpty());
        EXPECT_FALSE(r.pastaexiste("/srv/dados</pasta><pasta>/etc"));
        EXPECT_FALSE(r.pastaexiste(""));
        EXPECT_FALSE(r.baixaarquivo(boa, "sub/foto.jpg"));
        EXPECT_FALSE(r.baixaarquivo(boa, ".."));
        EXPECT_FALSE(r.enviaparaservidor(boa, "a&b.jpg", dir.filePath("x")));
        EXPECT_TRUE(t->chamadas.empty()) << "local " << local;
    }
    // The local write of "../fora.txt" must not have reached the parent folder.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("dados/fora.txt")));
}

TEST_F(Link, LocalModeWorksOnTheFoldersDirectly) {
    // In local mode, file operations act on the folders directly and never use the transport, and
    // servidorativo is always true.
    Retaguarda r = retaguarda(true);
    const QString docs = pasta("documentos");
    EXPECT_TRUE(r.servidorativo());
    EXPECT_TRUE(r.pastaexiste(docs));
    EXPECT_FALSE(r.pastaexiste(docs + "/nenhuma"));
    EXPECT_TRUE(r.enviaarquivo("Olá </texto> ç", docs, "obs.txt"));
    EXPECT_EQ(le(docs + "/obs.txt"), QString("Olá </texto> ç").toUtf8());
    // In local mode recebetexto returns the file's whole content, since there is no reply to cut.
    // A missing file reads as empty.
    EXPECT_EQ(r.recebetexto(docs, "obs.txt"), "Olá </texto> ç");  // no reply to cut
    EXPECT_EQ(r.recebetexto(docs, "nenhum.txt"), "");
    EXPECT_EQ(r.recebetextointeiro(docs, "obs.txt"), "Olá </texto> ç");
    EXPECT_EQ(r.recebetextointeiro(docs, "nenhum.txt"), "");
    EXPECT_FALSE(r.enviaarquivo("x", docs + "/nenhuma", "obs.txt"));  // no folder is created
    EXPECT_FALSE(r.ultimoerro().isEmpty());

    QFile foto(dir.filePath("foto.jpg"));
    ASSERT_TRUE(foto.open(QIODevice::WriteOnly));
    foto.write("JPEG");
    foto.close();
    // enviaparaservidor copies the source into the folder under the new name. baixaarquivo copies
    // it to arquivobaixado, and a missing source leaves no file there.
    EXPECT_TRUE(r.enviaparaservidor(docs, "cli_7.jpg", foto.fileName()));
    EXPECT_EQ(le(docs + "/cli_7.jpg"), "JPEG");
    EXPECT_TRUE(r.baixaarquivo(docs, "cli_7.jpg"));
    EXPECT_EQ(le(r.arquivobaixado("cli_7.jpg")), "JPEG");
    EXPECT_FALSE(r.baixaarquivo(docs, "nenhum.jpg"));
    EXPECT_FALSE(QFileInfo::exists(r.arquivobaixado("nenhum.jpg")));
    EXPECT_TRUE(t->chamadas.empty());

    // The central service is asked over the network in either mode.
    TCadastro_cliente c;
    r.consultaparticipante("12345678000195", c);
    ASSERT_EQ(t->chamadas.size(), 1u);
    EXPECT_EQ(t->chamadas[0].url, "http://central.test:19007/");
}

TEST_F(Link, UploadAnnouncesAPrivateCopyThatIsGoneAfterwards) {
    // The upload copies the source into temp/envio under a random name of 32 hex digits and names
    // that copy in origem. The copy is deleted after the call. A leftover from an upload cut short
    // is gone before the request goes out.
    Retaguarda r = retaguarda();
    QFile foto(dir.filePath("foto.jpg"));
    ASSERT_TRUE(foto.open(QIODevice::WriteOnly));
    foto.write("JPEG");
    foto.close();
    QDir().mkpath(dir.filePath("temp/envio"));
    QFile sobra(
        dir.filePath("temp/envio/0123456789abcdef0123456789abcdef"));  // an upload cut short
    ASSERT_TRUE(sobra.open(QIODevice::WriteOnly));
    sobra.close();
    QString origem;
    // Runs while the request is in flight, when the copy must still exist with the source's bytes.
    // Under the owner, group and other mask, the copy must be readable and writable by its owner
    // only, and its folder also searchable by its owner only.
    t->durante = [&](const Chamada& c) {
        EXPECT_FALSE(sobra.exists());
        origem = valorxml(c.texto(), "origem");
        EXPECT_EQ(le(origem), "JPEG");
        const QFile::Permissions donoGrupoOutros(0x7077);
        EXPECT_EQ(QFileInfo(origem).permissions() & donoGrupoOutros,
                  QFile::ReadOwner | QFile::WriteOwner);
        EXPECT_EQ(QFileInfo(QFileInfo(origem).path()).permissions() & donoGrupoOutros,
                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    };
    responde("<qov><resp><status>OK</status></resp></qov>");
    EXPECT_TRUE(r.enviaparaservidor("/srv/dados/imagens", "cli_7.jpg", foto.fileName()));
    ASSERT_EQ(t->chamadas.size(), 1u);
    EXPECT_EQ(t->chamadas[0].url, "http://10.0.0.5:12003/");
    EXPECT_TRUE(QRegularExpression("^" + QRegularExpression::escape(dir.filePath("temp/envio/")) +
                                   "[0-9a-f]{32}$")
                    .match(origem)
                    .hasMatch())
        << origem.toStdString();
    // The request text must be exactly textoupload of the destination folder, the new name and the
    // private copy.
    EXPECT_EQ(t->chamadas[0].texto(), textoupload("/srv/dados/imagens", "cli_7.jpg", origem));
    EXPECT_FALSE(QFileInfo::exists(origem));

    // A file that cannot be read is never announced.
    EXPECT_FALSE(r.enviaparaservidor("/srv/dados/imagens", "x.jpg", dir.filePath("nenhum.jpg")));
    // The count stays at one, because the unreadable source made no call.
    EXPECT_EQ(t->chamadas.size(), 1u);
}

TEST_F(Link, WebCopyIsPostedOnlyWhenOnANetwork) {
    // enviawebxml asks the internet callback first and posts nothing when it is offline. Online,
    // it posts the file as multipart field "arquivo" with type text/xml to the default web upload
    // URL. It succeeds whenever any reply arrives.
    Retaguarda r = retaguarda();
    internet = false;
    EXPECT_FALSE(r.enviawebxml("/tmp/nfce_1.xml"));
    EXPECT_TRUE(t->chamadas.empty());
    internet = true;
    responde("qualquer coisa");  // the answer is not examined
    EXPECT_TRUE(r.enviawebxml("/tmp/nfce_1.xml"));
    ASSERT_EQ(t->chamadas.size(), 1u);
    EXPECT_EQ(t->chamadas[0].tipo, "file");
    EXPECT_EQ(t->chamadas[0].url, kUrlWebUploadPadrao);
    EXPECT_EQ(t->chamadas[0].campo, "arquivo");
    EXPECT_EQ(t->chamadas[0].conteudo, "text/xml");
    EXPECT_EQ(t->chamadas[0].caminho, "/tmp/nfce_1.xml");
    EXPECT_FALSE(r.enviawebxml("/tmp/nfce_1.xml"));  // did not complete
}

// The header's value among a call's extra headers; empty when absent.
QByteArray cabecalho(const Chamada& c, const QByteArray& nome) {
    // Headers are kept as "Name: value" lines, and the first one whose name matches wins.
    for (const QByteArray& h : c.cabecalhos)
        if (h.startsWith(nome + ": ")) return h.mid(nome.size() + 2);
    return {};
}

TEST_F(Link, WithAShopKeyEveryFileRequestIsSignedAndTheUploadAnnouncesItsFile) {
    // Signing must give the same result as normalizachave on this key, which includes the
    // surrounding blanks and newline.
    const QString chave = " 0123456789abcdef0123456789abcdef\n";  // as read from a key file
    const qint64 agora = kAgora.toSecsSinceEpoch();
    QFile foto(dir.filePath("foto.png"));
    ASSERT_TRUE(foto.open(QIODevice::WriteOnly));
    foto.write("\x89PNG dados");
    foto.close();

    Retaguarda r = retaguarda(false, "servidor", chave);
    r.enviaarquivo("Olá", "/srv/dados/documentos", "a.txt");
    r.baixaarquivo("/srv/dados/imagens", "b.jpg");
    responde("<qov><resp><status>OK</status></resp></qov>");
    r.enviaparaservidor("/srv/dados/imagens", "cli_7.png", foto.fileName());
    TCadastro_cliente c;
    r.consultaparticipante("12345678000195", c);
    ASSERT_EQ(t->chamadas.size(), 4u);

    VerificadorAssinatura v(normalizachave(chave));
    const Chamada& envio = t->chamadas[0];
    // A post's signature covers the method, the target "/", the body digest, an empty upload
    // announcement and the clock's seconds.
    EXPECT_EQ(v.confere(cabecalho(envio, kCabecalhoAssinatura), "POST", "/", resumohex(envio.corpo),
                        {}, agora),
              VerificadorAssinatura::Resultado::Valida);
    const Chamada& download = t->chamadas[1];
    // For a GET the signed target is the path and query from "/?" on, and the body digest is that
    // of an empty body.
    const QByteArray alvo = download.url.mid(download.url.indexOf("/?")).toUtf8();
    EXPECT_EQ(v.confere(cabecalho(download, kCabecalhoAssinatura), "GET", alvo, resumohex(""), {},
                        agora),
              VerificadorAssinatura::Resultado::Valida);
    const Chamada& upload = t->chamadas[2];
    // The announcement gives the ten bytes written, their digest and image/png. The announcement
    // header is itself part of what the upload's signature covers.
    const auto anuncio = AnuncioEnvio::le(cabecalho(upload, kCabecalhoEnvio));
    ASSERT_TRUE(anuncio.has_value());
    EXPECT_EQ(anuncio->tamanho, 10);
    EXPECT_EQ(anuncio->resumo, resumohex("\x89PNG dados"));
    EXPECT_EQ(anuncio->tipo, "image/png");
    EXPECT_EQ(v.confere(cabecalho(upload, kCabecalhoAssinatura), "POST", "/",
                        resumohex(upload.corpo), cabecalho(upload, kCabecalhoEnvio), agora),
              VerificadorAssinatura::Resultado::Valida);
    // The central request carries no extra header at all.
    EXPECT_TRUE(t->chamadas[3].cabecalhos.isEmpty());  // the central service has its own token

    // Without a key nothing is signed; an upload still announces its file.
    t->chamadas.clear();
    // With no key, no call gets a signature header, but the upload still sends its announcement.
    Retaguarda semchave = retaguarda();
    semchave.servidorativo();
    semchave.enviaparaservidor("/srv/dados/imagens", "cli_7.png", foto.fileName());
    ASSERT_EQ(t->chamadas.size(), 2u);
    EXPECT_TRUE(t->chamadas[0].cabecalhos.isEmpty());
    EXPECT_EQ(cabecalho(t->chamadas[1], kCabecalhoAssinatura), "");
    EXPECT_NE(cabecalho(t->chamadas[1], kCabecalhoEnvio), "");
}

// pastadados takes the remote path in remote mode and the database folder in local mode. It falls
// back to the fixed default when the chosen one is empty.
TEST(DataFolder, RemoteUsesPathDadosLocalTheDatabaseFolderEmptyTheDefault) {
    EXPECT_EQ(Retaguarda::pastadados(false, "/srv/dados", "/home/x/dados"), "/srv/dados");
    EXPECT_EQ(Retaguarda::pastadados(true, "/srv/dados", "/home/x/dados"), "/home/x/dados");
    EXPECT_EQ(Retaguarda::pastadados(false, "", "/home/x/dados"), "c:\\qov\\rv19-k\\dados");
    EXPECT_EQ(Retaguarda::pastadados(true, "/srv/dados", ""), "c:\\qov\\rv19-k\\dados");
}

}  // namespace
