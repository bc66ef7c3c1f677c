// The shop key that `balcora-admin init` makes and hands on: one key for the
// file service's file and every terminal's path, never readable by others.
#include "shopkey.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "app/tdm.h"

using namespace balcora;

namespace {

QString keyOfTerminal(const QString& workdir) {
    return app::Tdm::openLocal(workdir)->scalar("SELECT Chave_Loja FROM path").toString();
}

QString keyInFile(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
}

TEST(ShopKey, OneKeyForTheServiceFileAndEveryTerminal) {
    QTemporaryDir dir;
    const QString file = dir.filePath("chave-loja");
    for (const char* t : {"a", "b", "c"}) QDir(dir.path()).mkpath(t);

    // The first terminal without a key file: a new key in its path.
    ASSERT_TRUE(admin::ensureShopKey({}, dir.filePath("a")).ok);
    const QString key = keyOfTerminal(dir.filePath("a"));
    EXPECT_EQ(key.size(), 64);
    // Written out for the file service, owner-only.
    ASSERT_TRUE(admin::ensureShopKey(file, dir.filePath("a")).ok);
    EXPECT_EQ(keyInFile(file), key);
    EXPECT_EQ(QFile::permissions(file) & QFileDevice::Permissions(0x0077), QFileDevice::Permissions());
    // Further terminals take the file's key, replacing one of their own.
    ASSERT_TRUE(admin::ensureShopKey({}, dir.filePath("c")).ok);
    for (const char* t : {"b", "c"}) {
        const admin::ShopKeyOutcome r = admin::ensureShopKey(file, dir.filePath(t));
        ASSERT_TRUE(r.ok) << t;
        EXPECT_EQ(keyOfTerminal(dir.filePath(t)), key) << t;
        EXPECT_FALSE(r.message.contains(key)) << t;  // never shown
    }
    // The server alone: a new file.
    ASSERT_TRUE(admin::ensureShopKey(dir.filePath("outra"), {}).ok);
    EXPECT_EQ(keyInFile(dir.filePath("outra")).size(), 64);
    EXPECT_NE(keyInFile(dir.filePath("outra")), key);

    QFile curta(dir.filePath("curta"));
    ASSERT_TRUE(curta.open(QIODevice::WriteOnly));
    curta.write("senha123\n");
    curta.close();
    EXPECT_FALSE(admin::ensureShopKey(curta.fileName(), dir.filePath("b")).ok);
    EXPECT_EQ(keyOfTerminal(dir.filePath("b")), key);
}

}  // namespace
