// Service orders at the counter, on both backends: an order opened by the
// register, a sale moved into it, an advance taken through the closing
// screen, the order loaded and closed as a sale by the closing screen; an
// order closed twice; the register's refusals and its combo codes; the
// order, contact and object lists.
#include <memory>

#include "closing/fechamento.h"
#include "closing/fechamentofixture.h"
#include "data/statementbatch.h"
#include "os/ordemservico.h"
#include "support/roteiro.h"
#include "support/scriptedprompt.h"

namespace balcora::closingtest {
namespace {

using testsupport::ScriptedPrompt;

// The closing's dialogs: only the payment form list is expected.
struct SoFormas : TelasFechamento {
    // Scripted answers for the payment-form list, handed out one per call; TearDown calls
    // verifica, so every queued answer must have been used.
    testsupport::Roteiro<std::optional<QString>> formas{"Formas de Pagamento"};
    std::optional<QString> buscaForma() override { return formas.proxima(); }
    // Every other dialog fails the test when called, so a closing that asks for a plan, a fee, a
    // voucher, a down payment or a date shows up as a failure.
    std::optional<int> buscaPlano() override { ADD_FAILURE(); return {}; }
    double taxa(double, double) override { ADD_FAILURE(); return 0; }
    std::optional<ValeCompras> pagamentoVale(const QString&) override { ADD_FAILURE(); return {}; }
    std::optional<std::vector<Parcela>> entrada(const Plano&, double) override { ADD_FAILURE(); return {}; }
    std::optional<QDate> data(const QString&, const QDate&) override { ADD_FAILURE(); return {}; }
};

class OrdemServico : public FechamentoFixture {
protected:
    void SetUp() override {
        FechamentoFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // Order numbers come from this counter. The first test sets it to 14 and expects order 15,
        // so a save takes the counter plus one.
        db().exec("UPDATE sistema SET OS_Numero_sequencial=0");
        // Employee 1 is the cashier named on the sale. Employee 2 is the technician that abreOrdem
        // puts in the order's funcion.
        db().insert("funcion", {{"codigo", 1}, {"nome", "ANA CAIXA"}});
        db().insert("funcion", {{"codigo", 2}, {"nome", "BETO TECNICO"}});
        // Object type 3, the one abreOrdem uses. Its id1 and id2 are the labels for the
        // identifiers, and the first test reads "IMEI" back as the object's descid2.
        db().insert("id", {{"codigo", 3}, {"descricao", "CELULAR"}, {"id1", "MARCA"}, {"id2", "IMEI"}});
        // Order type 1 has two check-list entries in chklst1, so a saved order gets two os7 rows.
        db().insert("chklst", {{"codigo", 1}, {"Descricao", "CONSERTO"}, {"id1", "DEFEITO"}});
        db().insert("chklst1", {{"codigo", 1}, {"descricao", "LIGA"}});
        db().insert("chklst1", {{"codigo", 1}, {"descricao", "TELA INTEIRA"}});
        // An order saved with situacao 0 takes code 2, the lowest of these two situations.
        db().insert("situacao", {{"codigo", 2}, {"descricao", "AGUARDANDO"}});
        db().insert("situacao", {{"codigo", 5}, {"descricao", "EM ANDAMENTO"}});
        // Customer 7's document and e-mail are written into the order's dados text, which the
        // first test checks word by word.
        db().exec("UPDATE cliente SET cnpj='123.456.789-09', email='JOANA@EXEMPLO.COM' WHERE codigo=7");
        op.pedirsenha = false;
        // The sale in progress sits on the fixture's local and shop databases. It is built after
        // the rows above and is released before the fixture's TearDown.
        venda = std::make_unique<sale::VendaAtual>(dblocal(), db(), prompt, op, sale::ConfigVenda{}, amb);
        venda->Venda_Atendente_Codigo = venda->Venda_Vendedor_Codigo = 1;
        venda->Venda_Atendente_Nome = venda->Venda_Vendedor_Nome = "ANA CAIXA";
        venda->turno_numero = 41;
        config = ConfigFechamento::doPath(dblocal());
        // The closing's configuration is read from the local path table, with employee 1 as the
        // one who opened the shift.
        config.turno_quemabriu = 1;
    }
    void TearDown() override {
        // Checks that every alert the test expected was raised and that every queued payment form
        // was taken.
        prompt.verify();
        telas.formas.verifica();
        // The sale is dropped before the fixture tears down the databases it was built on.
        venda.reset();
        FechamentoFixture::TearDown();
    }

