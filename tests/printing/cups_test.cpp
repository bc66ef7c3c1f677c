// The CUPS route end to end: a private scheduler (its own folders, a
// loopback port) with a raw queue that points at a loopback listener.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include "etiquetas/configetq.h"
#include "etiquetas/etiquetadora.h"
#include "ouvinte.h"
#include "printing/comandos.h"
#include "support/ambienteteste.h"
#include "support/scriptedprompt.h"
#include "printing/saida.h"
#include "trace.h"

using namespace balcora::printing;
using namespace balcora::testprinting;

namespace {

// Starts one private scheduler for the whole suite, which every test shares through the static
// members below. When it cannot start, a reason is kept and each test is skipped instead of
// failing.
class Cups : public ::testing::Test {
protected:
    // The folder must exist before inicia, which writes both configuration files into it. On
    // failure only motivo_ is set and CUPS_SERVER is left alone, so SetUp skips every test with
    // that reason.
    static void SetUpTestSuite() {
        dir_ = new QTemporaryDir;
        QString motivo;
        if (!inicia(motivo)) {
            motivo_ = new QString(motivo);
            return;
        }
        // libcups reads the server once per thread; set before its first use.
        qputenv("CUPS_SERVER", QString("127.0.0.1:%1").arg(porta_).toUtf8());
    }
    // Sends cupsd a terminate request and waits up to 5 s before deleting it. The folder holding
    // its spool and logs is deleted only after the process has been stopped.
    static void TearDownTestSuite() {
        if (cupsd_) {
            cupsd_->terminate();
            cupsd_->waitForFinished(5000);
            delete cupsd_;
            cupsd_ = nullptr;
        }
        delete dir_;
        delete motivo_;
    }
    void SetUp() override {
        if (motivo_) GTEST_SKIP() << qPrintable(*motivo_);
    }

    // True only when the file opened and every UTF-8 byte of the text was written.
    static bool escreve(const QString& nome, const QString& texto) {
        QFile f(dir_->filePath(nome));
        return f.open(QIODevice::WriteOnly) && f.write(texto.toUtf8()) == texto.toUtf8().size();
    }

    static bool inicia(QString& motivo) {
        const QString cupsd = QStandardPaths::findExecutable("cupsd", {"/usr/sbin", "/usr/local/sbin"});
        const QString lpadmin = QStandardPaths::findExecutable("lpadmin", {"/usr/sbin", "/usr/local/sbin"});
        if (cupsd.isEmpty() || lpadmin.isEmpty()) return motivo = "cupsd or lpadmin is not installed", false;
        if (!QFile::exists("/usr/lib/cups/backend/socket")) return motivo = "the CUPS socket backend is not installed", false;
        const QString d = dir_->path();
        // The backend runs as the scheduler's user and must reach the spool.
        QFile::setPermissions(d, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                     QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                                     QFileDevice::ReadOther | QFileDevice::ExeOther);
        // Each working folder gets every read, write and execute flag of Qt's four permission
        // groups. This lets the scheduler's user write into them whatever user it runs as.
        for (const char* p : {"spool", "tmp", "cache", "state", "log"}) {
            QDir(d).mkpath(p);
            QFile::setPermissions(d + "/" + p, QFileDevice::Permissions(0x7777));
        }
        // The port is chosen before writing cupsd.conf because the Listen line embeds it.
        porta_ = portaFechada();
        escreve("cupsd.conf", QString("Listen 127.0.0.1:%1\nServerName 127.0.0.1\nLogLevel warn\n"
                                      "DefaultAuthType None\nDefaultEncryption Never\nBrowsing No\n"
                                      "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                      "<Policy default>\n  <Limit All>\n    Order deny,allow\n    Allow all\n"
                                      "  </Limit>\n</Policy>\n")
                                  .arg(porta_));
        // Every %1 takes the same folder, so the server root, spool, temp, cache, state and logs
        // are all private to the suite. Only the backends and data come from the system install.
        escreve("cups-files.conf", QString("ServerRoot %1\nRequestRoot %1/spool\nTempDir %1/tmp\n"
                                           "CacheDir %1/cache\nStateDir %1/state\nErrorLog %1/log/error_log\n"
                                           "AccessLog %1/log/access_log\nPageLog %1/log/page_log\n"
                                           "ServerBin /usr/lib/cups\nDataDir /usr/share/cups\n")
                                       .arg(d));
        cupsd_ = new QProcess;
        cupsd_->setProcessChannelMode(QProcess::MergedChannels);
        // -f keeps cupsd in the foreground, so QProcess owns the process and terminate reaches it.
        // -c and -s point at the two private files.
        cupsd_->start(cupsd, {"-f", "-c", d + "/cupsd.conf", "-s", d + "/cups-files.conf"});
        if (!cupsd_->waitForStarted(5000)) return motivo = "cupsd did not start", false;
        // Wait for the scheduler to listen (not a measured time: it just has to come up).
        bool escuta = false;
        // Polls with a plain TCP connect up to 100 times, 100 ms apart (about 10 s). It stops
        // early once the port accepts a connection, or once cupsd has exited.
        for (int i = 0; i < 100 && !escuta && cupsd_->state() == QProcess::Running; ++i) {
            const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            a.sin_port = htons(quint16(porta_));
            escuta = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
            ::close(fd);
            if (!escuta) QThread::msleep(100);
        }
        // The merged stdout/stderr of cupsd is the only clue left when it never listened.
        if (!escuta) return motivo = "cupsd did not come up: " + QString::fromUtf8(cupsd_->readAll()), false;
        return true;
    }

