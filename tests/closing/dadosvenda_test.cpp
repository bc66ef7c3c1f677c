// The sale-data dialog's rules over a shop's register: the anonymous
// consumer, the fiscal recipient typed by hand, lookups, the delivery
// address, and the values reaching the recording of the sale.
#include <gtest/gtest.h>

#include "closing/dadosvenda.h"
#include "fechamentofixture.h"
#include "support/ambienteteste.h"
#include "support/scriptedprompt.h"

namespace balcora::closingtest {
namespace {

// Exact alert texts. The scripted prompt compares them as they stand.
const char* const kSemCliente = "Selecione um cliente ou crie o cadastro !";
const char* const kNaoEncontrado = "O cadastro solicitado não foi encontrado !";

class DadosDaVenda : public FechamentoFixture {
protected:
    void SetUp() override {
        FechamentoFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // Customer 7, whose name is not set here, gets a full address, a document, a mixed-case
        // e-mail and service 77, so the lookups have something to bring in.
        db().insert("cliente", {{"codigo", 1}, {"nome", "CONSUMIDOR"}});
        db().update("cliente",
                    {{"endereco", "RUA DAS ACACIAS"}, {"numero", "12"}, {"complemento", "AP 3"},
                     {"bairro", "CENTRO"}, {"cep", "96010-000"}, {"cidade", "PELOTAS"}, {"uf", "RS"},
                     {"fone", "5332221000"}, {"cnpj", "529.982.247-25"}, {"email_nfe", "Joana@X.COM"},
                     {"im", "998"}, {"servico_codigo", 77}, {"servico_cobrar_taxa", true}},
                    "codigo=?", {7});
        db().insert("servicos", {{"codigo", 77}, {"descricao", "TAXA DE ENTREGA"}, {"valor", 10.0}});
        db().insert("funcion", {{"codigo", 1}, {"nome", "ANA CAIXA"}});
        db().insert("funcion", {{"codigo", 4}, {"nome", "BETO VENDAS"}});
        // This city row is what a typed city and state resolve to for the fiscal recipient's
        // id_cidade.
        db().insert("cidades", {{"id", "4314407"}, {"uf", "RS"}, {"cidade", "PELOTAS"}});
        venda = std::make_unique<sale::VendaAtual>(dblocal(), db(), prompt, op, sale::ConfigVenda{}, amb);
        venda->Venda_Vendedor_Codigo = 1;
        venda->Venda_Vendedor_Nome = "ANA CAIXA";
    }
    // The dialog logic is released before the sale it was built on, then the base fixture.
    void TearDown() override {
        logica.reset();
        venda.reset();
        FechamentoFixture::TearDown();
    }
    // Replaces any earlier dialog with a new one on the same sale, starting from the anonymous
    // consumer 1. Lookup callbacks are empty unless given.
    DadosVenda& abre(PesquisasDadosVenda p = {}) {
        logica = std::make_unique<DadosVenda>(*venda, Consumidor{1, "CONSUMIDOR"}, std::move(p));
        return *logica;
    }

