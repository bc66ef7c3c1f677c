/*
 * Tests the demo shop that admin::seedDemoShop and admin::createDemoShop build. The checks cover
 * the customer, staff and company document numbers, the product bar codes and scale codes, the
 * payment forms, the access rights, and the terminal's local settings. The fixture applies the
 * "banco" schema to the shared database of each backend, opens a local database in a temporary
 * folder, and seeds both, so each TEST_P starts from a freshly seeded pair. The check-digit
 * helpers below recompute CPF, CNPJ and GTIN digits here. The DemoFolder tests run createDemoShop
 * on a real folder and check that it writes only once.
 */
#include "demoshop.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <QTextStream>

#include "app/tdm.h"
#include "data/schemabuilder.h"
#include "data/sqltext.h"
#include "support/testdb.h"

using namespace balcora;
using testsupport::BothBackends;

namespace {

// Keeps only the digit characters, so "529.982.247-25" becomes "52998224725" and punctuation is
// neither required nor checked.
QString digits(const QString& t) {
    QString d;
    for (QChar c : t)
        if (c.isDigit()) d += c;
    return d;
}

// Check digits written the other way round from the generator's: the
// weighted sum times ten, modulo eleven.
bool validCpf(const QString& text) {
    const QString d = digits(text);
    if (d.size() != 11) return false;
    for (int n : {9, 10}) {
        int sum = 0;
        // Weights run from n+1 down to 2, so the second pass also weighs the first check digit.
        // For 52998224725 the first sum is 295, and 2950 % 11 is 2, which matches the digit 2.
        for (int i = 0; i < n; ++i) sum += d[i].digitValue() * (n + 1 - i);
        // The trailing % 10 turns a remainder of 10 into the check digit 0.
        if (sum * 10 % 11 % 10 != d[n].digitValue()) return false;
    }
    return true;
}

bool validCnpj(const QString& text) {
    const QString d = digits(text);
    if (d.size() != 14) return false;
    for (int n : {12, 13}) {
        int sum = 0;
        // Weights cycle 5,4,3,2,9,8,7,6,5,4,3,2 for the first check digit. For 11222333000181 the
        // sum is 102, the rest is 3, and 11 - 3 gives 8, which matches.
        for (int i = 0; i < n; ++i) sum += d[i].digitValue() * ((n - 1 - i) % 8 + 2);
        const int rest = sum % 11;
        if ((rest < 2 ? 0 : 11 - rest) != d[n].digitValue()) return false;
    }
    return true;
}

// A GTIN is right when its digits, weighted 1, 3, 1, ... from the right
// (check digit included), add up to a multiple of ten.
bool validGtin(const QString& code) {
    // Unlike the CPF and CNPJ checks, any non-digit character or an empty code is refused rather
    // than stripped.
    if (code.isEmpty() || digits(code) != code) return false;
    int sum = 0;
    // w starts at 1 on the rightmost digit and flips between 1 and 3 through 4 - w. For
    // 7891000315507 the sum is 80; changing the last digit to 8 makes it 81.
    for (int i = int(code.size()) - 1, w = 1; i >= 0; --i, w = 4 - w)
        sum += code[i].digitValue() * w;
    return sum % 10 == 0;
}

// Each checker must accept one known good number and refuse the same number with its last digit
// changed.
TEST(DocumentCheckers, KnowRightAndWrongNumbers) {
    EXPECT_TRUE(validCpf("529.982.247-25"));
    EXPECT_FALSE(validCpf("529.982.247-24"));
    EXPECT_TRUE(validCnpj("11.222.333/0001-81"));
    EXPECT_FALSE(validCnpj("11.222.333/0001-80"));
    EXPECT_TRUE(validGtin("7891000315507"));
    EXPECT_FALSE(validGtin("7891000315508"));
}

class DemoShop : public BothBackends {
  protected:
    void SetUp() override {
        BothBackends::SetUp();
        // A skipped backend or a failed base setup leaves no usable database, so nothing more may
        // run.
        if (IsSkipped() || HasFatalFailure()) return;
        // The schema goes in first because the seeding writes into its tables.
        data::applySchema(db(), db().catalog(), "banco");
        // dir_ is declared before local_, so it is destroyed after the local database that lives
        // in it.
        local_ = app::Tdm::openLocal(dir_.path());
        admin::seedDemoShop(db(), *local_);
    }
    data::Database& local() { return *local_; }
    QStringList column(data::Database& d, const QString& sql, const QVariantList& params = {}) {
        QStringList out;
        for (const auto& r : d.select(sql, params)) out << r.at(0).toString();
        return out;
    }
    // The terminal's password check: does this user and password hold the access?
    bool holds(const QString& user, const QString& password, int access) {
        // A row comes back only when the name, the password and the access number all match one
        // employee joined to its acessos rows.
        return db()
            .selectOne(
                "SELECT funcion.codigo FROM funcion, acessos WHERE acessos.codigo=funcion.codigo "
                "AND acesso=? AND funcion.codenome=? AND funcion.senha=?",
                {access, user, password})
            .has_value();
    }

