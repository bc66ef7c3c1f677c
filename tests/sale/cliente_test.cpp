// Choosing the sale's customer: the lookup order of a typed text, what a
// chosen customer brings into the sale, the notices, the filter dialog's
// condition.

#include <deque>

#include "sale/cliente.h"
#include "vendafixture.h"

namespace balcora::saletest {
namespace {

using BuscaRoteiro = testsupport::TelasClienteRoteiro;

class Clientes : public VendaFixture {
protected:
    void SetUp() override {
        VendaFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // The same CPF and CNPJ registered once with and once without
        // punctuation, to see which form wins.
        cliente(20, "CPF SEM PONTOS", "12345678901");
        cliente(21, "CPF COM PONTOS", "987.654.321-00");
        cliente(22, "CNPJ COM PONTOS", "11.222.333/0001-81");
        cliente(23, "CNPJ SEM PONTOS", "11222333000181");
        cliente(24, "CPF REPETIDO", "123.456.789-01");
        db().update("cliente", {{"ie", "123.456.789.110"}, {"fone", "(11) 5555-0000"}}, "codigo=?", {24});
        dblocal().insert("path", {{"alerta_aniver", 0}});
    }
    void cliente(int codigo, const QString& nome, const QString& cnpj) {
        db().insert("cliente", {{"codigo", codigo}, {"nome", nome}, {"cnpj", cnpj}});
    }
    void modoAniversario(int modo) { dblocal().exec("UPDATE path SET alerta_aniver=?", {modo}); }

