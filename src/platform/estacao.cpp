#include "platform/estacao.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkInterface>
#include <QSysInfo>
#include <QTcpSocket>
#include <QTimer>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace balcora::platform {

namespace {

// A name lookup never holds the terminal longer than this.
constexpr int kTempoResolucaoMs = 3000;

QString primeiroIPv4(const QList<QHostAddress>& enderecos, bool semLoopback) {
    for (const QHostAddress& a : enderecos) {
        if (a.protocol() != QAbstractSocket::IPv4Protocol) continue;
        if (semLoopback && a.isLoopback()) continue;
        const quint32 ip = a.toIPv4Address();
        return QString::asprintf("%d.%d.%d.%d", int(ip >> 24 & 0xff), int(ip >> 16 & 0xff),
                                 int(ip >> 8 & 0xff), int(ip & 0xff));
    }
    return {};
}

QHostInfo resolve(const QString& host) {
    if (!QCoreApplication::instance()) return QHostInfo::fromName(host);
    // The lookup runs in Qt's resolver threads; meanwhile only timers and
    // network events are served here, never the operator's keys and clicks.
    QHostInfo resultado;
    bool pronto = false;
    QEventLoop laco;
    const int id = QHostInfo::lookupHost(host, &laco, [&](const QHostInfo& info) {
        resultado = info;
        pronto = true;
        laco.quit();
    });
    QTimer::singleShot(kTempoResolucaoMs, &laco, &QEventLoop::quit);
    if (!pronto) laco.exec(QEventLoop::ExcludeUserInputEvents);
    if (!pronto) QHostInfo::abortHostLookup(id);
    return resultado;
}

}  // namespace

QString nometerminal() {
    // The machine's own name without its network domain, at most 15
    // characters like the Windows computer names already in the shop's data.
    const QString nome = QSysInfo::machineHostName();
    return nome.left(nome.indexOf('.')).left(15);
}

QString iplocal() {
    for (const QNetworkInterface& i : QNetworkInterface::allInterfaces()) {
        if (!i.flags().testFlag(QNetworkInterface::IsUp) ||
            i.flags().testFlag(QNetworkInterface::IsLoopBack))
            continue;
        QList<QHostAddress> enderecos;
        for (const QNetworkAddressEntry& e : i.addressEntries()) enderecos << e.ip();
        if (const QString ip = primeiroIPv4(enderecos, true); !ip.isEmpty()) return ip;
    }
    return {};
}

QString enderecoip(const QString& host) {
    if (host.trimmed().isEmpty()) return {};
    const QHostInfo info = resolve(host.trimmed());
    if (info.error() != QHostInfo::NoError) return {};
    return primeiroIPv4(info.addresses(), false);
}

// Checks that some network interface other than the loopback is up and
// running and holds an IPv4 address that is not self-assigned (169.254.x.x,
// given when no network answered). It does not prove that an outside server
// answers: for that, servidoralcancavel.
bool internetconectada() {
    for (const QNetworkInterface& i : QNetworkInterface::allInterfaces()) {
        const auto f = i.flags();
        if (!f.testFlag(QNetworkInterface::IsUp) || !f.testFlag(QNetworkInterface::IsRunning) ||
            f.testFlag(QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry& e : i.addressEntries()) {
            const QHostAddress& a = e.ip();
            if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback() &&
                !a.isLinkLocal())
                return true;
        }
    }
    return false;
}

bool servidoralcancavel(const QString& host, int porta) {
    QTcpSocket s;
    s.connectToHost(host, quint16(porta));
    const bool abriu = s.waitForConnected(500);
    s.abort();
    return abriu;
}

bool outracopianapasta(const QString& pasta) {
    // Descriptors kept open, one per folder, for as long as the process runs:
    // the lock lives with them.
    static QHash<QString, int> travas;
    const QString arquivo = QDir(pasta).absoluteFilePath(QStringLiteral("balcora.lock"));
    const int fd = ::open(QFile::encodeName(arquivo).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return false;  // a folder we cannot write in: the start-up reports it
    const QString chave = QFileInfo(arquivo).canonicalFilePath();
    const bool nossa = travas.contains(chave);
    if (nossa || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return !nossa;
    }
    travas.insert(chave, fd);
    return false;
}

}  // namespace balcora::platform
