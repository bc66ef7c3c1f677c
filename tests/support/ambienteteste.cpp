/*
 * Test versions of the environment's waits and file writes: with `esperaInstantanea` a wait only
 * adds to `esperado` and the kept clock, and a non-negative `livre_` is a byte budget that the
 * crossing write partly fills before failing.
 */
#include "support/ambienteteste.h"

#include <QIODevice>

namespace balcora::testsupport {

void AmbienteTeste::espera(int ms) {
    if (ms <= 0) return;
    if (!esperaInstantanea) return AmbienteReal::espera(ms);
    esperado += ms;
    if (!segue_) agora_ = agora_.addMSecs(ms);
}

qint64 AmbienteTeste::instanteMs() const { return AmbienteReal::instanteMs() + esperado; }

qint64 AmbienteTeste::escreve(QIODevice& destino, const QByteArray& bytes) {
    if (livre_ < 0 || bytes.size() <= livre_) {
        if (livre_ >= 0) livre_ -= bytes.size();
        return AmbienteReal::escreve(destino, bytes);
    }
    // E.g. budget 100 and 150 bytes: writes 100, returns 100; later non-empty writes return -1.
    ++falhas_;
    const qint64 cabe = livre_;
    livre_ = 0;
    if (cabe > 0) AmbienteReal::escreve(destino, bytes.left(cabe));
    return cabe > 0 ? cabe : -1;
}

}  // namespace balcora::testsupport
