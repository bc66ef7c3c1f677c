// Picture capture: the still of a camera (here a still-image source, and a
// camera over HTTP on loopback), a picture file, "foto.jpg" and never an
// old one, and a captured product picture sent to the shop's file service
// and recorded.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include "devices/captura.h"
#include "link/retaguarda.h"
#include "link/servicoemexecucao.h"
#include "support/ambienteteste.h"
#include "support/loja.h"
#include "support/scriptedprompt.h"

namespace balcora::devicestest {
namespace {

using devices::Captura;
using devices::FotosCadastro;

// Encodes the image in the given format into an in-memory array, so tests can feed the capture
// code camera stills and picture files with real encoded content. If the writer fails, the array
// comes back empty or short.
QByteArray codifica(const QImage& imagem, const char* formato) {
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    QImageWriter(&b, formato).write(imagem);
    return bytes;
}

// A frame of one solid colour, 64×48 unless told otherwise. Because every pixel is the same, a
// test can check a lossy JPEG round trip by sampling a single pixel instead of comparing bytes.
QImage quadro(QColor cor, QSize tamanho = {64, 48}) {
    QImage i(tamanho, QImage::Format_RGB32);
    i.fill(cor);
    return i;
}

// ASSERT_TRUE in a void helper only returns from this helper. A failed open skips the write and
// marks the test failed, but the calling test keeps running.
void grava(const QString& arquivo, const QByteArray& bytes) {
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// An unreadable or missing file gives an empty array, so "no file" and "empty file" compare equal
// in the expectations.
QByteArray le(const QString& arquivo) {
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A camera that is a still image: each request answers with `bytes`.
class StillFixa : public devices::FonteImagem {
public:
    QByteArray bytes;
    // Counts the calls to pede; the reply is the same `bytes` every time.
    int pedidos = 0;
    // Calls back before returning. The still therefore reaches the capture inside the same
    // atualiza call that asked for it, and no event loop is needed.
    void pede(std::function<void(QByteArray)> pronto) override {
        ++pedidos;
        pronto(bytes);
    }
};

// Each test gets a fresh temporary directory. foto.jpg only exists there if the test or the
// capture wrote it.
class Captura_ : public ::testing::Test {
protected:
    QTemporaryDir dir;
    testsupport::AmbienteTeste amb;
    testsupport::ScriptedPrompt prompt;
    StillFixa camera;
    QString foto() const { return dir.filePath("foto.jpg"); }
};

TEST_F(Captura_, OkComCameraSalvaOQuadroAoVivoENuncaUmaFotoAntiga) {
    // A leftover picture from an earlier capture. inicia must remove it (checked just below), so
    // that a later ok() can only save the live frame.
    grava(foto(), "foto de outra captura");
    camera.bytes = codifica(quadro(Qt::blue), "JPG");
    Captura c(&camera, amb, prompt, dir.path(), 0);
    c.inicia();
    EXPECT_FALSE(QFile::exists(foto()));
    c.atualiza({});
    ASSERT_TRUE(c.camera_ativa());
    // "&Ok" without F2: the latest live picture.
    ASSERT_TRUE(c.ok());
    const QImage salva = QImageReader(foto(), "JPG").read();
    ASSERT_FALSE(salva.isNull());
    EXPECT_EQ(salva.size(), QSize(64, 48));
    // Compares against a threshold rather than 255, because JPEG compression shifts the blue a
    // little.
    EXPECT_GT(qBlue(salva.pixel(10, 10)), 200);
}

TEST_F(Captura_, StillQueNaoDecodificaNaoEhCaptura) {
    // Three stills that cannot decode: an empty body, an HTML error page, and the first 40 bytes
    // of a real JPEG. Each one must leave the camera inactive.
    for (const QByteArray& still : {QByteArray(), QByteArray("<html>erro 500</html>"),
                                    codifica(quadro(Qt::red), "JPG").left(40)}) {
        SCOPED_TRACE(still.left(20).toStdString());
        camera.bytes = still;
        Captura c(&camera, amb, prompt, dir.path(), 30);
        c.inicia();
        c.atualiza({});
        EXPECT_FALSE(c.camera_ativa());
        // Alerts are queued before the call that raises them and are expected in this order.
        prompt.esperaAlerta("Imagem não disponivel para captura. Câmera não conectada !");
        EXPECT_FALSE(c.captura());
        prompt.esperaAlerta("Camera não conectada e imagem não capturada !");
        EXPECT_FALSE(c.ok());
        EXPECT_FALSE(QFile::exists(foto()));
    }
    // No camera configured: the same.
    Captura sem(nullptr, amb, prompt, dir.path(), 30);
    bool mudou = false;
    // Even with no source at all, atualiza still runs the change callback. The screen is told to
    // refresh while the camera stays inactive.
    sem.atualiza([&] { mudou = true; });
    EXPECT_TRUE(mudou);
    EXPECT_FALSE(sem.camera_ativa());
}

// The extension picks the decoder, in any letter case (CLIENTE.JPG). The content must match it: a
// JPEG named .png fails, and an unknown extension such as .txt fails.
TEST_F(Captura_, ArquivoPelaTerminacaoDoNome) {
    struct Caso {
        const char* nome;
        QByteArray bytes;
        bool carrega;
    } casos[] = {
        {"CLIENTE.JPG", codifica(quadro(Qt::green), "JPG"), true},
        {"cliente.jpeg", codifica(quadro(Qt::green), "JPG"), true},
        {"cliente.png", codifica(quadro(Qt::green), "PNG"), true},
        {"cliente.bmp", codifica(quadro(Qt::green), "BMP"), true},
        {"cliente.png", QByteArray("nada de png"), false},
        {"cliente.png", codifica(quadro(Qt::green), "JPG"), false},  // a JPEG named .png
        {"cliente.txt", codifica(quadro(Qt::green), "JPG"), false},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const QString arquivo = dir.filePath(caso.nome);
        // Names repeat (cliente.png appears three times), so each case overwrites the previous
        // file before loading.
        grava(arquivo, caso.bytes);
        Captura c(nullptr, amb, prompt, dir.path(), 30);
        c.inicia();
        if (!caso.carrega) {
            prompt.esperaAlerta("Não foi possível ler a imagem !");
            EXPECT_FALSE(c.carregaArquivo(arquivo));
            EXPECT_FALSE(c.capturou());
            prompt.esperaAlerta("Camera não conectada e imagem não capturada !");
            EXPECT_FALSE(c.ok());
            EXPECT_FALSE(QFile::exists(foto()));
            continue;
        }
        ASSERT_TRUE(c.carregaArquivo(arquivo));
        ASSERT_TRUE(c.ok());
        // Whatever the source format (PNG, BMP), the accepted picture is saved as JPEG in
        // foto.jpg.
        EXPECT_FALSE(QImageReader(foto(), "JPG").read().isNull());
    }
}

// The camera over HTTP: a still within the time limit, and silence that
// ends in nothing while the event loop keeps running.
TEST_F(Captura_, CameraHttpAssincronaComLimite) {
    QTcpServer servidor;
    ASSERT_TRUE(servidor.listen(QHostAddress::LocalHost));
    const QByteArray jpeg = codifica(quadro(Qt::yellow), "JPG");
    // When false, the server reads the request and never answers. This lets the time limit of the
    // source be exercised.
    bool responde = true;
    QByteArray pedido;
    QList<QTcpSocket*> conexoes;
    QObject::connect(&servidor, &QTcpServer::newConnection, [&] {
        QTcpSocket* s = servidor.nextPendingConnection();
        conexoes << s;
        QObject::connect(s, &QTcpSocket::readyRead, [&, s] {
            pedido += s->readAll();
            // Request bytes can arrive over several readyRead calls, so they accumulate until the
            // blank line that ends the headers.
            if (!responde || !pedido.contains("\r\n\r\n")) return;
            s->write("HTTP/1.1 200 OK\r\nContent-Type: image/jpeg\r\nContent-Length: " +
                     QByteArray::number(jpeg.size()) + "\r\nConnection: close\r\n\r\n" + jpeg);
            s->disconnectFromHost();
        });
    });
    const QString url = QString("http://127.0.0.1:%1/still.jpg").arg(servidor.serverPort());

    // Spins a local event loop until the source calls back, which keeps the server in this same
    // thread serving. The loop only ends through the callback, so every case relies on FonteHttp
    // calling back even on silence or an empty URL.
    const auto busca = [](devices::FonteHttp& fonte) {
        QByteArray r;
        QEventLoop laco;
        fonte.pede([&](QByteArray b) {
            r = b;
            laco.quit();
        });
        laco.exec();
        return r;
    };
    devices::FonteHttp fonte(url, 30000);
    EXPECT_EQ(busca(fonte), jpeg);
    EXPECT_TRUE(pedido.contains("User-Agent: Mozilla/4.0, Indy Library (Windows; en-US)"));

    responde = false;
    pedido.clear();
    // Same server, now silent, with a short limit: the callback must arrive with an empty result.
    devices::FonteHttp muda(url, 100);
    EXPECT_TRUE(busca(muda).isEmpty());

    devices::FonteHttp vazia(QString(), 100);
    EXPECT_TRUE(busca(vazia).isEmpty());
}

// ----- the product's picture at the file service -----

class FotosProduto_ : public testsupport::LojaFixture {
protected:
    // Seeds product 21, starts the file service on the data folder with a free terminal port, and
    // points a Retaguarda at it. The service port must be above 0, otherwise its log is printed.
    void SetUp() override {
        LojaFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        loja().produto({{"codigo", 21}, {"ref", "QUEIJO"}, {"descricao", "QUEIJO MINAS"}, {"venda", 39.9}});
        ASSERT_TRUE(QDir().mkpath(dados));
        // portaLivre runs while this argument list is built. It stores the port in portaembutido_
        // before cfg.portaembutido reads it below.
        servico = std::make_unique<ServicoEmExecucao>(dados, QStringList{"--porta-terminal",
                                                                         QString::number(portaLivre())});
        ASSERT_GT(servico->porta(), 0) << servico->registro().toStdString();
        link::ConfiguracaoRetaguarda cfg;
        cfg.hostservidor = "127.0.0.1";
        cfg.portaservidor = servico->porta();
        cfg.pastatrabalho = dir.filePath("terminal");
        cfg.portaembutido = portaembutido_;
        cfg.enderecoembutido = "127.0.0.1";
        retaguarda = std::make_unique<link::Retaguarda>(cfg, amb);
        ASSERT_TRUE(QDir().mkpath(cfg.pastatrabalho));
    }
    // Listens on an ephemeral port only to learn a free number. The listener closes when `s` goes
    // out of scope, leaving the port to be reused.
    int portaLivre() {
        QTcpServer s;
        s.listen(QHostAddress::LocalHost);
        return portaembutido_ = s.serverPort();
    }
    FotosCadastro fotos() {
        // Uploads go into the "imagens" folder under the service's data folder, where the tests
        // later look for them.
        return FotosCadastro(db(), amb, prompt, [this](const QString& arquivo, const QString& local) {
            return retaguarda->enviaparaservidor(dados + "/imagens", arquivo, local);
        });
    }
    // A capture from a still, as the capture screen leaves it.
    QString captura() {
        StillFixa camera;
        camera.bytes = codifica(quadro(Qt::blue), "JPG");
        Captura c(&camera, amb, prompt, dir.filePath("terminal"), 30);
        c.inicia();
        c.atualiza({});
        EXPECT_TRUE(c.ok());
        return c.arquivoFoto();
    }

    QTemporaryDir dir;
    // Initialised from `dir`, so `dir` must stay declared before it. Likewise `agora` comes before
    // `amb`, which holds its address.
    QString dados = dir.filePath("dados");
    // A fixed clock keeps the uploaded file name and the recorded description predictable.
    QDateTime agora{QDate(2024, 3, 5), QTime(10, 0, 7, 123)};
    testsupport::AmbienteTeste amb{&agora};
    testsupport::ScriptedPrompt prompt;
    std::unique_ptr<ServicoEmExecucao> servico;
    std::unique_ptr<link::Retaguarda> retaguarda;
    int portaembutido_ = 0;
};

TEST_P(FotosProduto_, FotoCapturadaVaiAoServidorEFicaRegistrada) {
    const QString capturada = captura();
    const QByteArray jpeg = le(capturada);
    ASSERT_FALSE(jpeg.isEmpty());

    FotosCadastro f = fotos();
    const auto arquivo = f.gravaCapturada(FotosCadastro::Produto, 21, capturada);
    ASSERT_TRUE(arquivo) << servico->registro().toStdString();
    // The name is "prod" followed by the fixed clock's date and time with no separators, down to
    // the milliseconds.
    EXPECT_EQ(*arquivo, "prod20240305100007123.jpg");
    EXPECT_EQ(le(dados + "/imagens/" + *arquivo), jpeg);
    // A successful upload removes the capture and leaves no copy in the terminal folder.
    EXPECT_FALSE(QFile::exists(capturada));
    EXPECT_FALSE(QFile::exists(dir.filePath("terminal/" + *arquivo)));
    const auto linhas = db().select("SELECT codigo, descricao, arquivo FROM prod4");
    ASSERT_EQ(linhas.size(), 1u);
    EXPECT_EQ(linhas[0]["codigo"].toInt(), 21);
    EXPECT_EQ(linhas[0]["descricao"].toString(), "FOTO CAPTURADA EM 05/03/2024 10:00:07");
    EXPECT_EQ(linhas[0]["arquivo"].toString(), *arquivo);

    // The photo editor's description.
    f.salvaDescricao(FotosCadastro::Produto, 21, *arquivo, "QUEIJO NA VITRINE");
    EXPECT_EQ(db().scalar("SELECT descricao FROM prod4 WHERE codigo=21").toString(), "QUEIJO NA VITRINE");

    // The picture comes back for the weighing screen and the viewer.
    ASSERT_TRUE(retaguarda->baixaarquivo(dados + "/imagens", *arquivo));
    EXPECT_EQ(le(retaguarda->arquivobaixado(*arquivo)), jpeg);
}

TEST_P(FotosProduto_, EnvioQueFalhaNaoRegistraNada) {
    const QString capturada = captura();
    const QByteArray jpeg = le(capturada);
    // With the service stopped, the upload fails.
    servico->para();
    FotosCadastro f = fotos();
    prompt.esperaAlerta("Não foi possível enviar a imagem ao servidor !");
    EXPECT_FALSE(f.gravaCapturada(FotosCadastro::Produto, 21, capturada));
    EXPECT_EQ(db().scalar("SELECT count(*) FROM prod4").toInt(), 0);
    // The capture stays for another try; nothing else is left behind.
    EXPECT_EQ(le(capturada), jpeg);
    EXPECT_EQ(QDir(dir.filePath("terminal")).entryList(QDir::Files), QStringList{"foto.jpg"});

    // Nothing captured: nothing to record, nothing said.
    QFile::remove(capturada);
    // The capture file no longer exists, so nothing is sent and no alert is queued. An unexpected
    // alert would fail the scripted prompt.
    EXPECT_FALSE(f.gravaCapturada(FotosCadastro::Produto, 21, capturada));
}

// Instantiates the parameterised fixture once per database backend.
BALCORA_ON_BOTH_BACKENDS(FotosProduto_);

}  // namespace
}  // namespace balcora::devicestest
