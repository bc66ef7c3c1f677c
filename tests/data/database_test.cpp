/*
 * Tests the Database contract on both backends against a small table pessoa: bound values,
 * transactions, cutting texts to column widths, reserved words as columns, null flags, dates and
 * times, prepared statements, errors and introspection. The catalog gives Database the column
 * widths, while SetUp creates the table by hand. A second fixture, ConexaoServidor, needs a
 * PostgreSQL cluster. It opens a terminal connection under its own login role and ends that role's
 * backends from an admin connection. This checks how a lost connection is refused, reopened and
 * kept apart from the transactions it broke.
 */
#include <gtest/gtest.h>

#include <QDate>
#include <QThread>
#include <QTime>

#include "data/database.h"
#include "data/schemacatalog.h"
#include "data/sqltext.h"
#include "data/statementbatch.h"
#include "data/transaction.h"
#include "support/testdb.h"

using namespace balcora::data;
using balcora::testsupport::BothBackends;

namespace {

const SchemaCatalog& smallCatalog() {
    // Parsed once on first use. It declares the widths 10 and 4 and the reserved words similar and
    // to as column names.
    static const SchemaCatalog cat = SchemaCatalog::parse(
        "table pessoa banco\n"
        "  codigo serial key\n"
        "  nome text(10)\n"
        "  similar text(4)\n"
        "  to real\n"
        "  ativo boolean\n"
        "  nascido date\n"
        "  hora time\n");
    return cat;
}

class DatabaseContract : public BothBackends {
protected:
    void SetUp() override {
        BothBackends::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // The catalog is set before any insert, so insert(), update() and prepareInsert() know the
        // widths. The hand-written CREATE quotes the reserved names and picks real or double
        // precision by backend.
        db().setCatalog(smallCatalog());
        db().exec(QStringLiteral("CREATE TABLE pessoa (codigo integer PRIMARY KEY, nome varchar(10), "
                                 "\"similar\" varchar(4), \"to\" %1, ativo boolean, nascido date, "
                                 "hora time)")
                      .arg(backend() == Backend::SQLite ? "real" : "double precision"));
    }
    int count() { return db().scalar("SELECT count(*) FROM pessoa").toInt(); }
};

TEST_P(DatabaseContract, BoundValuesArriveUnchanged) {
    // Quotes, a backslash, accented letters and an empty string; bound as parameters, each comes
    // back exactly as sent.
    const QStringList names = {"D'AVILA", "X'); DROP", "a\"b\\c", "ÇÃO ü", ""};
    int code = 1;
    for (const QString& n : names) db().exec("INSERT INTO pessoa (codigo, nome) VALUES (?, ?)", {code++, n});
    Rows rows = db().select("SELECT nome FROM pessoa ORDER BY codigo");
    ASSERT_EQ(rows.size(), size_t(names.size()));
    // The row is read by the upper-case name NOME, although the query wrote nome.
    for (int i = 0; i < names.size(); ++i) EXPECT_EQ(rows[i]["NOME"].toString(), names[i]);
    EXPECT_EQ(db().scalar("SELECT codigo FROM pessoa WHERE nome=?", {"D'AVILA"}).toInt(), 1);
}

TEST_P(DatabaseContract, TransactionRollsBackUnlessCommitted) {
    {
        // A Transaction left without commit rolls back when it leaves scope.
        Transaction tx(db());
        db().exec("INSERT INTO pessoa (codigo, nome) VALUES (1, 'A')");
    }
    EXPECT_EQ(count(), 0);
    try {
        Transaction tx(db());
        db().exec("INSERT INTO pessoa (codigo, nome) VALUES (1, 'A')");
        // exec throws here, so commit is never reached; unwinding rolls back the first insert as
        // well.
        db().exec("INSERT INTO pessoa (codigo, nome) VALUES (1, 'B')");  // duplicate key
        tx.commit();
        FAIL() << "duplicate key accepted";
    } catch (const DatabaseError& e) {
        EXPECT_FALSE(e.message().isEmpty());
    }
    EXPECT_EQ(count(), 0);
    EXPECT_FALSE(db().inTransaction());
    {
        Transaction tx(db());
        // A second Transaction on a connection already inside one throws instead of nesting.
        EXPECT_THROW(Transaction nested{db()}, DatabaseError);
        db().exec("INSERT INTO pessoa (codigo, nome) VALUES (1, 'A')");
        tx.commit();
    }
    EXPECT_EQ(count(), 1);
}

TEST_P(DatabaseContract, TextsAreCutToTheColumnWidth) {
    // Texts are cut by characters: the 20 characters of "MARIA DA SILVA SAURO" become the first
    // 10, "MARIA DA S", and update() cuts the same way, keeping accented letters whole.
    db().insert("pessoa", {{"codigo", 1}, {"nome", "MARIA DA SILVA SAURO"}, {"similar", "ABCDEF"}});
    auto row = db().selectOne("SELECT nome, \"similar\" FROM pessoa");
    EXPECT_EQ(row->at(0).toString(), "MARIA DA S");
    EXPECT_EQ(row->at(1).toString(), "ABCD");
    db().update("pessoa", {{"nome", "JOSÉ ANTÔNIO FERREIRA"}}, "codigo=?", {1});
    EXPECT_EQ(db().scalar("SELECT nome FROM pessoa").toString(), "JOSÉ ANTÔN");
}

TEST_P(DatabaseContract, ReservedWordsWorkAsColumns) {
    // insert() takes the reserved column as "TO"; hand-written SQL quotes such names through
    // sqlName.
    db().insert("pessoa", {{"codigo", 1}, {"similar", "S1"}, {"TO", 2.5}});
    EXPECT_EQ(db().scalar("SELECT " + sqlName("TO") + " FROM pessoa WHERE " + sqlName("similar") + "=?",
                          {"S1"})
                  .toDouble(),
              2.5);
}

TEST_P(DatabaseContract, NullFlagsCountAsFalse) {
    db().insert("pessoa", {{"codigo", 1}, {"ativo", true}});
    db().insert("pessoa", {{"codigo", 2}, {"ativo", false}});
    db().insert("pessoa", {{"codigo", 3}, {"ativo", QVariant()}});
    auto codes = [&](const QString& where) {
        QList<int> out;
        for (const Row& r : db().select("SELECT codigo FROM pessoa WHERE " + where + " ORDER BY codigo"))
            out << r.at(0).toInt();
        return out;
    };
    EXPECT_EQ(codes(isTrue("ativo")), (QList<int>{1}));
    // isNotTrue also matches the NULL row 3, so a null flag counts as false.
    EXPECT_EQ(codes(isNotTrue("ativo")), (QList<int>{2, 3}));
    EXPECT_TRUE(db().scalar("SELECT ativo FROM pessoa WHERE codigo=1").toBool());
}

TEST_P(DatabaseContract, DatesAndTimesRoundTripAndCompare) {
    db().insert("pessoa", {{"codigo", 1}, {"nascido", QDate(2026, 2, 28)}, {"hora", QTime(9, 5, 7)}});
    db().insert("pessoa", {{"codigo", 2}, {"nascido", QDate(2026, 3, 1)}, {"hora", QTime(23, 59, 59)}});
    auto row = db().selectOne("SELECT nascido, hora FROM pessoa WHERE codigo=1");
    EXPECT_EQ(row->at(0).toDate(), QDate(2026, 2, 28));
    EXPECT_EQ(row->at(1).toTime(), QTime(9, 5, 7));
    // Bound QDate and QTime compare as dates and times: nascido>=01/03/2026 picks only row 2 and
    // hora<12:00 picks only row 1.
    EXPECT_EQ(db().scalar("SELECT codigo FROM pessoa WHERE nascido>=?", {QDate(2026, 3, 1)}).toInt(), 2);
    EXPECT_EQ(db().scalar("SELECT codigo FROM pessoa WHERE hora<?", {QTime(12, 0)}).toInt(), 1);
}

TEST_P(DatabaseContract, PreparedStatementsRunManyTimes) {
    // Prepared once and run 50 times inside one transaction; after the commit, a duplicate key on
    // the same statement throws.
    Prepared p = db().prepare("INSERT INTO pessoa (codigo, nome) VALUES (?, ?)");
    {
        Transaction tx(db());
        for (int i = 1; i <= 50; ++i) p.exec({i, QString("N%1").arg(i)});
        tx.commit();
    }
    EXPECT_EQ(count(), 50);
    EXPECT_THROW(p.exec({1, "dup"}), DatabaseError);
    // A prepared insert cuts texts to their columns like insert() does.
    Prepared ins = db().prepareInsert("pessoa", {"codigo", "similar", "nome"});
    ins.exec({51, "ABCDEFG", "MARIA DA SILVA SAURO"});
    auto row = db().selectOne("SELECT \"similar\", nome FROM pessoa WHERE codigo=51");
    EXPECT_EQ(row->at(0).toString(), "ABCD");
    EXPECT_EQ(row->at(1).toString(), "MARIA DA S");
}

TEST_P(DatabaseContract, ErrorsCarryTheDatabaseMessageAndStatement) {
    try {
        // The message must come from the database and name the table, and statement() must keep
        // the SQL that failed.
        db().exec("SELECT nada FROM tabela_que_nao_existe WHERE x=?", {1});
        FAIL();
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.message().contains("tabela_que_nao_existe")) << e.message().toStdString();
        EXPECT_TRUE(e.statement().contains("tabela_que_nao_existe"));
    }
}

