// The paged product grid, and the small rules of the product screens.
#include "busca/gradepaginada.h"

#include <gtest/gtest.h>

#include <QFile>
#include <algorithm>

#include "data/sqltext.h"
#include "data/transaction.h"
#include "ui/layoutgrade.h"
#include "sale/pesquisaprodutos.h"
#include "screens/produtos/produtos.h"

using namespace balcora;
using GradeProdutos = busca::GradePaginada;
using testsupport::ProdutoTeste;

namespace {

// More products than a few pages, with repeated and NULL values in the
// ordering columns, inserted out of order.
class GradePaginada : public testsupport::ProdutosFixture {
  protected:
    // 260 products span more than one page of the grid.
    static constexpr int kProdutos = 260;

    void SetUp() override {
        ProdutosFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        const char* marcas[] = {"BETA", "ALFA", "GAMA"};
        data::Transaction t(db());
        for (int i = 0; i < kProdutos; ++i) {
            // 97 and 260 share no factor, so n runs through 0 to 259 exactly once out of order and
            // each description is unique. 31 is also coprime to 260, so the references are unique
            // too; for i = 1, n = 97 and the reference is R147.
            const int n = (i * 97) % kProdutos;
            ProdutoTeste p(QString("PRODUTO %1").arg(n, 3, 10, QChar('0')));
            p.ref(QString("R%1").arg((n * 31) % kProdutos, 3, 10, QChar('0')));
            // Every fifth product has no brand (52 NULLs); the others cycle through three brands,
            // giving many ties.
            p.campo("marca", i % 5 == 0 ? QVariant() : QVariant(marcas[i % 3]));
            // Odd i has no similar code (130 NULLs). Even i gets i % 4 as text, so only "0" and
            // "2", which makes long runs of ties.
            p.campo("similar", i % 2 ? QVariant() : QVariant(QString::number(i % 4)));
            p.grava(db());
        }
        t.commit();
        // The grid reads the produtos table with descricao shown under "Descrição". Ref, marca and
        // similar are the other columns it can order by.
        grade_ =
            std::make_unique<GradeProdutos>(db(), "produtos", QStringList{"ref", "marca", "similar"},
                                            QList<busca::Coluna>{{"descricao", "Descrição"}});
    }

    // Every code in the order of `coluna`: NULLs first, then by value, ties
    // by code; only the codes that pass `filtro`.
    std::vector<int> esperado(const QString& coluna, const QString& filtro = "1=1") {
        // Builds the expected order independently of the grid. Sorting the tuples puts false
        // before true, so NULLs come first; then it sorts by the text, then by code. The filter is
        // pasted into the SQL as written; the column name goes through sqlName.
        std::vector<std::tuple<bool, QString, int>> chaves;
        for (const data::Row& r :
             db().select(QString("SELECT codigo, %1 AS v FROM produtos WHERE %2")
                             .arg(data::sqlName(coluna), filtro)))
            chaves.emplace_back(!r.value("v").isNull(), r.value("v").toString(),
                                r.value("codigo").toInt());
        std::sort(chaves.begin(), chaves.end());
        std::vector<int> codigos;
        for (const auto& k : chaves) codigos.push_back(std::get<2>(k));
        return codigos;
    }

    // Reads only the rows the grid has loaded so far, in its current window.
    static std::vector<int> codigos(const GradeProdutos& g) {
        std::vector<int> c;
        for (int i = 0; i < g.rowCount(); ++i) c.push_back(g.codigo(i));
        return c;
    }