    BuscaRoteiro busca;
};

TEST_P(Clientes, ATypedTextFindsTheCustomerInTheLookupOrder) {
    const struct {
        QString texto;
        std::optional<int> codigo;
    } casos[] = {
        {"12345678901", 20},         // CPF: the bare digits before the punctuated form
        {"123.456.789-01", 20},      // typed with punctuation: the same order
        {"98765432100", 21},         // only the punctuated form is registered
        {" 987.654.321-00 ", 21},
        {"11222333000181", 22},      // CNPJ: the punctuated form before the bare digits
        {"11.222.333/0001-81", 22},
        {"8", 8},                    // up to 9 digits: the code
        {"000000008", 8},
        {ean("540100000007"), 7},    // a customer card
        {"5401000000070", std::nullopt},  // 13 digits with a wrong check digit: no card, no code
        {"123.456.789.110", 24},     // state registration as typed
        {"(11) 5555-0000", 24},      // phone as typed
        {"9999", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : casos) EXPECT_EQ(localizaCliente(db(), c.texto), c.codigo) << c.texto.toStdString();
}

TEST_P(Clientes, AChosenCustomerBringsRecipientSellerServiceAndOpenAmount) {
    db().insert("funcion", {{"codigo", 5}, {"nome", "CARLA REPRESENTANTE"}});
    db().insert("servicos", {{"codigo", 3}, {"descricao", "TELE ENTREGA"}, {"valor", 7.5}});
    db().update("cliente",
                {{"fantasia", "LOJA DA ESQUINA"}, {"endereco", "RUA A"}, {"numero", "10"}, {"cidade", "SANTOS"},
                 {"uf", "SP"}, {"idcidade", "3548500"}, {"email", "x@y.com"}, {"email_nfe", "NFE@Y.COM"},
                 {"codigo_representante", 5}, {"servico_codigo", 3}, {"servico_cobrar_taxa", true}},
                "codigo=?", {21});
    const QDate hoje = agora.date();
    const auto titulo = [&](double valor, QDate vencimento, bool baixado, bool anulado, double jurop, double multap) {
        db().insert("cr", {{"codigo", 21}, {"valor", valor}, {"vencimento", vencimento}, {"baixado", baixado},
                           {"anulado", anulado}, {"jurop", jurop}, {"multap", multap}});
    };
    titulo(100, hoje.addDays(20), false, false, 0, 0);
    titulo(100, hoje.addDays(-10), false, false, 3, 2);  // 1,00 interest and 2,00 fine
    titulo(500, hoje.addDays(-3), true, false, 0, 0);    // paid
    titulo(700, hoje.addDays(-3), false, true, 0, 0);    // cancelled
    db().insert("cr", {{"codigo", 21}, {"valor", 1.1}, {"vencimento", hoje}});  // flags never set

    SelecaoCliente selecao(*venda, busca, 1);
    const ResultadoCliente r = selecao.selecionacliente("98765432100");
    EXPECT_TRUE(r.escolhido);
    EXPECT_EQ(r.terminal_cliente_finalizar, 21);
    EXPECT_EQ(r.vencimentos, "204,10");
    EXPECT_EQ(venda->Venda_Codigo_Cliente, 21);
    EXPECT_EQ(venda->Venda_Nome_Cliente, "CPF COM PONTOS");
    const auto& d = venda->terminal_NFe_Destinatario;
    EXPECT_EQ(d.codigo, 21);
    EXPECT_EQ(d.cnpj, "987.654.321-00");
    EXPECT_EQ(d.fantasia, "LOJA DA ESQUINA");
    EXPECT_EQ(d.cidade, "SANTOS");
    EXPECT_EQ(d.id_cidade, 3548500);
    EXPECT_EQ(d.email, "nfe@y.com");
    EXPECT_EQ(venda->Venda_Vendedor_Codigo, 5);
    EXPECT_EQ(venda->Venda_Vendedor_Nome, "CARLA REPRESENTANTE");
    EXPECT_EQ(venda->terminal_codigo_servico, 3);
    EXPECT_EQ(venda->terminal_descricao_servico, "TELE ENTREGA");
    EXPECT_EQ(centavos(venda->terminal_valor_servico), 750);

    // Another customer without representative nor service: the service
    // goes, the seller stays, and a customer without titles shows 0,00.
    const ResultadoCliente r2 = selecao.selecionacliente("8");
    EXPECT_EQ(r2.vencimentos, "0,00");
    EXPECT_EQ(venda->terminal_codigo_servico, 0);
    EXPECT_TRUE(venda->terminal_descricao_servico.isEmpty());
    EXPECT_EQ(venda->Venda_Vendedor_Codigo, 5);
    EXPECT_EQ(venda->terminal_NFe_Destinatario.nome, "PEDRO SOUZA");
    EXPECT_EQ(venda->terminal_NFe_Destinatario.id_cidade, -1);
}

TEST_P(Clientes, NotFoundOrSearchLeftTheSaleAsItWas) {
    SelecaoCliente selecao(*venda, busca, 1);
    prompt.esperaAlerta("O cliente solicitado não foi encontrado !");
    ResultadoCliente r = selecao.selecionacliente("55566677788");
    EXPECT_FALSE(r.escolhido);
    EXPECT_EQ(r.terminal_cliente_finalizar, 1);  // the anonymous consumer
    EXPECT_TRUE(r.vencimentos.isEmpty());
    EXPECT_EQ(venda->Venda_Codigo_Cliente, 0);

    // No text: the search opens on the sale's customer.
    busca.respostas = {7, 0};
    r = selecao.selecionacliente("");
    EXPECT_TRUE(r.escolhido);
    EXPECT_EQ(venda->Venda_Nome_Cliente, "JOANA SILVA");
    r = selecao.selecionacliente("  ");
    EXPECT_FALSE(r.escolhido);  // left with Esc
    EXPECT_EQ(r.terminal_cliente_finalizar, 7);
    EXPECT_EQ(r.vencimentos, "0,00");
    EXPECT_EQ(busca.aberturas, (std::vector<int>{0, 7}));
}

TEST_P(Clientes, BirthdayNoticeFollowsTheConfiguredWindow) {
    const struct {
        int modo;
        QDate hoje, nascimento;
        QString aviso;  // empty: no notice
    } casos[] = {
        {4, {2024, 12, 20}, {1990, 1, 5}, "Aniversário do Cliente está próximo"},  // across the year's end
        {3, {2024, 12, 20}, {1990, 1, 5}, ""},
        {2, {2024, 3, 28}, {1990, 4, 3}, "Aniversário do Cliente está próximo"},   // across a month's end
        {2, {2024, 3, 28}, {1990, 4, 4}, ""},
        {1, {2024, 3, 5}, {1980, 3, 5}, "O Aniversário do cliente é hoje!"},
        {1, {2024, 3, 5}, {1980, 3, 6}, ""},
        {5, {2024, 3, 5}, {1980, 3, 5}, "O Aniversário do cliente é hoje!"},
        {5, {2024, 3, 5}, {1980, 8, 1}, "Alerta de Aniversário Sempre!"},
        {0, {2024, 3, 5}, {1980, 3, 5}, ""},
        {6, {2024, 3, 5}, {1980, 3, 5}, ""},
    };
    for (const auto& c : casos) {
        db().update("cliente", {{"dtnascim", c.nascimento}}, "codigo=?", {7});
        if (!c.aviso.isEmpty()) prompt.esperaAlerta(c.aviso);
        EXPECT_EQ(alertaaniversario(db(), prompt, 7, c.modo, c.hoje), !c.aviso.isEmpty()) << c.modo;
        prompt.verify();
    }
    EXPECT_TRUE(prompt.mostrados().contains(
        "lista: Aniversário do Cliente está próximo / Data de nascimento é: 05/01/1990 [7 - JOANA SILVA]"));
    // Without a birth date there is nothing to tell.
    EXPECT_FALSE(alertaaniversario(db(), prompt, 8, 5, {2024, 3, 5}));

    // Choosing the customer on the sale screen shows it.
    modoAniversario(1);
    db().update("cliente", {{"dtnascim", QDate(1990, 3, 5)}}, "codigo=?", {7});
    SelecaoCliente selecao(*venda, busca, 1);
    prompt.esperaAlerta("O Aniversário do cliente é hoje!");
    EXPECT_TRUE(selecao.selecionacliente("7").escolhido);
}

TEST_P(Clientes, ABlockedCustomerMarkedForTheNoticeShowsItsDataContactsAndNote) {
    db().update("cliente",
                {{"alerta", true}, {"bloqueio", true}, {"limitar", true}, {"limite", 1500}, {"fone", "3333-4444"}},
                "codigo=?", {7});
    db().insert("cliente1", {{"codigo", 7}, {"nome", "MARIA"}, {"telefone", "9999-0000"}, {"descricao", "FILHA"}});
    QStringList pedidos;
    const LeArquivo lenotas = [&](const QString& arquivo) {
        pedidos << arquivo;
        return QStringLiteral("CHEQUES DEVOLVIDOS\r\nSO A VISTA");
    };
    prompt.esperaAlerta("A T E N Ç Ã O");
    EXPECT_TRUE(alertacliente(db(), prompt, 7, lenotas));
    EXPECT_EQ(pedidos, QStringList{"obscli_7.txt"});
    const QString mostrado = prompt.mostrados().last();
    EXPECT_TRUE(mostrado.startsWith("lista: A T E N Ç Ã O / 7 - JOANA SILVA [")) << mostrado.toStdString();
    for (const char* parte : {"Limite de Crédito R$: 1.500,00", "[X] F2 - Limitar crédito", "[X] F3 - Bloquear crédito",
                              "Telefone(s): 3333-4444", "MARIA - 9999-0000 - FILHA", "  CHEQUES DEVOLVIDOS",
                              "  SO A VISTA"})
        EXPECT_TRUE(mostrado.contains(QString::fromUtf8(parte))) << parte << "\n" << mostrado.toStdString();

    // A customer not marked for it shows nothing, blocked or not.
    db().update("cliente", {{"bloqueio", true}}, "codigo=?", {8});
    EXPECT_FALSE(alertacliente(db(), prompt, 8, lenotas));
    EXPECT_FALSE(alertacliente(db(), prompt, 999, lenotas));
}

TEST_P(Clientes, FilterDialogConditionSelectsTheFilledFields) {
    db().update("cliente",
                {{"fantasia", "BAR DO ZE"}, {"contato", "ZELIA"}, {"cidade", "SANTOS"}, {"uf", "SP"},
                 {"email", "joana@casa.com"}, {"fone", "13 3333"}, {"obs", "Paga em dia"}, {"cliente", true},
                 {"fornecedor", false}},
                "codigo=?", {7});
    db().update("cliente", {{"cidade", "SANTO ANDRE"}, {"fornecedor", true}, {"pai", "JOAO 100%"}}, "codigo=?", {8});
    const auto codigos = [&](const FiltroCadastro& f) {
        const FiltroProdutos c = filtroCadastro(f);
        std::vector<int> r;
        for (const auto& l : db().select("SELECT codigo FROM cliente WHERE " + c.condicao + " ORDER BY codigo", c.params))
            r.push_back(l.at(0).toInt());
        return r;
    };
    using V = std::vector<int>;
    EXPECT_EQ(codigos({.nome = "joa"}), V{7});                    // prefix, any case
    EXPECT_EQ(codigos({.nome = "SILVA"}), V{});                   // the name only as a prefix
    EXPECT_EQ(codigos({.contato = "eli"}), V{7});                 // contains
    EXPECT_EQ(codigos({.cidade = "SANTO"}), (V{7, 8}));
    EXPECT_EQ(codigos({.cidade = "SANTO", .uf = "SP"}), V{7});   // every filled field counts
    EXPECT_EQ(codigos({.email = "CASA"}), V{7});
    EXPECT_EQ(codigos({.obs = "em dia"}), V{7});
    EXPECT_EQ(codigos({.expressao = "ZE"}), V{7});                // fantasia, contato...
    EXPECT_EQ(codigos({.expressao = "100%"}), V{8});              // "%" typed matches itself
    EXPECT_EQ(codigos({.expressao = "0%J"}), V{});
    EXPECT_EQ(codigos({.clientes = Escolha::Sim}), V{7});
    EXPECT_EQ(codigos({.clientes = Escolha::Nao}), (V{1, 8, 20, 21, 22, 23, 24}));  // NULL counts as not
    EXPECT_EQ(codigos({.fornecedores = Escolha::Sim}), V{8});
    EXPECT_EQ(codigos({.fornecedores = Escolha::Nao}).size(), 7u);
    EXPECT_EQ(codigos({}).size(), 8u);
}

BALCORA_ON_BOTH_BACKENDS(Clientes);

}  // namespace
}  // namespace balcora::saletest
