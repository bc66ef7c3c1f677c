// The terminal's requests against the shop's file service program, started
// from the build on a free loopback port.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDateTime>
#include <atomic>
#include <functional>
#include <thread>

#include "link/assinatura.h"
#include "link/protocolo.h"
#include "link/retaguarda.h"
#include "link/servicoembutido.h"
#include "link/servicoemexecucao.h"

using namespace balcora::link;

namespace {

// Listening without a port lets the system pick a free one on loopback, and the server closes when
// `s` goes out of scope, so the number is left free for a service started afterwards. If listening
// fails, `serverPort()` gives 0.
int portaLivre() {
    QTcpServer s;
    s.listen(QHostAddress::LocalHost);
    return s.serverPort();
}

// A file that cannot be opened reads as the marker rather than as empty, so a missing file never
// equals an expected empty content.
QByteArray le(const QString& arquivo) {
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A failed open fails the test but, being a fatal assertion in a helper, returns only from this
// helper, not from the calling test.
void grava(const QString& arquivo, const QByteArray& bytes) {
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Every file under `pasta`, relative name → content.
QMap<QString, QByteArray> conteudo(const QString& pasta) {
    // Keys are paths relative to `pasta`, so two folders under different roots compare equal when
    // they hold the same tree. Hidden files are included so that nothing escapes the comparison.
    QMap<QString, QByteArray> m;
    QDirIterator it(pasta, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        m[QDir(pasta).relativeFilePath(f)] = le(f);
    }
    return m;
}

// A raw connection to the service, for what no well-behaved client sends.
class Bruta {
  public:
    explicit Bruta(int porta) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(quint16(porta));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        conectou_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    // Closing on destruction ends the connection, so each case in a loop gets a fresh one.
    ~Bruta() { ::close(fd_); }
    bool conectou() const { return conectou_; }
    bool envia(const QByteArray& b) {
        // `MSG_NOSIGNAL` turns a write to a connection the service already closed into a failed
        // send instead of a SIGPIPE that would end the test program. True only when a single send
        // took the whole buffer.
        return ::send(fd_, b.constData(), size_t(b.size()), MSG_NOSIGNAL) == b.size();
    }
    // Half-closing tells the service the request has ended, as for a short body, while the read
    // side stays open for the status line.
    void fechaescrita() { ::shutdown(fd_, SHUT_WR); }
    // The answer's status code; 0 when the connection ended without one or
    // nothing came within `ms`.
    int status(int ms = 30000) {
        QByteArray r;
        // Reads until the first CRLF, that is, until the status line is complete.
        while (!r.contains("\r\n")) {
            pollfd p{fd_, POLLIN, 0};
            // The limit applies to each wait, not to the whole read.
            if (::poll(&p, 1, ms) <= 0) return 0;
            char b[512];
            const ssize_t k = ::recv(fd_, b, sizeof b, 0);
            // A zero-byte read means the service closed the connection without a status line.
            if (k <= 0) return 0;
            r.append(b, k);
        }
        // For "HTTP/1.1 413 Payload Too Large" the second space-separated field is "413"; a
        // missing field gives an empty value and so 0.
        return r.split(' ').value(1).toInt();
    }
    // Still connected, and nothing was answered.
    bool esperando() {
        char b;
        // A non-blocking one-byte read: EAGAIN means open with nothing to read, while 0 (closed)
        // or a byte (answered) both give false.
        const ssize_t k = ::recv(fd_, &b, 1, MSG_DONTWAIT);
        return k < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }

  private:
    int fd_ = -1;
    bool conectou_ = false;
};

// Each test gets a fresh temporary folder and a file service started over `dados` inside it.
class FileService : public ::testing::Test {
  protected:
    QTemporaryDir dir;
    // The file service checks the signatures' time against its own clock.
    balcora::platform::AmbienteReal relogio;
    // Fields initialise in declaration order, so `dir` exists before `dados` uses it and `dados`
    // before `docs`.
    QString dados = dir.filePath("dados");
    QString docs = dados + "/documentos";
    // Held by pointer so a test can start a service with other arguments; assigning a new one
    // destroys the old, whose destructor stops its process.
    std::unique_ptr<ServicoEmExecucao> servico;

    void SetUp() override {
        // The folder must exist before the service is started over it.
        ASSERT_TRUE(QDir().mkpath(dados));
        servico = std::make_unique<ServicoEmExecucao>(dados);
        // Port 0 means the listening line never appeared, so the service's output is printed to
        // show why.
        ASSERT_GT(servico->porta(), 0) << servico->registro().toStdString();
    }
    // Builds a terminal client for the service: `porta` 0 means this fixture's service,
    // `portaembutido` is the port of the terminal's own file service used for uploads, and an
    // empty `chave` means no key. The terminal's working folder is "terminal" under `dir`, where
    // the upload tests look for "temp/envio".
    Retaguarda remoto(int porta = 0, int portaembutido = 0, QString chave = {}) {
        ConfiguracaoRetaguarda cfg;
        cfg.chaveloja = chave;
        cfg.hostservidor = "127.0.0.1";
        cfg.portaservidor = porta ? porta : servico->porta();
        cfg.pastatrabalho = dir.filePath("terminal");
        cfg.portaembutido = portaembutido;
        cfg.enderecoembutido = "127.0.0.1";
        return Retaguarda(cfg, relogio);
    }
    // A request as a misbehaving terminal would post it, past the client's checks.
    QString postacru(const QString& texto) {
        // Only the body comes back; the status is ignored because these cases judge the reply by
        // its `status` element.
        TransporteCurl http;
        return QString::fromUtf8(
            http.postaformulario(QString("http://127.0.0.1:%1/").arg(servico->porta()),
                                 codificaformulario(texto))
                .corpo);
    }
    // A form post with extra headers; its HTTP status and body.
    RespostaHttp postacom(const QString& texto, const Transporte::Cabecalhos& extras,
                          int tempolimitems = 30000) {
        // The time limit is passed to the transport so that a test waiting on a busy service can
        // allow more than the default.
        TransporteCurl http(tempolimitems);
        return http.postaformulario(QString("http://127.0.0.1:%1/").arg(servico->porta()),
                                    codificaformulario(texto), extras);
    }
};

// The service and the terminals with the shop's key, handed over in a file
// as the installation does.
class FileServiceWithKey : public FileService {
  protected:
    // The shop key written to the key file with a trailing newline; the service reads it from the
    // file given by `--chave-arquivo`.
    const QByteArray chave = "5f0c1d2e3a4b5c6d7e8f90112233445566778899aabbccddeeff001122334455";

    // Replaces the base SetUp, which therefore does not run, so the folder is made here too before
    // the service starts with the key file.
    void SetUp() override {
        ASSERT_TRUE(QDir().mkpath(dados));
        grava(dir.filePath("chave-loja"), chave + "\n");
        servico = std::make_unique<ServicoEmExecucao>(
            dados, QStringList{"--chave-arquivo", dir.filePath("chave-loja")});
        ASSERT_GT(servico->porta(), 0) << servico->registro().toStdString();
    }
    // The signature covers the key, the time, the method POST, the path "/", the hex digest of the
    // form-encoded body and the optional announcement. Sending another body under it changes the
    // digest and no longer matches.
    static Transporte::Cabecalhos assinado(const QString& texto, const QByteArray& chave,
                                           qint64 instante, const QByteArray& envio = {}) {
        Transporte::Cabecalhos c{QByteArray(kCabecalhoAssinatura) + ": " +
                                 assinapedido(chave, instante, "POST", "/",
                                              resumohex(codificaformulario(texto)), envio)};
        // The announcement travels in its own header only when given; the signature is built with
        // it either way.
        if (!envio.isEmpty()) c << QByteArray(kCabecalhoEnvio) + ": " + envio;
        return c;
    }
};

TEST_F(FileServiceWithKey, TerminalsWithTheKeyWorkAndEverybodyElseIsRefused) {
    const QByteArray foto("\x89PNG\r\n\x1a\n cliente 7", 18);
    grava(dir.filePath("foto.png"), foto);
    // The service is restarted with `--porta-terminal` so that uploads can be fetched back from
    // the terminal's embedded service on that port.
    const int portaembutido = portaLivre();
    servico = std::make_unique<ServicoEmExecucao>(
        dados, QStringList{"--chave-arquivo", dir.filePath("chave-loja"), "--porta-terminal",
                           QString::number(portaembutido)});
    ASSERT_GT(servico->porta(), 0);
    // The terminal holding the same key as the service.
    Retaguarda r = remoto(0, portaembutido, chave);
    EXPECT_TRUE(r.servidorativo());
    ASSERT_TRUE(r.enviaarquivo("nota 1", dados + "/xml/nfce", "1.xml"));
    EXPECT_EQ(r.recebetexto(dados + "/xml/nfce", "1.xml"), "nota 1");
    // The terminal offers the file through its embedded service, and the service fetches and
    // stores it.
    ASSERT_TRUE(r.enviaparaservidor(dados + "/imagens", "cli_7.png", dir.filePath("foto.png")))
        << servico->registro().toStdString();
    EXPECT_EQ(le(dados + "/imagens/cli_7.png"), foto);
    ASSERT_TRUE(r.baixaarquivo(dados + "/imagens", "cli_7.png"));
    EXPECT_EQ(le(r.arquivobaixado("cli_7.png")), foto);

    // A terminal without the key, or with another one, gets nothing done.
    for (const QString& outra : {QString(), QString("outra chave da loja, de outra loja")}) {
        Retaguarda x = remoto(0, portaembutido, outra);
        EXPECT_FALSE(x.servidorativo());
        EXPECT_FALSE(x.enviaarquivo("", dados + "/xml/nfce", "1.xml"));  // would empty it
        EXPECT_EQ(x.recebetexto(dados + "/xml/nfce", "1.xml"), "");
        EXPECT_FALSE(x.baixaarquivo(dados + "/imagens", "cli_7.png"));
        EXPECT_FALSE(x.enviaparaservidor(dados + "/imagens", "cli_8.png", dir.filePath("foto.png")));
    }
    // The refused write above left the stored note intact.
    EXPECT_EQ(le(dados + "/xml/nfce/1.xml"), "nota 1");
    EXPECT_FALSE(QFile::exists(dados + "/imagens/cli_8.png"));

    // Requests made with the key, but heard and sent again, too old, or
    // changed on the way.
    const qint64 agora = QDateTime::currentSecsSinceEpoch();
    // A write of "original" to termo.txt, signed with the current time.
    const QString envio = textoenvio(docs, "termo.txt", "original");
    const Transporte::Cabecalhos valido = assinado(envio, chave, agora);
    // This request must succeed first: the "replayed" case below sends the very same body and
    // headers again.
    EXPECT_EQ(valorxml(QString::fromUtf8(postacom(envio, valido).corpo), "status"), "OK");
    // Each case breaks one thing: the same signature a second time, a time 600 seconds back, a
    // signature over body "x" sent with body "trocado", no signature header, and a header whose
    // value is not a signature.
    struct Caso {
        const char* nome;
        QString texto;
        Transporte::Cabecalhos cabecalhos;
    } recusados[] = {
        {"replayed", envio, valido},
        {"ten minutes old", textoenvio(docs, "termo.txt", "velho"),
         assinado(textoenvio(docs, "termo.txt", "velho"), chave, agora - 600)},
        {"another body under a valid signature", textoenvio(docs, "termo.txt", "trocado"),
         assinado(textoenvio(docs, "termo.txt", "x"), chave, agora)},
        {"no signature", textoenvio(docs, "termo.txt", "sem"), {}},
        {"malformed", textoenvio(docs, "termo.txt", "sem"),
         {QByteArray(kCabecalhoAssinatura) + ": qualquer coisa"}},
    };
    // `chegou` separates an HTTP answer from a connection failure, so each case must get a real
    // 401 from the service.
    for (const Caso& c : recusados) {
        const RespostaHttp resposta = postacom(c.texto, c.cabecalhos);
        EXPECT_TRUE(resposta.chegou) << c.nome;
        EXPECT_EQ(resposta.status, 401) << c.nome;
    }
    // None of the refused writes reached the file.
    EXPECT_EQ(le(docs + "/termo.txt"), "original");
    const QString log = servico->registro();
    EXPECT_TRUE(log.contains("recusado (assinatura repetida)")) << log.toStdString();
    EXPECT_TRUE(log.contains("recusado (assinatura fora do prazo")) << log.toStdString();
}

TEST_F(FileServiceWithKey, AnUploadStoresOnlyTheFileItAnnounced) {
    const QByteArray foto("PNGDADOS", 8);
    grava(dir.filePath("copia"), foto);
    // The request to store the copy as cli_9.png; the same text is signed with each case's
    // announcement.
    const QString texto = textoupload(dados + "/imagens", "cli_9.png", dir.filePath("copia"));
    const qint64 agora = QDateTime::currentSecsSinceEpoch();
    // An announcement reads as "size digest content type", here "8 <digest> image/png" for the 8
    // bytes of `foto`; each refused case changes one of the three or leaves the announcement out.
    const QByteArray resumo = resumohex(foto);
    struct Caso {
        const char* nome;
        QByteArray anuncio;
        bool guarda;
    } casos[] = {
        {"another size", "9 " + resumo + " image/png", false},
        {"another content type", "8 " + resumo + " text/html", false},
        {"another digest", "8 " + resumohex("OUTRO") + " image/png", false},
        {"no announcement", {}, false},
        {"as announced", "8 " + resumo + " image/png", true},
    };
    // Each case starts a new service and a new embedded service on a new free port; the embedded
    // service serves its file only once, so one cannot be shared across cases.
    for (const Caso& c : casos) {
        const int porta = portaLivre();
        servico = std::make_unique<ServicoEmExecucao>(
            dados, QStringList{"--chave-arquivo", dir.filePath("chave-loja"), "--porta-terminal",
                               QString::number(porta)});
        ServicoArquivosEmbutido terminal(porta, "127.0.0.1");
        // The embedded service offers `copia` as image/png, whatever the case announces.
        ASSERT_TRUE(terminal.inicia(dir.filePath("copia"), "127.0.0.1", "image/png"));
        const RespostaHttp r = postacom(texto, assinado(texto, chave, agora, c.anuncio));
        EXPECT_EQ(valorxml(QString::fromUtf8(r.corpo), "status"), c.guarda ? "OK" : "ERRO")
            << c.nome;
        // Only the last case stores the file, so the earlier ones never see a file left by another
        // case.
        EXPECT_EQ(QFile::exists(dados + "/imagens/cli_9.png"), c.guarda) << c.nome;
    }
}

// The terminal connects from 127.0.0.1. The cases cover a single other address, a comma-separated
// list with a /8 range, a /8 range that contains it, and a space-separated list that names it.
TEST_F(FileService, AddressesOutsideTheAllowListAreRefused) {
    struct Caso {
        const char* permitidos;
        bool atende;
    } casos[] = {{"127.0.0.2", false}, {"10.0.0.0/8,192.168.0.21", false},
                 {"127.0.0.0/8", true}, {"192.168.0.21 127.0.0.1", true}};
    for (const Caso& c : casos) {
        // A new service per case, limited to the given addresses.
        servico = std::make_unique<ServicoEmExecucao>(dados, QStringList{"--permitidos", c.permitidos});
        ASSERT_GT(servico->porta(), 0) << servico->registro().toStdString();
        Retaguarda r = remoto();
        EXPECT_EQ(r.servidorativo(), c.atende) << c.permitidos;
        EXPECT_EQ(r.enviaarquivo("x", docs, "a.txt"), c.atende) << c.permitidos;
        EXPECT_EQ(QFile::exists(docs + "/a.txt"), c.atende) << c.permitidos;
        // Removed so that the next case starts without it.
        QFile::remove(docs + "/a.txt");
        if (!c.atende) {
            // A refusal is logged with the caller's address and the reason.
            EXPECT_TRUE(servico->registro().contains("127.0.0.1 recusado (endereço não permitido)"));
        }
    }
}

// One byte every 200 ms of a request more than 100000 bytes long would take over five hours, so
// these requests never finish during the test.
TEST_F(FileService, SlowClientsDelayNobodyElse) {
    // Eight clients that send their request a byte at a time and never finish.
    std::atomic<bool> fim = false;
    std::vector<std::unique_ptr<Bruta>> lentos;
    for (int i = 0; i < 8; ++i) {
        lentos.push_back(std::make_unique<Bruta>(servico->porta()));
        ASSERT_TRUE(lentos.back()->conectou());
    }
    // All eight connections exist before the thread starts, and the thread only reads the vector.
    std::thread gotejador([&] {
        const QByteArray pedido = "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Lento: " +
                                  QByteArray(100000, 'a');
        // `fim` is checked before each byte, so the thread stops within one 200 ms pause.
        for (int n = 0; !fim && n < pedido.size(); ++n) {
            for (auto& l : lentos) l->envia(pedido.mid(n, 1));
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // all of them under way

    // A status request from a proper client, with a 60 s limit, sent while all eight slow requests
    // are still open.
    const RespostaHttp r = postacom(textoativo(), {}, 60000);
    int esperando = 0;
    // Counted before `fim` is set, while the slow clients are still sending.
    for (auto& l : lentos) esperando += l->esperando();
    fim = true;
    // Joined before the connections go out of scope; destroying a joinable `std::thread` would end
    // the program.
    gotejador.join();
    EXPECT_TRUE(r.ok()) << r.erro.toStdString();
    EXPECT_EQ(valorxml(QString::fromUtf8(r.corpo), "status"), "OK");
    EXPECT_EQ(esperando, 8);  // answered while every slow client was still under way
}

TEST_F(FileService, MalformedBodiesAreRefusedAndNeverProcessed) {
    // Each request writes an empty a.txt if processed, so "antes" surviving shows that none of
    // them was.
    grava(docs + "/a.txt", "antes");
    const QByteArray envio = codificaformulario(textoenvio(docs, "a.txt", ""));
    // The headers shared by the cases; each case adds its own length, encoding or method.
    const QByteArray post = "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                            "Content-Type: application/x-www-form-urlencoded\r\n";
    // Cases: 67108865 is 64 MiB (67108864) plus one byte; a length 10 bytes beyond the body that
    // is sent; no length at all; a chunked body, which has no Content-Length; and a PUT.
    struct Caso {
        const char* nome;
        QByteArray pedido;
        int status;
    } casos[] = {
        {"above 64 MiB", post + "Content-Length: 67108865\r\n\r\n" + envio, 413},
        {"shorter than its length",
         post + "Content-Length: " + QByteArray::number(envio.size() + 10) + "\r\n\r\n" + envio,
         400},
        {"no length", post + "\r\n" + envio, 411},
        {"chunked", post + "Transfer-Encoding: chunked\r\n\r\n" +
                        QByteArray::number(envio.size(), 16) + "\r\n" + envio + "\r\n0\r\n\r\n",
         411},
        {"another method", "PUT / HTTP/1.1\r\nContent-Length: 0\r\n\r\n", 405},
    };
    for (const Caso& c : casos) {
        // A fresh raw connection for each case.
        Bruta b(servico->porta());
        ASSERT_TRUE(b.conectou());
        b.envia(c.pedido);
        // Half-closing ends the request, so a body shorter than its declared length arrives
        // incomplete instead of being waited for.
        b.fechaescrita();
        EXPECT_EQ(b.status(), c.status) << c.nome;
    }
    EXPECT_EQ(le(docs + "/a.txt"), "antes");
    // The short-body case is logged as an incomplete body.
    EXPECT_TRUE(servico->registro().contains("recusado (corpo incompleto"));
}

TEST_F(FileService, EachFileRequestDoesWhatItSays) {
    Retaguarda r = remoto();
    EXPECT_TRUE(r.servidorativo());
    EXPECT_TRUE(r.pastaexiste(dados));
    EXPECT_TRUE(r.pastaexiste(dados + "/xml/nfce"));  // made by the service at start
    EXPECT_FALSE(r.pastaexiste(dados + "/nenhuma"));
    // `dir` is the parent of the data folder, outside what the service serves.
    EXPECT_FALSE(r.pastaexiste(dir.path()));

    // Markup, a closing tag named texto, a CRLF and non-ASCII letters, to check storage and reply
    // separately.
    const QString texto = "Observação: <b>frágil</b> </texto> resto\r\nçÇãõ";
    ASSERT_TRUE(r.enviaarquivo(texto, docs, "obscli_7.txt"));
    EXPECT_EQ(le(docs + "/obscli_7.txt"), texto.toUtf8());  // stored whole
    // The reply stops just before the "</texto>" contained in the stored text, keeping the space
    // before it.
    EXPECT_EQ(r.recebetexto(docs, "obscli_7.txt"),
              "Observação: <b>frágil</b> ");  // the reply is cut
    // A missing file reads as empty text.
    EXPECT_EQ(r.recebetexto(docs, "nenhum.txt"), "");
    // The service does not create a missing folder for a write.
    EXPECT_FALSE(r.enviaarquivo("x", dados + "/nenhuma", "a.txt"));

    // Far above the 8 KiB a form body may have by default.
    QString nfe = "<nfeProc>";
    while (nfe.size() < 200000) nfe += "<det><prod><xProd>CAFÉ & AÇÚCAR 1kg</xProd></prod></det>";
    nfe += "</nfeProc>";
    // About 200000 characters with ampersands and accented letters must come back unchanged.
    ASSERT_TRUE(r.enviaarquivo(nfe, dados + "/xml/nfce", "4324.xml"));
    EXPECT_EQ(r.recebetexto(dados + "/xml/nfce", "4324.xml"), nfe);

    // A name with a space, and bytes including a NUL, given with an explicit length so the NUL is
    // kept.
    grava(dados + "/imagens/prod 1.jpg", QByteArray("\xff\xd8\x00\x01JPEG", 8));
    ASSERT_TRUE(r.baixaarquivo(dados + "/imagens", "prod 1.jpg"));
    EXPECT_EQ(le(r.arquivobaixado("prod 1.jpg")), QByteArray("\xff\xd8\x00\x01JPEG", 8));
    EXPECT_FALSE(r.baixaarquivo(dados + "/imagens", "nenhuma.jpg"));
    // A failed download leaves no local file behind.
    EXPECT_FALSE(QFile::exists(r.arquivobaixado("nenhuma.jpg")));

    // The log names every request, never a file's content.
    const QString log = servico->registro();
    // Requests are logged with their folder, name and outcome.
    EXPECT_TRUE(log.contains("ENVIO pasta=\"" + docs + "\" arquivo=\"obscli_7.txt\" OK"))
        << log.toStdString();
    EXPECT_TRUE(
        log.contains("DOWNLOAD pasta=\"" + dados + "/imagens\" arquivo=\"nenhuma.jpg\" ERRO"));
    EXPECT_FALSE(log.contains("frágil"));
    EXPECT_FALSE(log.contains("CAFÉ"));
}

TEST_F(FileService, NamesLeavingTheDataFolderAreRefusedOnBothSides) {
    Retaguarda r = remoto();
    // These first names are refused by the terminal itself, so nothing reaches the service.
    EXPECT_FALSE(r.enviaarquivo("x", docs, "../fora.txt"));
    // Two levels above `docs` is above the data folder.
    EXPECT_EQ(r.recebetexto(docs + "/../..", "a.txt"), "");
    EXPECT_FALSE(servico->registro().contains("fora.txt"));  // the terminal sent nothing

    // A secret file outside the data folder, a folder link inside `docs` that leads out, a file
    // link to the secret, and a link to criado.txt, which does not exist yet.
    grava(dir.filePath("segredo.txt"), "segredo");
    ASSERT_TRUE(QFile::link(dir.path(), docs + "/atalho"));  // a link inside that leads out
    ASSERT_TRUE(QFile::link(dir.filePath("segredo.txt"), docs + "/segredo.txt"));
    ASSERT_TRUE(QFile::link(dir.filePath("criado.txt"), docs + "/pendente.txt"));  // dangling
    // Sent raw, past the terminal's own checks, so that the service has to refuse each one itself.
    // "a name that only starts alike" shares the data folder's path as a prefix without being
    // inside it.
    struct Caso {
        const char* nome;
        QString texto;
    } casos[] = {
        {"parent file", textoenvio(docs, "../fora.txt", "x")},
        {"parent folder", textoenvio(docs + "/..", "fora.txt", "x")},
        {"windows parent", textoenvio(docs + "\\..\\..", "fora.txt", "x")},
        {"another folder", textoenvio(dir.path(), "fora.txt", "x")},
        {"a name that only starts alike", textoenvio(dados + "x", "fora.txt", "x")},
        {"through a link", textoenvio(docs + "/atalho", "fora.txt", "x")},
        {"read through a link", textorectxt(docs + "/atalho", "segredo.txt")},
        {"read above", textorectxt(dados + "/..", "segredo.txt")},
        {"a separator in the name", textorectxt(docs, "atalho/segredo.txt")},
        {"a file that is a link", textorectxt(docs, "segredo.txt")},
        {"write through a link", textoenvio(docs, "segredo.txt", "trocado")},
        {"write through a dangling link", textoenvio(docs, "pendente.txt", "x")},
        {"upload over a dangling link",
         textoupload(docs, "pendente.txt", dir.filePath("segredo.txt"))},
    };
    // Every case must answer ERRO and never carry the secret's content.
    for (const Caso& c : casos) {
        const QString resposta = postacru(c.texto);
        EXPECT_EQ(valorxml(resposta, "status"), "ERRO") << c.nome;
        EXPECT_FALSE(resposta.contains("segredo")) << c.nome;
    }
    EXPECT_FALSE(QFile::exists(dir.filePath("fora.txt")));
    EXPECT_FALSE(QFile::exists(dados + "/fora.txt"));
    // Writing through the dangling link did not create its target.
    EXPECT_FALSE(QFile::exists(dir.filePath("criado.txt")));
    EXPECT_EQ(le(dir.filePath("segredo.txt")), "segredo");
    // The dangling link is still a link and was not replaced by a file.
    EXPECT_TRUE(QFileInfo(docs + "/pendente.txt").isSymLink());
    // An unknown request type is refused.
    EXPECT_EQ(valorxml(postacru("<qov><req><tpreq>APAGA</tpreq></req></qov>"), "status"), "ERRO");
}

TEST_F(FileService, TheDataFolderIsKnownByItsConfiguredName) {
    // `--nome` gives the data folder the Windows-style name the terminals use.
    servico =
        std::make_unique<ServicoEmExecucao>(dados, QStringList{"--nome", "c:\\qov\\rv19-k\\dados"});
    ASSERT_GT(servico->porta(), 0);
    Retaguarda r = remoto();
    // Paths under `kPastaDadosPadrao` reach `dados`.
    EXPECT_TRUE(r.pastaexiste(kPastaDadosPadrao));
    EXPECT_FALSE(r.pastaexiste(dados));  // the real path is not a name the terminals use
    // Backslash and forward-slash subpaths both map into `dados`.
    EXPECT_TRUE(r.enviaarquivo("termo", QString(kPastaDadosPadrao) + "\\documentos", "termo.txt"));
    EXPECT_TRUE(r.enviaarquivo("nota", QString(kPastaDadosPadrao) + "/xml/nfce", "1.xml"));
    EXPECT_EQ(le(docs + "/termo.txt"), "termo");
    EXPECT_EQ(le(dados + "/xml/nfce/1.xml"), "nota");
}

TEST_F(FileService, AFileServiceThatIsDownReadsAsFalha) {
    // The port is kept so the terminal targets a port where nothing listens now.
    const int porta = servico->porta();
    servico->para();
    grava(dir.filePath("foto.jpg"), "JPEG");
    Retaguarda r = remoto(porta, portaLivre());
    EXPECT_FALSE(r.servidorativo());
    EXPECT_FALSE(r.pastaexiste(dados));
    EXPECT_FALSE(r.enviaarquivo("x", docs, "a.txt"));
    EXPECT_EQ(r.recebetexto(docs, "a.txt"), "");
    EXPECT_FALSE(r.baixaarquivo(docs, "a.txt"));
    EXPECT_FALSE(r.enviaparaservidor(dados + "/imagens", "f.jpg", dir.filePath("foto.jpg")));
    // The private upload copy is removed even when the upload fails.
    EXPECT_TRUE(QDir(dir.filePath("terminal/temp/envio")).isEmpty());
}

TEST_F(FileService, UploadRoundTrip) {
    const int portaembutido = portaLivre();
    servico = std::make_unique<ServicoEmExecucao>(
        dados, QStringList{"--porta-terminal", QString::number(portaembutido)});
    ASSERT_GT(servico->porta(), 0);
    // The explicit length keeps the NUL bytes, where a C-string constructor would stop at the
    // first one.
    const QByteArray foto("\x89PNG\r\n\x1a\n\x00\x00 cliente 7", 21);
    grava(dir.filePath("foto.png"), foto);
    Retaguarda r = remoto(0, portaembutido);
    ASSERT_TRUE(r.enviaparaservidor(dados + "/imagens", "cli_7.png", dir.filePath("foto.png")))
        << r.ultimoerro().toStdString() << servico->registro().toStdString();
    EXPECT_EQ(le(dados + "/imagens/cli_7.png"), foto);
    EXPECT_TRUE(QDir(dir.filePath("terminal/temp/envio")).isEmpty());  // the private copy is gone
    QTcpSocket s;
    s.connectToHost("127.0.0.1", quint16(portaembutido));
    EXPECT_FALSE(s.waitForConnected(1000));  // the embedded service stopped with the request

    // The service fetched the private copy, not the operator's file.
    static const QRegularExpression origem(
        "UPLOAD pasta=\"[^\"]*\" arquivo=\"cli_7.png\" origem=\"([^\"]*)\" OK");
    const auto m = origem.match(servico->registro());
    ASSERT_TRUE(m.hasMatch()) << servico->registro().toStdString();
    EXPECT_TRUE(m.captured(1).startsWith(dir.filePath("terminal/temp/envio/")));

    // When the service cannot come back to the terminal, nothing is stored.
    Retaguarda outra = remoto(0, portaLivre());
    EXPECT_FALSE(
        outra.enviaparaservidor(dados + "/imagens", "cli_8.png", dir.filePath("foto.png")));
    EXPECT_FALSE(QFile::exists(dados + "/imagens/cli_8.png"));
}

TEST_F(FileService, LocalModeGivesTheSameResultsAsRemoteMode) {
    // The same steps on the served folder and, in local mode, on a twin of it.
    const QString gemeo = dir.filePath("gemeo");
    // The twin gets the subfolders the steps use, since local mode works directly on it.
    for (const char* sub : {"documentos", "imagens", "xml/nfce"}) QDir(gemeo).mkpath(sub);
    grava(dir.filePath("foto.jpg"), "JPEG");
    const int portaembutido = portaLivre();
    servico = std::make_unique<ServicoEmExecucao>(
        dados, QStringList{"--porta-terminal", QString::number(portaembutido)});
    ASSERT_GT(servico->porta(), 0);

    // Runs the same calls in the same order under `raiz` and records each result as text, so both
    // modes can be compared entry by entry.
    const auto passos = [&](Retaguarda& r, const QString& raiz) {
        const QString d = raiz + "/documentos";
        QStringList s;
        const auto b = [](bool v) { return QString(v ? "true" : "false"); };
        s << b(r.servidorativo()) << b(r.pastaexiste(raiz)) << b(r.pastaexiste(raiz + "/nenhuma"));
        s << b(r.enviaarquivo("Olá, ação <b>", d, "a.txt")) << r.recebetexto(d, "a.txt");
        s << r.recebetexto(d, "nenhum.txt") << b(r.enviaarquivo("x", raiz + "/nenhuma", "a.txt"));
        s << b(r.enviaarquivo("", d, "vazio.txt")) << b(r.baixaarquivo(d, "vazio.txt"));
        s << b(r.enviaparaservidor(raiz + "/imagens", "f.jpg", dir.filePath("foto.jpg")));
        s << b(r.baixaarquivo(raiz + "/imagens", "f.jpg"))
          << b(r.baixaarquivo(raiz + "/imagens", "g.jpg"));
        // ".." as a file name, and a path that climbs back out to the twin.
        s << b(r.enviaarquivo("x", d, "..")) << b(r.pastaexiste(raiz + "/../gemeo"));
        return s;
    };
    Retaguarda remota = remoto(0, portaembutido);
    const QStringList viaServico = passos(remota, dados);
    ConfiguracaoRetaguarda cfg;
    // Local mode needs only a working folder; no host or port is set.
    cfg.local = true;
    cfg.pastatrabalho = dir.filePath("terminal-local");
    Retaguarda local(cfg, relogio);
    const QStringList direto = passos(local, gemeo);

    EXPECT_EQ(viaServico, direto);
    // Relative names make the served folder and its twin comparable, and the same holds for the
    // two terminals' temp folders below.
    EXPECT_EQ(conteudo(dados), conteudo(gemeo));
    EXPECT_EQ(conteudo(dir.filePath("terminal/temp")),
              conteudo(dir.filePath("terminal-local/temp")));
    // The empty sixth entry is the missing file's text, and the ninth is false: an empty file does
    // not download.
    EXPECT_EQ(viaServico.join('|'),
              "true|true|false|true|Olá, ação <b>||false|true|false|true|true|false|false|false");
}

}  // namespace
