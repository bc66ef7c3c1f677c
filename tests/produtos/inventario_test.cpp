// The stock count: the checks before the dialog, the rows of a count with
// differences both ways, and a count that fails writing nothing.

#include <QDir>
#include <QTemporaryDir>

#include "produtos/inventario.h"
#include "produtosfixture.h"

namespace balcora::produtostest {
namespace {

using namespace balcora::produtos;
using testsupport::Tentativa;

class Inventario : public ProdutosFixture {
  protected:
    void SetUp() override {
        ProdutosFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        db().exec("update sistema set movimento=500");
        db().insert("acessos", {{"codigo", 2}, {"acesso", 240}});  // BETO may count
        produto({.codigo = 31, .ref = "P1", .descricao = "FITA", .venda = 4, .marca = "ACME", .similar = "S9",
                 .qtde = 10, .custo = 2});
        produto({.codigo = 32, .ref = "P2", .descricao = "COLA", .venda = 6, .qtde = 4, .custo = 3});
        produto({.codigo = 33, .ref = "P3", .descricao = "LIXA", .venda = 1, .qtde = 5});
    }
    ContextoInventario contexto(bool atualizarpreco = false) {
        if (!acesso) acesso = std::make_unique<data::Acesso>(db(), prompt, operador);
        return {db(), dblocal(), prompt, *acesso, amb, pasta.path(), atualizarpreco, 1, 2};
    }
    // P1 counted on three lines (2, 3 and 2: 7 against 10), P2 6 against 4,
    // P3 5 against 5; P2's last line at another price.
    void contagem() {
        digita("P1", 2);
        digita("P2", 1);
        digita("P1", 3);
        digita("P3", 5);
        digita("P1", 2);
        digita("P2", 5, 6.5);
    }
    int movimento() { return db().scalar("SELECT movimento FROM sistema").toInt(); }
    QString arquivo(int numero) { return arquivoInventario(pasta.path(), numero); }