    QTemporaryDir dir_;
    std::unique_ptr<data::Database> local_;
};

TEST_P(DemoShop, PeopleAndTheCompanyHaveRightDocuments) {
    // Ordering by codigo makes the lowest-coded customer the one that must be the document-less
    // final consumer.
    const auto first = db().selectOne("SELECT nome, cnpj FROM cliente ORDER BY codigo");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->at(0).toString(), "CONSUMIDOR FINAL");
    EXPECT_TRUE(first->at(1).toString().isEmpty());

    int persons = 0, companies = 0;
    for (const auto& r : db().select("SELECT codigo, cnpj, id FROM cliente WHERE codigo > 1")) {
        const QString doc = r.at(1).toString();
        // Eleven digits selects the CPF check and counts a person. Any other length goes to the
        // CNPJ check, which fails unless there are exactly 14 digits.
        const bool ok = digits(doc).size() == 11 ? validCpf(doc) : validCnpj(doc);
        EXPECT_TRUE(ok) << "customer " << r.at(0).toInt() << ": " << doc.toStdString();
        (digits(doc).size() == 11 ? persons : companies)++;
        const QString card = r.at(2).toString();
        // Customer cards are GTINs starting with "54". The employee ids below start with "56".
        EXPECT_TRUE(card.startsWith("54") && validGtin(card)) << card.toStdString();
    }
    EXPECT_GT(persons, 0);
    EXPECT_GT(companies, 0);
    EXPECT_TRUE(validCnpj(db().scalar("SELECT cnpj FROM sistema").toString()));
    for (const auto& r : db().select("SELECT cpf, id FROM funcion")) {
        EXPECT_TRUE(validCpf(r.at(0).toString()));
        EXPECT_TRUE(r.at(1).toString().startsWith("56") && validGtin(r.at(1).toString()));
    }
    // Counters start above what is in use, so new codes never collide.
    EXPECT_EQ(db().scalar("SELECT CLI_Numero_sequencial FROM sistema").toInt(),
              db().scalar("SELECT max(codigo) FROM cliente").toInt());
    EXPECT_EQ(db().scalar("SELECT PROD_Numero_sequencial FROM sistema").toInt(),
              db().scalar("SELECT max(codigo) FROM produtos").toInt());
    // A customer saved without a code gets the next key from the database.
    const int last = db().scalar("SELECT max(codigo) FROM cliente").toInt();
    // No codigo is given, so the expected last + 1 must come from the database's own key
    // generation on both backends.
    db().insert("cliente", {{"nome", "NOVO"}});
    EXPECT_EQ(db().scalar("SELECT codigo FROM cliente WHERE nome='NOVO'").toInt(), last + 1);
}

