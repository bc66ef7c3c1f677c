/*
 * Tests the numbering counters kept in the single sistema row. proximonumero raises a counter
 * column and returns the new value; proximonumero_nfce can also read without raising;
 * proximomovimento and movimentoEVenda draw the movimento number, alone or together with the sale
 * number; ressincronizacontadores lifts counters above the numbers already used in their tables.
 * Every test starts from the standard schema with one sistema row on each backend. The last test
 * has four worker processes draw at once and checks that no number is handed out twice or skipped.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <set>

#include "data/contadores.h"
#include "data/schemabuilder.h"
#include "data/transaction.h"
#include "support/testdb.h"

using namespace balcora::data;
using balcora::testsupport::BothBackends;

namespace {

class Counters : public BothBackends {
protected:
    void SetUp() override {
        BothBackends::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        applySchema(db(), SchemaCatalog::standard(), "banco");
        // A single row with every counter null; the counter() and set() helpers below have no
        // WHERE and rely on there being exactly this one row.
        db().exec("INSERT INTO sistema (codigo) VALUES (1)");
    }
    QVariant counter(const QString& column) { return db().scalar("select " + column + " from sistema"); }
    void set(const QString& column, const QVariant& v) { db().exec("update sistema set " + column + "=?", {v}); }
};

TEST_P(Counters, DrawsRaiseAndReadBack) {
    const std::pair<Contador, const char*> counters[] = {
        {Contador::Cupom, "CUPOM_Numero_sequencial"}, {Contador::CR, "CR_Numero_sequencial"},
        {Contador::CLI, "CLI_Numero_sequencial"},     {Contador::OS, "OS_Numero_sequencial"},
        {Contador::NFCe, "NFCe_Numero_sequencial"},
    };
    for (auto [c, column] : counters) {
        // A null counter counts as 0, so the first draw is 1. From 41 the draws return 42, then
        // 43, and the column holds the last number handed out.
        EXPECT_EQ(proximonumero(db(), c), 1) << column;  // empty counter
        set(column, 41);
        EXPECT_EQ(proximonumero(db(), c), 42) << column;
        EXPECT_EQ(proximonumero(db(), c), 43) << column;
        EXPECT_EQ(counter(column).toInt(), 43) << column;
    }
    // Unlike proximonumero, a null NFC-e number draws 0. With false the call returns the stored 9
    // without raising it; with true it raises it to 10 and returns that.
    EXPECT_EQ(proximonumero_nfce(db(), true), 0);  // empty
    set("numero_nfce", 9);
    EXPECT_EQ(proximonumero_nfce(db(), false), 9);
    EXPECT_EQ(proximonumero_nfce(db(), true), 10);
    EXPECT_EQ(proximonumero_nfce(db(), false), 10);
    // An empty movimento gives -1, not 1.
    EXPECT_EQ(proximomovimento(db()), -1);  // empty
    set("movimento", 100);
    EXPECT_EQ(proximomovimento(db()), 101);
}

TEST_P(Counters, TheRecordingsTwoNumbersComeTogether) {
    // Each call raises both columns and returns (movimento as double, sale number as int). From
    // 100 and 41 it gives 101 and 42; the single draws continue from there with 102 and 43, so the
    // next pair is 103 and 44.
    EXPECT_EQ(movimentoEVenda(db()), std::make_pair(-1.0, 1));  // both empty
    set("movimento", 100);
    set("CUPOM_Numero_sequencial", 41);
    EXPECT_EQ(movimentoEVenda(db()), std::make_pair(101.0, 42));
    EXPECT_EQ(proximomovimento(db()), 102);
    EXPECT_EQ(proximonumero(db(), Contador::Cupom), 43);
    EXPECT_EQ(movimentoEVenda(db()), std::make_pair(103.0, 44));
}

TEST_P(Counters, ResynchronisationOnlyRaisesAboveNumbersInUse) {
    // Empty counters over empty tables.
    ressincronizacontadores(db());
    // On empty tables the Cupom counter ends at 1 and the NFC-e one at 0, so their next draws are
    // 2 and 1.
    EXPECT_EQ(counter("CUPOM_Numero_sequencial").toInt(), 1);
    EXPECT_EQ(counter("NFCe_Numero_sequencial").toInt(), 0);
    EXPECT_EQ(proximonumero(db(), Contador::Cupom), 2);
    EXPECT_EQ(proximonumero(db(), Contador::NFCe), 1);

    // Behind the table: lifted above the highest number; level or ahead: left alone.
    set("CUPOM_Numero_sequencial", 10);
    db().exec("INSERT INTO cupom (numero) VALUES (15)");
    set("CLI_Numero_sequencial", 30);
    db().exec("INSERT INTO cliente (codigo, nome) VALUES (30, 'A')");
    set("CR_Numero_sequencial", 50);
    db().exec("INSERT INTO cr (nro) VALUES (12)");
    set("PROD_Numero_sequencial", QVariant());
    db().exec("INSERT INTO produtos (codigo) VALUES (7)");
    db().exec("INSERT INTO os (numero) VALUES (3)");
    set("OS_Numero_sequencial", QVariant());
    // The expected results by counter: CUPOM 10 behind 15 becomes 16; CLI 30 level with 30 stays;
    // CR 50 ahead of 12 stays; null PROD over 7 becomes 8; null OS over 3 becomes 4; COMPRA, with
    // no row anywhere, ends at 1 instead of null.
    ressincronizacontadores(db());
    EXPECT_EQ(counter("CUPOM_Numero_sequencial").toInt(), 16);
    EXPECT_EQ(proximonumero(db(), Contador::Cupom), 17);
    EXPECT_EQ(counter("CLI_Numero_sequencial").toInt(), 30);
    EXPECT_EQ(counter("CR_Numero_sequencial").toInt(), 50);
    EXPECT_EQ(counter("PROD_Numero_sequencial").toInt(), 8);
    EXPECT_EQ(counter("OS_Numero_sequencial").toInt(), 4);
    EXPECT_TRUE(counter("COMPRA_Numero_sequencial").isValid());
    EXPECT_EQ(counter("COMPRA_Numero_sequencial").toInt(), 1);
}

TEST_P(Counters, AFailedDatabaseIsAnErrorAndNoNumber) {
    {
        // Never inside another transaction: the number would wait for it.
        balcora::data::Transaction tx(db());
        // Inside an open Transaction the draw throws DatabaseError instead of running.
        EXPECT_THROW(proximonumero(db(), Contador::Cupom), DatabaseError);
    }
    // After the transaction ends, the draw gives 1, so the refused draw raised nothing.
    EXPECT_EQ(proximonumero(db(), Contador::Cupom), 1);
    db().exec("DROP TABLE sistema");
    EXPECT_THROW(proximonumero(db(), Contador::Cupom), DatabaseError);
    // A draw that fails leaves no transaction open.
    EXPECT_FALSE(db().inTransaction());
}

// Four terminals drawing at once: every number once, none skipped.
TEST_P(Counters, ConcurrentTerminalsNeverShareANumber) {
    set("CUPOM_Numero_sequencial", 1000);
    const QString worker =
        QDir(QProcessEnvironment::systemEnvironment().value("BALCORA_BIN_DIR")).filePath("counterworker");
    const auto& s = scratch().settings();
    QStringList args = backend() == Backend::SQLite
                           ? QStringList{"sqlite", s.file}
                           : QStringList{"pg", s.host, QString::number(s.port), s.database, s.user, s.schema};
    constexpr int kProcesses = 4, kDraws = 250;
    args << QString::number(kDraws);
    std::vector<std::unique_ptr<QProcess>> procs;
    for (int i = 0; i < kProcesses; ++i) {
        procs.push_back(std::make_unique<QProcess>());
        procs.back()->start(worker, args);
    }
    std::multiset<int> numbers;
    int failures = 0;
    for (auto& p : procs) {
        // Each worker gets up to 120 seconds.
        ASSERT_TRUE(p->waitForFinished(120000)) << worker.toStdString();
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
        for (const QByteArray& line : p->readAllStandardOutput().split('\n')) {
            if (line.isEmpty()) continue;
            // A line beginning with ERR is a failed draw; every other non-empty line is a number
            // drawn.
            if (line.startsWith("ERR")) ++failures;
            else numbers.insert(line.toInt());
        }
    }
    EXPECT_EQ(failures, 0);
    // Every draw is accounted for: 4 × 250 = 1000 lines in all.
    EXPECT_EQ(numbers.size() + failures, size_t(kProcesses * kDraws));
    EXPECT_EQ(std::set<int>(numbers.begin(), numbers.end()).size(), numbers.size()) << "a number was drawn twice";
    // Without failures the numbers are exactly 1001..2000: no gaps.
    if (failures == 0) {
        EXPECT_EQ(*numbers.begin(), 1001);
        EXPECT_EQ(*numbers.rbegin(), 1000 + kProcesses * kDraws);
    }
    // After 1000 draws from 1000, the counter stands at 2000.
    EXPECT_EQ(counter("CUPOM_Numero_sequencial").toInt(), 1000 + kProcesses * kDraws);
}

BALCORA_ON_BOTH_BACKENDS(Counters);

}  // namespace
