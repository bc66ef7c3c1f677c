/*
 * Implements AmbienteReal on Qt, using the system clock, the local disk and the calling thread's
 * event loop. Both file writers send their bytes through the virtual escreve, so a subclass can
 * make any write come up short and exercise the failure paths.
 */
#include "platform/ambiente.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QThread>
#include <QTimer>

namespace balcora::platform {

namespace {

// Creates the file's parent folder; mkpath also returns true when the folder already exists.
bool criaPastaDe(const QString& caminho) {
    return QDir().mkpath(QFileInfo(caminho).absolutePath());
}

void defineErro(QString* erro, const QString& texto) {
    if (erro) *erro = texto;
}

}  // namespace

QDateTime AmbienteReal::agora() const { return QDateTime::currentDateTime(); }

qint64 AmbienteReal::escreve(QIODevice& destino, const QByteArray& bytes) {
    return destino.write(bytes);
}

bool AmbienteReal::gravaArquivo(const QString& caminho, const QByteArray& bytes, QString* erro) {
    if (!criaPastaDe(caminho)) {
        defineErro(erro, QStringLiteral("não foi possível criar a pasta de %1").arg(caminho));
        return false;
    }
    // QSaveFile writes a temporary file beside the target, syncs it to the
    // disk at commit and renames it over the target; a cancelled one is
    // removed. A reader (or a power cut) never meets half a file.
    QSaveFile f(caminho);
    if (!f.open(QIODevice::WriteOnly)) {
        defineErro(erro, f.errorString());
        return false;
    }
    // After cancelWriting(), commit() only discards the temporary file. Its false result is
    // ignored because the error text is already set.
    if (escreve(f, bytes) != bytes.size()) {
        // A short write with no device error, such as a subclass of escreve failing on purpose,
        // leaves errorString empty, so a generic text is used.
        defineErro(erro, f.errorString().isEmpty() ? QStringLiteral("gravação incompleta") : f.errorString());
        f.cancelWriting();
        f.commit();
        return false;
    }
    if (!f.commit()) {
        defineErro(erro, f.errorString());
        return false;
    }
    return true;
}

bool AmbienteReal::acrescenta(const QString& caminho, const QByteArray& bytes, QString* erro) {
    if (!criaPastaDe(caminho)) {
        defineErro(erro, QStringLiteral("não foi possível criar a pasta de %1").arg(caminho));
        return false;
    }
    QFile f(caminho);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) {
        defineErro(erro, f.errorString());
        return false;
    }
    const qint64 antes = f.size();
    // A failed flush counts as a failed write, so bytes left in the buffer also make the file
    // shrink back.
    if (escreve(f, bytes) != bytes.size() || !f.flush()) {
        defineErro(erro, f.errorString().isEmpty() ? QStringLiteral("gravação incompleta") : f.errorString());
        // Half a line would read as a whole one: the file keeps its length.
        f.resize(antes);
        return false;
    }
    return true;
}

std::optional<QByteArray> AmbienteReal::le(const QString& caminho) const {
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    return f.readAll();
}

bool AmbienteReal::existe(const QString& caminho) const { return QFileInfo::exists(caminho); }

qint64 AmbienteReal::tamanho(const QString& caminho) const {
    const QFileInfo info(caminho);
    // Returning −1 keeps a missing file apart from an existing empty one, whose size is 0.
    return info.exists() ? info.size() : -1;
}

bool AmbienteReal::remove(const QString& caminho) {
    // QFile::remove fails on a missing file; the exists check turns that case into success.
    return QFile::remove(caminho) || !QFileInfo::exists(caminho);
}

bool AmbienteReal::criaPasta(const QString& pasta) { return QDir().mkpath(pasta); }

QStringList AmbienteReal::lista(const QString& pasta, const QStringList& filtros) const {
    // A folder that does not exist gives an empty list.
    return QDir(pasta).entryList(filtros, QDir::Files, QDir::Name);
}

void AmbienteReal::espera(int ms) {
    if (ms <= 0) return;
    // Without an application object there is no event loop to run, so the thread simply blocks.
    if (!QCoreApplication::instance()) return QThread::msleep(static_cast<unsigned long>(ms));
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

qint64 AmbienteReal::instanteMs() const {
    // Started on the first call, so counts are measured from then. The function-local static is
    // initialised once even across threads.
    static const QElapsedTimer inicio = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return inicio.elapsed();
}

}  // namespace balcora::platform
