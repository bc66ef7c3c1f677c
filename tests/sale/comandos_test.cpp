// Commands on the whole sale: "Limpar", repeating the last identified
// sale, the seller of the sale.

#include <QFile>
#include <QTemporaryDir>

#include "closing/vendagravada.h"
#include "link/registralog.h"
#include "sale/comandos.h"
#include "vendafixture.h"

namespace balcora::saletest {
namespace {

class Comandos : public VendaFixture {
protected:
    void SetUp() override {
        VendaFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        log = std::make_unique<link::RegistroAtividades>(pasta.path(), "CAIXA01", operador, amb);
    }
    // Three product lines and a payment line; the sale with a customer,
    // recipient, identification and service.
    void vendaDeTres() {
        for (auto [ref, preco] : {std::pair{"LAPIS", 2.5}, {"CADERNO", 12.0}, {"BORRACHA", 1.0}}) {
            produto({.ref = ref, .venda = preco});
            vende(ref);
        }
        dblocal().insert("venda1", {{"forma", "DINHEIRO"}, {"valor", 15.5}});
        venda->Venda_Codigo_Cliente = 7;
        venda->Venda_Nome_Cliente = "JOANA SILVA";
        venda->terminal_NFe_Destinatario.nome = "JOANA SILVA";
        venda->Venda_ID1 = "PLACA ABC1234";
        venda->enderecoentrega = "RUA B";
        venda->terminal_codigo_servico = 3;
        venda->item().Venda_Produto_Devolucao = true;
        venda->item().ref = "TEXTO";
    }
    QString linhasDoLog() {
        QFile f(log->arquivoDoDia(agora.date()));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // Refuses the third `pdv2` row of a transaction.
    void recusaTerceiraLinha() {
        if (backend() == data::Backend::SQLite) {
            db().exec("CREATE TRIGGER recusa BEFORE INSERT ON pdv2 WHEN (SELECT count(*) FROM pdv2) >= 2 "
                      "BEGIN SELECT RAISE(ABORT, 'disco cheio'); END");
        } else {
            db().exec("CREATE FUNCTION recusa() RETURNS trigger AS $$ BEGIN "
                      "IF (SELECT count(*) FROM pdv2) >= 2 THEN RAISE EXCEPTION 'disco cheio'; END IF; "
                      "RETURN NEW; END $$ LANGUAGE plpgsql");
            db().exec("CREATE TRIGGER recusa BEFORE INSERT ON pdv2 FOR EACH ROW EXECUTE FUNCTION recusa()");
        }
    }

    QTemporaryDir pasta;
    std::unique_ptr<link::RegistroAtividades> log;
};

TEST_P(Comandos, LimparWritesOneRemovedItemPerLineThenEmptiesTheSale) {
    vendaDeTres();
    operador.quemfez = 2;
    operador.nomequemfez = "BETO GERENTE";
    agora = {QDate(2024, 3, 5), QTime(16, 45, 2)};

    prompt.esperaAlerta("Todos os ítens selecionados serão excluídos ?!", false);
    EXPECT_EQ(limpar(*venda, *log), ResultadoLimpar::Desistiu);
    EXPECT_EQ(linhasVenda().size(), 3u);

    prompt.esperaAlerta("Todos os ítens selecionados serão excluídos ?!", true);
    EXPECT_EQ(limpar(*venda, *log), ResultadoLimpar::Limpa);
    const auto pdv2 = db().select("SELECT numero, codigo, qtde, valor, data, hora, operador FROM pdv2 ORDER BY valor");
    ASSERT_EQ(pdv2.size(), 3u);
    EXPECT_EQ(centavos(pdv2[0]["valor"]), 100);
    EXPECT_EQ(centavos(pdv2[1]["valor"]), 250);
    EXPECT_EQ(centavos(pdv2[2]["valor"]), 1200);
    for (const auto& r : pdv2) {
        EXPECT_EQ(r["numero"].toInt(), 41);
        EXPECT_EQ(milesimos(r["qtde"]), 1000);
        EXPECT_EQ(r["data"].toDate(), QDate(2024, 3, 5));
        EXPECT_EQ(r["hora"].toTime(), QTime(16, 45, 2));
        EXPECT_EQ(r["operador"].toInt(), 2);
    }
    EXPECT_TRUE(linhasVenda().empty());
    EXPECT_EQ(dblocal().scalar("SELECT count(*) FROM venda1").toInt(), 0);
    EXPECT_EQ(venda->Venda_Codigo_Cliente, 0);
    EXPECT_TRUE(venda->Venda_Nome_Cliente.isEmpty());
    EXPECT_EQ(venda->terminal_NFe_Destinatario, link::TCadastro_cliente{});
    EXPECT_TRUE(venda->Venda_ID1.isEmpty());
    EXPECT_TRUE(venda->enderecoentrega.isEmpty());
    EXPECT_EQ(venda->terminal_codigo_servico, 0);
    EXPECT_FALSE(venda->item().Venda_Produto_Devolucao);
    EXPECT_TRUE(venda->item().ref.isEmpty());
    EXPECT_EQ(venda->totais().textoTotal(), "0,00");
    EXPECT_EQ(venda->Venda_Vendedor_Codigo, 1);  // the seller stays
    EXPECT_TRUE(linhasDoLog().contains(
        "W.Q. 05-03-2024 16:45:02:CAIXA01:REINICIADA A VENDA - LIMPEZA DOS ÍTENS DA TELA DO WQ:2 BETO GERENTE"))
        << linhasDoLog().toStdString();
}

TEST_P(Comandos, LimparWhenTheShopDatabaseFailsKeepsTheSale) {
    vendaDeTres();
    recusaTerceiraLinha();
    prompt.esperaAlerta("Todos os ítens selecionados serão excluídos ?!", true);
    prompt.esperaAlerta("Não foi possível limpar a venda !");
    EXPECT_EQ(limpar(*venda, *log), ResultadoLimpar::Falhou);
    EXPECT_TRUE(prompt.mostrados().last().contains("disco cheio")) << prompt.mostrados().last().toStdString();
    EXPECT_EQ(db().scalar("SELECT count(*) FROM pdv2").toInt(), 0);  // the first two went back too
    EXPECT_EQ(linhasVenda().size(), 3u);
    EXPECT_EQ(dblocal().scalar("SELECT count(*) FROM venda1").toInt(), 1);
    EXPECT_EQ(venda->Venda_Codigo_Cliente, 7);
    EXPECT_EQ(venda->Venda_ID1, "PLACA ABC1234");
    EXPECT_EQ(venda->terminal_NFe_Destinatario.nome, "JOANA SILVA");
    EXPECT_EQ(venda->totais().textoTotal(), "15,50");
    EXPECT_FALSE(linhasDoLog().contains("REINICIADA"));
}

TEST_P(Comandos, LimparPutsALoadedPreSaleBackAndSkipsLinesWithoutProduct) {
    db().insert("pre", {{"numero", 12}, {"status", "C"}});
    produto({.ref = "LAPIS", .venda = 2.5});
    vende("LAPIS");
    ASSERT_EQ(venda->adicionaItem(), Adicao::Gravada);  // a line of code 0
    prompt.esperaAlerta("Todos os ítens selecionados serão excluídos ?!", true);
    EXPECT_EQ(limpar(*venda, *log, 12), ResultadoLimpar::Limpa);
    EXPECT_EQ(db().scalar("SELECT count(*) FROM pdv2").toInt(), 1);
    EXPECT_EQ(db().scalar("SELECT status FROM pre WHERE numero=12").toString(), "A");
}

class RepeteVenda : public Comandos {
protected:
    // Sale `numero` as the terminal records it, paid in cash; the sale-data
    // dialog gave the customer another name for this sale.
    void gravada(int numero, int cliente, int vendedor, const QString& nomevendedor, const QString& id1,
                 std::vector<std::tuple<int, double, double, double>> itens) {
        testsupport::VendaParaGravar v;
        v.numero = numero;
        v.quando = QDateTime(QDate(2024, 3, 1), QTime(9, 0));
        closing::DadosFechamento& d = v.dados;
        d.Venda_Codigo_Cliente = cliente;
        d.terminal_NFe_Destinatario.codigo = cliente;
        d.terminal_NFe_Destinatario.nome = "NOME GRAVADO";
        d.Venda_Vendedor_Codigo = vendedor;
        d.Venda_Vendedor_Nome = nomevendedor;
        d.Venda_Atendente_Codigo = 1;
        d.Venda_ID1 = id1;
        d.Venda_ID2 = "KM 1000";
        d.Venda_ID3 = "GOL";
        d.Venda_ID4 = "PRATA";
        double total = 0;
        for (auto [codigo, qtde, valor, desconto] : itens) {
            v.itens.push_back({codigo, qtde, valor, desconto});
            total += qtde * valor * (1 - desconto / 100);
        }
        v.pagamentos = {{"DINHEIRO", 0, total}};
        ASSERT_EQ(testsupport::gravaVenda(db(), v), numero);
    }
};

TEST_P(RepeteVenda, TheLatestSaleOfTheIdentificationComesBackWithOneSeller) {
    db().insert("funcion", {{"codigo", 3}, {"nome", "CARLA VENDEDORA"}});
    const int oleo = produto({.ref = "OLEO", .descricao = "OLEO 5W30", .venda = 40, .marca = "LUB",
                              .similar = "S1", .qtde = 7, .custo = 20});
    const int filtro = produto({.ref = "FILTRO", .venda = 25});
    gravada(100, 7, 3, "CARLA VENDEDORA", "ABC1234", {{oleo, 1, 40, 0}});
    // The latest one; its recorded seller name is another person's (an
    // earlier name of the code): the name follows the code's employee.
    gravada(105, 8, 3, "ANA CAIXA", "ABC1234", {{oleo, 4, 40, 10}, {filtro, 1, 25, 0}, {999, 2, 5, 0}});
    gravada(110, 7, 1, "ANA CAIXA", "XYZ9999", {{filtro, 1, 25, 0}});

    EXPECT_EQ(repeteultimavenda(*venda, " ABC1234 "), ResultadoRepete::Repetida);
    EXPECT_TRUE(venda->item().ref.isEmpty());
    EXPECT_EQ(venda->Venda_Codigo_Cliente, 8);
    EXPECT_EQ(venda->Venda_Nome_Cliente, "PEDRO SOUZA");
    EXPECT_EQ(venda->Venda_Vendedor_Codigo, 3);
    EXPECT_EQ(venda->Venda_Vendedor_Nome, "CARLA VENDEDORA");
    EXPECT_EQ(venda->Venda_ID1, "ABC1234");
    EXPECT_EQ(venda->Venda_ID2, "KM 1000");
    EXPECT_EQ(venda->Venda_ID4, "PRATA");

    const auto linhas = linhasVenda();
    ASSERT_EQ(linhas.size(), 3u);
    const auto& l = linhas[0];
    EXPECT_EQ(l["codigo"].toInt(), oleo);
    EXPECT_EQ(l["ref"].toString(), "OLEO");
    EXPECT_EQ(l["numero"].toString(), "S1");
    EXPECT_EQ(l["marca"].toString(), "LUB");
    EXPECT_EQ(milesimos(l["qtde"]), 4000);
    EXPECT_EQ(centavos(l["valor"]), 4000);
    EXPECT_EQ(centavos(l["descontop"]), 1000);
    EXPECT_EQ(centavos(l["liquidou"]), 3600);
    EXPECT_EQ(centavos(l["liquido"]), 14400);
    EXPECT_EQ(centavos(l["desconto"]), 400);
    EXPECT_EQ(centavos(l["bruto"]), 16000);
    EXPECT_EQ(centavos(l["custo"]), 2000);
    EXPECT_EQ(centavos(l["estoque"]), 200);  // 7 less the 1 and the 4 the two sales took
    EXPECT_EQ(centavos(l["preco"]), 4000);
    EXPECT_EQ(l["tipo"].toInt(), 0);
    EXPECT_FALSE(l["mo"].toBool());
    for (const auto& x : linhas) {
        EXPECT_EQ(x["codigo_atendente"].toInt(), 1);
        EXPECT_EQ(x["nome_atendente"].toString(), "ANA CAIXA");
        EXPECT_EQ(x["codigo_vendedor"].toInt(), 3);
        EXPECT_EQ(x["nome_vendedor"].toString(), "CARLA VENDEDORA");
    }
    // A product gone from the catalogue comes back with what the sale kept.
    EXPECT_EQ(linhas[2]["codigo"].toInt(), 999);
    EXPECT_TRUE(linhas[2]["custo"].isNull());
    EXPECT_EQ(venda->totais().textoTotal(), "179,00");
}

TEST_P(RepeteVenda, WithoutIdentificationOrSaleNothingIsAdded) {
    EXPECT_EQ(repeteultimavenda(*venda, ""), ResultadoRepete::SemIdentificacao);
    EXPECT_EQ(repeteultimavenda(*venda, "NADA"), ResultadoRepete::NaoEncontrada);
    EXPECT_EQ(venda->Venda_ID1, "NADA");
    EXPECT_TRUE(linhasVenda().empty());
    // With Venda_ID1 already set the code field may be empty.
    gravada(100, 7, 2, "BETO GERENTE", "NADA", {{999, 1, 5, 0}});
    EXPECT_EQ(repeteultimavenda(*venda, ""), ResultadoRepete::Repetida);
    EXPECT_EQ(venda->Venda_Vendedor_Nome, "BETO GERENTE");
}

TEST_P(Comandos, TheSellerIsARegisteredEmployee) {
    EXPECT_TRUE(defineVendedor(*venda, 2));
    EXPECT_EQ(venda->Venda_Vendedor_Nome, "BETO GERENTE");
    EXPECT_FALSE(defineVendedor(*venda, 77));
    EXPECT_EQ(venda->Venda_Vendedor_Codigo, 2);
}

BALCORA_ON_BOTH_BACKENDS(Comandos);
BALCORA_ON_BOTH_BACKENDS(RepeteVenda);

}  // namespace
}  // namespace balcora::saletest
