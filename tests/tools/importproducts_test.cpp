#include "importproducts.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "data/schemabuilder.h"
#include "support/testdb.h"

using namespace balcora;
using testsupport::BothBackends;

namespace {

// A literal with the NUL bytes it holds (QByteArray(const char*) stops at the first).
template <size_t N>
QByteArray bytes(const char (&literal)[N]) {
    return QByteArray(literal, N - 1);
}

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

// Rows another program or a careless spreadsheet may hold: each is refused
// with its line and its reason, and nothing at all is written.
TEST_P(ImportProducts, RefusesHostileRowsWithTheirLines) {
    const QByteArray digits400(400, '9');
    struct Case {
        const char* name;
        QByteArray csv;
        QStringList errors;  // each expected error starts with one of these
    };
    const Case cases[] = {
        {"a price of 400 digits (infinity as a double) and others beyond the limit",
         "descricao;venda;qtde;custo\n"
         "A;" + digits400 + ";;\n"
         "B;1;-100000000;\n"
         "C;1;;100.000.000,00\n"
         "D;99999999,99;-99999999;\n",
         {"linha 2: venda deve ser menor que 100.000.000: \"9999999999999999999999999999999999999999…\"",
          "linha 3: qtde deve ser menor que 100.000.000", "linha 4: custo deve ser menor"}},
        {"control characters: ESC p 0 25 opens the drawer, BEL, DEL, a NUL",
         bytes("descricao;venda;marca\n"
         "CAFE\x1bp0\x19;1;\n"
         "ARROZ;1;SUL\x07\n"
         "FEIJAO\x7f;1;\n"
         "\"OLEO\x00SOJA\";1;\n"
         "BOA;1;\n"),
         {"linha 2: descricao contém um caractere de controle (código 27)",
          "linha 3: marca contém um caractere de controle (código 7)",
          "linha 4: descricao contém um caractere de controle (código 127)",
          "linha 5: descricao contém um caractere de controle (código 0)"}},
        {"a control character in the header", "descricao;venda\x01\nA;1\n",
         {"linha 1: o cabeçalho contém um caractere de controle"}},
        {"a NUL after a quoted line break names the line where the row starts",
         bytes("descricao;venda\n\"DUAS\nLINHAS\";1\x00\n"),
         {"linha 2: venda contém um caractere de controle (código 0)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = count();
        const admin::ImportResult r = import(c.csv);
        EXPECT_EQ(r.imported, 0);
        EXPECT_EQ(count(), before);
        ASSERT_EQ(r.errors.size(), c.errors.size()) << r.errors.join("\n").toStdString();
        // The header is no row: the command then says only that nothing was imported.
        EXPECT_EQ(r.badRows, c.errors[0].startsWith("linha 1:") ? 0 : c.errors.size());
        for (int i = 0; i < c.errors.size(); ++i)
            EXPECT_TRUE(r.errors[i].startsWith(c.errors[i])) << r.errors[i].toStdString();
    }
}

// A description of megabytes goes in cut to its column on both databases,
// and the word index holds the text as stored, not the whole field. Quotes
// inside an unquoted field stay as typed, and a character split by the
// reader's chunks comes out whole.
TEST_P(ImportProducts, LongAndOddFieldsGoInAsStored) {
    QByteArray csv = "descricao;venda;ref;marca\n";
    csv += QByteArray("LONGA ") + QByteArray(2'700'000, 'X') + ";1;L1;\n";
    csv += "A \"B\" C \"D;2;Q1;\n";
    // "É" (two bytes) across the end of one of the reader's 256 KiB chunks.
    constexpr qsizetype kChunk = 256 * 1024;
    const qsizetype lead = (csv.size() + 6 + kChunk) / kChunk * kChunk - 1;
    const int pad = int(lead - 6 - csv.size());
    csv += QByteArray(pad, 'Y') + ";3;E1;" + QByteArray("ÉPOCA") + "\n";
    const admin::ImportResult r = import(csv);
    ASSERT_TRUE(r.errors.isEmpty()) << r.errors.join("\n").toStdString();
    EXPECT_EQ(r.imported, 3);

    const auto longa = db().selectOne("SELECT descricao, produto FROM produtos WHERE ref='L1'");
    ASSERT_TRUE(longa);
    const QString cut = "LONGA " + QString(54, 'X');
    EXPECT_EQ(longa->at(0).toString(), cut);
    EXPECT_EQ(longa->at(1).toString(), "L1 " + cut);
    EXPECT_EQ(db().scalar("SELECT descricao FROM produtos WHERE ref='Q1'").toString(), "A \"B\" C \"D");
    EXPECT_EQ(db().scalar("SELECT marca FROM produtos WHERE ref='E1'").toString(),
              QString::fromUtf8("ÉPOCA"));
}

// A row the database itself refuses (here a unique index the shop added
// on `ref`) is named by its line, and the rows before it are not kept.
TEST_P(ImportProducts, ADatabaseErrorNamesItsLine) {
    db().exec("CREATE UNIQUE INDEX loja_ref_unica ON produtos (ref)");
    const admin::ImportResult r = import("descricao;venda;ref\nA;1;R1\nB;1;R2\nC;1;R1\n");
    ASSERT_EQ(r.errors.size(), 1) << r.errors.join("\n").toStdString();
    EXPECT_TRUE(r.errors[0].startsWith("linha 4: o banco de dados recusou a linha: "))
        << r.errors[0].toStdString();
    EXPECT_EQ(r.imported, 0);
    EXPECT_EQ(count(), 1);
}

BALCORA_ON_BOTH_BACKENDS(ImportProducts);

// The command reads the whole file before it creates anything: a missing
// or wrong file leaves no database behind, and is reported as what it is.
TEST(ImportProductsCommand, CreatesNothingForAFileItCannotImport) {
    QTemporaryDir dir;
    const QString csv = QDir(dir.path()).filePath("ruim.csv");
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("descricao;venda\nA;abc\n");
    f.close();
    struct Case {
        QString file, output;
    };
    const Case cases[] = {
        {QDir(dir.path()).filePath("nenhum.csv"),
         "o arquivo " + QDir(dir.path()).filePath("nenhum.csv") +
             " não existe\nnothing was imported\n"},
        {csv, "linha 2: venda não é um número: \"abc\"\n1 bad rows: nothing was imported\n"},
    };
    for (const Case& c : cases) {
        const QString folder = QDir(dir.path()).filePath("dados");
        QProcess admin;
        admin.start(qEnvironmentVariable("BALCORA_BIN_DIR") + "/balcora-admin",
                    {"import-products", c.file, "--folder", folder});
        ASSERT_TRUE(admin.waitForFinished(60000));
        EXPECT_EQ(admin.exitCode(), 1);
        EXPECT_EQ(QString::fromUtf8(admin.readAllStandardError()), c.output);
        EXPECT_FALSE(QFileInfo::exists(folder));
    }
}

}  // namespace
