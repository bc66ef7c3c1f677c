#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "data/schemacatalog.h"
#include "data/statementbatch.h"
#include "support/testdb.h"

using namespace balcora::data;
using balcora::testsupport::BothBackends;

namespace {

class BatchOnBackend : public BothBackends {
protected:
    void SetUp() override {
        BothBackends::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        db().setCatalog(catalog_);
        db().exec("CREATE TABLE cupom (numero integer PRIMARY KEY, nome varchar(8))");
        db().exec("CREATE TABLE cupom1 (numero integer, item integer)");
        file_ = QDir(scratch().folder()).filePath("temp/venda.sql");
    }
    int rows() {
        return db().scalar("SELECT count(*) FROM cupom").toInt() +
               db().scalar("SELECT count(*) FROM cupom1").toInt();
    }
    QString readFile() {
        QFile f(file_);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    SchemaCatalog catalog_ = SchemaCatalog::parse("table cupom banco\n  numero integer\n  nome text(8)\n");
    QString file_;
};

TEST_P(BatchOnBackend, CommitsEveryStatementAndDeletesTheFile) {
    StatementBatch b;
    b.insert(db(), "cupom", {{"numero", 1}, {"nome", "D'AVILA SOUZA"}});
    b.add("INSERT INTO cupom1 (numero, item) VALUES (?, ?)", {1, 101});
    b.add("INSERT INTO cupom1 (numero, item) VALUES (?, ?)", {1, 102});
    b.run(db(), file_);
    EXPECT_EQ(rows(), 3);
    EXPECT_EQ(db().scalar("SELECT nome FROM cupom").toString(), "D'AVILA ");
    EXPECT_FALSE(QFile::exists(file_));
}

TEST_P(BatchOnBackend, WritesNothingOnAFailureAndKeepsTheFile) {
    StatementBatch b;
    b.insert(db(), "cupom", {{"numero", 1}, {"nome", "D'AVILA"}});
    b.add("INSERT INTO cupom1 (numero, item) VALUES (?, ?)", {1, 101});
    b.add("INSERT INTO cupom (numero, nome) VALUES (?, ?)", {1, "DUPLO"});  // same key
    b.add("INSERT INTO cupom1 (numero, item) VALUES (?, ?)", {1, 102});
    EXPECT_THROW(b.run(db(), file_), DatabaseError);
    EXPECT_EQ(rows(), 0);
    EXPECT_FALSE(db().inTransaction());
    const QString script = readFile();
    EXPECT_EQ(script,
              "INSERT INTO cupom (numero, nome) VALUES (1, 'D''AVILA');\n"
              "INSERT INTO cupom1 (numero, item) VALUES (1, 101);\n"
              "INSERT INTO cupom (numero, nome) VALUES (1, 'DUPLO');\n"
              "INSERT INTO cupom1 (numero, item) VALUES (1, 102);\n");
    // The same batch runs once the cause is gone, and the file goes away.
    db().exec("DROP TABLE cupom");
    db().exec("CREATE TABLE cupom (numero integer, nome varchar(8))");
    b.run(db(), file_);
    EXPECT_EQ(rows(), 4);
    EXPECT_FALSE(QFile::exists(file_));
}

TEST_P(BatchOnBackend, AStatementThatMustTouchNRowsFailsTheBatchOtherwise) {
    db().exec("INSERT INTO cupom (numero, nome) VALUES (1, 'A')");
    db().exec("INSERT INTO cupom (numero, nome) VALUES (2, 'B')");
    StatementBatch b;
    b.add("INSERT INTO cupom1 (numero, item) VALUES (?, ?)", {1, 101});
    b.add({"UPDATE cupom SET nome='C' WHERE numero=?", {1}}, 1, "vale já usado");
    b.add({"UPDATE cupom SET nome='D' WHERE numero>?", {0}}, 1, "título já baixado");
    b.insertAt(0, {"INSERT INTO cupom1 (numero, item) VALUES (?, ?)", {1, 100}});
    ASSERT_EQ(b.size(), 4u);
    try {
        b.run(db(), file_, "venda 1");
        ADD_FAILURE() << "a count of 2 where 1 was due passed";
    } catch (const UnexpectedRowCount& e) {
        EXPECT_EQ(e.message(), "título já baixado");
    }
    EXPECT_EQ(rows(), 2);  // the two rows set up; nothing of the batch
    EXPECT_EQ(db().scalar("SELECT nome FROM cupom WHERE numero=1").toString(), "A");
    EXPECT_TRUE(readFile().startsWith("-- venda 1\nINSERT INTO cupom1 (numero, item) VALUES (1, 100);\n"));
    // Counts that hold commit; a statement without a count may touch any number.
    b.clear();
    b.add({"UPDATE cupom SET nome='C' WHERE numero=?", {1}}, 1, "vale já usado");
    b.add({"UPDATE cupom SET nome='E' WHERE numero>?", {5}}, 0, "nada a mudar");
    b.add("UPDATE cupom SET nome=nome WHERE numero>?", {0});
    b.run(db(), file_);
    EXPECT_EQ(db().scalar("SELECT nome FROM cupom WHERE numero=1").toString(), "C");
    EXPECT_FALSE(QFile::exists(file_));
}

BALCORA_ON_BOTH_BACKENDS(BatchOnBackend);

}  // namespace
