#include "shopkey.h"

#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>

#include "app/tdm.h"
#include "link/assinatura.h"

namespace balcora::admin {

namespace {

bool writeOwnerOnly(const QString& file, const QByteArray& bytes) {
    // Created with its final permissions: never readable by others, not
    // even for a moment.
    const int fd = ::open(QFile::encodeName(file).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const bool ok = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    return ::close(fd) == 0 && ok;
}

}  // namespace

ShopKeyOutcome ensureShopKey(const QString& keyFile, const QString& workdir) {
    ShopKeyOutcome r;
    QString fromFile;
    if (!keyFile.isEmpty() && QFileInfo::exists(keyFile)) {
        QFile f(keyFile);
        if (!f.open(QIODevice::ReadOnly)) return {false, "shop key: cannot read " + keyFile};
        fromFile = QString::fromUtf8(f.readAll()).trimmed();
        if (link::normalizachave(fromFile).size() < link::kTamanhoMinimoChave)
            return {false, QString("shop key: %1 holds less than %2 characters")
                               .arg(keyFile)
                               .arg(link::kTamanhoMinimoChave)};
    }
    std::unique_ptr<data::Database> local;
    QString fromPath;
    if (!workdir.isEmpty()) {
        local = app::Tdm::openLocal(workdir);
        fromPath = local->scalar("SELECT Chave_Loja FROM path").toString().trimmed();
    }
    if (keyFile.isEmpty() && workdir.isEmpty())
        return {true, "shop key: none asked for (--shop-key FILE makes one)"};

    const QString key = !fromFile.isEmpty()   ? fromFile
                        : !fromPath.isEmpty() ? fromPath
                                              : link::novachave();
    QStringList done;
    if (!keyFile.isEmpty() && fromFile.isEmpty()) {
        if (!writeOwnerOnly(keyFile, key.toUtf8() + '\n'))
            return {false, "shop key: cannot create " + keyFile};
        done << QString("%1 key written to %2 (owner only)")
                    .arg(fromPath.isEmpty() ? "a new" : "the terminal's", keyFile);
    } else if (!keyFile.isEmpty()) {
        done << "key read from " + keyFile;
    }
    if (local) {
        if (fromPath == key) {
            done << "the terminal already has it";
        } else {
            local->update("path", {{"Chave_Loja", key}}, "1=1");
            done << QString(fromPath.isEmpty() ? "stored in path.Chave_Loja of %1"
                                               : "replaced the other key in path.Chave_Loja of %1")
                        .arg(workdir);
        }
    }
    r.message = "shop key: " + done.join("; ");
    return r;
}

}  // namespace balcora::admin
