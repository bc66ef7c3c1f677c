/*
 * Checks StatementBatch on both backends. Statements queued with add, insert or insertAt are run
 * by run in one transaction, after the batch has been written as a script of rendered SQL to a
 * file that is deleted only after a commit. A failure leaves no rows and no open transaction,
 * whether it comes from the database, from a statement that touched another number of rows than
 * required, or from writing the file. Each test gets a fresh connection from BothBackends, a
 * catalog that knows cupom's widths, and an AmbienteTeste through which the file is written, so
 * one test can make the disk fill up.
 */
#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTime>

#include "data/schemacatalog.h"
#include "data/statementbatch.h"
#include "support/ambienteteste.h"
#include "support/testdb.h"

using namespace balcora::data;
using balcora::testsupport::BothBackends;

namespace {

class BatchOnBackend : public BothBackends {
protected:
    void SetUp() override {
        BothBackends::SetUp();
        // A skipped backend or a failed base SetUp has no usable db(), so nothing below may run.
        if (IsSkipped() || HasFatalFailure()) return;
        // The catalog lets insert cut nome to text(8); cupom1 is not in it and is only fed raw add
        // statements.
        db().setCatalog(catalog_);
        // numero is a primary key, so inserting the same number twice is refused.
        db().exec("CREATE TABLE cupom (numero integer PRIMARY KEY, nome varchar(8))");
        db().exec("CREATE TABLE cupom1 (numero integer, item integer)");
        file_ = QDir(scratch().folder()).filePath("temp/venda.sql");
    }
    // Counts the rows of both tables together, so one number shows whether any batch statement
    // survived.
    int rows() {
        return db().scalar("SELECT count(*) FROM cupom").toInt() +
               db().scalar("SELECT count(*) FROM cupom1").toInt();
    }
    QString readFile() {
        QFile f(file_);
        // A missing or unreadable file reads as an empty text.
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    SchemaCatalog catalog_ = SchemaCatalog::parse("table cupom banco\n  numero integer\n  nome text(8)\n");
    QString file_;
    balcora::testsupport::AmbienteTeste amb_;
};

TEST_P(BatchOnBackend, CommitsEveryStatementAndDeletesTheFile) {
    StatementBatch b;
    b.insert(db(), "cupom", {{"numero", 1}, {"nome", "D'AVILA SOUZA"}});
    b.add("INSERT INTO cupom1 (numero, item) VALUES (?, ?)", {1, 101});
    b.add("INSERT INTO cupom1 (numero, item) VALUES (?, ?)", {1, 102});
    b.run(db(), amb_, file_);
    EXPECT_EQ(rows(), 3);
    // insert cut the 13-character name to the 8 of text(8), keeping the trailing space.
    EXPECT_EQ(db().scalar("SELECT nome FROM cupom").toString(), "D'AVILA ");
    EXPECT_FALSE(QFile::exists(file_));
}

TEST_P(BatchOnBackend, WritesNothingOnAFailureAndKeepsTheFile) {
    StatementBatch b;
    b.insert(db(), "cupom", {{"numero", 1}, {"nome", "D'AVILA"}});
    b.add("INSERT INTO cupom1 (numero, item) VALUES (?, ?)", {1, 101});
    b.add("INSERT INTO cupom (numero, nome) VALUES (?, ?)", {1, "DUPLO"});  // same key
    b.add("INSERT INTO cupom1 (numero, item) VALUES (?, ?)", {1, 102});
    // The third statement repeats key 1, so the database refuses it and the whole batch is undone.
    EXPECT_THROW(b.run(db(), amb_, file_), DatabaseError);
    EXPECT_EQ(rows(), 0);
    EXPECT_FALSE(db().inTransaction());
    const QString script = readFile();
    // The kept file holds every statement, including the one after the failure, each with its
    // values rendered as literals and ended by ";\n".
    EXPECT_EQ(script,
              "INSERT INTO cupom (numero, nome) VALUES (1, 'D''AVILA');\n"
              "INSERT INTO cupom1 (numero, item) VALUES (1, 101);\n"
              "INSERT INTO cupom (numero, nome) VALUES (1, 'DUPLO');\n"
              "INSERT INTO cupom1 (numero, item) VALUES (1, 102);\n");
    // The same batch runs once the cause is gone, and the file goes away.
    db().exec("DROP TABLE cupom");
    // Recreated without the primary key, so the repeated number is accepted; the same batch object
    // runs again unchanged.
    db().exec("CREATE TABLE cupom (numero integer, nome varchar(8))");
    b.run(db(), amb_, file_);
    EXPECT_EQ(rows(), 4);
    EXPECT_FALSE(QFile::exists(file_));
}

TEST_P(BatchOnBackend, AStatementThatMustTouchNRowsFailsTheBatchOtherwise) {
    db().exec("INSERT INTO cupom (numero, nome) VALUES (1, 'A')");
    db().exec("INSERT INTO cupom (numero, nome) VALUES (2, 'B')");
    StatementBatch b;
    b.add("INSERT INTO cupom1 (numero, item) VALUES (?, ?)", {1, 101});
    // This overload takes a statement with its values, the number of rows it must touch, and the
    // message of the error raised when it touches another number.
    b.add({"UPDATE cupom SET nome='C' WHERE numero=?", {1}}, 1, "vale já usado");
    // numero>0 matches both rows set up, a count of 2 where 1 is required, so this statement fails
    // the batch.
    b.add({"UPDATE cupom SET nome='D' WHERE numero>?", {0}}, 1, "título já baixado");
    // insertAt(0, ...) puts the statement ahead of the others, so it becomes the script's first
    // statement.
    b.insertAt(0, {"INSERT INTO cupom1 (numero, item) VALUES (?, ?)", {1, 100}});
    ASSERT_EQ(b.size(), 4u);
    try {
        // The fourth argument labels the script with a leading "-- " comment line.
        b.run(db(), amb_, file_, "venda 1");
        ADD_FAILURE() << "a count of 2 where 1 was due passed";
    } catch (const UnexpectedRowCount& e) {
        // message() returns the text given with the statement whose count failed.
        EXPECT_EQ(e.message(), "título já baixado");
    }
    // The cupom1 inserts that ran before the failed count were undone as well.
    EXPECT_EQ(rows(), 2);  // the two rows set up; nothing of the batch
    EXPECT_EQ(db().scalar("SELECT nome FROM cupom WHERE numero=1").toString(), "A");
    EXPECT_TRUE(readFile().startsWith("-- venda 1\nINSERT INTO cupom1 (numero, item) VALUES (1, 100);\n"));
    // Counts that hold commit; a statement without a count may touch any number.
    b.clear();
    // After clear() the batch is empty and can be filled again.
    b.add({"UPDATE cupom SET nome='C' WHERE numero=?", {1}}, 1, "vale já usado");
    // A required count of 0 holds when no row has numero above 5.
    b.add({"UPDATE cupom SET nome='E' WHERE numero>?", {5}}, 0, "nada a mudar");
    // Without a required count, touching both rows passes.
    b.add("UPDATE cupom SET nome=nome WHERE numero>?", {0});
    b.run(db(), amb_, file_);
    EXPECT_EQ(db().scalar("SELECT nome FROM cupom WHERE numero=1").toString(), "C");
    EXPECT_FALSE(QFile::exists(file_));
}

TEST_P(BatchOnBackend, AFullDiskUnderTheStatementFileRunsNothingAndLeavesNoHalfFile) {
    StatementBatch b;
    b.insert(db(), "cupom", {{"numero", 1}, {"nome", "D'AVILA"}});
    b.add("INSERT INTO cupom1 (numero, item) VALUES (?, ?)", {1, 101});
    // The disk is made to fill up before run starts, so the script cannot be written whole.
    amb_.discoCheioApos(30);  // in the middle of the first line
    try {
        b.run(db(), amb_, file_);
        ADD_FAILURE() << "a statement file that could not be written ran the batch";
    } catch (const DatabaseError& e) {
        // The error for the failed write is a DatabaseError whose text says the file could not be
        // written.
        EXPECT_TRUE(QString(e.what()).contains("Não foi possível gravar")) << e.what();
    }
    // One failure means run stopped at the first write that failed.
    EXPECT_EQ(amb_.falhas(), 1);
    EXPECT_EQ(rows(), 0);
    // No statement ran, so no transaction may be left open.
    EXPECT_FALSE(db().inTransaction());
    // Neither the file nor a temporary beside it.
    EXPECT_EQ(QDir(QFileInfo(file_).path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// A sale of many lines goes to the server in slices of statements sent
// back to back: every value must arrive as a statement of its own would
// write it, the counts must still be checked, and a failure in a later slice
// must still undo the earlier ones.
TEST_P(BatchOnBackend, ManyStatementsArriveAsTheyWouldOneByOne) {
    // x needs a double column, named real on SQLite and double precision on PostgreSQL.
    db().exec(QStringLiteral("CREATE TABLE valores (k integer PRIMARY KEY, t varchar(30), n integer, x %1, b boolean, "
                             "d date, h time, ts timestamp)")
                  .arg(backend() == Backend::SQLite ? "real" : "double precision"));
    const QString insere = "INSERT INTO valores (k, t, n, x, b, d, h, ts) VALUES (?, ?, ?, ?, ?, ?, ?, ?)";
    const QDateTime instante(QDate(2026, 12, 14), QTime(21, 5, 7));
    // Three kinds of row: a text with quote, backslash, double quote and ?; a row of nulls beside
    // its key; and a text shaped like an injection, with a large negative integer and a midnight
    // time.
    const QVariantList linhas[] = {
        {0, "D'AVILA \\ \"X\" ?", 7, 0.1, true, QDate(2026, 2, 28), QTime(23, 59, 58), instante},
        {0, QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},
        {0, "ÇÃO'); DROP TABLE valores; --", -2147483647, 1234567.89, false, QDate(2000, 1, 1), QTime(0, 0),
         instante.addDays(-1)},
    };
    // The same rows one by one (the reference), then 600 times in one batch.
    for (int i = 0; i < 3; ++i) {
        QVariantList v = linhas[i];
        // Reference rows take keys -1, -2 and -3, apart from the batch's 0 to 599 and selectable
        // by k<0.
        v[0] = -1 - i;
        db().exec(insere, v);
    }
    StatementBatch b;
    for (int i = 0; i < 600; ++i) {
        QVariantList v = linhas[i % 3];
        // Row i gets key i and the values of linhas[i % 3]; key 300 gets linhas[0].
        v[0] = i;
        b.add(insere, v);
    }
    // The count check runs after all 600 inserts, so it must see the last row inserted in the same
    // transaction.
    b.add({"UPDATE valores SET n=n WHERE k=?", {599}}, 1, "a última linha");
    b.run(db());
    EXPECT_EQ(db().scalar("SELECT count(*) FROM valores WHERE k>=0").toInt(), 600);
    // ORDER BY k DESC gives -1, -2, -3, so referencia[k % 3] holds the values that key k was
    // inserted with.
    const Rows referencia = db().select("SELECT t, n, x, b, d, h, ts FROM valores WHERE k<0 ORDER BY k DESC");
    for (int k : {0, 1, 2, 300, 598, 599}) {
        const auto r = db().selectOne("SELECT t, n, x, b, d, h, ts FROM valores WHERE k=?", {k});
        ASSERT_TRUE(r);
        // Key 598 gives 598 % 3 = 1, the row of nulls.
        const Row& ref = referencia.at(std::size_t(k % 3));
        for (int c = 0; c < r->size(); ++c)
            EXPECT_EQ(r->at(c), ref.at(c)) << "k=" << k << " column " << c;
    }
    // The text arrives exactly as typed, with no escape added or lost.
    EXPECT_EQ(db().scalar("SELECT t FROM valores WHERE k=0").toString(), "D'AVILA \\ \"X\" ?");
    // A null arrives as null, not as an empty text.
    EXPECT_TRUE(db().scalar("SELECT t FROM valores WHERE k=1").isNull());

    // A count missed in the last slice, then a failure there: nothing stays.
    b.clear();
    for (int i = 0; i < 600; ++i) b.add(insere, {1000 + i, "X", 1, 1.0, true, QDate(2026, 1, 1), QTime(1, 2), instante});
    // A copy of the 600 inserts, so conta can carry the failing count while b stays without it.
    StatementBatch conta = b;
    conta.add({"UPDATE valores SET n=n WHERE k=?", {5000}}, 1, "venda sumiu");
    // No row has k=5000, a count of 0 where 1 is required.
    EXPECT_THROW(conta.run(db()), UnexpectedRowCount);
    // Key 1000 was already inserted earlier in this batch, so this statement is refused in the
    // last slice.
    b.add("INSERT INTO valores (k, n) VALUES (?, ?)", {1000, 2});  // the key again
    b.add("INSERT INTO valores (k) VALUES (?)", {2001});
    try {
        b.run(db());
        ADD_FAILURE() << "a refused statement in the last slice passed";
    } catch (const DatabaseError& e) {
        // statement() returns the refused SQL with its placeholders, not its rendered values.
        EXPECT_EQ(e.statement(), "INSERT INTO valores (k, n) VALUES (?, ?)");
        EXPECT_FALSE(e.message().isEmpty());
    }
    EXPECT_FALSE(db().inTransaction());
    // None of the 600 inserts of either run stayed.
    EXPECT_EQ(db().scalar("SELECT count(*) FROM valores WHERE k>=1000").toInt(), 0);
    // The connection carries on.
    EXPECT_EQ(db().scalar("SELECT count(*) FROM valores WHERE k=?", {599}).toInt(), 1);
}

// Runs every TEST_P of the fixture once on each backend.
BALCORA_ON_BOTH_BACKENDS(BatchOnBackend);

}  // namespace
