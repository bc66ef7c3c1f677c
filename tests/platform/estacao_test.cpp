#include "platform/estacao.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <memory>
#include <vector>

using namespace balcora::platform;

namespace {

bool ehIPv4(const QString& ip) {
    static const QRegularExpression quad(R"(^(\d{1,3})\.(\d{1,3})\.(\d{1,3})\.(\d{1,3})$)");
    const auto m = quad.match(ip);
    if (!m.hasMatch()) return false;
    for (int i = 1; i <= 4; ++i)
        if (m.captured(i).toInt() > 255) return false;
    return true;
}

}  // namespace

TEST(Estacao, NameAndAddresses) {
    const QString nome = nometerminal();
    EXPECT_FALSE(nome.isEmpty());
    EXPECT_LE(nome.size(), 15);
    EXPECT_FALSE(nome.contains('.'));

    const QString ip = iplocal();
    if (!ip.isEmpty()) {
        EXPECT_TRUE(ehIPv4(ip)) << qPrintable(ip);
        EXPECT_FALSE(ip.startsWith("127.")) << qPrintable(ip);
    }
    // An interface up and running with an address is one iplocal finds.
    if (internetconectada()) {
        EXPECT_FALSE(ip.isEmpty());
    }

    EXPECT_EQ(enderecoip("localhost"), "127.0.0.1");
    EXPECT_EQ(enderecoip("10.1.2.3"), "10.1.2.3");
    EXPECT_EQ(enderecoip("nao-existe.invalid"), "");
    EXPECT_EQ(enderecoip(""), "");
}

TEST(Estacao, ServidorAlcancavelOnlyWhenSomethingListens) {
    QTcpServer servidor;
    ASSERT_TRUE(servidor.listen(QHostAddress::LocalHost));
    const int porta = servidor.serverPort();
    EXPECT_TRUE(servidoralcancavel("127.0.0.1", porta));
    EXPECT_TRUE(servidoralcancavel("localhost", porta));
    servidor.close();
    EXPECT_FALSE(servidoralcancavel("127.0.0.1", porta));
    EXPECT_FALSE(servidoralcancavel("nao-existe.invalid", porta));
}

TEST(Estacao, AnotherCopyIsOneThatHoldsTheSameWorkingFolder) {
    QTemporaryDir pasta, outra;
    ASSERT_TRUE(pasta.isValid() && outra.isValid());
    const QString flock = QStandardPaths::findExecutable("flock");
    if (flock.isEmpty()) GTEST_SKIP() << "flock(1) is not installed";

    // Another process (here flock(1), as a running terminal would) holds the folder.
    QProcess copia;
    copia.start(flock, {"--exclusive", "--close", QDir(pasta.path()).filePath("balcora.lock"), "sleep", "60"});
    ASSERT_TRUE(copia.waitForStarted());
    // flock(1) has the lock once its command runs; until then it may still be waiting.
    QProcess espera;
    for (int i = 0; i < 500; ++i) {
        espera.start("pgrep", {"-P", QString::number(copia.processId()), "sleep"});
        espera.waitForFinished();
        if (espera.exitCode() == 0) break;
        QThread::msleep(10);
    }
    EXPECT_TRUE(outracopianapasta(pasta.path()));
    EXPECT_FALSE(outracopianapasta(outra.path()));  // another folder: another terminal
    EXPECT_FALSE(outracopianapasta(outra.path()));  // this process holds it: not another copy

    // The copy ends (killed, as a crash would end it): the folder is free.
    copia.kill();
    copia.waitForFinished();
    EXPECT_FALSE(outracopianapasta(pasta.path()));
    EXPECT_FALSE(outracopianapasta(pasta.path()));
}