    // An order of customer 7 for a phone, as the register saves it.
    int abreOrdem(int tipoos = 1, int situacao = 0) {
        // The order that the register's save screen would produce. It returns the saved number, or
        // 0 when the save is refused (see ASaveWithoutTypesWritesNothing).
        os::NovaOS o;
        o.data = agora.date();
        o.tipoobjeto = 3;
        // Only the first two identifiers are filled. The empty ones add nothing to dados:
        // "MOTOROLA 3569" is followed directly by the defect.
        o.id = {"MOTOROLA", "3569", "", "", ""};
        o.codigo = 7;
        o.situacao = situacao;
        o.tipoos = tipoos;
        o.idcl = {"NAO CARREGA", "", ""};
        o.funcion = 2;
        o.obs = "TROCAR CONECTOR";
        return os::salvaOS(db(), prompt, o);
    }

    // The closing screen on the sale in progress, paid in cash when
    // something is left to pay; what it recorded.
    Passo fechaVenda(int numero_os) {
        // A fresh closing for each call, so nothing carries over from an earlier advance or
        // closing.
        fecha = std::make_unique<Fechamento>(*venda, *gravacao, nullptr, config, telas, ganchos);
        fecha->ativa();
        // Recomputes the sale's totals before inicia reads them.
        venda->soma();
        Passo p = fecha->inicia(EntradaFechamento::daVenda(*venda, numero_os));
        // The closing stops at Pagamento only while a balance is left. In that case exactly the
        // balance is paid in cash, typed as the field's text.
        if (p == Passo::Pagamento) {
            telas.formas << QString("DINHEIRO");
            p = fecha->enterPagamento(textoValor(fecha->valores().saldo));
        }
        // EXPECT rather than ASSERT, so finaliza still runs and the caller checks what it returns.
        EXPECT_EQ(p, Passo::Fim);
        return fecha->finaliza();
    }

    // The closing screen of an advance of `T` in cash.
    Passo adianta(int numero, double T) {
        // The advance is taken for customer 7, the owner of every order that abreOrdem saves.
        venda->Venda_Codigo_Cliente = 7;
        venda->Venda_Nome_Cliente = "JOANA SILVA";
        fecha = std::make_unique<Fechamento>(*venda, *gravacao, nullptr, config, telas, ganchos);
        fecha->ativa();
        OperacaoPagamento o;
        // The advance carries the order number and the amount T in both the operation and the
        // entry that starts the closing.
        o.tipo = OpAdiantamentoOS;
        o.numero_os_selecionada = numero;
        EntradaFechamento e;
        e.tipo_operacao = o.tipo;
        e.valor_operacao = T;
        e.operacao = o;
        // When the closing first asks for the operation's total, T is typed there; otherwise it
        // goes straight to the payment.
        if (fecha->inicia(e) == Passo::TotalOperacao) fecha->saiTotal(textoValor(T));
        telas.formas << QString("DINHEIRO");
        EXPECT_EQ(fecha->enterPagamento(textoValor(T)), Passo::Fim);
        return fecha->finaliza();
    }

    // Dereferenced without a check, so the order must exist.
    data::Row ordem(int numero) { return *db().selectOne("SELECT * FROM os WHERE numero=?", {numero}); }

