// The product history: whose rows each scope takes, how each source fills
// `histprod`, and the turnover figures.

#include <QTemporaryDir>

#include "produtos/historico.h"
#include "produtos/inventario.h"
#include "produtosfixture.h"

namespace balcora::produtostest {
namespace {

using namespace balcora::produtos;

class Historico : public ProdutosFixture {
  protected:
    void SetUp() override {
        ProdutosFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // A and B share the similar group G1; C has none; kit K is made of A and C.
        A = produto({.codigo = 11, .ref = "A", .descricao = "PARAFUSO", .venda = 2, .similar = "G1"});
        B = produto({.codigo = 12, .ref = "B", .descricao = "PARAFUSO LONGO", .venda = 3, .similar = "G1"});
        C = produto({.codigo = 13, .ref = "C", .descricao = "PORCA", .venda = 1});
        K = produto({.codigo = 20, .ref = "K", .descricao = "KIT FIXACAO", .venda = 5});
        D = produto({.codigo = 14, .ref = "D", .descricao = "ARRUELA", .venda = 1});
        db().insert("prod1", {{"produto", K}, {"codigo", A}, {"qtde", 1.0}});
        db().insert("prod1", {{"produto", K}, {"codigo", C}, {"qtde", 2.0}});
        const QDate hoje = agora.date();
        registraVenda(hoje.addDays(-5), {{A, 2, 2}}, 7);
        registraVenda(hoje.addDays(-4), {{B, 3, 3}});
        registraVenda(hoje.addDays(-3), {{K, 1, 5}});
        registraVenda(hoje.addDays(-2), {{C, 5, 1}});
        registraVenda(hoje.addDays(-1), {{D, 4, 1}});
    }

    // The sold quantity per product code in `histprod` after a build.
    std::map<int, double> vendido(int codigo, Escopo escopo) {
        HistoricoProduto h(db(), dblocal(), prompt);
        h.grava(h.calcula(cadastroproduto(db(), codigo), escopo, agora.date().addDays(-180)));
        std::map<int, double> r;
        for (const data::Row& l : dblocal().select("SELECT ref, qtde_venda FROM histprod WHERE tipo_operacao=1"))
            r[db().scalar("SELECT codigo FROM produtos WHERE ref=?", {l.value("ref")}).toInt()] +=
                l.value("qtde_venda").toDouble();
        return r;
    }

    int A = 0, B = 0, C = 0, K = 0, D = 0;
};

TEST_P(Historico, EachScopeTakesTheSalesOfItsProducts) {
    const struct {
        const char* caso;
        int produto;
        Escopo escopo;
        std::map<int, double> esperado;
    } casos[] = {
        {"individual", 11, Escopo::Individual, {{11, 2}}},
        {"component of a kit: itself and the kit", 11, Escopo::Composicao, {{11, 2}, {20, 1}}},
        {"no kit holds it: only its own sales", 12, Escopo::Composicao, {{12, 3}}},
        {"the kit itself", 20, Escopo::Composicao, {{20, 1}}},
        {"similar group", 11, Escopo::Similares, {{11, 2}, {12, 3}}},
        {"no similar group: taken alone", 13, Escopo::Similares, {{13, 5}}},
    };
    for (const auto& c : casos) EXPECT_EQ(vendido(c.produto, c.escopo), c.esperado) << c.caso;
}

TEST_P(Historico, SaleRowsCarryTheSaleAndItsPeople) {
    HistoricoProduto h(db(), dblocal(), prompt);
    h.grava(h.calcula(cadastroproduto(db(), A), Escopo::Individual, agora.date().addDays(-180)));
    const data::Rows r = dblocal().select("SELECT * FROM histprod");
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].value("tipo_operacao").toInt(), OpVenda);
    EXPECT_EQ(r[0].value("data").toDate(), agora.date().addDays(-5));
    EXPECT_EQ(r[0].value("numero_venda").toInt(), 1);
    EXPECT_EQ(r[0].value("nome_cliente").toString(), "JOANA SILVA");
    EXPECT_EQ(r[0].value("nome_atendente").toString(), "ANA CAIXA");
    EXPECT_EQ(r[0].value("nome_vendedor").toString(), "BETO GERENTE");
    EXPECT_EQ(centavos(r[0].value("total_liquido")), 400);
    EXPECT_EQ(descricao_operacao(OpDevolucao), "DEVOLUÇÃO");
    // The progress of each source was shown, and then cleared.
    EXPECT_TRUE(prompt.mostrados().contains("progresso: Analisando vendas.."));
    EXPECT_EQ(prompt.mostrados().last(), "progresso: ");
}

