// Catalogue texts that hold printer commands, as another program may leave
// them, sold through the item entry, recorded by fechacupom and printed:
// the printer receives them as text. A description holding ESC p 0 25
// would otherwise open the drawer and BEL sound the buzzer.
#include <gtest/gtest.h>

#include "closing/fechamentofixture.h"
#include "printing/fixture.h"
#include "printing/impressao.h"
#include "printing/layouts.h"
#include "printing/trace.h"
#include "support/ambienteteste.h"
#include "support/scriptedprompt.h"

using namespace balcora;

namespace {

class SaidaGravada : public printing::SaidaImpressora {
public:
    std::vector<QByteArray> jobs;
    printing::ResultadoEnvio envia(const QString&, const QString&, const QByteArray& b) override {
        jobs.push_back(b);
        return {};
    }
};

class HostileReceipt : public closingtest::FechamentoFixture {};

TEST_P(HostileReceipt, NoControlByteFromTheDataReachesThePrinter) {
    db().insert("produtos", {{"codigo", 300}, {"ref", "CAFE1"},
                             {"descricao", QString("CAFE\x1bp0\x19 MOIDO\a")},
                             {"marca", QString("SUL\x1b" "E1")}, {"un", "UN"},
                             {"venda", 12.5}, {"qtde", 10.0}});
    db().exec("UPDATE sistema SET fantasia=?", {QString("LOJA\aDO ZE")});
    testprinting::insereModelo(dblocal(), 1, 40);
    testprinting::insereConfiguracao(dblocal(), "BALCAO80", 1);

    // The item entry takes the product and writes its line.
    testsupport::ScriptedPrompt prompt;
    data::Operador operador;
    testsupport::AmbienteTeste amb;
    sale::VendaAtual venda(dblocal(), db(), prompt, operador, {}, amb);
    venda.Venda_Codigo_Cliente = 7;
    venda.Venda_Nome_Cliente = "JOANA SILVA";
    venda.Venda_Vendedor_Codigo = 1;
    ASSERT_EQ(venda.tomaProduto(*db().selectOne("SELECT * FROM produtos WHERE codigo=300")),
              sale::VendaAtual::Passo::FocoQuantidade);
    ASSERT_EQ(venda.adicionaItem(), sale::Adicao::Gravada);
    dados = closing::DadosFechamento::daVenda(venda);
    paga({.valor = 12.5});
    const int numero = grava().numero;

    SaidaGravada saida;
    printing::Impressao impressao(dblocal(), db(), prompt, saida);
    const auto recibo = printing::carregaVenda(db(), numero);
    ASSERT_TRUE(recibo);
    ASSERT_TRUE(impressao.imprime(printing::cupom40(*recibo, impressao.modelo(), {})));
    ASSERT_EQ(saida.jobs.size(), 1u);
    const QByteArray& job = saida.jobs[0];

    // The data's text is there, without its control bytes.
    const QString t = testprinting::trace(job).join('\n');
    EXPECT_TRUE(t.contains("CAFEp0 MOIDO")) << t.toStdString();
    EXPECT_TRUE(t.contains("LOJADO ZE")) << t.toStdString();
    // No drawer kick (a document never opens the drawer) and no buzzer.
    EXPECT_FALSE(job.contains("\x1bp")) << t.toStdString();
    EXPECT_FALSE(job.contains('\a'));
    EXPECT_FALSE(job.contains('\x19'));
}

BALCORA_ON_BOTH_BACKENDS(HostileReceipt);

}  // namespace
