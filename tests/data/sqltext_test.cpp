/*
 * Checks the SQL text helpers: identifier quoting, rendering of values as literals for each
 * backend, filling ? placeholders, building an INSERT cut to a catalog's widths, and turning typed
 * words into a full-text parameter. Every check compares exact strings, so spacing and case are
 * part of what the helpers promise.
 */
#include <gtest/gtest.h>

#include <QDate>

#include "data/schemacatalog.h"
#include "data/sqltext.h"

using namespace balcora::data;

TEST(SqlName, QuotesReservedWordsInLowerCase) {
    const std::pair<const char*, const char*> cases[] = {
        {"similar", "\"similar\""}, {"TO", "\"to\""},       {"user", "\"user\""},
        {"descricao", "descricao"}, {"local", "local"},     {"CUPOM_Numero_sequencial", "CUPOM_Numero_sequencial"},
    };
    // Reserved words come back lower-cased and double-quoted; any other name keeps the case it was
    // typed in.
    for (auto [in, want] : cases) EXPECT_EQ(sqlName(in), want) << in;
}

TEST(SqlLiteral, RendersEachKindSafely) {
    EXPECT_EQ(sqlLiteral(QVariant(), Backend::SQLite), "NULL");
    // The single quote inside the text is doubled.
    EXPECT_EQ(sqlLiteral(QString("D'AVILA"), Backend::SQLite), "'D''AVILA'");
    EXPECT_EQ(sqlLiteral(true, Backend::PostgreSQL), "TRUE");
    EXPECT_EQ(sqlLiteral(-12.5, Backend::SQLite), "-12.5");
    EXPECT_EQ(sqlLiteral(QDate(2026, 1, 31), Backend::SQLite), "'2026-01-31'");
    // Bytes become hex: a blob literal X'..' on SQLite, an escape string cast to bytea on
    // PostgreSQL.
    EXPECT_EQ(sqlLiteral(QByteArray("\x01\xff", 2), Backend::SQLite), "X'01ff'");
    EXPECT_EQ(sqlLiteral(QByteArray("\x01\xff", 2), Backend::PostgreSQL), "'\\x01ff'::bytea");
}

TEST(RenderStatement, FillsOnlyPlaceholdersOutsideQuotes) {
    // Only the two ? outside quotes are filled, in order; those inside "b?" and '?' stay, and the
    // filled text gets its quote doubled.
    EXPECT_EQ(renderStatement("INSERT INTO t (a, \"b?\", c) VALUES ('?', ?, ?)",
                              {QString("x'y"), 3}, Backend::SQLite),
              "INSERT INTO t (a, \"b?\", c) VALUES ('?', 'x''y', 3)");
}

TEST(BuildInsert, CutsTextsToTheirColumnAndQuotesNames) {
    const SchemaCatalog cat = SchemaCatalog::parse(
        "table t banco\n  nome text(5)\n  similar text(3)\n  obs memo\n  n integer\n");
    const BoundStatement s = buildInsert(cat, "t", {{"nome", QString("ABCDEFGH")},
                                                     {"similar", QString("12345")},
                                                     {"obs", QString(300, 'x')},
                                                     {"n", 123456789}});
    // The statement keeps ? placeholders, and the values travel separately in params.
    EXPECT_EQ(s.sql, "INSERT INTO t (nome, \"similar\", obs, n) VALUES (?, ?, ?, ?)");
    // text(5) and text(3) cut their values; memo and integer values pass whole.
    EXPECT_EQ(s.params, (QVariantList{"ABCDE", "123", QString(300, 'x'), 123456789}));
}

TEST(WordSearch, EveryWordIsAPrefixTerm) {
    // With no word left once the * is dropped, the condition matches every row.
    EXPECT_EQ(wordSearch(Backend::SQLite, "produtos", "produto", "  * ").sql, "1=1");
    const BoundStatement lite = wordSearch(Backend::SQLite, "produtos", "produto", "caf* pil\"a");
    // On SQLite each word is double-quoted with inner quotes doubled, then marked as a prefix with
    // *, and the words are joined by AND; the typed * is dropped.
    EXPECT_EQ(lite.params, QVariantList{"\"caf\"* AND \"pil\"\"a\"*"});
    const BoundStatement pg = wordSearch(Backend::PostgreSQL, "produtos", "produto", "Caf D'avi");
    // On PostgreSQL words are lower-cased, single-quoted with quotes doubled, marked as prefixes
    // with :*, and joined by &.
    EXPECT_EQ(pg.params, QVariantList{"'caf':* & 'd''avi':*"});
}
