#pragma once
// The terminal's environment: the clock, the files of its working folders
// and the waits. Logic never reads the system clock, never opens a file of
// its own and never sleeps: it is handed an Ambiente (or only its Relogio)
// by whoever builds it - `app::Terminal` creates the real one at start and
// passes it down; tests pass `testsupport::AmbienteTeste` (a clock they set,
// waits that may take no time, writes that may fail as on a full disk).
//
// Paths are absolute or relative to the process's current folder, as the
// callers already build them. The real implementation may be called from
// any thread for files and the clock; espera() runs the calling thread's
// event loop.

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

class QIODevice;

namespace balcora::platform {

// The clock: the shop's local date and time.
class Relogio {
public:
    virtual ~Relogio() = default;
    virtual QDateTime agora() const = 0;
    QDate hoje() const { return agora().date(); }
};

class Ambiente : public Relogio {
public:
    // --- files -------------------------------------------------------------
    // Writes `bytes` as the whole of `caminho`, safely: into a temporary file
    // beside it, flushed to the disk, then renamed over the old one (made
    // with its folder when missing). On any failure the old file (or its
    // absence) stays as it was, no temporary file is left, false is
    // returned and `erro` (when given) says why.
    virtual bool gravaArquivo(const QString& caminho, const QByteArray& bytes,
                              QString* erro = nullptr) = 0;
    // Appends `bytes` at the end of `caminho` (created with its folder when
    // missing) and flushes it. A write that did not go through whole is
    // taken back (the file keeps its old length) and false is returned.
    virtual bool acrescenta(const QString& caminho, const QByteArray& bytes,
                            QString* erro = nullptr) = 0;
    // The whole file; nullopt when it does not exist or cannot be read.
    virtual std::optional<QByteArray> le(const QString& caminho) const = 0;
    virtual bool existe(const QString& caminho) const = 0;
    // Size in bytes; −1 when the file does not exist.
    virtual qint64 tamanho(const QString& caminho) const = 0;
    // True when the file is gone (also when it never was there).
    virtual bool remove(const QString& caminho) = 0;
    // Creates the folder and its parents; true when it exists afterwards.
    virtual bool criaPasta(const QString& pasta) = 0;
    // Names of the files (not folders) of `pasta` matching `filtros`
    // ("*.xml"; empty: all), in name order.
    virtual QStringList lista(const QString& pasta, const QStringList& filtros = {}) const = 0;

    // --- waits -------------------------------------------------------------
    // Waits `ms` while the event loop runs (screens stay alive).
    virtual void espera(int ms) = 0;
    // A steady count of milliseconds for measuring waits (never jumps with
    // the wall clock); only differences mean anything.
    virtual qint64 instanteMs() const = 0;
};

// The workstation's own clock, disk and waits.
class AmbienteReal : public Ambiente {
public:
    QDateTime agora() const override;
    bool gravaArquivo(const QString& caminho, const QByteArray& bytes, QString* erro = nullptr) override;
    bool acrescenta(const QString& caminho, const QByteArray& bytes, QString* erro = nullptr) override;
    std::optional<QByteArray> le(const QString& caminho) const override;
    bool existe(const QString& caminho) const override;
    qint64 tamanho(const QString& caminho) const override;
    bool remove(const QString& caminho) override;
    bool criaPasta(const QString& pasta) override;
    QStringList lista(const QString& pasta, const QStringList& filtros = {}) const override;
    void espera(int ms) override;
    qint64 instanteMs() const override;

protected:
    // Every byte written to a file passes here: returns how many went
    // through (fewer, or −1, is a failed write). Tests put a full disk here.
    virtual qint64 escreve(QIODevice& destino, const QByteArray& bytes);
};

}  // namespace balcora::platform