    testsupport::ScriptedPrompt prompt;
    data::Operador op;
    testsupport::AmbienteTeste amb;
    std::unique_ptr<sale::VendaAtual> venda;
    std::unique_ptr<DadosVenda> logica;
};

TEST_P(DadosDaVenda, TheAnonymousConsumerMustBeReplacedByACustomer) {
    DadosVenda& d = abre();
    // The sale holds consumer 1, yet the code field starts empty. The seller field shows the
    // sale's seller code.
    EXPECT_EQ(d.ativa(), FocoDados::Codigo);
    EXPECT_EQ(venda->Venda_Codigo_Cliente, 1);
    EXPECT_EQ(venda->Venda_Nome_Cliente, "CONSUMIDOR");
    EXPECT_TRUE(d.campos().codigo.isEmpty());
    EXPECT_EQ(d.legendaId(0), "PLACA");
    EXPECT_EQ(d.campos().func, "1");

    d.campos().id[0] = "abc1234";
    prompt.esperaAlerta(kSemCliente);
    FocoDados foco{};
    // OK fails with focus back on the code field, because the anonymous consumer is not accepted.
    EXPECT_FALSE(d.ok(foco));
    EXPECT_EQ(foco, FocoDados::Codigo);
    // What OK writes before asking stays written; the customer does not change.
    EXPECT_EQ(venda->Venda_ID1, "ABC1234");
    EXPECT_EQ(venda->Venda_Codigo_Cliente, 1);
}

// With no code, the typed name, document and city only fill the fiscal recipient. The name is
// uppercased and the city code is looked up. OK still fails and the sale's customer stays 1.
TEST_P(DadosDaVenda, ANameAndADocumentWithoutCodeBecomeTheRecipient) {
    DadosVenda& d = abre();
    d.ativa();
    d.campos().nome = "pedro souza";
    d.campos().cnpj = "529.982.247-25";
    d.campos().cidade = "PELOTAS";
    d.campos().uf = "RS";
    prompt.esperaAlerta(kSemCliente);
    FocoDados foco{};
    EXPECT_FALSE(d.ok(foco));
    const link::TCadastro_cliente& r = venda->terminal_NFe_Destinatario;
    EXPECT_EQ(r.codigo, 0);
    EXPECT_EQ(r.nome, "PEDRO SOUZA");
    EXPECT_EQ(r.cnpj, "529.982.247-25");
    EXPECT_EQ(r.id_cidade, 4314407);
    EXPECT_EQ(venda->Venda_Codigo_Cliente, 1);
}

// A document typed by hand with wrong check digits is refused before
// anything is written; the register's own document is taken as it is.
TEST_P(DadosDaVenda, AnInvalidTypedDocumentIsRefused) {
    DadosVenda& d = abre();
    d.ativa();
    d.campos().codigo = "7";
    ASSERT_EQ(d.enterCodigo(), FocoDados::Ok);
    d.campos().cnpj = "529.982.247-24";
    d.campos().id[0] = "X";
    prompt.esperaAlerta("O CPF / CNPJ informado não é válido !");
    FocoDados foco{};
    // Unlike the anonymous-consumer case, a bad document stops OK before the identifier or
    // recipient is written. It sounds one beep and sends focus to the document field.
    EXPECT_FALSE(d.ok(foco));
    EXPECT_EQ(foco, FocoDados::Cnpj);
    EXPECT_EQ(venda->terminal_NFe_Destinatario, link::TCadastro_cliente{});
    EXPECT_TRUE(venda->Venda_ID1.isEmpty());
    EXPECT_EQ(prompt.beeps(), 1);
}

TEST_P(DadosDaVenda, ACustomerFoundBringsItsDataAndItsService) {
    DadosVenda& d = abre();
    d.ativa();
    d.campos().codigo = "7";
    EXPECT_EQ(d.enterCodigo(), FocoDados::Ok);
    EXPECT_EQ(d.campos().nome, "JOANA SILVA");
    // The e-mail is lowercased, and the service value is shown with a comma and two decimals.
    EXPECT_EQ(d.campos().email, "joana@x.com");
    EXPECT_EQ(d.campos().serv, "77");
    EXPECT_EQ(d.campos().descricaoserv, "TAXA DE ENTREGA");
    EXPECT_EQ(d.campos().valorserv, "10,00");

    // F7: the customer's address is the delivery address.
    d.carregaEndereco();
    // The street is built as "street, number complement", the city as "city state", and the phone
    // goes into the delivery note.
    EXPECT_EQ(d.campos().enderecoentrega, "RUA DAS ACACIAS, 12 AP 3");
    EXPECT_EQ(d.campos().bairroentrega, "CENTRO");
    EXPECT_EQ(d.campos().cidadeentrega, "PELOTAS RS");
    EXPECT_EQ(d.campos().obsentrega, "5332221000");

    FocoDados foco{};
    ASSERT_TRUE(d.ok(foco));
    EXPECT_EQ(venda->Venda_Codigo_Cliente, 7);
    EXPECT_EQ(venda->Venda_Nome_Cliente, "JOANA SILVA");
    // The customer's complement lands on the current item. The service value is compared in cents
    // to avoid exact floating-point equality.
    EXPECT_EQ(venda->item().Venda_Produto_complementos, "AP 3");
    EXPECT_EQ(venda->terminal_NFe_Destinatario.im, "998");
    EXPECT_EQ(venda->terminal_NFe_Destinatario.email, "joana@x.com");
    EXPECT_EQ(venda->terminal_codigo_servico, 77);
    EXPECT_EQ(qRound64(venda->terminal_valor_servico * 100), 1000);
    EXPECT_EQ(venda->enderecoentrega, "RUA DAS ACACIAS, 12 AP 3");

    // Reopened, the dialog shows the sale as it now stands.
    DadosVenda& outra = abre();
    // Reopened on a sale that now has customer 7, the dialog opens with focus on OK and shows the
    // saved code and service.
    EXPECT_EQ(outra.ativa(), FocoDados::Ok);
    EXPECT_EQ(outra.campos().codigo, "7");
    EXPECT_EQ(outra.campos().serv, "77");
}

TEST_P(DadosDaVenda, LookupsThatFindNothing) {
    int listas = 0;
    PesquisasDadosVenda listas_;
    listas_.funcionarios = [&] { ++listas; return 4; };
    listas_.servicos = [&] { ++listas; return 0; };
    DadosVenda& d = abre(listas_);
    d.ativa();

    // Customer: not found clears code and name; empty Enter without a search.
    d.campos().codigo = "999";
    d.campos().nome = "X";
    prompt.esperaAlerta(kNaoEncontrado);
    EXPECT_EQ(d.enterCodigo(), FocoDados::Codigo);
    EXPECT_TRUE(d.campos().codigo.isEmpty() && d.campos().nome.isEmpty());
    EXPECT_EQ(d.enterCodigo(), FocoDados::Codigo);

    // Seller: not found; empty opens the employee list.
    d.campos().func = "55";
    prompt.esperaAlerta(kNaoEncontrado);
    EXPECT_EQ(d.enterFuncionario(), FocoDados::Funcionario);
    EXPECT_TRUE(d.campos().func.isEmpty());
    // An empty seller code calls the employee list. Its choice fills code and name and moves focus
    // on.
    EXPECT_EQ(d.enterFuncionario(), FocoDados::Proximo);
    EXPECT_EQ(d.campos().func, "4");
    EXPECT_EQ(d.campos().nomefunc, "BETO VENDAS");

    // Service: "0" opens the search (nothing chosen clears it), a code not
    // found clears it, a code found selects its value.
    d.campos().serv = "0";
    // "0" calls the service search. With nothing chosen, focus stays on the service.
    EXPECT_EQ(d.enterServico(), FocoDados::Servico);
    d.campos().serv = "78";
    prompt.esperaAlerta(kNaoEncontrado);
    EXPECT_EQ(d.enterServico(), FocoDados::Servico);
    EXPECT_TRUE(d.campos().serv.isEmpty());
    // A service not found clears the code and resets the value to zero.
    EXPECT_EQ(d.campos().valorserv, "0,00");
    d.campos().serv = "77";
    EXPECT_EQ(d.enterServico(), FocoDados::ValorServico);
    // One call each: the customer lookups above never reach either picker.
    EXPECT_EQ(listas, 2);

    // A customer code typed without Enter is checked by OK.
    d.campos().codigo = "998";
    prompt.esperaAlerta(kNaoEncontrado);
    FocoDados foco{};
    EXPECT_FALSE(d.ok(foco));
    EXPECT_EQ(foco, FocoDados::Codigo);
    // Service 77 was chosen by Enter but is not written to the sale, since OK failed.
    EXPECT_TRUE(venda->Venda_ID1.isEmpty() && venda->terminal_codigo_servico == 0);
}

TEST_P(DadosDaVenda, ThePostalCodeSearchFillsTheAddress) {
    PesquisasDadosVenda p;
    QString pedido;
    p.cep = [&pedido](const QString& cep, const QString& uf) {
        pedido = cep + "/" + uf;
        link::TEndereco e;
        e.definido = true;
        e.cep = "96015-560";
        e.logradouro = "Rua Gonçalves Chaves";
        e.bairro = "Centro";
        e.cidade = "Pelotas";
        e.uf = "rs";
        return std::optional(e);
    };
    DadosVenda& d = abre(p);
    d.ativa();
    d.campos().cep = "96015560 ";
    d.campos().uf = "RS";
    EXPECT_EQ(d.consultaEndereco(), FocoDados::Numero);
    // The search gets the typed postal code without its trailing space and not reformatted. The
    // returned street and state come back uppercased.
    EXPECT_EQ(pedido, "96015560/RS");  // the search starts from what was typed
    EXPECT_EQ(d.campos().endereco, QString::fromUtf8("RUA GONÇALVES CHAVES"));
    EXPECT_EQ(d.campos().uf, "RS");
    d.campos().numero = "10";
    // With the number still empty, focus goes to the number. Once it is filled, the same call
    // lands on OK.
    EXPECT_EQ(d.consultaEndereco(), FocoDados::Ok);
}

// What the dialog wrote is recorded with the sale, and a new sale starts
// without it.
TEST_P(DadosDaVenda, TheValuesReachTheRecordingAndANewSaleClearsThem) {
    DadosVenda& d = abre();
    d.ativa();
    d.campos().codigo = "7";
    d.enterCodigo();
    d.carregaEndereco();
    d.campos().id[0] = "IPX1234";
    d.campos().id[1] = "120000";
    d.campos().func = "4";
    FocoDados foco{};
    ASSERT_TRUE(d.ok(foco));
    EXPECT_EQ(venda->Venda_Vendedor_Codigo, 4);
    EXPECT_EQ(venda->Venda_Vendedor_Nome, "BETO VENDAS");

    const int p = produto();
    item({.codigo = p, .qtde = 1, .valor = 20});
    venda->soma();
    dados = DadosFechamento::daVenda(*venda);
    // The total is the 20,00 item plus the 10,00 service, which the 30,00 payment covers exactly.
    dados.vltotal += venda->terminal_valor_servico;
    paga({.valor = 30});
    const VendaGravada g = grava();

    // The identifiers and the caption go to cupom9, the delivery address to cupom10, the service
    // to cupom3 under its code, and the customer and seller to cupom.
    const auto id = db().selectOne("SELECT id1, id2, descricao_id1 FROM cupom9 WHERE numero=?", {g.numero});
    ASSERT_TRUE(id.has_value());
    EXPECT_EQ(id->at(0).toString(), "IPX1234");
    EXPECT_EQ(id->at(1).toString(), "120000");
    EXPECT_EQ(id->at(2).toString(), "PLACA");
    EXPECT_EQ(db().scalar("SELECT enderecoentrega FROM cupom10 WHERE numero=?", {g.numero}).toString(),
              "RUA DAS ACACIAS, 12 AP 3");
    EXPECT_EQ(centavos(db().scalar("SELECT valor FROM cupom3 WHERE numero=? AND codigo=77", {g.numero})),
              1000);
    const auto c = db().selectOne("SELECT codigo, vendedor FROM cupom WHERE numero=?", {g.numero});
    EXPECT_EQ(c->at(0).toInt(), 7);
    EXPECT_EQ(c->at(1).toInt(), 4);

    // Clearing the sale data drops the customer, recipient, identifiers, address and service, but
    // keeps the seller chosen in the dialog.
    venda->limpaDadosVenda();
    EXPECT_EQ(venda->Venda_Codigo_Cliente, 0);
    EXPECT_EQ(venda->terminal_NFe_Destinatario, link::TCadastro_cliente{});
    EXPECT_TRUE(venda->Venda_ID1.isEmpty() && venda->enderecoentrega.isEmpty());
    EXPECT_EQ(venda->terminal_codigo_servico, 0);
    EXPECT_EQ(venda->Venda_Vendedor_Codigo, 4);
}

BALCORA_ON_BOTH_BACKENDS(DadosDaVenda);

}  // namespace
}  // namespace balcora::closingtest