    // A raw queue named `fila` that prints to `porta` on loopback.
    static void adicionaFila(const QString& fila, int porta) {
        QProcess lp;
        lp.setProcessChannelMode(QProcess::MergedChannels);
        // -h sends the request to the private scheduler instead of the system one. -E enables the
        // queue. -m raw keeps filters from changing the bytes. The socket URI makes the backend
        // deliver to the listener's port.
        lp.start("lpadmin", {"-h", QString("127.0.0.1:%1").arg(porta_), "-p", fila, "-E", "-v",
                             QString("socket://127.0.0.1:%1").arg(porta), "-m", "raw"});
        ASSERT_TRUE(lp.waitForFinished(30000));
        ASSERT_EQ(lp.exitCode(), 0) << lp.readAll().toStdString();
    }

    // Static so the process, folder, reason and port survive from SetUpTestSuite through every
    // test to TearDownTestSuite.
    static inline QTemporaryDir* dir_ = nullptr;
    static inline QProcess* cupsd_ = nullptr;
    static inline QString* motivo_ = nullptr;
    static inline int porta_ = 0;
};

TEST_F(Cups, ARawQueueDeliversTheDocumentUnchanged) {
    Ouvinte impressora;
    adicionaFila("BALCAO80", impressora.porta());
    const QByteArray documento =
        paraImpressora(comando("#27#64") + QString::fromUtf8("AÇÃO\r\n") + comando("#27#112#0#25#250"));
    const auto r = SaidaSistema().envia("BALCAO80", "Balcora", documento);
    ASSERT_TRUE(r.ok()) << qPrintable(r.motivo);
    // The trace decodes the Windows-1252 Ç and Ã back to text. This shows the bytes arrived as
    // paraImpressora produced them, drawer command included.
    EXPECT_EQ(trace(impressora.recebido()), QStringList({"ESC @ TEXT \"AÇÃO\"", "DRAWER 0 25 250 (no CR LF)"}));
    // The queue list is read from the private scheduler through CUPS_SERVER, set in
    // SetUpTestSuite.
    EXPECT_TRUE(impressorasInstaladas().contains("BALCAO80"));
}

// A label job goes to the queue of "configetq.xml" byte for byte: STX,
// CR and the Windows-1252 letters as the job file holds them.
TEST_F(Cups, ALabelJobReachesTheLabelQueueUnchanged) {
    Ouvinte impressora;
    adicionaFila("ETIQUETAS", impressora.porta());
    QTemporaryDir pasta;
    balcora::testsupport::AmbienteTeste amb;
    balcora::testsupport::ScriptedPrompt prompt;
    ASSERT_TRUE(balcora::etiquetas::gravaconfigetq(amb, pasta.path(), {"ETIQUETAS", std::nullopt, 1}));
    const QByteArray job("\x02L\r\r\nH10\r\n1211000000200010A\xC7\xC3O\r\r\nQ0001\r\r\nE\r\r\n\x02Q\r\r\n");
    const QString etq = pasta.filePath("etq.txt");
    ASSERT_TRUE(amb.gravaArquivo(etq, job));
    SaidaSistema saida;
    EXPECT_TRUE(balcora::etiquetas::enviaimpressora(amb, prompt, saida, pasta.path(), etq));
    EXPECT_EQ(impressora.recebido(), job);
}

TEST_F(Cups, AnUnknownQueueIsNotFound) {
    // A queue the scheduler does not know maps to the NaoEncontrada state rather than a generic
    // failure.
    EXPECT_EQ(SaidaSistema().envia("NAOEXISTE", "Balcora", "x").estado, ResultadoEnvio::NaoEncontrada);
}

}  // namespace
