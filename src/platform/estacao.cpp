#include "platform/estacao.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkInterface>
#include <QSysInfo>
#include <QTcpSocket>
#include <QTimer>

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

// The executable's base name of process `pid`, or empty for kernel threads,
// zombies and processes that vanished meanwhile.
QString nomeExecutavel(const QString& pid) {
    // The exe link names the real file even when the program was started
    // through a link or a relative path; other users' processes refuse it,
    // and their first command-line word stands in.
    QString alvo = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
    alvo.remove(QStringLiteral(" (deleted)"));  // the file was replaced while running
    if (alvo.isEmpty()) {
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (!cmdline.open(QIODevice::ReadOnly)) return {};
        const QByteArray linha = cmdline.read(4096);
        alvo = QString::fromLocal8Bit(linha.left(linha.indexOf('\0')));
    }
    return QFileInfo(alvo).fileName();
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

bool processoemexecucao(const QString& nome) {
    if (nome.isEmpty()) return false;
    int copias = 0;
    const QStringList pids =
        QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& pid : pids) {
        bool numero = false;
        pid.toInt(&numero);
        if (!numero) continue;
        if (nomeExecutavel(pid).compare(nome, Qt::CaseInsensitive) == 0 && ++copias > 1)
            return true;
    }
    return false;
}

}  // namespace balcora::platform
