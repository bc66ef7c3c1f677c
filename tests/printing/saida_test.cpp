#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <future>

#include "printing/comandos.h"
#include "printing/saida.h"
#include "ouvinte.h"
#include "trace.h"

using namespace balcora::printing;
using namespace balcora::testprinting;

namespace {

// The expected trace shows this document as ESC @, the text and CR LF, then a cut with no line
// end.
const QByteArray kDocumento = paraImpressora(comando("#27#64") + QString::fromUtf8("AÇÃO\r\n") + comando("#29#86#1"));

TEST(PrinterOutput, ASocketPrinterGetsTheWholeDocument) {
    Ouvinte ouvinte;
    SaidaSistema saida;
    const auto r = saida.envia(QString("socket://127.0.0.1:%1").arg(ouvinte.porta()), "Balcora", kDocumento);
    EXPECT_TRUE(r.ok()) << qPrintable(r.motivo);
    // The CR LF splits the trace into two lines, and the accented text comes back intact from
    // single bytes.
    EXPECT_EQ(trace(ouvinte.recebido()), QStringList({"ESC @ TEXT \"AÇÃO\"", "CUT 1 (no CR LF)"}));
}

TEST(PrinterOutput, FailuresAreReportedNeverTakenAsPrinted) {
    QTemporaryDir dir;
    SaidaSistema saida(2000);
    struct Caso {
        QString impressora;
        ResultadoEnvio::Estado estado;
    };
    const Caso casos[] = {
        {QString("socket://127.0.0.1:%1").arg(portaFechada()), ResultadoEnvio::Falhou},  // refused
        {"socket://127.0.0.1", ResultadoEnvio::NaoEncontrada},                           // no port
        {dir.filePath("lp0"), ResultadoEnvio::NaoEncontrada},  // a device that is not there
        {dir.path(), ResultadoEnvio::Falhou},                  // a folder is no printer
        {"", ResultadoEnvio::NaoEncontrada},
    };
    for (const Caso& c : casos) EXPECT_EQ(saida.envia(c.impressora, "Balcora", kDocumento).estado, c.estado) << qPrintable(c.impressora);
    // A missing device path is reported without creating a file there.
    EXPECT_FALSE(QFile::exists(dir.filePath("lp0")));  // never created
}

TEST(PrinterOutput, ADeviceFileGetsTheBytes) {
    QTemporaryDir dir;
    const QString dispositivo = dir.filePath("lp0");
    // The file is created empty first so the target exists as a device would.
    QFile(dispositivo).open(QIODevice::WriteOnly);
    EXPECT_TRUE(SaidaSistema().envia(dispositivo, "Balcora", kDocumento).ok());
    QFile f(dispositivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The bytes reach the file unchanged.
    EXPECT_EQ(f.readAll(), kDocumento);
}

}  // namespace
