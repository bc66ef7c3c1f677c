// The mass promotion: offers for the listed products, the period checks,
// overlapping offers, and the sale that follows at the offer price.

#include "produtos/promocao.h"
#include "produtosfixture.h"

namespace balcora::produtostest {
namespace {

using namespace balcora::produtos;

class Promocao : public ProdutosFixture {
  protected:
    void SetUp() override {
        ProdutosFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // ANA may sell below the catalogue price: the promotion's prices are typed.
        db().insert("acessos", {{"codigo", 1}, {"acesso", 236}});
        produto({.codigo = 41, .ref = "CAFE", .descricao = "CAFE 500G", .venda = 10});
        produto({.codigo = 42, .ref = "ACUCAR", .descricao = "ACUCAR 1KG", .venda = 5});
        produto({.codigo = 43, .ref = "SAL", .descricao = "SAL 1KG", .venda = 3});
    }
    PeriodoPromocao periodo(int dias, int duracao = 0) {
        const QDate d = agora.date().addDays(dias);
        return {d, d.addDays(duracao), QTime(0, 0), QTime(23, 59)};
    }
    bool cria(const PeriodoPromocao& p, bool confirma = true) {
        prompt.esperaAlerta("Os produtos selecionados serão enviados para promoção ?!", confirma);
        return criapromocao(db(), dblocal(), prompt, p);
    }
    int linhas() { return dblocal().scalar("SELECT count(*) FROM venda").toInt(); }
};

TEST_P(Promocao, EveryListedProductGetsOneOfferAtItsLinePrice) {
    digita("CAFE", 1, 8.9);
    digita("ACUCAR", 2, 4.5);
    digita("CAFE", 1, 8.5);  // the last line's price counts
    ASSERT_TRUE(cria(periodo(1, 6)));
    const data::Rows o = db().select("SELECT * FROM ofertas ORDER BY codigo");
    ASSERT_EQ(o.size(), 2u);
    EXPECT_EQ(o[0].value("codigo").toInt(), 41);
    EXPECT_EQ(o[0].value("ref").toString(), "CAFE");
    EXPECT_EQ(centavos(o[0].value("venda")), 850);
    EXPECT_EQ(o[0].value("dti").toDate(), agora.date().addDays(1));
    EXPECT_EQ(o[0].value("dtf").toDate(), agora.date().addDays(7));
    EXPECT_EQ(o[0].value("hi").toTime(), QTime(0, 0));
    EXPECT_EQ(o[0].value("hf").toTime(), QTime(23, 59));
    EXPECT_TRUE(o[0].value("ativo").toBool());
    EXPECT_EQ(centavos(o[1].value("venda")), 450);
    EXPECT_EQ(linhas(), 0);

    // The next day the sale screen sells at the offer price.
    agora = agora.addDays(2);
    vende("CAFE");
    const auto l = linhasVenda();
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(centavos(l[0].value("valor")), 850);
}

TEST_P(Promocao, RefusalsLeaveTheListAndWriteNothing) {
    digita("CAFE", 1, 8);
    // The start after the end.
    PeriodoPromocao invertido = periodo(3);
    invertido.dtf = invertido.dti.addDays(-1);
    prompt.esperaAlerta("O início da promoção é posterior ao seu fim !");
    EXPECT_FALSE(criapromocao(db(), dblocal(), prompt, invertido));
    // Same day, end time before the start time.
    PeriodoPromocao horas = periodo(3);
    horas.hi = QTime(18, 0);
    horas.hf = QTime(8, 0);
    prompt.esperaAlerta("O início da promoção é posterior ao seu fim !");
    EXPECT_FALSE(criapromocao(db(), dblocal(), prompt, horas));
    // The operator declines.
    EXPECT_FALSE(cria(periodo(1), false));
    EXPECT_EQ(conta("ofertas"), 0);
    EXPECT_EQ(linhas(), 1);
}

TEST_P(Promocao, AnOverlappingOfferRefusesThePromotion) {
    digita("CAFE", 1, 8);
    ASSERT_TRUE(cria(periodo(1, 6)));  // days 1 to 7

    const struct {
        const char* caso;
        PeriodoPromocao p;
        bool aceita;
    } casos[] = {
        {"inside", periodo(3), false},
        {"across the end", periodo(7, 3), false},
        {"around it", periodo(0, 10), false},
        {"the day after", periodo(8, 2), true},
    };
    int ofertas = 1;
    for (const auto& c : casos) {
        digita("SAL", 1, 2);
        digita("CAFE", 1, 7);
        if (c.aceita) {
            EXPECT_TRUE(cria(c.p)) << c.caso;
            ofertas += 2;
        } else {
            prompt.esperaAlerta("Os produtos selecionados", true).esperaAlerta("Produtos já em promoção neste período !");
            EXPECT_FALSE(criapromocao(db(), dblocal(), prompt, c.p)) << c.caso;
            EXPECT_EQ(linhas(), 2) << c.caso;
            dblocal().exec("delete from venda");
        }
        EXPECT_EQ(conta("ofertas"), ofertas) << c.caso;
    }
    // An offer ending at 12:00 and one starting at 12:01 the same day do not overlap.
    digita("ACUCAR", 1, 4);
    PeriodoPromocao manha = periodo(20), tarde = periodo(20);
    manha.hf = QTime(12, 0);
    tarde.hi = QTime(12, 1);
    ASSERT_TRUE(cria(manha));
    digita("ACUCAR", 1, 3.5);
    EXPECT_TRUE(cria(tarde));
}

BALCORA_ON_BOTH_BACKENDS(Promocao);

}  // namespace
}  // namespace balcora::produtostest