    std::unique_ptr<GradeProdutos> grade_;
};

const QStringList kOrdens = {"descricao", "ref", "marca", "similar"};

TEST_P(GradePaginada, ReadsAPageAtATimeAndWalksEveryRowFromEitherEnd) {
    for (const QString& coluna : kOrdens) {
        SCOPED_TRACE(coluna.toStdString());
        // For each ordering column, primeiro loads just one page with the first row current.
        // Fetching forward until nothing is left must give the whole expected order.
        grade_->define({}, coluna);
        grade_->primeiro();
        EXPECT_EQ(grade_->rowCount(), GradeProdutos::kPagina);
        EXPECT_EQ(grade_->linhaAtual(), 0);
        EXPECT_FALSE(grade_->temAnteriores());
        while (grade_->canFetchMore({})) grade_->fetchMore({});
        EXPECT_EQ(codigos(*grade_), esperado(coluna));

        // ultimo reloads only the last page with its last row current. Nothing comes after it, and
        // reading pages backwards must give the same whole order.
        grade_->ultimo();
        EXPECT_EQ(grade_->rowCount(), GradeProdutos::kPagina);
        EXPECT_EQ(grade_->linhaAtual(), GradeProdutos::kPagina - 1);
        EXPECT_FALSE(grade_->canFetchMore({}));
        while (grade_->temAnteriores()) grade_->buscaAnteriores();
        EXPECT_EQ(codigos(*grade_), esperado(coluna));
    }
}

// Positioned in the middle (on a NULL value too), the window holds the rows
// just before and after, and grows either way in order.
TEST_P(GradePaginada, PositionsAnywhereWithRowsOnBothSides) {
    for (const QString& coluna : kOrdens) {
        // Indices 3 and 20 fall among the NULLs in both the brand order (52 NULLs) and the similar
        // order (130). Index 150 is in the middle and 258 is the second to last.
        for (int indice : {3, 20, 150, kProdutos - 2}) {
            SCOPED_TRACE(coluna.toStdString() + " " + std::to_string(indice));
            const std::vector<int> todos = esperado(coluna);
            grade_->define({}, coluna);
            ASSERT_TRUE(grade_->posicionaCodigo(todos[indice]));
            // Positioning loads up to kRecuo rows before the target. Near the start fewer exist,
            // so at index 3 the current row is at most 3.
            const int antes = std::min(indice, int(GradeProdutos::kRecuo));
            EXPECT_EQ(grade_->linhaAtual(), antes);
            EXPECT_EQ(grade_->codigo(grade_->linhaAtual()), todos[indice]);
            while (grade_->temAnteriores()) grade_->buscaAnteriores();
            while (grade_->canFetchMore({})) grade_->fetchMore({});
            EXPECT_EQ(codigos(*grade_), todos);
            EXPECT_EQ(grade_->codigo(grade_->linhaAtual()), todos[indice]);
        }
    }
    // A product outside the filter: the first row instead.
    grade_->define({"codigo > ?", {100}}, "descricao");
    EXPECT_FALSE(grade_->posicionaCodigo(5));
    EXPECT_EQ(grade_->codigo(grade_->linhaAtual()), esperado("descricao", "codigo > 100").front());
}

TEST_P(GradePaginada, LocatesTheFirstRowBeginningWithTheTextCaseSensitively) {
    struct Caso {
        const char* coluna;
        const char* texto;
        const char* filtro;  // also the expected rows' condition
    };
    // Each filter doubles as the condition the located row must meet: the first code in that order
    // that meets it. "ga" finds nothing although GAMA exists, so matching is case-sensitive, and a
    // typed '%' is matched literally.
    const Caso casos[] = {
        {"marca", "GA", "marca LIKE 'GA%'"},
        {"marca", "ALFA", "marca = 'ALFA'"},
        {"marca", "ga", "1=0"},
        {"marca", "Z", "1=0"},
        {"ref", "R1", "ref LIKE 'R1%'"},
        {"descricao", "PRODUTO 2", "descricao LIKE 'PRODUTO 2%'"},
        {"descricao", "PRODUTO 2%", "1=0"},  // "%" is a character like any other
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.coluna) + " " + c.texto);
        grade_->define({}, c.coluna);
        const auto chave = grade_->localiza(c.texto);
        const std::vector<int> primeiros = esperado(c.coluna, c.filtro);
        if (primeiros.empty()) {
            EXPECT_FALSE(chave);
        } else {
            ASSERT_TRUE(chave);
            EXPECT_EQ(chave->codigo, primeiros.front());
        }
    }
    // Only within the filter.
    grade_->define({"codigo > ?", {200}}, "marca");
    const auto chave = grade_->localiza("GAMA");
    ASSERT_TRUE(chave);
    EXPECT_EQ(chave->codigo, esperado("marca", "marca = 'GAMA' AND codigo > 200").front());
}

