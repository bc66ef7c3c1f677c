// Pre-sales and quotes between terminals: stored on one, conferred,
// loaded and closed on another; two terminals after the same record; a
// store that fails; quotes numbered across terminals; goods held by open
// records never taken or given back twice.

#include <QTemporaryDir>

#include "closing/fechamento.h"
#include "closing/fechamentofixture.h"
#include "data/textos.h"
#include "data/transaction.h"
#include "data/valores.h"
#include "presale/conferencia.h"
#include "presale/documentos.h"
#include "presale/prevenda.h"
#include "support/roteiro.h"
#include "support/scriptedprompt.h"

namespace balcora::presaletest {
namespace {

using namespace balcora::presale;
using closing::ParametrosPreVenda;
using testsupport::ScriptedPrompt;

// The closing's dialogs: only the payment-form list is used here.
struct TelasFormas : closing::TelasFechamento {
    // The same payment-form script as in the order tests, but here every other dialog declines
    // with an empty answer instead of failing the test.
    testsupport::Roteiro<std::optional<QString>> formas{"Formas de Pagamento"};
    std::optional<QString> buscaForma() override { return formas.proxima(); }
    std::optional<int> buscaPlano() override { return std::nullopt; }
    double taxa(double, double) override { return 0; }
    std::optional<closing::ValeCompras> pagamentoVale(const QString&) override { return std::nullopt; }
    std::optional<std::vector<closing::Parcela>> entrada(const closing::Plano&, double) override {
        return std::nullopt;
    }
    std::optional<QDate> data(const QString&, const QDate&) override { return std::nullopt; }
};

// One terminal: its own local database and sale, its own connection to
// the shop's database.
struct Caixa {
    // Members are built in declaration order, so prompt and op exist before venda uses them, and
    // venda exists before pre and gravacao.
    Caixa(data::Database& banco, data::Database& local, platform::Ambiente& amb, const QString& pasta)
        : venda(local, banco, prompt, op, sale::ConfigVenda{}, amb),
          pre(venda, amb, pasta, ConfigPreVenda::doPath(local)),
          gravacao(banco, local, "CAIXA", "10.0.0.9", pasta, amb) {
        // Set in the body, after venda has been built with op.
        op.pedirsenha = false;
        op.Venda_Atendente_Codigo = op.quem = op.quemfez = 1;
        venda.Venda_Atendente_Codigo = venda.Venda_Vendedor_Codigo = 1;
        venda.Venda_Atendente_Nome = venda.Venda_Vendedor_Nome = "ANA CAIXA";
        venda.turno_numero = 41;
    }
    // The product `codigo` entered at the counter, `qtde` of it.
    void vende(int codigo, double qtde) {
        // The product row is read from the shop's database through the sale.
        const auto p = venda.banco().selectOne("SELECT * FROM produtos WHERE codigo = ?", {codigo});
        ASSERT_TRUE(p);
        // The counter's steps for an item: take the product, type the quantity, leave the field,
        // then add it. The add must be recorded.
        venda.tomaProduto(*p);
        venda.digitaQuantidade(QString::number(qtde));
        venda.saiCampo(sale::Campo::Quantidade);
        ASSERT_EQ(venda.adicionaItem(), sale::Adicao::Gravada);
    }
    // F5 … F12 paid in cash: the number of the recorded sale.
    int fechaEmDinheiro() {
        TelasFormas telas;
        closing::ConfigFechamento config = closing::ConfigFechamento::doPath(venda.dblocal());
        // terminal_consumidor is set to 1 before the closing is built on this terminal's sale and
        // recorder.
        config.terminal_consumidor = 1;
        closing::Fechamento f(venda, gravacao, nullptr, config, telas);
        f.ativa();
        // The whole total is paid in cash in one entry, so the closing can finish.
        f.inicia(closing::EntradaFechamento::daVenda(venda));
        telas.formas << std::optional<QString>("DINHEIRO");
        f.enterPagamento(data::Valor2d(f.valores().total));
        EXPECT_EQ(f.finaliza(), closing::Passo::Fecha);
        telas.formas.verifica();
        // The number of the sale that was just recorded.
        return f.ultimaVenda();
    }
    // Lines of the local sale. A store, a load or an approved conference moves them, so 0 means
    // the sale was handed over.
    int linhas() { return venda.dblocal().scalar("SELECT count(*) FROM venda").toInt(); }