TEST_P(DatabaseContract, KnowsItsTablesAndColumns) {
    // tableExists ignores case; columnsOf gives lower-case names in the table's order.
    EXPECT_TRUE(db().tableExists("PESSOA"));
    EXPECT_FALSE(db().tableExists("ninguem"));
    EXPECT_EQ(db().columnsOf("pessoa"),
              (QStringList{"codigo", "nome", "similar", "to", "ativo", "nascido", "hora"}));
}

BALCORA_ON_BOTH_BACKENDS(DatabaseContract);

}  // namespace

// A server connection that goes away under a working terminal: the server
// restarted (its backend ended) or is down (here: the role may not log in).
class ConexaoServidor : public ::testing::Test {
protected:
    void SetUp() override {
        const auto cluster = balcora::testsupport::testCluster();
        // With no cluster the fixture skips, unless BALCORA_TEST_REQUIRE_PG=1 makes that a
        // failure.
        if (!cluster) {
            if (qEnvironmentVariable("BALCORA_TEST_REQUIRE_PG") == "1") FAIL() << "no PostgreSQL test cluster";
            GTEST_SKIP() << "no PostgreSQL test cluster";
        }
        scratch_ = std::make_unique<balcora::testsupport::ScratchDatabase>(Backend::PostgreSQL);
        admin_ = Database::open(*cluster);
        // The role name is the scratch schema plus "_r". The terminal logs in as that role, so
        // ending backends by usename reaches only the terminal and never the admin connection.
        papel_ = scratch_->settings().schema + "_r";
        admin_->exec("CREATE ROLE " + papel_ + " LOGIN");
        admin_->exec("GRANT ALL ON SCHEMA " + scratch_->settings().schema + " TO " + papel_);
        ConnectionSettings s = scratch_->settings();
        s.user = papel_;
        terminal_ = Database::open(s);
        terminal_->exec("CREATE TABLE venda (k integer)");
    }
    void TearDown() override {
        // The terminal is closed before its role is dropped. When the fixture skipped, admin_ was
        // never opened and there is nothing to drop.
        terminal_.reset();
        if (!admin_) return;
        admin_->exec("DROP OWNED BY " + papel_);
        admin_->exec("DROP ROLE " + papel_);
    }
    // Ends the terminal's backend, as a server restart does, and waits until it is gone.
    void servidorReinicia() {
        // Ends every backend of the role, then polls pg_stat_activity up to 1000 times at 10 ms
        // (about 10 seconds) until none is left.
        admin_->exec("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE usename=?", {papel_});
        for (int i = 0; i < 1000; ++i) {
            if (admin_->scalar("SELECT count(*) FROM pg_stat_activity WHERE usename=?", {papel_}).toInt() == 0)
                return;
            QThread::msleep(10);
        }
        FAIL() << "the backend did not end";
    }
    // Counts through the admin connection with the schema-qualified name, so it sees only
    // committed rows whatever state the terminal is in.
    int linhas() { return admin_->scalar("SELECT count(*) FROM " + scratch_->settings().schema + ".venda").toInt(); }