    std::unique_ptr<data::Acesso> acesso;
    QTemporaryDir pasta;
};

TEST_P(Inventario, ACountSetsTheStockAndWritesLossesAndEntries) {
    contagem();
    auto c = contexto();
    ASSERT_TRUE(inventario(c, 501, "BALANCO ANUAL"));

    EXPECT_EQ(estoque(31), 7);
    EXPECT_EQ(estoque(32), 6);
    EXPECT_EQ(estoque(33), 5);
    const data::Rows e = db().select("SELECT * FROM estoque ORDER BY codigo");
    ASSERT_EQ(e.size(), 3u);
    const struct {
        double estoque, contagem, entrada, saida;
        int destino;
    } esperado[] = {{10, 7, 0, 3, 0}, {4, 6, 2, 0, 1}, {5, 5, 0, 0, 0}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(e[i].value("estoque").toDouble(), esperado[i].estoque) << i;
        EXPECT_EQ(e[i].value("contagem").toDouble(), esperado[i].contagem) << i;
        EXPECT_EQ(e[i].value("entrada").toDouble(), esperado[i].entrada) << i;
        EXPECT_EQ(e[i].value("saida").toDouble(), esperado[i].saida) << i;
        EXPECT_EQ(e[i].value("destino").toInt(), esperado[i].destino) << i;
        EXPECT_EQ(e[i].value("coo").toInt(), 501);
        EXPECT_EQ(e[i].value("obs").toString(), "BALANCO ANUAL");
        EXPECT_EQ(e[i].value("atendente").toInt(), 1);
        EXPECT_EQ(e[i].value("vendedor").toInt(), 2);
    }
    EXPECT_EQ(e[0].value("similar").toString(), "S9");
    EXPECT_EQ(e[0].value("marca").toString(), "ACME");

    // Below the stock a loss, above it a stock entry; an exact count neither.
    const data::Rows perdas = db().select("SELECT * FROM perdas");
    ASSERT_EQ(perdas.size(), 1u);
    EXPECT_EQ(perdas[0].value("codigo").toInt(), 31);
    EXPECT_EQ(perdas[0].value("qtde").toDouble(), 3);
    EXPECT_EQ(perdas[0].value("estoqueatual").toDouble(), 7);
    EXPECT_EQ(perdas[0].value("motivo").toInt(), 1);
    EXPECT_EQ(centavos(perdas[0].value("custo")), 200);
    const data::Rows entradas = db().select("SELECT * FROM devolve");
    ASSERT_EQ(entradas.size(), 1u);
    EXPECT_EQ(entradas[0].value("codigo").toInt(), 32);
    EXPECT_EQ(entradas[0].value("qtde").toDouble(), 2);
    EXPECT_EQ(entradas[0].value("cliente").toInt(), 1);
    EXPECT_EQ(entradas[0].value("funcion").toInt(), 2);

    // Prices stay; the list is consumed; the statement file went with the commit.
    EXPECT_EQ(centavos(db().scalar("SELECT venda FROM produtos WHERE codigo=32")), 600);
    EXPECT_EQ(dblocal().scalar("SELECT count(*) FROM venda").toInt(), 0);
    EXPECT_FALSE(QFileInfo::exists(arquivo(501)));
}

TEST_P(Inventario, WithPriceUpdateTheLastLinesPriceGoesToTheCatalogue) {
    contagem();
    auto c = contexto(true);
    ASSERT_TRUE(inventario(c, 501, ""));
    EXPECT_EQ(centavos(db().scalar("SELECT venda FROM produtos WHERE codigo=32")), 650);
    EXPECT_EQ(centavos(db().scalar("SELECT venda FROM produtos WHERE codigo=31")), 400);
}

TEST_P(Inventario, AFailedCountWritesNothingAndKeepsTheList) {
    contagem();
    // The stock entries' table is gone: the batch fails after the first rows.
    db().exec("DROP TABLE devolve");
    auto c = contexto();
    prompt.esperaAlerta("O inventário não foi gravado !");
    EXPECT_FALSE(inventario(c, 501, ""));
    prompt.verify();
    EXPECT_EQ(conta("estoque"), 0);
    EXPECT_EQ(conta("perdas"), 0);
    EXPECT_EQ(estoque(31), 10);
    EXPECT_EQ(dblocal().scalar("SELECT count(*) FROM venda").toInt(), 6);
    EXPECT_TRUE(QFileInfo::exists(arquivo(501)));  // kept for diagnosis

    // A statement file that cannot be written: nothing runs.
    QFile::remove(arquivo(501));
    amb.discoCheioApos(10);
    prompt.esperaAlerta("O inventário não foi gravado !");
    EXPECT_FALSE(inventario(c, 502, ""));
    EXPECT_EQ(conta("estoque"), 0);
    EXPECT_EQ(estoque(31), 10);
}

TEST_P(Inventario, TheChecksBeforeTheDialog) {
    auto c = contexto();
    // A list from a service order: refused before a number is drawn.
    prompt.esperaAlerta("Dados procedentes de OS");
    EXPECT_FALSE(iniciainventario(c, 12));
    EXPECT_EQ(movimento(), 500);
    // An empty list: the number is used up all the same.
    prompt.esperaAlerta("Não foi selecionado produto para fechar o inventário !");
    EXPECT_FALSE(iniciainventario(c, 0));
    EXPECT_EQ(movimento(), 501);
    digita("P1", 1);
    prompt.esperaAlerta("Deseja inventariar os produtos selecionados ?!", false);
    EXPECT_FALSE(iniciainventario(c, 0));
    // ANA lacks access 240 and nobody signs.
    prompt.esperaAlerta("Deseja inventariar", true).esperaSenha(240, {Tentativa::cancela()});
    prompt.esperaAlerta("Usuário não autorizado");
    EXPECT_FALSE(iniciainventario(c, 0));
    // BETO signs: the count may go on, with the fourth number drawn.
    prompt.esperaAlerta("Deseja inventariar", true).esperaSenha(240, {Tentativa::digita("BETO", "9999")});
    EXPECT_EQ(iniciainventario(c, 0), 504);
    EXPECT_EQ(conta("estoque"), 0);
}

BALCORA_ON_BOTH_BACKENDS(Inventario);

}  // namespace
}  // namespace balcora::produtostest