    ScriptedPrompt prompt;
    data::Operador op;
    std::unique_ptr<sale::VendaAtual> venda;
    ConfigFechamento config;
    SoFormas telas;
    GanchosFechamento ganchos;
    std::unique_ptr<Fechamento> fecha;
};

// The whole road of an order at the counter.
TEST_P(OrdemServico, OpenedFilledWithASaleAdvancedLoadedAndClosedAsASale) {
    // Counter at 14, so the next order is 15.
    db().exec("UPDATE sistema SET OS_Numero_sequencial=14");
    const int n = abreOrdem();
    ASSERT_EQ(n, 15);
    data::Row o = ordem(n);
    EXPECT_EQ(o.value("status").toString(), "O");
    EXPECT_EQ(o.value("codigo").toInt(), 7);
    EXPECT_EQ(o.value("situacao").toInt(), 2) << "no situation chosen: the first";
    EXPECT_EQ(o.value("filial").toInt(), 3);
    // Document, name, e-mail, the filled identifiers, the defect and the notes, joined by single
    // spaces.
    EXPECT_EQ(o.value("dados").toString(),
              "123.456.789-09 JOANA SILVA JOANA@EXEMPLO.COM MOTOROLA 3569 NAO CARREGA TROCAR CONECTOR");
    // One os7 row for each of the two chklst1 entries of order type 1.
    EXPECT_EQ(conta(db(), "os7"), 2);
    ASSERT_EQ(conta(db(), "objeto"), 1);
    EXPECT_EQ(db().scalar("SELECT descid2 FROM objeto").toString(), "IMEI");

    // Two products and a service moved into the order.
    const int a = produto(10), b = produto(10);
    // Parts: 2 × 10,00 = 20,00, plus 25,00 less 10% = 22,50, for 42,50. The service adds 40,00, so
    // the total is 82,50.
    item({.codigo = a, .qtde = 2, .valor = 10});
    item({.codigo = b, .qtde = 1, .valor = 25, .descontop = 10});
    item({.codigo = 77, .qtde = 1, .valor = 40, .tipo = sale::LinhaServicos});
    // The 5,00 payment is dropped with the local sale; it is not counted in the order's received
    // amount or balance.
    paga({.valor = 5});
    // Moves the local sale into order n: the local sale and its payments are left empty.
    os::lancaParaOS(db(), dblocal(), n, 1);
    EXPECT_EQ(conta(dblocal(), "venda"), 0);
    EXPECT_EQ(conta(dblocal(), "venda1"), 0);
    // Products go to os1 and services to os2.
    EXPECT_EQ(conta(db(), "os1"), 2);
    EXPECT_EQ(conta(db(), "os2"), 1);
    // The stored price of b is already net of its 10% discount.
    EXPECT_EQ(db().scalar("SELECT valor FROM os1 WHERE codigo=?", {b}).toDouble(), 22.5);
    EXPECT_EQ(db().scalar("SELECT codigomo FROM os2").toInt(), 77);
    o = ordem(n);
    EXPECT_EQ(centavos(o.value("pc")), 4250);
    EXPECT_EQ(centavos(o.value("mo")), 4000);
    EXPECT_EQ(centavos(o.value("total")), 8250);
    // Nothing has been received yet, so the balance equals the total.
    EXPECT_EQ(centavos(o.value("vl_saldo")), 8250);

    // An advance of 30,00.
    EXPECT_EQ(adianta(n, 30), Passo::Fecha);
    ASSERT_EQ(conta(db(), "os10"), 1);
    EXPECT_EQ(db().scalar("SELECT descricao FROM os10").toString(), "ADIANTAMENTO POR WQ");
    o = ordem(n);
    EXPECT_EQ(centavos(o.value("vl_recebido")), 3000);
    // 82,50 − 30,00 = 52,50 still owed.
    EXPECT_EQ(centavos(o.value("vl_saldo")), 5250);

    // Released by the back office with its payment plan, loaded and closed.
    db().exec("UPDATE os SET status_baixar=1 WHERE numero=?", {n});
    // The back office's payment plan: the whole 82,50 in cash, already marked paid.
    db().insert("os11", {{"numero", n}, {"venc", agora.date()}, {"valor", 82.5}, {"forma", "DINHEIRO"},
                         {"pgto", true}});
    EXPECT_EQ(os::ordens(db(), os::FiltroOS::ParaFechar, {}).size(), 1u);
    // Loads the order into this terminal's local sale and returns the customer, the technician and
    // whether payments came with it. It returns empty for an order that is no longer open.
    const auto c = os::carregaOS(db(), dblocal(), n, 1, "ANA CAIXA");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->cliente, 7);
    EXPECT_EQ(c->funcion, 2);
    EXPECT_TRUE(c->pagamentos);
    QList<int> tipos;
    // Every loaded line points back to order n. The two parts come back as type 0 and the service
    // as type 9.
    for (const auto& l : dblocal().select("SELECT tipo, osnro FROM venda ORDER BY tipo")) {
        tipos << l.value("tipo").toInt();
        EXPECT_EQ(l.value("osnro").toInt(), n);
    }
    EXPECT_EQ(tipos, (QList<int>{0, 0, 9}));
    // The loaded payment takes the event of the DINHEIRO form registered on the shop's database.
    EXPECT_EQ(db().scalar("SELECT evento FROM formas WHERE descricao='DINHEIRO'").toInt(),
              dblocal().scalar("SELECT evento FROM venda1").toInt());
    venda->Venda_Codigo_Cliente = 7;
    venda->Venda_Nome_Cliente = "JOANA SILVA";
    EXPECT_EQ(fechaVenda(n), Passo::Fecha);
    o = ordem(n);
    // Closing the sale marks the order "B" and links it to the recorded sale.
    EXPECT_EQ(o.value("status").toString(), "B");
    const int cupom = db().scalar("SELECT max(numero) FROM cupom").toInt();
    EXPECT_EQ(o.value("numero_cupom").toInt(), cupom);
    // The recorded sale's payments add up to the order's 82,50.
    EXPECT_EQ(centavos(db().scalar("SELECT sum(valor) FROM cupom2 WHERE numero=?", {cupom})), 8250);
    EXPECT_EQ(estoque(a), 10) << "the order's parts change no stock";
    EXPECT_TRUE(os::ordens(db(), os::FiltroOS::Todas, {}).empty()) << "a closed order is no longer listed";
    // A closed order can't be loaded again.
    EXPECT_FALSE(os::carregaOS(db(), dblocal(), n, 1, "ANA CAIXA"));
}

// Two terminals load the same order: the first to record closes it, the
// second records nothing and keeps its sale.
TEST_P(OrdemServico, AnOrderIsClosedOnlyOnce) {
    // An order holding one 60,00 service, released for closing.
    const int n = abreOrdem();
    item({.codigo = 88, .qtde = 1, .valor = 60, .tipo = sale::LinhaServicos});
    os::lancaParaOS(db(), dblocal(), n, 1);
    db().exec("UPDATE os SET status_baixar=1 WHERE numero=?", {n});

    // A second terminal with its own local database, sharing the shop's database.
    testsupport::TerminalLocal outro;
    // Both loads succeed, because neither terminal has recorded anything yet.
    ASSERT_TRUE(os::carregaOS(db(), outro.db(), n, 1, "ANA CAIXA"));
    ASSERT_TRUE(os::carregaOS(db(), dblocal(), n, 1, "ANA CAIXA"));
    EXPECT_EQ(fechaVenda(n), Passo::Fecha);
    const int vendas = conta(db(), "cupom");

    // The second terminal's recorder is called directly with fechacupom, without a closing screen,
    // to reach the point where the order is marked closed.
    GravacaoVenda segunda(db(), outro.db(), "CAIXA02", "10.0.0.6", pasta.path(), amb);
    outro.db().insert("venda1", {{"venc", agora.date()}, {"valor", 60.0}, {"saldo", 60.0}, {"forma", "DINHEIRO"},
                                 {"evento", 0}, {"pgto", true}});
    // Closing data that names the same order as loaded and pays its 60,00.
    DadosFechamento d = novosDados();
    d.numero_os_carregada = n;
    d.tipo_operacao = 4;
    d.Venda_Total_Bruto = d.vltotal = 60;
    d.identificador = 9999;
    // Recording must throw UnexpectedRowCount with the order's message; reaching the next line
    // means the order was closed twice.
    try {
        segunda.fechacupom(d);
        ADD_FAILURE() << "the order was closed twice";
    } catch (const data::UnexpectedRowCount& e) {
        EXPECT_EQ(e.message(), QString("A Ordem de Serviço %1 já foi encerrada !").arg(n));
    }
    // The refused recording added no sale to the shop's database.
    EXPECT_EQ(conta(db(), "cupom"), vendas);
    EXPECT_EQ(conta(outro.db(), "venda"), 1) << "the refused terminal keeps its sale";
}

// A sale moved into an order closed meanwhile writes nothing and stays.
TEST_P(OrdemServico, ASaleIsNotMovedIntoAClosedOrder) {
    const int n = abreOrdem();
    // Another terminal has closed the order in the meantime.
    db().exec("UPDATE os SET status='B' WHERE numero=?", {n});
    item({.codigo = produto(), .qtde = 1, .valor = 10});
    // The move throws and leaves the local sale where it was.
    EXPECT_THROW(os::lancaParaOS(db(), dblocal(), n, 1), data::UnexpectedRowCount);
    EXPECT_EQ(conta(db(), "os1"), 0);
    EXPECT_EQ(conta(dblocal(), "venda"), 1);
}

// The register refuses without object types or order types.
TEST_P(OrdemServico, ASaveWithoutTypesWritesNothing) {
    // Each pass empties one more table. On the second pass both tables are empty, yet the
    // object-type alert is the one expected, so object types are checked before order types.
    for (const char* tabela : {"chklst", "id"}) {
        db().exec(QString("DELETE FROM ") + tabela);
        // The missing-types alert comes first, then the notice that nothing was saved.
        prompt.esperaAlerta(QString(tabela) == "id" ? "Nenhum tipo de objeto cadastrado ! Acesse utilitários."
                                                    : "Nenhum tipo de OS cadastrado ! Acesse utilitários.")
            .esperaAlerta("A Ordem de Serviço não foi salva !");
        // A refused save returns 0 and writes no order, check list or object.
        EXPECT_EQ(abreOrdem(), 0) << tabela;
        // Verified on each pass, so each round's alerts are checked on their own.
        prompt.verify();
        EXPECT_EQ(conta(db(), "os"), 0);
        EXPECT_EQ(conta(db(), "os7"), 0);
        EXPECT_EQ(conta(db(), "objeto"), 0);
    }
}

// The combo boxes' entries read back to their codes whatever their width,
// and the order keeps them.
TEST_P(OrdemServico, ComboCodesPast999) {
    // Codes below 1000 are padded to three digits (7 gives "007 A"); wider codes are written in
    // full. codigoCombo reads the leading number back in every case.
    const struct {
        int codigo;
        const char* texto;
    } casos[] = {{7, "007 A"}, {999, "999 A"}, {1000, "1000 A"}, {123456, "123456 A"}};
    for (const auto& c : casos) {
        EXPECT_EQ(os::textoCombo(c.codigo, "A"), c.texto);
        EXPECT_EQ(os::codigoCombo(c.texto), c.codigo);
    }
    // Order type, check list and situation codes above 999.
    db().insert("chklst", {{"codigo", 1001}, {"Descricao", "GARANTIA"}});
    db().insert("chklst1", {{"codigo", 1001}, {"descricao", "NOTA FISCAL"}});
    db().insert("situacao", {{"codigo", 1200}, {"descricao", "ENTREGUE"}});
    const QStringList tipos = os::entradasCombo(db(), os::Lista::TiposOS);
    // Types come ordered by code, so 1 comes before 1001.
    EXPECT_EQ(tipos, (QStringList{"001 CONSERTO", "1001 GARANTIA"}));
    // The last entries of both lists are used, so the order is saved with type 1001 and situation
    // 1200.
    const int n = abreOrdem(os::codigoCombo(tipos.last()),
                            os::codigoCombo(os::entradasCombo(db(), os::Lista::Situacoes).last()));
    EXPECT_EQ(ordem(n).value("tipoos").toInt(), 1001);
    EXPECT_EQ(ordem(n).value("situacao").toInt(), 1200);
    // The check list saved is that of type 1001, whose only entry is NOTA FISCAL.
    EXPECT_EQ(db().scalar("SELECT descricao FROM os7 WHERE numero=?", {n}).toString(), "NOTA FISCAL");
}

// A customer's contact search never lists another customer's contacts, even
// when the typed words match there.
TEST_P(OrdemServico, ContactsStayWithinTheCustomer) {
    // Two contacts of customer 7 and one of customer 50 that shares a name prefix and a
    // description.
    db().insert("cliente1", {{"codigo", 7}, {"nome", "MARIA SOUZA"}, {"descricao", "COMPRAS"}});
    db().insert("cliente1", {{"codigo", 7}, {"nome", "PEDRO LIMA"}, {"descricao", "FINANCEIRO"}});
    db().insert("cliente1", {{"codigo", 50}, {"nome", "MARIA COSTA"}, {"descricao", "COMPRAS"}});
    const auto nomes = [&](std::optional<int> cliente, const QString& texto) {
        QStringList r;
        for (const auto& l : os::contatos(db(), cliente, texto)) r << l.value("nome").toString();
        return r;
    };
    // An empty text lists all of the customer's contacts, in this order.
    EXPECT_EQ(nomes(7, {}), (QStringList{"MARIA SOUZA", "PEDRO LIMA"}));
    EXPECT_EQ(nomes(7, "MAR*"), QStringList{"MARIA SOUZA"});
    // "COMPRAS*" also matches MARIA COSTA through her description, but she belongs to customer 50.
    EXPECT_EQ(nomes(7, "COMPRAS*"), QStringList{"MARIA SOUZA"}) << "a description match of customer 50";
    EXPECT_EQ(nomes(7, "FIN*"), QStringList{"PEDRO LIMA"});
    // Customer 1 has no contacts.
    EXPECT_TRUE(nomes(1, {}).isEmpty());
    // With no customer, both MARIAs are listed.
    EXPECT_EQ(nomes(std::nullopt, "MARIA*").size(), 2);
}

// The order search: open orders of the opener's filter, narrowed by typed
// words as prefixes of the order's words; objects by their identifiers.
TEST_P(OrdemServico, OrderAndObjectSearches) {
    // Three orders for the same customer and object.
    const int a = abreOrdem();
    const int b = abreOrdem();
    const int c = abreOrdem();
    db().exec("UPDATE os SET status_baixar=1 WHERE numero=?", {b});
    // A NULL status_baixar counts as not released. Replacing dados takes JOANA and TROCAR out of
    // c's words.
    db().exec("UPDATE os SET status_baixar=NULL, dados='ABCX DEFY' WHERE numero=?", {c});
    const auto numeros = [](const data::Rows& rs) {
        QList<int> r;
        for (const auto& l : rs) r << l.value("numero").toInt();
        return r;
    };
    // NaoLiberadas lists a and c; ParaFechar lists only the released b; Todas lists every open
    // order.
    EXPECT_EQ(numeros(os::ordens(db(), os::FiltroOS::NaoLiberadas, {})), (QList<int>{a, c}));
    EXPECT_EQ(numeros(os::ordens(db(), os::FiltroOS::ParaFechar, {})), QList<int>{b});
    EXPECT_EQ(numeros(os::ordens(db(), os::FiltroOS::Todas, {})), (QList<int>{a, b, c}));
    // Each typed word becomes a prefix pattern.
    EXPECT_EQ(busca::padraobusca("ABC DEF"), "ABC* DEF*");
    // "ABC*" and "DEF*" match the words ABCX and DEFY, which only c has.
    EXPECT_EQ(numeros(os::ordens(db(), os::FiltroOS::Todas, busca::padraobusca("ABC DEF"))), QList<int>{c});
    // JOANA and TROCAR are still in the dados of a and b.
    EXPECT_EQ(numeros(os::ordens(db(), os::FiltroOS::Todas, busca::padraobusca("JOANA TROC"))), (QList<int>{a, b}));

    // The same object kept once for its owner; found by any identifier.
    EXPECT_EQ(conta(db(), "objeto"), 1);
    // "TORO" falls inside the first identifier, MOTOROLA, and is found.
    EXPECT_EQ(os::objetosPorId1(db(), "TORO").size(), 1u);
    EXPECT_TRUE(os::objetosPorId1(db(), "NOKIA").empty());
    // "356*" matches the second identifier, 3569.
    EXPECT_EQ(os::objetosPorTexto(db(), "356*").size(), 1u);
    // All three orders belong to that one object.
    EXPECT_EQ(os::ordensDoObjeto(db(), "MOTOROLA").size(), 3u);
}

// Runs every TEST_P above once for each database backend.
BALCORA_ON_BOTH_BACKENDS(OrdemServico);

}  // namespace
}  // namespace balcora::closingtest