BALCORA_ON_BOTH_BACKENDS(GradePaginada);

// Each word gets a trailing '*', and '*' typed inside or at the end of a word is not doubled. A
// leading space becomes a lone "*" word, while the trailing space leaves nothing. An empty text or
// a lone '*' gives an empty pattern, and '/' and '%' pass unchanged.
TEST(RegrasPesquisa, SearchTextBecomesAWordPattern) {
    const std::pair<const char*, const char*> casos[] = {
        {"CABO USB", "CABO* USB*"},
        {"CABO", "CABO*"},
        {"CA*BO", "CABO*"},
        {"ABC*", "ABC*"},
        {" CABO ", "* CABO*"},
        {"", ""},
        {"*", ""},
        {"3/8 100%", "3/8* 100%*"},
    };
    for (auto [texto, padrao] : casos) EXPECT_EQ(sale::padraobusca(texto), padrao) << texto;
}

// Only the last part of a path survives, with either separator and surrounding spaces trimmed.
// ".." or a name ending in a separator gives an empty name.
TEST(RegrasPesquisa, PictureNamesLoseTheirFolders) {
    const std::pair<const char*, const char*> casos[] = {
        {"prod_12.jpg", "prod_12.jpg"},
        {"..\\..\\etc\\passwd", "passwd"},
        {"/tmp/x.jpg", "x.jpg"},
        {"c:\\qov\\imagens\\a b.jpg", "a b.jpg"},
        {"..", ""},
        {"imagens/", ""},
        {"  foto.png ", "foto.png"},
    };
    for (auto [nome, base] : casos) EXPECT_EQ(sale::nomeBase(nome), base) << nome;
}

TEST(RegrasPesquisa, StockColourAndLabelQuantity) {
    using S = busca::SituacaoEstoque;
    struct Caso {
        double qtde, minimo;
        S situacao;
    };
    // With minimum 0 the stock is always Normal, even at zero or below. With a minimum, a quantity
    // above it is Normal, one above zero and up to the minimum is Baixo, and zero or less is
    // Zerado.
    const Caso casos[] = {{5, 0, S::Normal}, {0, 0, S::Normal}, {-3, 0, S::Normal},
                          {6, 5, S::Normal}, {5, 5, S::Baixo},  {0.5, 1, S::Baixo},
                          {0, 5, S::Zerado}, {-1, 5, S::Zerado}};
    for (const Caso& c : casos)
        EXPECT_EQ(busca::situacaoEstoque(c.qtde, c.minimo), c.situacao) << c.qtde << " " << c.minimo;
    // The label quantity drops the fraction toward zero: 7.8 gives 7 and -2.9 gives -2.
    EXPECT_EQ(sale::qtdeEtiqueta(7.8), 7);
    EXPECT_EQ(sale::qtdeEtiqueta(-2.9), -2);
}

TEST(LayoutGrade, RoundTripAndDamagedLines) {
    QTemporaryDir dir;
    const QString arquivo = dir.filePath("gridteste.cnf");
    // A missing file gives an empty layout rather than an error.
    EXPECT_TRUE(ui::leLayout(arquivo).isEmpty());  // no file yet

    const QList<ui::ColunaLayout> layout = {{"descricao", 320}, {"ref", 110}, {"qtde", 64}};
    ASSERT_TRUE(ui::gravaLayout(arquivo, layout));
    EXPECT_EQ(ui::leLayout(arquivo), layout);

    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Comment and blank lines are skipped, as are lines with no width, a negative or non-numeric
    // width, an empty name or a space instead of a tab. The entry ending in CRLF is still read.
    f.write(
        "# comentario\n\ndescricao\t320\nsem largura\nref\t-4\nmarca\tlargo\n\t50\n"
        "qtde\t64\r\nbox 30\n");
    f.close();
    EXPECT_EQ(ui::leLayout(arquivo),
              (QList<ui::ColunaLayout>{{"descricao", 320}, {"qtde", 64}}));
}

}  // namespace