    std::unique_ptr<balcora::testsupport::ScratchDatabase> scratch_;
    std::unique_ptr<Database> admin_, terminal_;
    QString papel_;
};

TEST_F(ConexaoServidor, IsOpenedAgainAndNothingOfALostTransactionIsReplayed) {
    // A query after a restart simply runs on a new connection.
    servidorReinicia();
    // A read after the restart quietly runs on a new connection.
    EXPECT_EQ(terminal_->scalar("SELECT count(*) FROM venda").toInt(), 0);

    // A write is not repeated behind the operator's back: it is refused in
    // Portuguese, and the next one works.
    servidorReinicia();
    try {
        terminal_->exec("INSERT INTO venda VALUES (1)");
        FAIL() << "a write on a lost connection passed";
    } catch (const ConexaoPerdida& e) {
        EXPECT_TRUE(e.message().startsWith("Sem conexão com o banco de dados do servidor")) << e.message().toStdString();
    }
    // The refused write was not replayed on the new connection.
    EXPECT_EQ(linhas(), 0);
    terminal_->exec("INSERT INTO venda VALUES (1)");
    EXPECT_EQ(linhas(), 1);

    // A transaction that loses its connection fails whole: its later
    // statements and its commit are refused, never run on the new connection.
    {
        Transaction tx(*terminal_);
        terminal_->exec("INSERT INTO venda VALUES (2)");
        servidorReinicia();
        EXPECT_THROW(terminal_->exec("INSERT INTO venda VALUES (3)"), ConexaoPerdida);
        EXPECT_THROW(terminal_->select("SELECT k FROM venda"), ConexaoPerdida);
        // Row 2 was sent on the lost connection, and the later statement, the select and the
        // commit are all refused.
        EXPECT_THROW(tx.commit(), ConexaoPerdida);
    }
    EXPECT_FALSE(terminal_->inTransaction());
    // Only row 1 remains, and no transaction is left open.
    EXPECT_EQ(linhas(), 1);

    // The server is down: every use says so, without waiting for long; once
    // it is back, the terminal carries on.
    admin_->exec("ALTER ROLE " + papel_ + " NOLOGIN");
    servidorReinicia();
    EXPECT_THROW(terminal_->scalar("SELECT count(*) FROM venda"), ConexaoPerdida);
    EXPECT_THROW(Transaction tx(*terminal_), ConexaoPerdida);
    admin_->exec("ALTER ROLE " + papel_ + " LOGIN");
    {
        Transaction tx(*terminal_);
        terminal_->exec("INSERT INTO venda VALUES (4)");
        tx.commit();
    }
    EXPECT_EQ(terminal_->scalar("SELECT count(*) FROM venda").toInt(), 2);
}