TEST_P(DemoShop, ProductsCarryValidUniqueBarCodesAndScaleCodes) {
    const QStringList codes = column(db(), "SELECT barra FROM produtos WHERE barra IS NOT NULL");
    for (const QString& c : codes) EXPECT_TRUE(validGtin(c)) << c.toStdString();
    // The set drops repeats, so the sizes match only if every bar code is distinct.
    EXPECT_EQ(QSet<QString>(codes.begin(), codes.end()).size(), codes.size());
    // Every product that is not sold by the scale must carry a bar code.
    EXPECT_EQ(db().scalar("SELECT count(*) FROM produtos WHERE barra IS NULL AND " +
                          data::isNotTrue("balanca"))
                  .toInt(),
              0);

    // Scale products: sold by the kilo, with a label code that the mask's
    // product part can hold.
    const QString mask = db().scalar("SELECT balanca_mascara_leitura FROM sistema").toString();
    ASSERT_GE(mask.size(), 13);
    const auto scale =
        db().select("SELECT codigo_balanca, un FROM produtos WHERE " + data::isTrue("balanca"));
    ASSERT_FALSE(scale.empty());
    QSet<int> labels;
    for (const auto& r : scale) {
        EXPECT_FALSE(r.at(0).isNull());
        EXPECT_EQ(r.at(1).toString(), "KG");
        // The label code's digit count must fit the mask's 'C' positions. With five 'C's, codes up
        // to 99999 fit.
        EXPECT_LE(QString::number(r.at(0).toInt()).size(), mask.count('C'));
        labels.insert(r.at(0).toInt());
    }
    // Equal sizes mean no two scale products share a label code.
    EXPECT_EQ(labels.size(), int(scale.size()));

    // The composed product's parts are products; prices stay above costs.
    const auto parts = db().select(
        "SELECT prod1.codigo, produtos.codigo FROM prod1 LEFT JOIN produtos "
        "ON produtos.codigo = prod1.codigo");
    ASSERT_FALSE(parts.empty());
    for (const auto& r : parts) EXPECT_FALSE(r.at(1).isNull()) << r.at(0).toInt();
    EXPECT_EQ(db().scalar("SELECT count(*) FROM produtos WHERE venda <= custo").toInt(), 0);

    // The word search finds products by words of their search text.
    const auto where = data::wordSearch(db().backend(), "produtos", "produto", "ARROZ PAMP");
    const QStringList found =
        column(db(), "SELECT descricao FROM produtos WHERE " + where.sql, where.params);
    ASSERT_FALSE(found.isEmpty());
    for (const QString& d : found)
        EXPECT_TRUE(d.startsWith("ARROZ") && d.contains("PAMPA")) << d.toStdString();
}

// A new operator's first sale (docs/walkthrough.md, tests/e2e/primeirodia.sh)
// sells these: it must not meet "Falta estoque" and a supervisor's password.
TEST_P(DemoShop, TheFirstSalesProductsAreOnTheShelf) {
    for (const char* where : {"ref = 'MER0017'", "descricao LIKE 'ARROZ BRANCO TIPO 1%'",
                              "descricao LIKE 'FEIJAO PRETO%'", "balanca IS TRUE"}) {
        SCOPED_TRACE(where);
        EXPECT_GT(db().scalar(QString("SELECT count(*) FROM produtos WHERE ") + where).toInt(), 0);
        // A zero count of matching rows with qtde below 10 means each of these products has at
        // least 10 in stock.
        EXPECT_EQ(db().scalar(QString("SELECT count(*) FROM produtos WHERE qtde < 10 AND ") + where)
                      .toInt(),
                  0);
    }
}

TEST_P(DemoShop, PaymentFormsCoverEveryKindWithTheirOwnShortcut) {
    QSet<QString> shortcuts;
    QSet<int> kinds;
    for (const auto& r : db().select("SELECT evento, atalho FROM formas")) {
        kinds.insert(r.at(0).toInt());
        const QString a = r.at(1).toString();
        // A shortcut must be a single uppercase character and may appear on only one form.
        EXPECT_TRUE(a.size() == 1 && a[0].isUpper()) << a.toStdString();
        EXPECT_FALSE(shortcuts.contains(a)) << "shortcut used twice: " << a.toStdString();
        shortcuts.insert(a);
    }
    // Every evento kind from 0 to 7 needs at least one form.
    for (int evento = 0; evento <= 7; ++evento) EXPECT_TRUE(kinds.contains(evento)) << evento;

    // The change and return-credit forms of the terminal, and the form of
    // every instalment plan, are forms of the shop; plans charge receivables.
    const auto path = local().selectOne("SELECT WQ_formatroco, WQ_formatroca FROM path");
    ASSERT_TRUE(path);
    for (int i : {0, 1})
        EXPECT_TRUE(db().selectOne("SELECT 1 FROM formas WHERE descricao=?", {path->at(i)})) << i;
    for (const QString& f : column(db(), "SELECT DISTINCT forma FROM desdobra"))
        EXPECT_EQ(db().scalar("SELECT evento FROM formas WHERE descricao=?", {f}).toInt(), 1)
            << f.toStdString();
    // At least one plan takes a down payment, and at least one has a tipo other than 1.
    EXPECT_TRUE(db().selectOne("SELECT 1 FROM desdobra WHERE " + data::isTrue("com_entrada")));
    EXPECT_TRUE(db().selectOne("SELECT 1 FROM desdobra WHERE tipo <> 1"));
}

