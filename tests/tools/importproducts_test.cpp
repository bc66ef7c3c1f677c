#include "importproducts.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "data/schemabuilder.h"
#include "support/testdb.h"

using namespace balcora;
using testsupport::BothBackends;

namespace {

class ImportProducts : public BothBackends {
  protected:
    void SetUp() override {
        BothBackends::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        data::applySchema(db(), db().catalog(), "banco");
        db().insert("produtos", {{"codigo", 10},
                                 {"descricao", "JA CADASTRADO"},
                                 {"venda", 1.0},
                                 {"barra", "7891000315507"},
                                 {"codigo_balanca", 7}});
    }
    // Writes `text` as the CSV file (UTF-8) and imports it.
    admin::ImportResult import(const QByteArray& text) {
        const QString file = QDir(dir_.path()).filePath("produtos.csv");
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        f.close();
        return admin::importProducts(db(), file, [this](qint64 done, qint64 total) {
            progress_.push_back({done, total});
        });
    }
    int count() { return db().scalar("SELECT count(*) FROM produtos").toInt(); }

    QTemporaryDir dir_;
    std::vector<std::pair<qint64, qint64>> progress_;
};

TEST_P(ImportProducts, WritesTheRowsAsTyped) {
    const QString longName = QString(70, 'X');
    const admin::ImportResult r = import(
        "\xEF\xBB\xBF"  // the byte-order mark spreadsheets write
        "descricao;venda;custo;marca;barra;ncm;cfop;qtde;balanca;codigo_balanca;codigo;un\r\n"
        "\"CUIA; PORONGO "
        "\"\"GRANDE\"\"\";1.234,50;12,5;D'AVILA;7891234567895;1006.30.21;5102;1.500;N;;20;UN\r\n"
        "QUEIJO COLONIAL;49.90;;;;;;0,750;S;12;;KG\r\n" +
        longName.toUtf8() +
        ";3;;;;;;;;;;\r\n"
        "\r\n");
    ASSERT_TRUE(r.errors.isEmpty()) << r.errors.join("\n").toStdString();
    EXPECT_EQ(r.imported, 3);

    const auto cuia = db().selectOne(
        "SELECT descricao, venda, custo, marca, barra, ncm, CFOP, qtde, balanca, un, produto FROM "
        "produtos "
        "WHERE codigo=20");
    ASSERT_TRUE(cuia);
    EXPECT_EQ(cuia->at(0).toString(), "CUIA; PORONGO \"GRANDE\"");
    EXPECT_DOUBLE_EQ(cuia->at(1).toDouble(), 1234.5);
    EXPECT_DOUBLE_EQ(cuia->at(2).toDouble(), 12.5);
    EXPECT_EQ(cuia->at(3).toString(), "D'AVILA");
    EXPECT_EQ(cuia->at(4).toString(), "7891234567895");
    EXPECT_EQ(cuia->at(5).toString(), "10063021");
    EXPECT_EQ(cuia->at(6).toString(), "102");
    EXPECT_DOUBLE_EQ(cuia->at(7).toDouble(), 1500);
    EXPECT_FALSE(cuia->at(8).toBool());
    EXPECT_EQ(cuia->at(9).toString(), "UN");
    // The search text, without the characters the word search splits on.
    EXPECT_EQ(cuia->at(10).toString(), "CUIA; PORONGO GRANDE 7891234567895 D'AVILA");

    // Rows without a code come after the highest code of the table and the file.
    const auto cheese = db().selectOne(
        "SELECT codigo, venda, qtde, balanca, codigo_balanca, custo FROM produtos WHERE "
        "descricao='QUEIJO COLONIAL'");
    ASSERT_TRUE(cheese);
    EXPECT_EQ(cheese->at(0).toInt(), 21);
    EXPECT_DOUBLE_EQ(cheese->at(1).toDouble(), 49.9);
    EXPECT_DOUBLE_EQ(cheese->at(2).toDouble(), 0.75);
    EXPECT_TRUE(cheese->at(3).toBool());
    EXPECT_EQ(cheese->at(4).toInt(), 12);
    EXPECT_DOUBLE_EQ(cheese->at(5).toDouble(), 0.0);
    // Over-long texts are cut to the column.
    EXPECT_EQ(db().scalar("SELECT descricao FROM produtos WHERE codigo=22").toString(),
              longName.left(60));

    ASSERT_FALSE(progress_.empty());
    EXPECT_EQ(progress_.back(), std::make_pair(qint64(3), qint64(3)));
    // The next product saved without a code does not collide with the imported ones.
    db().insert("produtos", {{"descricao", "DEPOIS"}, {"venda", 1.0}});
    EXPECT_EQ(db().scalar("SELECT codigo FROM produtos WHERE descricao='DEPOIS'").toInt(), 23);
}

TEST_P(ImportProducts, AcceptsCommasAsSeparatorWhenTheHeaderHasNoSemicolon) {
    const admin::ImportResult r = import("descricao,venda,ref\n\"PREGO 17X27, KG\",18.90,P1727\n");
    ASSERT_TRUE(r.errors.isEmpty()) << r.errors.join("\n").toStdString();
    EXPECT_DOUBLE_EQ(db().scalar("SELECT venda FROM produtos WHERE ref='P1727'").toDouble(), 18.9);
    EXPECT_EQ(db().scalar("SELECT descricao FROM produtos WHERE ref='P1727'").toString(),
              "PREGO 17X27, KG");
}

// Files with faults: every bad row is named by its line in the file (a
// quoted line break makes a row take two lines) and nothing is written.
TEST_P(ImportProducts, WritesNothingAndNamesTheLinesOfBadRows) {
    struct Case {
        const char* name;
        QByteArray csv;
        QStringList errors;  // each expected error starts with one of these
    };
    const Case cases[] = {
        {"two bad rows",
         "descricao;venda;barra\n"
         "\"DUAS\nLINHAS\";5,00;\n"
         "SEM PRECO;abc;\n"
         "BOA;1,00;\n"
         "BARRA ERRADA;2,00;7891234567890\n",
         {"linha 4: venda", "linha 6: código de barras inválido"}},
        {"duplicates in the file and in the table",
         "codigo;descricao;venda;barra;codigo_balanca\n"
         "10;JA EXISTE;1;;\n"
         "30;A;1;7891234567895;\n"
         "30;B;1;7891234567895;\n"
         "31;C;1;;7\n",
         {"linha 2: código 10 já existe", "linha 4: código 30 repetido (linha 3); código de barras",
          "linha 5: código de balança 7 já existe"}},
        {"values of the wrong kind",
         "descricao;venda;ncm;cfop;balanca;desconto;cst_csosn_icms\n"
         ";1;;;;;\n"
         "A;1.23,4;;;;;\n"
         "B;1;1234;;;;\n"
         "C;1;;6102;;;\n"
         "D;1;;;TALVEZ;;\n"
         "E;1;;;;150;\n"
         "F;0;;;;;\n"
         "G;1;;;;;1A\n",
         {"linha 2: descricao em branco", "linha 3: venda", "linha 4: NCM", "linha 5: CFOP",
          "linha 6: balanca", "linha 7: desconto", "linha 8: venda deve ser maior que zero",
          "linha 9: CST"}},
        {"unknown and missing columns",
         "descricao;preco;Cor\nA;1;AZUL\n",
         {"linha 1: colunas desconhecidas: preco, Cor",
          "linha 1: faltam as colunas obrigatórias: venda"}},
        {"a quote left open", "descricao;venda\n\"ABERTA;1\n", {"linha 2: aspas"}},
        {"a row longer than the header", "descricao;venda\nA;1;X\n", {"linha 2: valores fora"}},
        {"not UTF-8", "descricao;venda\nA\xC7\xC3O;1\n", {"o arquivo não está em UTF-8"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = count();
        const admin::ImportResult r = import(c.csv);
        EXPECT_EQ(r.imported, 0);
        EXPECT_EQ(count(), before);
        ASSERT_EQ(r.errors.size(), c.errors.size()) << r.errors.join("\n").toStdString();
        for (int i = 0; i < c.errors.size(); ++i)
            EXPECT_TRUE(r.errors[i].startsWith(c.errors[i])) << r.errors[i].toStdString();
    }
}

BALCORA_ON_BOTH_BACKENDS(ImportProducts);

}  // namespace
