// F5 on the sale in progress: what is checked, in which order, and what it
// opens (the closing screen, the returns screen) or tells.

#include "sale/comandos.h"
#include "vendafixture.h"

namespace balcora::saletest {
namespace {

class Finaliza : public VendaFixture {
protected:
    void SetUp() override {
        VendaFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        db().insert("acessos", {{"codigo", 1}, {"acesso", 238}});
        db().insert("acessos", {{"codigo", 2}, {"acesso", 241}});
        ganchos.fechamento = [this](int os, const QString& id) {
            abertos << QStringLiteral("fechamento %1 %2").arg(os).arg(id).trimmed();
        };
        ganchos.devolucoes = [this] { abertos << "devolucoes"; };
    }
    // A line as the item entry leaves it: `liquido` at `liquidou`, the
    // catalogue price `preco` and the minimum unit price `minimo`.
    void linha(int codigo, double qtde, double liquidou, double preco, double minimo, bool devolucao = false,
               QVariant osnro = {}) {
        dblocal().insert("venda", {{"codigo", codigo}, {"qtde", qtde}, {"valor", preco}, {"liquidou", liquidou},
                                   {"liquido", qtde * liquidou}, {"preco", preco}, {"minimo", minimo},
                                   {"bruto", qtde * preco}, {"desconto", preco - liquidou},
                                   {"devolucao", devolucao}, {"osnro", osnro}, {"tipo", devolucao ? 2 : 0}});
    }
    Finalizacao f5(const QString& textoCodigo = {}) {
        venda->soma();
        return finalizaVenda(*venda, config, textoCodigo, ganchos);
    }

    ConfigComandos config;
    GanchosFinalizar ganchos;
    QStringList abertos;
};

// The amounts of the minimum list: two lines of 10,00 sold at 8,00 with a
// minimum of 9,00.
const QStringList kListaMinimo = {
    "",
    "",
    "   Este movimento está definido com valores abaixo do mínimo permitido.",
    "   Observe as informações abaixo para confirmar ou cancelar.",
    "",
    "",
    "",
    "         Valor original     -> R$          20,00",
    "         Mínimo             -> R$          18,00",
    "         Líquido            -> R$          16,00",
    "         Desconto concedido -> R$           4,00",
    "         Desconto máximo    -> R$           2,00",
};

TEST_P(Finaliza, BelowTheMinimumNeedsTheListConfirmedAndAccess241) {
    struct Caso {
        const char* nome;
        bool confirma;
        std::vector<Tentativa> senha241;  // empty: not asked
        bool semControle;                 // WQ_Nao_Controlar_Limite_vl_minimo
        ResultadoFinaliza esperado;
    };
    const Caso casos[] = {
        {"declined", false, {}, false, ResultadoFinaliza::AbaixoMinimo},
        {"confirmed, 241 refused", true, {Tentativa::cancela()}, false, ResultadoFinaliza::AbaixoMinimo},
        {"confirmed, 241 granted", true, {Tentativa::digita("BETO", "9999")}, false, ResultadoFinaliza::Fechamento},
        {"not controlled", false, {}, true, ResultadoFinaliza::Fechamento},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        dblocal().exec("DELETE FROM venda");
        abertos.clear();
        linha(101, 1, 8, 10, 9);
        linha(102, 1, 8, 10, 9);
        config.WQ_Nao_Controlar_Limite_vl_minimo = c.semControle;
        const int antes = prompt.mostrados().size();
        if (!c.semControle) prompt.esperaAlerta("Valor abaixo do mínimo, liberar venda ?", c.confirma);
        if (!c.senha241.empty()) prompt.esperaSenha(241, c.senha241);
        if (c.esperado == ResultadoFinaliza::AbaixoMinimo) prompt.esperaAlerta("A venda não foi realizada !");
        EXPECT_EQ(f5().resultado, c.esperado);
        prompt.verify();
        EXPECT_EQ(abertos, c.esperado == ResultadoFinaliza::Fechamento ? QStringList{"fechamento -1"} : QStringList{});
        const QStringList mostrados = prompt.mostrados().mid(antes);
        if (!c.semControle) {
            ASSERT_FALSE(mostrados.isEmpty());
            EXPECT_EQ(mostrados.first(), "lista: Valor abaixo do mínimo, liberar venda ? / * * * [" +
                                             kListaMinimo.join(" | ") + "]");
        } else {
            EXPECT_FALSE(mostrados.join('\n').contains("lista:"));
        }
        EXPECT_EQ(linhasVenda().size(), 2u) << "a refused F5 leaves the sale as it was";
    }
}

// What F5 opens or tells for each kind of sale.
TEST_P(Finaliza, WhatTheSaleHoldsDecidesWhatOpens) {
    struct Caso {
        const char* nome;
        std::function<void()> vende;
        bool prevenda;
        const char* mensagem;  // the alert shown, none when empty
        QStringList abertos;
        size_t linhasDepois;
    };
    const Caso casos[] = {
        {"only lines without a product", [&] { linha(0, 1, 0, 0, 0); linha(0, 2, 0, 0, 0); }, false,
         "Não foi selecionado produto para venda !", {}, 0},
        {"empty sale", [] {}, false, "Não foi selecionado produto para venda !", {}, 0},
        {"a product and a line without one", [&] { linha(101, 2, 5, 5, 5); linha(0, 1, 0, 0, 0); }, false, "",
         {"fechamento -1"}, 1},
        {"lines of service order 12", [&] { linha(101, 1, 5, 5, 5, false, 12); linha(102, 1, 5, 5, 5, false, 12); },
         false, "", {"fechamento 12"}, 2},
        {"pre-sale mode takes the code field as identifier", [&] { linha(101, 1, 5, 5, 5); }, true, "",
         {"fechamento -1 PLACA1"}, 1},
        {"only returned goods", [&] { linha(101, 1, 5, 5, 5, true); }, false, "", {"devolucoes"}, 1},
        // A return flag never written is no return (a repeated sale's lines).
        {"return flag left empty", [&] {
             linha(101, 1, 5, 5, 5);
             dblocal().exec("UPDATE venda SET devolucao = NULL");
         }, false, "", {"fechamento -1"}, 1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        dblocal().exec("DELETE FROM venda");
        abertos.clear();
        c.vende();
        config.WQ_prevenda = c.prevenda;
        if (*c.mensagem) prompt.esperaAlerta(c.mensagem);
        f5("PLACA1");
        prompt.verify();
        EXPECT_EQ(abertos, c.abertos);
        EXPECT_EQ(linhasVenda().size(), c.linhasDepois);
    }
}

TEST_P(Finaliza, WithoutAccess238NothingOpens) {
    db().exec("DELETE FROM acessos WHERE acesso = 238");
    linha(101, 1, 5, 5, 5);
    venda->item().ref = "CAFE";
    prompt.esperaSenha(238, {Tentativa::cancela()}).esperaAlerta("Usuário não autorizado a efetuar a operação !");
    EXPECT_EQ(f5().resultado, ResultadoFinaliza::SemAcesso);
    EXPECT_TRUE(abertos.isEmpty());
    EXPECT_TRUE(venda->item().ref.isEmpty()) << "the item is cleared";
    EXPECT_EQ(linhasVenda().size(), 1u);
}

BALCORA_ON_BOTH_BACKENDS(Finaliza);

}  // namespace
}  // namespace balcora::saletest
