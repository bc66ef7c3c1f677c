/*
 * Checks the schema catalog, which parse builds from a text where a table line names a table and
 * its database, indented lines declare columns or indexes, and # starts a comment. The first test
 * queries the parsed result by name, width and database. The second feeds malformed texts and
 * checks that the runtime_error names the offending line. The third checks the built-in standard()
 * catalog against table counts and a key rule the rest of the program relies on.
 */
#include <gtest/gtest.h>

#include "data/schemacatalog.h"

using namespace balcora::data;

TEST(SchemaCatalog, ParsesTablesColumnsAndIndexes) {
    const SchemaCatalog cat = SchemaCatalog::parse(
        "# comment\n"
        "table produtos banco\n"
        "  codigo serial key\n"
        "  descricao text(60)   # trailing comment\n"
        "  produto memo search\n"
        "  index descricao\n"
        "  index codigo,descricao as dupla\n"
        "table venda dblocal\n"
        "  qtde real\n");
    // The comment line and the trailing comment add nothing, so the two table lines give exactly
    // two tables.
    ASSERT_EQ(cat.tables().size(), 2u);
    // Lookups ignore case: the table is declared lower-case and is found as "PRODUTOS", just as
    // columns are found as "CODIGO" and widths by "Descricao".
    const TableDef* p = cat.table("PRODUTOS");
    ASSERT_TRUE(p);
    // Index lines are not columns: three column lines and two index lines give three columns.
    EXPECT_EQ(p->columns.size(), 3u);
    EXPECT_TRUE(p->column("CODIGO")->key);
    EXPECT_TRUE(p->column("produto")->search);
    // indexes[1] is the second index line; "as dupla" names it, and the comma list keeps its
    // order.
    EXPECT_EQ(p->indexes[1].name, "dupla");
    EXPECT_EQ(p->indexes[1].columns, (QStringList{"codigo", "descricao"}));
    EXPECT_EQ(cat.width("produtos", "Descricao"), 60);
    // A memo column declares no width, so width reports 0.
    EXPECT_EQ(cat.width("produtos", "produto"), 0);
    // fit cuts the 70-character text to the 60 of text(60).
    EXPECT_EQ(cat.fit("produtos", "descricao", QString(70, 'a')).size(), 60);
    EXPECT_EQ(cat.tablesOf("dblocal").size(), 1u);
}

TEST(SchemaCatalog, RefusesMalformedFilesNamingTheLine) {
    // Each case pairs a malformed text with the line its error must cite: a column before any
    // table, an unknown type, a zero width, a column repeated in another case, an index on an
    // absent column, an unknown database, a table repeated in another case, and an unknown column
    // attribute.
    const std::pair<const char*, const char*> cases[] = {
        {"  x integer\n", "line 1"},
        {"table t banco\n  x number\n", "line 2"},
        {"table t banco\n  x text(0)\n", "line 2"},
        {"table t banco\n  x integer\n  X real\n", "line 3"},
        {"table t banco\n  x integer\n  index y\n", "line 3"},
        {"table t other\n", "line 1"},
        {"table t banco\ntable T banco\n", "line 2"},
        {"table t banco\n  x integer unique\n", "line 2"},
    };
    for (auto [text, where] : cases) {
        try {
            SchemaCatalog::parse(text);
            ADD_FAILURE() << "accepted: " << text;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(where), std::string::npos) << e.what();
        }
    }
}

TEST(SchemaCatalog, TheSystemSchemaHoldsBothDatabases) {
    const SchemaCatalog& cat = SchemaCatalog::standard();
    // standard() holds both databases in one catalog, 10 tables in dblocal and 80 in banco.
    EXPECT_EQ(cat.tablesOf("dblocal").size(), 10u);
    EXPECT_EQ(cat.tablesOf("banco").size(), 80u);
    for (const char* t : {"path", "configs", "venda", "venda1", "venda2", "histprod", "iescpos",
                          "vendapendente", "crmarca", "compramarcas"})
        EXPECT_EQ(cat.table(t)->database, "dblocal") << t;
    EXPECT_EQ(cat.width("funcion", "senha"), 10);
    EXPECT_EQ(cat.width("path", "pw"), 30);
    EXPECT_TRUE(cat.table("produtos")->column("produto")->search);
    // etiq2 is filled positionally; its order is part of the data.
    QStringList etiq2;
    for (const ColumnDef& c : cat.table("etiq2")->columns) etiq2 << c.name;
    EXPECT_EQ(etiq2, (QStringList{"codigo", "dado_fonte", "descricao", "dado", "DataType"}));
    // Every serial column is its table's key, and the only one.
    for (const TableDef& t : cat.tables()) {
        int keys = 0;
        for (const ColumnDef& c : t.columns) {
            // key is a bool, so it adds 0 or 1 to the table's count of keys.
            keys += c.key;
            EXPECT_EQ(c.key, c.type == ColumnType::Serial) << t.name.toStdString() << "." << c.name.toStdString();
        }
        EXPECT_LE(keys, 1) << t.name.toStdString();
    }
}