    ScriptedPrompt prompt;
    data::Operador op;
    sale::VendaAtual venda;
    PreVendas pre;
    closing::GravacaoVenda gravacao;
};

// Two terminals, A and B, on one shop database through two connections, each with its own local
// database and folder.
class PreVendas_ : public closingtest::FechamentoFixture {
protected:
    void SetUp() override {
        FechamentoFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // With this flag, a stored pre-sale holds its goods out of stock. B's path row gets the
        // same flag, plus DINHEIRO as the change form.
        dblocal().exec("UPDATE path SET WQ_baixarestoqueprevenda = ?", {true});
        localB.db().insert("path", {{"WQ_formatroco", "DINHEIRO"}, {"WQ_baixarestoqueprevenda", true}});
        // Each employee has an EAN-13 badge. Only employee 2 gets 216, the permission the
        // conference test requires of a checker.
        loja().funcionario(1, "ANA CAIXA", {{"id", ean("560000000001")}})
            .funcionario(2, "CARLOS CONFERENTE", {{"id", ean("560000000002")}}, {216})
            .funcionario(3, "DINO SEM ACESSO", {{"id", ean("560000000003")}})
            .cliente(1, "CONSUMIDOR");
        // A second connection to the same scratch database, used by B.
        bancoB = scratch().openAnother();
        a = std::make_unique<Caixa>(db(), dblocal(), amb, pasta.path());
        b = std::make_unique<Caixa>(*bancoB, localB.db(), amb, pastaB.path());
    }
    void TearDown() override {
        // The terminals go first, since B is built on *bancoB.
        a.reset();
        b.reset();
        bancoB.reset();
        FechamentoFixture::TearDown();
    }
    // Twelve digits followed by their check digit.
    static QString ean(const QString& doze) { return doze + data::digitoEAN13(doze); }
    QString status(int numero) { return db().scalar("SELECT status FROM pre WHERE numero = ?", {numero}).toString(); }

