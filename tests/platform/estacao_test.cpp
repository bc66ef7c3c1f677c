#include "platform/estacao.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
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

TEST(Estacao, ProcessoEmExecucaoCountsOtherCopies) {
    // A copy of `sleep` under a name no other process has, so that exactly
    // the copies started here are counted.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString sleep = QStandardPaths::findExecutable("sleep");
    ASSERT_FALSE(sleep.isEmpty());
    const QString programa = dir.filePath("BalcoraDorme");
    ASSERT_TRUE(QFile::copy(sleep, programa));

    std::vector<std::unique_ptr<QProcess>> copias;
    auto inicia = [&] {
        auto p = std::make_unique<QProcess>();
        p->start(programa, {"30"});
        ASSERT_TRUE(p->waitForStarted()) << qPrintable(p->errorString());
        copias.push_back(std::move(p));
    };

    EXPECT_FALSE(processoemexecucao("BalcoraDorme"));
    inicia();
    EXPECT_FALSE(processoemexecucao("BalcoraDorme"));  // one copy: the caller itself
    inicia();
    EXPECT_TRUE(processoemexecucao("BalcoraDorme"));
    EXPECT_TRUE(processoemexecucao("balcoradorme"));
    EXPECT_TRUE(processoemexecucao("BALCORADORME"));
    EXPECT_FALSE(processoemexecucao("BalcoraDorm"));

    for (auto& p : copias) {
        p->kill();
        p->waitForFinished();
    }
    EXPECT_FALSE(processoemexecucao("BalcoraDorme"));

    // The usual call: the program asks about its own name.
    EXPECT_FALSE(processoemexecucao(QFileInfo(QCoreApplication::applicationFilePath()).fileName()));
    EXPECT_FALSE(processoemexecucao(""));
}
