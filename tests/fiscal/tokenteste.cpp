#include "tokenteste.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUuid>

#include "notateste.h"

namespace fiscalteste {

QString configuracaoVazia(const QString& pasta) {
    const QString tokens = QDir(pasta).filePath(QStringLiteral("tokens"));
    QDir().mkpath(tokens);
    QFile conf(QDir(pasta).filePath(QStringLiteral("softhsm2.conf")));
    conf.open(QIODevice::WriteOnly | QIODevice::Truncate);
    conf.write("directories.tokendir = " + tokens.toUtf8() +
               "\nobjectstore.backend = file\nlog.level = ERROR\n");
    return conf.fileName();
}

TokenTeste* novoToken() {
    auto* t = new TokenTeste;
    t->pin = QUuid::createUuid().toByteArray(QUuid::Id128).left(8);
    if (!QFileInfo(kModuloSoftHsm).isFile() ||
        QStandardPaths::findExecutable(QStringLiteral("softhsm2-util")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("pkcs11-tool")).isEmpty()) {
        t->pulo = QStringLiteral("softhsm2 or pkcs11-tool (opensc) not installed");
        return t;
    }
    qputenv("SOFTHSM2_CONF", configuracaoVazia(t->pasta.path()).toLocal8Bit());
    const QString pin = QString::fromLatin1(t->pin);
    QString saida;
    if (roda(QStringLiteral("softhsm2-util"), {"--init-token", "--free", "--label", "balcora",
                                               "--pin", pin, "--so-pin", pin + "0"},
             &saida) != 0)
        t->erro = QStringLiteral("softhsm2-util --init-token failed: ") + saida;
    return t;
}

bool TokenTeste::guarda(const QByteArray& certificadoDer, const QByteArray& chaveDer,
                        const QString& id) {
    const QList<QPair<QByteArray, QString>> objetos = {{chaveDer, QStringLiteral("privkey")},
                                                       {certificadoDer, QStringLiteral("cert")}};
    for (const auto& [dados, tipo] : objetos) {
        if (dados.isEmpty()) continue;
        QFile f(pasta.filePath(id + u'.' + tipo));
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(dados);
        f.close();
        QString saida;
        if (roda(QStringLiteral("pkcs11-tool"),
                 {"--module", kModuloSoftHsm, "--token-label", "balcora", "--login", "--pin",
                  QString::fromLatin1(pin), "--write-object", f.fileName(), "--type", tipo, "--id",
                  id, "--label", id},
                 &saida) != 0) {
            erro = QStringLiteral("pkcs11-tool --write-object %1 failed: %2").arg(tipo, saida);
            return false;
        }
    }
    return true;
}

}  // namespace fiscalteste
