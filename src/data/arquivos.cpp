#include "data/arquivos.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

namespace balcora::data {

bool gravatexto(const QString& texto, const QString& arquivo) {
    return gravabytes(texto.toUtf8(), arquivo, true);
}

bool gravabytes(const QByteArray& bytes, const QString& arquivo, bool noLugar) {
    // Written beside the old file and renamed over it, so a power cut or a
    // reader never meets a half-written file.
    QSaveFile f(arquivo);
    f.setDirectWriteFallback(noLugar);
    if (!f.open(QIODevice::WriteOnly)) return false;
    if (f.write(bytes) != bytes.size()) {
        f.cancelWriting();
        f.commit();
        return false;
    }
    return f.commit();
}

QString letexto(const QString& arquivo) {
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = f.readAll();
    // Files written by the shop's older Windows programs are in Latin-1:
    // whatever is not valid UTF-8 is read as such.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString texto = utf8.decode(bytes);
    if (utf8.hasError()) return QString::fromLatin1(bytes);
    return texto;
}

}  // namespace balcora::data
