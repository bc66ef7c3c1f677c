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
#include <functional>

#include "link/protocolo.h"
#include "link/retaguarda.h"

using namespace balcora::link;

namespace {

int portaLivre() {
    QTcpServer s;
    s.listen(QHostAddress::LocalHost);
    return s.serverPort();
}

QByteArray le(const QString& arquivo) {
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void grava(const QString& arquivo, const QByteArray& bytes) {
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Every file under `pasta`, relative name → content.
QMap<QString, QByteArray> conteudo(const QString& pasta) {
    QMap<QString, QByteArray> m;
    QDirIterator it(pasta, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        m[QDir(pasta).relativeFilePath(f)] = le(f);
    }
    return m;
}

class ServicoEmExecucao {
  public:
    explicit ServicoEmExecucao(const QString& dados, QStringList extra = {}) {
        processo_.setProgram(qEnvironmentVariable("BALCORA_BIN_DIR") + "/balcora-fileservice");
        processo_.setArguments(
            QStringList{"--dados", dados, "--porta", "0", "--endereco", "127.0.0.1"} + extra);
        processo_.setProcessChannelMode(QProcess::MergedChannels);
        processo_.start();
        static const QRegularExpression escutando("escutando em 127\\.0\\.0\\.1:(\\d+)");
        while (processo_.waitForReadyRead(10000)) {
            saida_ += processo_.readAll();
            const auto m = escutando.match(QString::fromUtf8(saida_));
            if (m.hasMatch()) {
                porta_ = m.captured(1).toInt();
                break;
            }
        }
    }
    ~ServicoEmExecucao() { para(); }
    void para() {
        if (processo_.state() == QProcess::NotRunning) return;
        processo_.terminate();
        if (!processo_.waitForFinished(5000)) processo_.kill();
        processo_.waitForFinished(5000);
    }
    int porta() const { return porta_; }
    QString registro() {
        processo_.waitForReadyRead(100);
        saida_ += processo_.readAll();
        return QString::fromUtf8(saida_);
    }

  private:
    QProcess processo_;
    QByteArray saida_;
    int porta_ = 0;
};

class FileService : public ::testing::Test {
  protected:
    QTemporaryDir dir;
    QString dados = dir.filePath("dados");
    QString docs = dados + "/documentos";
    std::unique_ptr<ServicoEmExecucao> servico;

    void SetUp() override {
        ASSERT_TRUE(QDir().mkpath(dados));
        servico = std::make_unique<ServicoEmExecucao>(dados);
        ASSERT_GT(servico->porta(), 0) << servico->registro().toStdString();
    }
    Retaguarda remoto(int porta = 0, int portaembutido = 0) {
        ConfiguracaoRetaguarda cfg;
        cfg.hostservidor = "127.0.0.1";
        cfg.portaservidor = porta ? porta : servico->porta();
        cfg.pastatrabalho = dir.filePath("terminal");
        cfg.portaembutido = portaembutido;
        cfg.enderecoembutido = "127.0.0.1";
        return Retaguarda(cfg);
    }
    // A request as a misbehaving terminal would post it, past the client's checks.
    QString postacru(const QString& texto) {
        TransporteCurl http;
        return QString::fromUtf8(
            http.postaformulario(QString("http://127.0.0.1:%1/").arg(servico->porta()),
                                 codificaformulario(texto))
                .corpo);
    }
};

TEST_F(FileService, EachFileRequestDoesWhatItSays) {
    Retaguarda r = remoto();
    EXPECT_TRUE(r.servidorativo());
    EXPECT_TRUE(r.pastaexiste(dados));
    EXPECT_TRUE(r.pastaexiste(dados + "/xml/nfce"));  // made by the service at start
    EXPECT_FALSE(r.pastaexiste(dados + "/nenhuma"));
    EXPECT_FALSE(r.pastaexiste(dir.path()));

    const QString texto = "Observação: <b>frágil</b> </texto> resto\r\nçÇãõ";
    ASSERT_TRUE(r.enviaarquivo(texto, docs, "obscli_7.txt"));
    EXPECT_EQ(le(docs + "/obscli_7.txt"), texto.toUtf8());  // stored whole
    EXPECT_EQ(r.recebetexto(docs, "obscli_7.txt"),
              "Observação: <b>frágil</b> ");  // the reply is cut
    EXPECT_EQ(r.recebetexto(docs, "nenhum.txt"), "");
    EXPECT_FALSE(r.enviaarquivo("x", dados + "/nenhuma", "a.txt"));

    // Far above the 8 KiB a form body may have by default.
    QString nfe = "<nfeProc>";
    while (nfe.size() < 200000) nfe += "<det><prod><xProd>CAFÉ & AÇÚCAR 1kg</xProd></prod></det>";
    nfe += "</nfeProc>";
    ASSERT_TRUE(r.enviaarquivo(nfe, dados + "/xml/nfce", "4324.xml"));
    EXPECT_EQ(r.recebetexto(dados + "/xml/nfce", "4324.xml"), nfe);

    grava(dados + "/imagens/prod 1.jpg", QByteArray("\xff\xd8\x00\x01JPEG", 8));
    ASSERT_TRUE(r.baixaarquivo(dados + "/imagens", "prod 1.jpg"));
    EXPECT_EQ(le(r.arquivobaixado("prod 1.jpg")), QByteArray("\xff\xd8\x00\x01JPEG", 8));
    EXPECT_FALSE(r.baixaarquivo(dados + "/imagens", "nenhuma.jpg"));
    EXPECT_FALSE(QFile::exists(r.arquivobaixado("nenhuma.jpg")));

    // The log names every request, never a file's content.
    const QString log = servico->registro();
    EXPECT_TRUE(log.contains("ENVIO pasta=\"" + docs + "\" arquivo=\"obscli_7.txt\" OK"))
        << log.toStdString();
    EXPECT_TRUE(
        log.contains("DOWNLOAD pasta=\"" + dados + "/imagens\" arquivo=\"nenhuma.jpg\" ERRO"));
    EXPECT_FALSE(log.contains("frágil"));
    EXPECT_FALSE(log.contains("CAFÉ"));
}

TEST_F(FileService, NamesLeavingTheDataFolderAreRefusedOnBothSides) {
    Retaguarda r = remoto();
    EXPECT_FALSE(r.enviaarquivo("x", docs, "../fora.txt"));
    EXPECT_EQ(r.recebetexto(docs + "/../..", "a.txt"), "");
    EXPECT_FALSE(servico->registro().contains("fora.txt"));  // the terminal sent nothing

    grava(dir.filePath("segredo.txt"), "segredo");
    ASSERT_TRUE(QFile::link(dir.path(), docs + "/atalho"));  // a link inside that leads out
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
    };
    for (const Caso& c : casos) {
        const QString resposta = postacru(c.texto);
        EXPECT_EQ(valorxml(resposta, "status"), "ERRO") << c.nome;
        EXPECT_FALSE(resposta.contains("segredo")) << c.nome;
    }
    EXPECT_FALSE(QFile::exists(dir.filePath("fora.txt")));
    EXPECT_FALSE(QFile::exists(dados + "/fora.txt"));
    EXPECT_EQ(valorxml(postacru("<qov><req><tpreq>APAGA</tpreq></req></qov>"), "status"), "ERRO");
}

TEST_F(FileService, TheDataFolderIsKnownByItsConfiguredName) {
    servico =
        std::make_unique<ServicoEmExecucao>(dados, QStringList{"--nome", "c:\\qov\\rv19-k\\dados"});
    ASSERT_GT(servico->porta(), 0);
    Retaguarda r = remoto();
    EXPECT_TRUE(r.pastaexiste(kPastaDadosPadrao));
    EXPECT_FALSE(r.pastaexiste(dados));  // the real path is not a name the terminals use
    EXPECT_TRUE(r.enviaarquivo("termo", QString(kPastaDadosPadrao) + "\\documentos", "termo.txt"));
    EXPECT_TRUE(r.enviaarquivo("nota", QString(kPastaDadosPadrao) + "/xml/nfce", "1.xml"));
    EXPECT_EQ(le(docs + "/termo.txt"), "termo");
    EXPECT_EQ(le(dados + "/xml/nfce/1.xml"), "nota");
}

TEST_F(FileService, AFileServiceThatIsDownReadsAsFalha) {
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
    EXPECT_TRUE(QDir(dir.filePath("terminal/temp/envio")).isEmpty());
}

TEST_F(FileService, UploadRoundTrip) {
    const int portaembutido = portaLivre();
    servico = std::make_unique<ServicoEmExecucao>(
        dados, QStringList{"--porta-terminal", QString::number(portaembutido)});
    ASSERT_GT(servico->porta(), 0);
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
    for (const char* sub : {"documentos", "imagens", "xml/nfce"}) QDir(gemeo).mkpath(sub);
    grava(dir.filePath("foto.jpg"), "JPEG");
    const int portaembutido = portaLivre();
    servico = std::make_unique<ServicoEmExecucao>(
        dados, QStringList{"--porta-terminal", QString::number(portaembutido)});
    ASSERT_GT(servico->porta(), 0);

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
        s << b(r.enviaarquivo("x", d, "..")) << b(r.pastaexiste(raiz + "/../gemeo"));
        return s;
    };
    Retaguarda remota = remoto(0, portaembutido);
    const QStringList viaServico = passos(remota, dados);
    ConfiguracaoRetaguarda cfg;
    cfg.local = true;
    cfg.pastatrabalho = dir.filePath("terminal-local");
    Retaguarda local(cfg);
    const QStringList direto = passos(local, gemeo);

    EXPECT_EQ(viaServico, direto);
    EXPECT_EQ(conteudo(dados), conteudo(gemeo));
    EXPECT_EQ(conteudo(dir.filePath("terminal/temp")),
              conteudo(dir.filePath("terminal-local/temp")));
    EXPECT_EQ(viaServico.join('|'),
              "true|true|false|true|Olá, ação <b>||false|true|false|true|true|false|false|false");
}

}  // namespace