TEST_P(DemoShop, TheCashierNeedsTheSupervisorForWhatIsNotEveryday) {
    // The cashier holds 211 and 238 but not 236 or 217. The manager, below, holds every access
    // listed in acesso.
    EXPECT_TRUE(holds("CAIXA", "1234", 211));
    EXPECT_TRUE(holds("CAIXA", "1234", 238));
    EXPECT_FALSE(holds("CAIXA", "1234", 236));
    EXPECT_FALSE(holds("CAIXA", "1234", 217));
    EXPECT_FALSE(holds("CAIXA", "9999", 211));
    for (const QString& n : column(db(), "SELECT codigo FROM acesso"))
        EXPECT_TRUE(holds("GERENTE", "9999", n.toInt())) << n.toStdString();
    for (const auto& r : db().select("SELECT senha FROM funcion"))
        EXPECT_EQ(r.at(0).toString(), r.at(0).toString().toUpper());
}

TEST_P(DemoShop, TheTerminalAsksPasswordsAndPrintsOnAKnownModel) {
    EXPECT_TRUE(local().scalar("SELECT senha FROM configs WHERE programa='VENDA'").toBool());
    const auto path = local().selectOne("SELECT WQ_Impressora_modelo, local, dados FROM path");
    ASSERT_TRUE(path);
    EXPECT_TRUE(path->at(1).toBool());
    // The data folder must sit inside the temporary folder the fixture opened.
    EXPECT_EQ(path->at(2).toString(), QDir(dir_.path()).filePath("dados"));
    const auto model =
        local().selectOne("SELECT largura, inicializar FROM iescpos WHERE codigo=?", {path->at(0)});
    ASSERT_TRUE(model);
    EXPECT_GT(model->at(0).toInt(), 0);
    EXPECT_TRUE(model->at(1).toString().startsWith("#27#64"));
    // Exactly two printer models, of widths 42 and 48, are defined.
    EXPECT_EQ(column(local(), "SELECT largura FROM iescpos ORDER BY largura"),
              QStringList({"42", "48"}));
}

BALCORA_ON_BOTH_BACKENDS(DemoShop);

TEST(DemoFolder, IsMadeOnceAndNeverOverwritten) {
    QTemporaryDir dir;
    QString text;
    QTextStream log(&text);
    // The first run on an empty folder succeeds, and its log names the CAIXA user.
    ASSERT_TRUE(admin::createDemoShop(dir.path(), log));
    EXPECT_TRUE(text.contains("CAIXA"));
    {
        auto dm = app::Tdm::open(dir.path());
        EXPECT_TRUE(dm->bancoLocal());
        EXPECT_GT(dm->banco().scalar("SELECT count(*) FROM produtos").toInt(), 0);
        dm->banco().exec("UPDATE produtos SET venda = 99.5 WHERE codigo = 1");
    }
    // A second run returns false, and the price changed above must survive it.
    EXPECT_FALSE(admin::createDemoShop(dir.path(), log));
    auto dm = app::Tdm::open(dir.path());
    EXPECT_DOUBLE_EQ(dm->banco().scalar("SELECT venda FROM produtos WHERE codigo = 1").toDouble(),
                     99.5);
    EXPECT_EQ(dm->banco().scalar("SELECT count(*) FROM sistema").toInt(), 1);
    EXPECT_EQ(dm->dblocal().scalar("SELECT count(*) FROM iescpos").toInt(), 2);
}

TEST(DemoFolder, LeavesAFolderWithASharedDatabaseAlone) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath("dados"));
    // An empty shared database file is enough to make the folder count as in use.
    QFile existing(QDir(dir.filePath("dados")).filePath(app::kSharedDatabaseFile));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    QString text;
    QTextStream log(&text);
    EXPECT_FALSE(admin::createDemoShop(dir.path(), log));
    // Refusing means no local database file is created and the existing file stays at zero bytes.
    EXPECT_FALSE(QFile::exists(dir.filePath(app::kLocalDatabaseFile)));
    EXPECT_EQ(QFileInfo(existing).size(), 0);
}

}  // namespace
