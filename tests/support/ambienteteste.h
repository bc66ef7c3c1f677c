#pragma once
// The environment of a test: the real working folders on disk, with a clock
// the test sets, waits that may take no time, and a disk that may fill up.
//
//   testsupport::AmbienteTeste amb;                 // 2026-03-14 10:00:00
//   amb.defineAgora(QDateTime(...));  amb.avanca(60);
//   amb.esperaInstantanea = true;     // espera() only moves the clock on
//   amb.discoCheioApos(100);          // the 101st byte written fails
//
// Thread: the test's.

#include <QDateTime>

#include "platform/ambiente.h"

namespace balcora::testsupport {

inline const QDateTime kAgoraTeste(QDate(2026, 3, 14), QTime(10, 0, 0));

class AmbienteTeste : public platform::AmbienteReal {
public:
    explicit AmbienteTeste(QDateTime agora = kAgoraTeste) : agora_(std::move(agora)) {}
    // A clock that reads the time a fixture keeps in a variable of its own
    // (REQUIRES: it outlives the environment); defineAgora() ends that.
    explicit AmbienteTeste(const QDateTime* segue) : segue_(segue) {}

    QDateTime agora() const override { return segue_ ? *segue_ : agora_; }
    void defineAgora(const QDateTime& agora) {
        segue_ = nullptr;
        agora_ = agora;
    }
    void avanca(qint64 segundos) { defineAgora(agora().addSecs(segundos)); }

    // Waits pass no real time: the clock and the steady count move on by
    // the wait, and the waits are added up in `esperado`. Off: real waits
    // (an outside process - the simulated TEF client - must get its turn).
    bool esperaInstantanea = false;
    qint64 esperado = 0;
    void espera(int ms) override;
    qint64 instanteMs() const override;

    // From now on, `bytes` more bytes may be written to files; the write
    // that crosses the limit writes what fits and fails, as do all after
    // it. −1: no limit.
    void discoCheioApos(qint64 bytes) { livre_ = bytes; }
    // Writes that met the full disk.
    int falhas() const { return falhas_; }

protected:
    qint64 escreve(QIODevice& destino, const QByteArray& bytes) override;

private:
    QDateTime agora_;
    const QDateTime* segue_ = nullptr;
    qint64 livre_ = -1;
    int falhas_ = 0;
};

}  // namespace balcora::testsupport