TEST_P(Historico, PurchasesLossesAndCountsByScope) {
    // The back office's purchase lines: one taken into stock, one not, one
    // without an entry time.
    const QDate d = agora.date().addDays(-300);
    for (auto [codigo, baixado, hora] : {std::tuple{A, true, QVariant(QTime(9, 30))}, {A, false, QVariant()},
                                         {C, true, QVariant()}})
        db().insert("compra1", {{"numero", 50}, {"codigo", codigo}, {"qtde", 10.0}, {"custoreal", 1.5},
                                {"venda", 2.0}, {"baixado", baixado}, {"data_compra", d}, {"data_entrada", d},
                                {"hora_entrada", hora}, {"codigo_fornecedor", 8}});
    // A loss born from a return is the return's, not a loss.
    db().insert("perdas", {{"codigo", A}, {"qtde", 1.0}, {"devolucao", 3}, {"data", d}});
    // A count of A (stock 10 less 2 sold and 1 in the kit, counted 5): a
    // count row and a loss.
    digita("A", 5);
    data::Acesso acesso(db(), prompt, operador);
    QTemporaryDir pasta;
    ContextoInventario c{db(), dblocal(), prompt, acesso, amb, pasta.path()};
    ASSERT_TRUE(inventario(c, 900, "CONTAGEM"));

    HistoricoProduto h(db(), dblocal(), prompt);
    const auto tipos = [&](int codigo, Escopo e) {
        h.grava(h.calcula(cadastroproduto(db(), codigo), e, agora.date().addDays(-180)));
        QStringList r;
        for (const data::Row& l : dblocal().select("SELECT tipo_operacao, ref, hora FROM histprod ORDER BY rowid"))
            r << QString("%1%2 %3").arg(l.value("tipo_operacao").toInt()).arg(l.value("ref").toString(),
                                                                               l.value("hora").toString());
        return r;
    };
    // Sales first, then purchases, counts, returns, losses.
    EXPECT_EQ(tipos(A, Escopo::Individual),
              QStringList({"1A 10:00:00", "2 09:30:00", "5A 10:00:00", "4A 10:00:00"}));
    const auto linhaContagem = dblocal().selectOne("SELECT * FROM histprod WHERE tipo_operacao=5");
    ASSERT_TRUE(linhaContagem);
    const data::Row& contagem = *linhaContagem;
    EXPECT_EQ(milesimos(contagem.value("qtde_inventario")), 5000);
    EXPECT_EQ(milesimos(contagem.value("qtde_estoque")), 7000);
    EXPECT_EQ(contagem.value("obs").toString(), "CONTAGEM");

    // The list from the start date leaves the old purchases out; their kind shows them.
    EXPECT_EQ(h.linhas(0, agora.date().addDays(-180)).size(), 3u);
    EXPECT_EQ(h.linhas(OpCompra, agora.date().addDays(-180)).size(), 1u);

    // The kit's composition: its components' rows, never its own.
    EXPECT_EQ(tipos(K, Escopo::Composicao),
              QStringList({"1K 10:00:00", "2 09:30:00", "2 23:59:59", "5A 10:00:00", "4A 10:00:00"}));
    // C is a component of the kit too, with no components of its own.
    EXPECT_EQ(tipos(C, Escopo::Composicao), QStringList({"1K 10:00:00", "1C 10:00:00"}));
}

BALCORA_ON_BOTH_BACKENDS(Historico);

// The figures over hand-made rows of the scratch table: they depend on the
// dates and quantities only.
class Figuras : public ::testing::Test {
  protected:
    testsupport::TerminalLocal local;
    testsupport::ScriptedPrompt prompt;
};

TEST_F(Figuras, PeriodAveragesAndDaysOfStock) {
    const QDate hoje(2024, 6, 1);
    const struct {
        const char* caso;
        std::vector<std::pair<int, double>> vendas;  // days ago, quantity
        double estoque;
        int periodo;
        const char *media, *autonomia, *mensal;
    } casos[] = {
        {"no movement", {}, 12, 0, "0,00", "0,00", "0,00"},
        {"stock on hand: the period runs to today", {{100, 1}, {10, 1}}, 12, 100, "0,02", "600,00", "0,60"},
        {"no stock: to the last movement", {{100, 1}, {10, 1}}, 0, 90, "0,02", "0,00", "0,60"},
        {"the shown average drives the rest", {{90, 30}}, 12, 90, "0,33", "36,36", "9,90"},
    };
    for (const auto& c : casos) {
        local.db().exec("delete from histprod");
        for (auto [dias, qtde] : c.vendas)
            local.db().insert("histprod", {{"data", hoje.addDays(-dias)}, {"qtde_venda", qtde}, {"tipo_operacao", 1}});
        // An old purchase is outside the period and adds nothing.
        local.db().insert("histprod", {{"data", hoje.addDays(-400)}, {"qtde_compra", 50.0}, {"tipo_operacao", 2}});
        TCadastro_prod p;
        p.estoque = c.estoque;
        HistoricoProduto h(local.db(), local.db(), prompt);
        const FigurasHistorico f = h.figuras(p, hoje.addDays(-180), hoje);
        EXPECT_EQ(f.periodo, c.periodo) << c.caso;
        EXPECT_EQ(f.comprado, 0) << c.caso;
        EXPECT_EQ(data::Valor2d(f.mediadiaria).trimmed(), c.media) << c.caso;
        EXPECT_EQ(data::Valor2d(f.autonomia).trimmed(), c.autonomia) << c.caso;
        EXPECT_EQ(data::Valor2d(f.mediamensal).trimmed(), c.mensal) << c.caso;
    }
}

}  // namespace
}  // namespace balcora::produtostest
