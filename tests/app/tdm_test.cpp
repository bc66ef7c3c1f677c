/*
 * Exercises app::Tdm::open on a working folder. A fresh folder gets a temp subfolder, an
 * owner-only local database holding the local tables, and a path row that places the shared
 * database file under "dados". Reopening the folder keeps what is already there. The helper
 * rewrites that path row through openLocal to name a PostgreSQL server; an unreachable server or a
 * bad port must then raise a DatabaseError with a readable message.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "app/tdm.h"
#include "data/schemabuilder.h"
#include "support/testdb.h"

using namespace balcora;
using data::Backend;

namespace {

TEST(Tdm, ANewWorkingFolderGetsItsLocalTablesAndALocalBanco) {
    QTemporaryDir dir;
    auto dm = app::Tdm::open(dir.path());
    EXPECT_TRUE(QFileInfo(dir.filePath("temp")).isDir());
    const QFileInfo local(dir.filePath(app::kLocalDatabaseFile));
    ASSERT_TRUE(local.exists());
    // Masking out everything but the group and other read/write bits must leave zero, so only the
    // owner may read or write the local database file.
    EXPECT_EQ(local.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther), 0);
    for (const char* t : {"path", "configs", "venda", "venda1", "venda2", "histprod", "iescpos"})
        EXPECT_TRUE(dm->dblocal().tableExists(t)) << t;
    // A true "local" column means the shared banco is a file; "dados" is the data folder the test
    // expects inside the working folder.
    auto path = dm->dblocal().selectOne("SELECT local, dados FROM path");
    EXPECT_TRUE(path->at(0).toBool());
    EXPECT_EQ(path->at(1).toString(), dir.filePath("dados"));
    EXPECT_TRUE(dm->bancoLocal());
    EXPECT_EQ(dm->banco().settings().file, QDir(dir.filePath("dados")).filePath(app::kSharedDatabaseFile));

    // Opening again keeps the one path row and the sale in progress.
    dm->dblocal().exec("INSERT INTO venda (codigo, qtde) VALUES (7, 2)");
    // Releases the first Tdm before the same folder is opened again, so the second open must find
    // the rows already stored.
    dm.reset();
    dm = app::Tdm::open(dir.path());
    EXPECT_EQ(dm->dblocal().scalar("SELECT count(*) FROM path").toInt(), 1);
    EXPECT_EQ(dm->dblocal().scalar("SELECT codigo FROM venda").toInt(), 7);
}

// A `path` row that points at a PostgreSQL server.
void pointAtServer(const QString& workdir, const QString& host, const QString& port,
                   const QString& db, const QString& user, const QString& pw) {
    // The path row is changed through the local database alone, before open reads it. The
    // condition 1=1 updates every row, and the first test shows there is exactly one.
    auto local = app::Tdm::openLocal(workdir);
    local->update("path", {{"local", false}, {"ipserver", host}, {"portabanco", port}, {"banco", db},
                           {"user", user}, {"pw", pw}}, "1=1");
}

TEST(Tdm, AServerThatCannotBeReachedIsAReadableErrorWithoutThePassword) {
    QTemporaryDir dir;
    // Port 1 on the loopback address is expected to refuse the connection. The password is a
    // marker that must never appear in the error text.
    pointAtServer(dir.path(), "127.0.0.1", "1", "loja", "caixa", "segredo-123");
    try {
        app::Tdm::open(dir.path());
        FAIL() << "opened";
    } catch (const data::DatabaseError& e) {
        EXPECT_FALSE(e.message().trimmed().isEmpty());
        EXPECT_FALSE(e.message().contains("segredo-123"));
    }
    // A non-numeric port must be named by its value in the message.
    pointAtServer(dir.path(), "127.0.0.1", "54x", "loja", "caixa", "");
    try {
        app::Tdm::open(dir.path());
        FAIL() << "opened";
    } catch (const data::DatabaseError& e) {
        EXPECT_TRUE(e.message().contains("54x"));
    }
}

TEST(Tdm, OpensBancoOnTheServerThePathRowNames) {
    auto cluster = testsupport::testCluster();
    // Without a configured test cluster the test is skipped rather than failed.
    if (!cluster) GTEST_SKIP() << "no PostgreSQL test cluster";
    QTemporaryDir dir;
    pointAtServer(dir.path(), cluster->host, QString::number(cluster->port), cluster->database,
                  cluster->user, "");
    auto dm = app::Tdm::open(dir.path());
    EXPECT_EQ(dm->banco().backend(), Backend::PostgreSQL);
    EXPECT_EQ(dm->banco().scalar("SELECT 1").toInt(), 1);
}

}  // namespace
