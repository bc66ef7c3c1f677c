// Card payments typed from a stand-alone card machine: the dialog's opening
// values, its checks and the payment line it appends.
#include <gtest/gtest.h>

#include "cash/formas.h"
#include "tef/lojatef.h"
#include "tef/pos.h"

using namespace balcora;
using namespace balcora::tef;

namespace {

class PosTest : public teftest::LojaTef {
protected:
    void SetUp() override {
        LojaTef::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        db().insert("cliente", {{"codigo", 51}, {"nome", "SEM CNPJ"}});
        struct F {
            const char* d;
            QVariant cli, bandeira;
        };
        for (const F& f : {F{"DIGITADO SEM BANDEIRA", 51, -1}, F{"DIGITADO NULO", QVariant(), QVariant()},
                           F{"DIGITADO ESTRANHO", 0, 15}})
            db().insert("formas", {{"descricao", f.d}, {"evento", 4}, {"codigo_cliente", f.cli},
                                   {"bandeira_cartao", f.bandeira}});
    }
};

TEST_P(PosTest, OpeningValuesComeFromTheFormAndItsIntegrator) {
    struct Caso {
        const char* forma;
        const char* cnpj;
        int bandeira;
    };
    for (const Caso& c : {Caso{"CARTAO DIGITADO", "60746948000112", 2},
                          Caso{"DIGITADO SEM BANDEIRA", "", kBandeiraOutros},
                          Caso{"DIGITADO NULO", "", kBandeiraOutros},
                          Caso{"DIGITADO ESTRANHO", "", -1},  // a code of no brand: none chosen
                          Caso{"NAO EXISTE", "", kBandeiraOutros}}) {
        const DadosPos d = DadosPos::daForma(db(), c.forma);
        EXPECT_EQ(d.cnpj, c.cnpj) << c.forma;
        EXPECT_EQ(d.bandeira, c.bandeira) << c.forma;
        EXPECT_EQ(d.tipo_integracao, IntegracaoPos) << c.forma;
    }
}

TEST_P(PosTest, TheConfirmedLineCarriesTheCardGroup) {
    DadosPos d;
    d.cnpj = "60746948000112";
    d.bandeira = 0;  // Visa is a brand like any other
    d.autorizacao = "123456";
    d.tipo_integracao = IntegracaoTef;
    lancaPos(dblocal(), "CARTAO DIGITADO", 99.9, d, QDate(2026, 3, 14));
    const auto l = dblocal().selectOne("SELECT * FROM venda1");
    ASSERT_TRUE(l);
    EXPECT_EQ(l->value("venc").toDate(), QDate(2026, 3, 14));
    EXPECT_DOUBLE_EQ(l->value("valor").toDouble(), 99.9);
    EXPECT_DOUBLE_EQ(l->value("saldo").toDouble(), 99.9);
    EXPECT_EQ(l->value("forma").toString(), "CARTAO DIGITADO");
    EXPECT_TRUE(l->value("pgto").toBool());
    EXPECT_EQ(l->value("evento").toInt(), int(cash::Evento::CartaoDigitado));
    EXPECT_EQ(l->value("cnpj_integradora").toString(), "60746948000112");
    EXPECT_EQ(l->value("bandeira_cartao").toInt(), 0);
    EXPECT_EQ(l->value("cAut").toString(), "123456");
    EXPECT_EQ(l->value("tipo_integracao").toInt(), 1);
    EXPECT_TRUE(l->value("NSU").isNull());
}

TEST(ValidaPos, EveryFailingCheckInTheOperatorsOrder) {
    DadosPos bom;
    bom.cnpj = "60746948000112";
    bom.bandeira = 0;
    bom.autorizacao = "1";
    EXPECT_TRUE(validaPos(bom).isEmpty());

    DadosPos ruim;
    ruim.cnpj = "60746948000113";
    ruim.bandeira = -1;
    EXPECT_EQ(validaPos(ruim), (QStringList{"O CNPJ digitado é inválido !",
                                            "Falta digitar o número de autorização !",
                                            "Bandeira de cartão inválida !"}));
}

BALCORA_ON_BOTH_BACKENDS(PosTest);

}  // namespace