// Statements with values stay prepared on the connection; a new connection
// has none of them, so after a restart they are prepared again, and a batch
// sent at once on a connection lost meanwhile writes nothing.
TEST_F(ConexaoServidor, KeptStatementsAreMadeAgainOnTheNewConnection) {
    terminal_->exec("INSERT INTO venda VALUES (?)", {1});
    EXPECT_EQ(terminal_->scalar("SELECT count(*) FROM venda WHERE k>?", {0}).toInt(), 1);
    servidorReinicia();
    // The same parameterised select is prepared again on the new connection and still counts 1.
    EXPECT_EQ(terminal_->scalar("SELECT count(*) FROM venda WHERE k>?", {0}).toInt(), 1);
    terminal_->exec("INSERT INTO venda VALUES (?)", {2});
    EXPECT_EQ(linhas(), 2);

    StatementBatch lote;
    lote.add("INSERT INTO venda VALUES (?)", {3});
    lote.add("INSERT INTO venda VALUES (?)", {4});
    {
        Transaction tx(*terminal_);
        servidorReinicia();
        // The batch goes out inside a transaction on a connection lost meanwhile, so it throws and
        // row 3 is not written.
        EXPECT_THROW(terminal_->execAll({{"INSERT INTO venda VALUES (?)", {3}}}), ConexaoPerdida);
    }
    EXPECT_FALSE(terminal_->inTransaction());
    EXPECT_EQ(linhas(), 2);
    // Run after the failure on a fresh connection, the two-statement batch writes rows 3 and 4.
    lote.run(*terminal_);
    EXPECT_EQ(linhas(), 4);
}
