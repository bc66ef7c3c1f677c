// The terminal's start-up, as the operator sees it: from the process start
// to the login window taking its first key, and the resident memory once
// signed in; with the demo shop as it comes (the baseline) and with a
// catalogue of `rows` products added by balcora-admin. Runs the built
// `balcora` under an X server (DISPLAY, or an Xvfb it starts on
// BALCORA_BENCH_DISPLAY, default :88) and drives it with xdotool.
//   startup_bench [catalogue rows] [runs]      (default 1000000, 5)

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <algorithm>
#include <vector>

namespace {

QString binarios() {
    const QString env = qEnvironmentVariable("BALCORA_BIN_DIR");
    return env.isEmpty() ? QDir(QCoreApplication::applicationDirPath()).filePath("../bin") : env;
}

QString roda(const QString& programa, const QStringList& args, int ms = 60000) {
    QProcess p;
    p.start(programa, args);
    if (!p.waitForFinished(ms)) {
        p.kill();
        p.waitForFinished();
    }
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// The visible window whose title contains `titulo`, or empty.
QString janela(const QString& titulo) {
    const QStringList ids = roda("xdotool", {"search", "--onlyvisible", "--name", titulo}).split('\n', Qt::SkipEmptyParts);
    return ids.isEmpty() ? QString() : ids.last();
}

qint64 residenteKb(qint64 pid) {
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& l : f.readAll().split('\n'))
        if (l.startsWith("VmRSS:")) return l.mid(6).trimmed().split(' ').first().toLongLong();
    return -1;
}

struct Partida {
    double janelaMs = -1;  // process start → login window took its first key
    double rssMb = -1;     // resident memory once signed in
};

// One start of the terminal in `pasta`: waits for the login window, types
// the first key, signs in as CAIXA and reads the memory when the next
// window (the shift question or the sale screen) shows; then ends it.
Partida partida(const QString& pasta) {
    Partida r;
    QProcess t;
    t.setWorkingDirectory(pasta);
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "xcb");
    t.setProcessEnvironment(env);
    t.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer relogio;
    relogio.start();
    t.start(QDir(binarios()).filePath("balcora"), {});
    if (!t.waitForStarted(10000)) qFatal("balcora did not start");
    QString w;
    while ((w = janela("Seguran")).isEmpty() && relogio.elapsed() < 120000) QThread::msleep(5);
    if (w.isEmpty()) qFatal("no login window after 120 s");
    // The first key reaches the window once it has the keyboard.
    roda("xdotool", {"windowfocus", "--sync", w});
    roda("xdotool", {"key", "C"});
    r.janelaMs = relogio.nsecsElapsed() / 1e6;
    roda("xdotool", {"type", "--delay", "20", "AIXA"});
    roda("xdotool", {"key", "Tab"});
    roda("xdotool", {"type", "--delay", "20", "1234"});
    roda("xdotool", {"key", "Return"});
    QElapsedTimer espera;
    espera.start();
    while (espera.elapsed() < 60000 && janela("Aten").isEmpty() && janela("Balcora e vendas").isEmpty())
        QThread::msleep(20);
    QThread::msleep(300);  // settled
    r.rssMb = residenteKb(t.processId()) / 1024.0;
    t.kill();
    t.waitForFinished();
    return r;
}

double mediana(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const qint64 linhas = args.size() > 0 ? args[0].toLongLong() : 1000000;
    const int vezes = args.size() > 1 ? args[1].toInt() : 5;
    QTextStream out(stdout);

    std::unique_ptr<QProcess> xvfb;
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        const QString tela = qEnvironmentVariable("BALCORA_BENCH_DISPLAY", ":88");
        xvfb = std::make_unique<QProcess>();
        xvfb->start("Xvfb", {tela, "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
        if (!xvfb->waitForStarted(5000)) qFatal("Xvfb did not start");
        QThread::msleep(1000);
        qputenv("DISPLAY", tela.toUtf8());
    }

    const QString admin = QDir(binarios()).filePath("balcora-admin");
    QTemporaryDir dir;
    const QString demo = dir.filePath("demo"), grande = dir.filePath("catalogo");
    roda(admin, {"demo", demo}, 120000);
    roda(admin, {"demo", grande}, 120000);
    QElapsedTimer enche;
    enche.start();
    roda(admin, {"catalogue", "--workdir", grande, QString::number(linhas)}, 3600000);
    const double encheS = enche.elapsed() / 1000.0;

    out << "start-up to the login window's first key, and resident memory once signed in (median of " << vezes
        << " runs; ratio = with the catalogue ÷ the demo shop alone)\n";
    out << "| shop | products | login window ms | ratio | resident MB after login |\n|---|---|---|---|---|\n";
    double base = 0;
    for (const QString& pasta : {demo, grande}) {
        partida(pasta);  // the first start creates the working files; not counted
        std::vector<double> ms, mb;
        for (int i = 0; i < vezes; ++i) {
            const Partida p = partida(pasta);
            ms.push_back(p.janelaMs);
            mb.push_back(p.rssMb);
        }
        const bool comCatalogo = pasta == grande;
        const double m = mediana(ms);
        if (!comCatalogo) base = m;
        out << "| " << (comCatalogo ? "demo + catalogue" : "demo") << " | "
            << (comCatalogo ? QString::number(linhas) + " added" : QString("as it comes")) << " | "
            << QString::number(m, 'f', 0) << " | " << QString::number(m / base, 'f', 2) << " | "
            << QString::number(mediana(mb), 'f', 1) << " |\n";
        out.flush();
    }
    out << "\ncatalogue filled in " << QString::number(encheS, 'f', 1) << " s\n";
    if (xvfb) {
        xvfb->terminate();
        xvfb->waitForFinished(5000);
    }
    return 0;
}
