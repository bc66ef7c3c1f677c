/*
 * Tests applySchema, which creates the catalog tables of one database name (here "banco"), adds
 * missing columns and indexes, and counts what it did in a SchemaReport. A second run over the
 * same database reports nothing to do. It also tests wordSearch over a search column, whose index
 * follows later changes to the rows, and resyncKeySequences for serial keys, all on both backends.
 */
#include <gtest/gtest.h>

#include "data/schemabuilder.h"
#include "data/sqltext.h"
#include "support/testdb.h"

using namespace balcora::data;
using balcora::testsupport::BothBackends;

namespace {

class SchemaOnBackend : public BothBackends {};

TEST_P(SchemaOnBackend, CreatesEverySharedTableOnceAndAgainChangesNothing) {
    const SchemaCatalog& cat = SchemaCatalog::standard();
    SchemaReport first = applySchema(db(), cat, "banco");
    // The standard catalog has 80 banco tables, and each is created with all of its catalog
    // columns.
    EXPECT_EQ(first.tablesCreated, 80);
    for (const TableDef* t : cat.tablesOf("banco")) {
        ASSERT_TRUE(db().tableExists(t->name)) << t->name.toStdString();
        EXPECT_EQ(db().columnsOf(t->name).size(), qsizetype(t->columns.size())) << t->name.toStdString();
    }
    EXPECT_FALSE(db().tableExists("venda"));  // local tables stay local
    SchemaReport again = applySchema(db(), cat, "banco");
    // A second run creates, adds and indexes nothing.
    EXPECT_EQ(again.tablesCreated + again.columnsAdded + again.indexesCreated, 0);

    // Statements written with mixed-case names and positional inserts run.
    db().exec("INSERT INTO sistema (codigo, CUPOM_Numero_sequencial) VALUES (1, 7)");
    db().exec("update sistema set CUPOM_Numero_sequencial=CUPOM_Numero_sequencial+1");
    EXPECT_EQ(db().scalar("select CUPOM_Numero_sequencial from sistema").toInt(), 8);
    // The positional insert relies on etiq2's columns being created in catalog order.
    db().exec("INSERT INTO \"etiq2\" VALUES (1, 1,'Referência','ref', 0);");
    db().insert("cf", {{"cf", "22011000"}, {"TO", 17.0}, {"RS", 17.0}});
    EXPECT_EQ(db().scalar("SELECT " + sqlName("TO") + " FROM cf").toDouble(), 17.0);
}

TEST_P(SchemaOnBackend, AddsMissingColumnsKeepingTheRows) {
    const SchemaCatalog small = SchemaCatalog::parse("table grupos banco\n  codigo serial key\n");
    applySchema(db(), small, "banco");
    db().exec("INSERT INTO grupos (codigo) VALUES (5)");
    const SchemaCatalog fuller = SchemaCatalog::parse(
        "table grupos banco\n  codigo serial key\n  descricao text(40)\n  index descricao\n");
    // The fuller catalog adds the descricao column and its index to the existing table; row 5
    // keeps its key and gets a null descricao.
    SchemaReport r = applySchema(db(), fuller, "banco");
    EXPECT_EQ(r.columnsAdded, 1);
    EXPECT_EQ(r.indexesCreated, 1);
    EXPECT_EQ(db().scalar("SELECT count(*) FROM grupos WHERE codigo=5 AND descricao IS NULL").toInt(), 1);
}

TEST_P(SchemaOnBackend, WordSearchFindsEveryWordAsAPrefixAndFollowsChanges) {
    const SchemaCatalog cat = SchemaCatalog::parse(
        "table produtos banco\n  codigo serial key\n  produto memo search\n");
    // The table and row 1 exist before applySchema, so row 1 must be found through the index that
    // the apply builds over existing rows.
    db().exec("CREATE TABLE produtos (codigo integer PRIMARY KEY, produto text)");
    db().exec("INSERT INTO produtos VALUES (1, 'CAFE TORRADO PILAO 500G')");
    applySchema(db(), cat, "banco");  // indexes the rows already there
    db().exec("INSERT INTO produtos VALUES (2, 'CAFE SOLUVEL NESCAFE')");
    db().exec("INSERT INTO produtos VALUES (3, 'PILHA ALCALINA AA')");
    db().exec("INSERT INTO produtos VALUES (4, NULL)");
    auto found = [&](const QString& text) {
        BoundStatement w = wordSearch(db().backend(), "produtos", "produto", text);
        QList<int> codes;
        for (const Row& r : db().select("SELECT codigo FROM produtos WHERE " + w.sql + " ORDER BY codigo",
                                        w.params))
            codes << r.at(0).toInt();
        return codes;
    };
    const std::pair<const char*, QList<int>> cases[] = {
        {"caf", {1, 2}}, {"CAFE PIL", {1}}, {"pil", {1, 3}}, {"torr* 500", {1}},
        {"nesc", {2}},   {"xyz", {}},       {"afe", {}},     {"", {1, 2, 3, 4}},
    };
    // Each word must be the start of some word in the text, and all words must match: "CAFE PIL"
    // finds only 1, and "afe" finds nothing because it is not a prefix. A trailing * is accepted,
    // and an empty text matches every row, including the NULL row 4.
    for (const auto& [text, want] : cases) EXPECT_EQ(found(text), want) << text;
    db().exec("UPDATE produtos SET produto='CHA MATE' WHERE codigo=1");
    db().exec("DELETE FROM produtos WHERE codigo=3");
    // After the update and the delete, the old words no longer match and the new ones do.
    EXPECT_EQ(found("pil"), QList<int>{});
    EXPECT_EQ(found("mate"), QList<int>{1});
}

TEST_P(SchemaOnBackend, KeySequencesFollowExplicitKeys) {
    const SchemaCatalog cat = SchemaCatalog::parse("table grupos banco\n  codigo serial key\n  descricao text(40)\n");
    applySchema(db(), cat, "banco");
    db().exec("INSERT INTO grupos (codigo, descricao) VALUES (41, 'A')");
    // The explicit key 41 leaves the serial sequence behind it; after the resync, the next
    // generated key is 42.
    resyncKeySequences(db(), "banco", cat);
    db().exec("INSERT INTO grupos (descricao) VALUES ('B')");
    EXPECT_EQ(db().scalar("SELECT codigo FROM grupos WHERE descricao='B'").toInt(), 42);
}

BALCORA_ON_BOTH_BACKENDS(SchemaOnBackend);

}  // namespace