    testsupport::TerminalLocal localB;
    QTemporaryDir pastaB;
    std::unique_ptr<data::Database> bancoB;
    std::unique_ptr<Caixa> a, b;
};

TEST_P(PreVendas_, StoredOnAConferredLoadedAndClosedOnBCarriesTheConferenceAndMovesStockOnce) {
    const int p1 = produto(10), p2 = produto(10);
    // Four units in all: vlbruto 40,00 and 3 + 1 units held.
    a->vende(p1, 3);
    a->vende(p2, 1);
    a->venda.Venda_Codigo_Cliente = 7;
    a->venda.Venda_Nome_Cliente = "JOANA SILVA";
    // Storing empties A's local sale and returns the pre-sale's number.
    const int n = a->pre.gravaprevenda({});
    EXPECT_EQ(n, 1001);  // the movement counter
    EXPECT_EQ(a->linhas(), 0);
    const auto pre = db().selectOne("SELECT * FROM pre WHERE numero = ?", {n});
    ASSERT_TRUE(pre);
    // The code printed for a pre-sale, stored in both identificador and id.
    const QString id = identificadorPreVenda(n);
    EXPECT_EQ(pre->value("identificador").toString(), id);
    EXPECT_EQ(pre->value("id").toString(), id);
    EXPECT_EQ(pre->value("nome_cliente").toString(), "JOANA SILVA");
    EXPECT_EQ(centavos(pre->value("vlbruto")), 4000);
    EXPECT_EQ(estoque(p1), 7);  // held while the pre-sale is open
    EXPECT_EQ(estoque(p2), 9);

    // The checker counts the goods on A and scans his badge and the code.
    a->vende(p1, 3);
    a->vende(p2, 1);
    Conferencia conf(a->venda);
    // A minute later, so the conference time (10:31:15) differs from the pre-sale's time
    // (10:30:15).
    agora = agora.addSecs(60);
    // The badge only identifies the checker.
    EXPECT_EQ(conf.enter(ean("560000000002")), Conferencia::Resultado::Nada);
    // The code loads the pre-sale; the count matches, so it is approved and A's counted lines are
    // cleared.
    EXPECT_EQ(conf.enter(id), Conferencia::Resultado::Aprovada);
    EXPECT_EQ(a->linhas(), 0);

    // B scans the printed code: the pre-sale is B's, its goods back in stock.
    EXPECT_EQ(b->pre.carregaprevenda(id), Carga::Carregada);
    EXPECT_EQ(status(n), "B");
    EXPECT_EQ(b->linhas(), 2);
    EXPECT_EQ(estoque(p1), 10);
    EXPECT_EQ(b->venda.Venda_Codigo_Cliente, 7);
    EXPECT_EQ(centavos(b->venda.totais().total), 4000);

    // B's sale records the checker, the conference time and the pre-sale's date and time in
    // cupom8.
    const int venda = b->fechaEmDinheiro();
    ASSERT_GT(venda, 0);
    const auto c8 = db().selectOne("SELECT * FROM cupom8 WHERE numero = ?", {venda});
    ASSERT_TRUE(c8);
    EXPECT_EQ(c8->value("Conferente").toInt(), 2);
    EXPECT_EQ(c8->value("data_conferencia").toDate(), agora.date());
    EXPECT_EQ(c8->value("hora_conferencia").toTime(), QTime(10, 31, 15));
    EXPECT_EQ(c8->value("data_prevenda").toDate(), pre->value("data").toDate());
    EXPECT_EQ(c8->value("hora_prevenda").toTime(), QTime(10, 30, 15));
    EXPECT_EQ(status(n), "B");
    EXPECT_EQ(estoque(p1), 7);  // once, by the sale
    EXPECT_EQ(estoque(p2), 9);
    EXPECT_EQ(b->venda.prevenda.Venda_Prevenda_Carregada_Numero, 0);  // the next sale starts clean
}

TEST_P(PreVendas_, OfTwoTerminalsLoadingTheSamePreSaleExactlyOneGetsIt) {
    const int p1 = produto(10);
    a->vende(p1, 4);
    const int n = a->pre.gravaprevenda({});
    ASSERT_EQ(estoque(p1), 6);
    // A takes the pre-sale first; B is told it has already been taken and loads nothing.
    const Carga ca = a->pre.carregaprevendanro(QString::number(n), Marca::Tomada);
    const Carga cb = b->pre.carregaprevendanro(QString::number(n), Marca::Tomada);
    EXPECT_EQ(ca, Carga::Carregada);
    EXPECT_EQ(cb, Carga::JaTomada);
    EXPECT_EQ(a->linhas(), 1);
    EXPECT_EQ(b->linhas(), 0);
    EXPECT_EQ(estoque(p1), 10);  // given back once
    // Loading again after an authorisation (the search screen asked) is allowed.
    EXPECT_EQ(b->pre.carregaprevendanro(QString::number(n), Marca::Tomada, true), Carga::Carregada);
    EXPECT_EQ(estoque(p1), 10);
}

TEST_P(PreVendas_, AFailedStoreKeepsTheLocalSaleAndStoresNothing) {
    const int p1 = produto(10);
    a->vende(p1, 2);
    // The hook adds a statement that fails to the store's batch, so the whole batch fails.
    a->pre.antesDeGravar = [](data::StatementBatch& lote) { lote.add("INSERT INTO tabela_que_nao_existe VALUES (1)"); };
    EXPECT_THROW(a->pre.gravaprevenda({}), data::DatabaseError);
    EXPECT_THROW(a->pre.gravaorcamento({}), data::DatabaseError);
    // The local line is kept, and neither the record, its lines nor the stock changed.
    EXPECT_EQ(a->linhas(), 1);
    EXPECT_EQ(conta(db(), "pre"), 0);
    EXPECT_EQ(conta(db(), "pre1"), 0);
    EXPECT_EQ(estoque(p1), 10);
}

TEST_P(PreVendas_, QuotesOfTwoTerminalsGetDistinctNumbersAndAPrintedQuoteBecomesASale) {
    const int p1 = produto(10);
    a->vende(p1, 2);
    a->venda.Venda_Codigo_Cliente = 7;
    a->venda.Venda_Nome_Cliente = "JOANA SILVA";
    // The note is printed as the quote's last line.
    const int qa = a->pre.gravaorcamento({}, "VALIDO POR 5 DIAS");
    b->vende(p1, 1);
    // A quote with no customer chosen is stored under customer 1, CONSUMIDOR.
    const int qb = b->pre.gravaorcamento({});
    EXPECT_NE(qa, qb);
    const auto ra = db().selectOne("SELECT * FROM pre WHERE numero = ?", {qa});
    const auto rb = db().selectOne("SELECT * FROM pre WHERE numero = ?", {qb});
    EXPECT_NE(ra->value("identificador"), rb->value("identificador"));
    // A quote is stored with status "O".
    EXPECT_EQ(ra->value("status").toString(), "O");
    EXPECT_EQ(ra->value("codigo").toInt(), 7);
    EXPECT_EQ(ra->value("nome_cliente").toString(), "JOANA SILVA");
    EXPECT_EQ(rb->value("codigo").toInt(), 1);
    EXPECT_EQ(rb->value("nome_cliente").toString(), "CONSUMIDOR");

    // Labels for the four extra identifier fields, passed to the record loader.
    const QString idpdv[4] = {"PLACA", "KM", "FROTA", "MOTORISTA"};
    const auto registro = carregaRegistro(db(), qa, idpdv);
    ASSERT_TRUE(registro);
    const QStringList doc = documentoOrcamento(*registro, printing::ModeloImpressora{});
    EXPECT_TRUE(doc.contains("    * * *       O R C A M E N T O       * * *   "));
    EXPECT_TRUE(doc.contains("Cliente...:7 JOANA SILVA"));
    // 2 × 10,00.
    EXPECT_TRUE(doc.contains(" Total          ---> 20,00"));
    EXPECT_EQ(doc.last(), "VALIDO POR 5 DIAS");

    // 2 + 1 units held by the two quotes: 10 − 3 = 7.
    EXPECT_EQ(estoque(p1), 7);  // both quotes hold their goods
    // Loading a quote marks it "P" and gives back only its own 2 units, so the stock goes from 7
    // to 9. The sale then takes them again.
    EXPECT_EQ(b->pre.carregaprevendanro(QString::number(qa), Marca::Orcamento), Carga::Carregada);
    EXPECT_EQ(status(qa), "P");
    EXPECT_EQ(b->linhas(), 1);
    EXPECT_EQ(estoque(p1), 9);
    const int venda = b->fechaEmDinheiro();
    ASSERT_GT(venda, 0);
    EXPECT_EQ(centavos(db().scalar("SELECT total FROM cupom WHERE numero = ?", {venda})), 2000);
    EXPECT_EQ(estoque(p1), 7);
}


TEST_P(PreVendas_, HeldGoodsMoveOnceWhateverTheOrderOfLimparF6AndDeletion) {
    const int p1 = produto(10);
    a->vende(p1, 4);
    const int n = a->pre.gravaprevenda({});
    // reabre runs inside a committed transaction, the way the screen's Limpar does.
    const auto limpar = [&] {
        data::Transaction t(db());
        a->pre.reabre(db(), n);
        t.commit();
    };
    // Each step: what it does, what it should return, and the status and stock that must follow.
    struct Passo {
        const char* nome;
        std::function<bool()> faz;
        bool mudou;
        const char* status;
        double estoque;
    };
    // Stock moves only when the record goes between open "A" (6) and closed "B" (10). Repeating a
    // step moves nothing; F6 then returns false, while Limpar still returns true. Deleting gives
    // the goods back and leaves no status.
    const std::vector<Passo> passos{
        {"load", [&] { return a->pre.carregaprevendanro(QString::number(n), Marca::Tomada) == Carga::Carregada; }, true, "B", 10},
        {"Limpar", [&] { limpar(); return true; }, true, "A", 6},
        {"Limpar again", [&] { limpar(); return true; }, true, "A", 6},
        {"F6 closes", [&] { return a->pre.desativa(n); }, true, "B", 10},
        {"F6 closes again", [&] { return a->pre.desativa(n); }, false, "B", 10},
        {"F6 reopens", [&] { return a->pre.reativa(n); }, true, "A", 6},
        {"F6 reopens again", [&] { return a->pre.reativa(n); }, false, "A", 6},
        {"DEL", [&] { return a->pre.exclui(n); }, true, "", 10},
    };
    for (const Passo& p : passos) {
        SCOPED_TRACE(p.nome);
        EXPECT_EQ(p.faz(), p.mudou);
        EXPECT_EQ(status(n), p.status);
        EXPECT_EQ(estoque(p1), p.estoque);
    }
    // Deleting also removes the record's lines.
    EXPECT_EQ(conta(db(), "pre1"), 0);
}

TEST_P(PreVendas_, AQuoteUnderAnOpenPreSalesIdentifierJoinsItAndReplacesItsPayments) {
    const int p1 = produto(10), p2 = produto(10);
    a->vende(p1, 1);
    paga({.valor = 10});
    // A pre-sale under identifier MESA5 with A's 10,00 payment.
    const int n = a->pre.gravaprevenda({"MESA5", true, 0, 0});
    EXPECT_EQ(conta(db(), "pre2"), 1);
    b->vende(p2, 2);
    b->venda.dblocal().insert("venda1", {{"forma", "CARTAO"}, {"evento", 2}, {"valor", 20.0}, {"pgto", true}});
    // B's quote under the same open identifier returns the existing number instead of a new
    // record.
    EXPECT_EQ(b->pre.gravaorcamento({"MESA5", true, 0, 0}), n);
    EXPECT_EQ(conta(db(), "pre"), 1);
    // One line from A and one from B.
    EXPECT_EQ(db().scalar("SELECT count(*) FROM pre1 WHERE nropre = ?", {n}).toInt(), 2);
    // B's card payment replaces A's cash payment rather than being added to it.
    const auto pg = db().select("SELECT forma FROM pre2 WHERE nropre = ?", {n});
    ASSERT_EQ(pg.size(), 1u);
    EXPECT_EQ(pg[0].value("forma").toString(), "CARTAO");
    EXPECT_TRUE(db().scalar("SELECT status FROM pre WHERE numero = ?", {n}).isNull());
    // 10,00 from A plus 2 × 10,00 from B.
    EXPECT_EQ(centavos(db().scalar("SELECT vlbruto FROM pre WHERE numero = ?", {n})), 3000);
    // Under a new identifier the quote is a pre-sale of its own, status "C".
    b->vende(p2, 1);
    // A new identifier gives a record of its own, with status "C".
    const int c = b->pre.gravaorcamento({"MESA6", false, 0, 0});
    EXPECT_NE(c, n);
    EXPECT_EQ(status(c), "C");
    // 2 + 1 units of p2 held.
    EXPECT_EQ(estoque(p2), 7);
}

TEST_P(PreVendas_, AConferenceApprovesOnlyAMatchingOpenPreSaleCheckedByAnEmployeeWith216) {
    const int p1 = produto(10);
    a->vende(p1, 2);
    const int n = a->pre.gravaprevenda({});
    const QString id = identificadorPreVenda(n);

    // One unit counted against the two stored.
    a->vende(p1, 1);  // one short
    {
        Conferencia c(a->venda);
        // Employee 3 lacks 216, so the badge is refused and no checker is identified.
        a->prompt.esperaAlerta("Conferente não encontrado para realizar a operação !");
        EXPECT_EQ(c.enter(ean("560000000003")), Conferencia::Resultado::Nada);
        EXPECT_FALSE(c.identificado());
        EXPECT_EQ(c.enter(ean("560000000002")), Conferencia::Resultado::Nada);
        // The pre-sale loads, but the count differs by one unit, so it is not approved.
        EXPECT_EQ(c.enter(id), Conferencia::Resultado::Nada);
        EXPECT_TRUE(c.carregada());
        EXPECT_FALSE(c.confere());
        ASSERT_EQ(c.linhas().size(), 1u);
        EXPECT_EQ(c.linhas()[0].qtde_diferenca, 1);
        // With a difference pending, ok only raises an alert.
        a->prompt.esperaAlerta("A conferência está pendente de alguma informação");
        EXPECT_EQ(c.ok(), Conferencia::Resultado::Nada);
    }
    a->vende(p1, 1);  // now it matches, but B has taken the pre-sale meanwhile
    {
        // This time the code comes first; with the badge still missing, nothing is approved yet.
        Conferencia c(a->venda);
        EXPECT_EQ(c.enter(id), Conferencia::Resultado::Nada);
        ASSERT_TRUE(c.confere());
        // B takes the pre-sale before the badge is scanned.
        ASSERT_EQ(b->pre.carregaprevenda(id), Carga::Carregada);
        a->prompt.esperaAlerta("Pré venda solicitada não encontrada ou não disponível para conferência !");
        // The badge completes the conference, but the pre-sale is no longer available, so it is
        // refused.
        EXPECT_EQ(c.enter(ean("560000000002")), Conferencia::Resultado::Nada);
    }
    EXPECT_FALSE(db().scalar("SELECT conferencia_aprovada FROM pre WHERE numero = ?", {n}).toBool());
    // Both counted lines of one unit stay on A.
    EXPECT_EQ(a->linhas(), 2);  // the counted goods stay
    a->prompt.verify();
}

TEST_P(PreVendas_, F11WithPaymentsKeepsTheClosingsDiscountAndTheLoadedSaleClosesAtThatNet) {
    const int p1 = produto(10);
    // Four units at 10,00 each: 40,00.
    a->vende(p1, 4);
    TelasFormas telas;
    closing::ConfigFechamento config = closing::ConfigFechamento::doPath(dblocal());
    config.terminal_consumidor = 1;
    closing::GanchosFechamento g;
    std::optional<ParametrosPreVenda> parametros;
    // The hook keeps the parameters it receives and stores the pre-sale on A.
    g.preVenda = [&](const ParametrosPreVenda& p) {
        parametros = p;
        return a->pre.gravaprevenda(p) > 0;
    };
    closing::Fechamento f(a->venda, a->gravacao, nullptr, config, telas, g);
    f.ativa();
    f.inicia(closing::EntradaFechamento::daVenda(a->venda));
    // The argument is the net total: 40,00 − 35,00 gives the 5,00 general discount checked below.
    ASSERT_TRUE(f.aplicaDesconto(35));
    telas.formas << std::optional<QString>("DINHEIRO");
    f.enterPagamento("35,00");
    // F11 hands the paid sale to the preVenda hook and the closing ends.
    EXPECT_EQ(f.preVenda(), closing::Passo::Fecha);
    telas.formas.verifica();
    ASSERT_TRUE(parametros);
    EXPECT_TRUE(parametros->formas);
    EXPECT_EQ(centavos(parametros->desconto_geral), 500);
    const int n = db().scalar("SELECT max(numero) FROM pre").toInt();
    const auto pre = db().selectOne("SELECT * FROM pre WHERE numero = ?", {n});
    // The discount is stored as arredondamento; the payment as vlpgto.
    EXPECT_EQ(centavos(pre->value("arredondamento")), 500);
    EXPECT_EQ(centavos(pre->value("vlpgto")), 3500);
    EXPECT_EQ(db().scalar("SELECT count(*) FROM pre2 WHERE nropre = ?", {n}).toInt(), 1);

    // B loads it with its payment: the closing shows 35,00 paid and records 35,00.
    ASSERT_EQ(b->pre.carregaprevendanro(QString::number(n), Marca::Tomada), Carga::Carregada);
    // The loaded sale brings its payments with it.
    EXPECT_TRUE(b->venda.prevenda.pre_venda_formas);
    TelasFormas telasB;
    closing::ConfigFechamento configB = closing::ConfigFechamento::doPath(localB.db());
    configB.terminal_consumidor = 1;
    closing::Fechamento fb(b->venda, b->gravacao, nullptr, configB, telasB);
    fb.ativa();
    fb.inicia(closing::EntradaFechamento::daVenda(b->venda));
    // Total and payment are both 35,00, so the closing finishes without asking for a form.
    EXPECT_EQ(centavos(fb.valores().total), 3500);
    EXPECT_EQ(centavos(fb.valores().pagamento), 3500);
    EXPECT_EQ(fb.finaliza(), closing::Passo::Fecha);
    EXPECT_EQ(centavos(db().scalar("SELECT total FROM cupom WHERE numero = ?", {fb.ultimaVenda()})), 3500);
}

TEST_P(PreVendas_, TheIdentifierFieldOffersToAddTheItemsToAnOpenPreSale) {
    const int p1 = produto(10);
    a->vende(p1, 1);
    a->venda.Venda_Codigo_Cliente = 7;
    a->venda.Venda_Nome_Cliente = "JOANA SILVA";
    // An open pre-sale MESA9 for JOANA SILVA, worth 10,00.
    a->pre.gravaprevenda({"MESA9", false, 0, 0});
    b->vende(p1, 2);
    TelasFormas telas;
    closing::ConfigFechamento config = closing::ConfigFechamento::doPath(localB.db());
    config.terminal_consumidor = 1;
    closing::GanchosFechamento g;
    int gravadas = 0;
    // The closing looks up an open pre-sale by identifier through B and shows its customer and net
    // value in the question.
    g.preVendaExistente = [&](const QString& id) -> std::optional<closing::PreVendaAberta> {
        const auto r = b->pre.localizaprevenda(id);
        if (!r) return std::nullopt;
        return closing::PreVendaAberta{r->value("nome_cliente").toString(), r->value("vlliquido").toDouble()};
    };
    // Counts the stores and checks that they go under MESA9.
    g.preVenda = [&](const ParametrosPreVenda& p) {
        ++gravadas;
        EXPECT_EQ(p.identificador, "MESA9");
        return true;
    };
    closing::Fechamento f(b->venda, b->gravacao, nullptr, config, telas, g);
    f.ativa();
    f.inicia(closing::EntradaFechamento::daVenda(b->venda));
    // The lowercase "mesa9" still finds MESA9. The answer is no, so the closing stays on the
    // identifier and clears it.
    b->prompt.esperaAlerta("Pré venda existente. JOANA SILVA : Valor R$ 10,00. Adicionar ítens ?!", false);
    EXPECT_EQ(f.enterId("mesa9"), closing::Passo::Identificador);
    EXPECT_TRUE(f.id().isEmpty());
    // Answered yes, so the items are stored once under MESA9 and the closing ends.
    b->prompt.esperaAlerta("Adicionar ítens ?!", true);
    EXPECT_EQ(f.enterId("MESA9"), closing::Passo::Fecha);
    EXPECT_EQ(gravadas, 1);
    // With no open pre-sale under MESA10, the closing moves on to the payment.
    EXPECT_EQ(f.enterId("MESA10"), closing::Passo::Pagamento);  // none: on to the payment
    b->prompt.verify();
}

}  // namespace
// Runs every TEST_P above once for each database backend.
BALCORA_ON_BOTH_BACKENDS(PreVendas_);
}  // namespace balcora::presaletest
