// The closing of a sale without its screen: payments by form, change and
// the change voucher, instalments, discounts, returned goods, the F12
// checks and the recording with its log line.
#include <QDir>
#include <QFile>
#include <deque>

#include "closing/fechamento.h"
#include "closing/fimvenda.h"
#include "fechamentofixture.h"
#include "link/registralog.h"
#include "nfce/danfcetexto.h"
#include "nfce/geranfce.h"
#include "printing/fixture.h"
#include "printing/gaveta.h"
#include "printing/impressao.h"
#include "printing/layouts.h"
#include "printing/trace.h"
#include "printing/vendagravada.h"
#include "support/roteiro.h"
#include "support/scriptedprompt.h"
#include "tef/pagamentostef.h"
#include "tef/simulador.h"

namespace balcora::closingtest {
namespace {

using testsupport::ScriptedPrompt;
using testsupport::Tentativa;

// The dialogs, played from scripts: `std::nullopt` is ESC. A dialog that
// opens without an answer scripted, or an answer left over, fails the test.
struct TelasRoteiro : TelasFechamento {
    template <class T>
    using Roteiro = testsupport::Roteiro<T>;
    static constexpr double kTaxaProposta = -1;  // confirms the rate proposed

    Roteiro<std::optional<QString>> formas{"Formas de Pagamento"};
    Roteiro<std::optional<int>> planos{"Formas de parcelamento"};
    Roteiro<double> taxas{"Taxa de encargos"};
    Roteiro<std::optional<ValeCompras>> vales{"Pagamento com VALE COMPRAS"};
    Roteiro<std::optional<std::vector<Parcela>>> entradas{"Entrada de venda parcelada"};
    Roteiro<std::optional<QDate>> datas{"data"};
    Roteiro<std::optional<int>> clientes{"busca de clientes"};
    Roteiro<std::optional<int>> funcionarios{"busca de funcionários"};

    std::optional<QString> buscaForma() override { return formas.proxima(); }
    std::optional<int> buscaPlano() override { return planos.proxima(); }
    // Returns the next scripted rate; when that rate equals kTaxaProposta, the second argument
    // (the rate the closing proposed) is returned instead, so a script can accept the proposal
    // without knowing its value.
    double taxa(double, double t) override {
        const double r = taxas.proxima(0);
        return r == kTaxaProposta ? t : r;
    }
    std::optional<ValeCompras> pagamentoVale(const QString&) override { return vales.proxima(); }
    std::optional<std::vector<Parcela>> entrada(const Plano&, double) override {
        return entradas.proxima();
    }
    std::optional<QDate> data(const QString&, const QDate&) override { return datas.proxima(); }
    std::optional<int> buscaCliente() override { return clientes.proxima(); }
    std::optional<int> buscaFuncionario() override { return funcionarios.proxima(); }
    // Called from TearDown after the prompt check; the comma operators run every queue's verify in
    // the order written, so all eight dialog queues are checked.
    void verifica() {
        formas.verifica(), planos.verifica(), taxas.verifica(), vales.verifica();
        entradas.verifica(), datas.verifica(), clientes.verifica(), funcionarios.verifica();
    }
};

// Fixture for the closing tests. On top of FechamentoFixture it adds a POS form with a 2 % charge,
// shortcut letters, two CREDIARIO plans (3 monthly, 4 by fixed terms) and employee 1, who is both
// attendant and seller of the sale; each test builds the Fechamento through abre().
class Fechamento_ : public FechamentoFixture {
protected:
    void SetUp() override {
        FechamentoFixture::SetUp();
        // Nothing is added when the base fixture skipped or failed fatally, since its databases
        // may not be usable.
        if (IsSkipped() || HasFatalFailure()) return;
        // POS, shortcut P, carries the 2,00 % charge that ShortcutLettersAddAtOnce sees as 4 cents
        // on 2,00; DINHEIRO gets shortcut D, which a lowercase 'd' reaches there.
        db().insert("formas", {{"descricao", "POS"}, {"evento", 3}, {"taxa_encargo", 2.0}, {"atalho", "P"}});
        db().exec("UPDATE formas SET atalho='D' WHERE descricao='DINHEIRO'");
        // With the interest rate at zero the instalment plans add no juros, as the instalment test
        // checks.
        db().exec("UPDATE sistema SET juro=0");
        // Plan 3: three monthly instalments due on day 31, starting in the month after the sale;
        // in shorter months the tests expect the month's last day.
        db().insert("desdobra", {{"codigo", 3}, {"descricao", "3X MENSAL"}, {"parcelas", 3},
                                 {"forma", "CREDIARIO"}, {"tipo", 1}, {"vencimento_dia", 31},
                                 {"inicio_parcelamento_mes_atual", 1}});
        // Plan 4: three instalments starting 30 days after the sale and 30 days apart.
        db().insert("desdobra", {{"codigo", 4}, {"descricao", "30/60/90"}, {"parcelas", 3},
                                 {"partida", 30}, {"periodo", 30}, {"forma", "CREDIARIO"}, {"tipo", 2}});
        db().insert("funcion", {{"codigo", 1}, {"nome", "ANA CAIXA"}});
        op.pedirsenha = false;  // operations that ask for access are granted
        // The sale under test; TearDown releases the closing before it.
        venda = std::make_unique<sale::VendaAtual>(dblocal(), db(), prompt, op, sale::ConfigVenda{}, amb);
        // Attendant and seller share code 1, which is why a sale whose seller is not changed
        // prints the attendant as seller and its note carries no seller line.
        venda->Venda_Atendente_Codigo = venda->Venda_Vendedor_Codigo = 1;
        venda->Venda_Atendente_Nome = venda->Venda_Vendedor_Nome = "ANA CAIXA";
        venda->turno_numero = 41;
        // The activity log writes into the fixture's folder under terminal name CAIXA01;
        // linhaDoLog() reads today's file back.
        log = std::make_unique<link::RegistroAtividades>(pasta.path(), "CAIXA01", op, amb);
        // Settings read from the local path table, then overridden: terminal_consumidor 1 matches
        // the "1" the closing shows for a sale without customer in
        // TheCustomerChosenHereIsOnTheReceiptAndOnTheNote.
        config = ConfigFechamento::doPath(dblocal());
        config.terminal_consumidor = 1;
    }
    void TearDown() override {
        // Leftover scripted alerts or dialog answers fail the test here, after its last step.
        prompt.verify();
        telas.verifica();
        // The closing is released before the sale it was built from.
        fecha.reset();
        venda.reset();
        FechamentoFixture::TearDown();
    }
    // A sale of customer 7 with items worth `total` (one line per value).
    void vende(std::initializer_list<double> valores, int cliente = 7) {
        // Each value becomes one item of a new product; only customer 7 gets a name, and any other
        // code leaves the name empty.
        for (double v : valores) item({.codigo = produto(), .valor = v});
        venda->Venda_Codigo_Cliente = cliente;
        venda->Venda_Nome_Cliente = cliente == 7 ? "JOANA SILVA" : "";
        // Totals are recomputed last, once every item and the customer are set.
        venda->soma();
    }
    // Each call replaces the previous closing with a new one on the same sale, activates it and
    // returns the first step that inicia() chooses.
    Passo abre(EntradaFechamento e) {
        fecha = std::make_unique<Fechamento>(*venda, *gravacao, log.get(), config, telas, ganchos);
        fecha->ativa();
        return fecha->inicia(e);
    }
    Passo abre() { return abre(EntradaFechamento::daVenda(*venda)); }
    // Queues the form so that the form dialog opened by enterPagamento answers with it, then
    // enters the amount; a form left unconsumed fails the test in TearDown.
    Passo paga(const QString& forma, const QString& valor) {
        telas.formas << forma;
        return fecha->enterPagamento(valor);
    }
    const ValoresFechamento& v() { return fecha->valores(); }
    // Money is compared as integer cents, e.g. 42,00 as 4200, so no floating-point equality is
    // needed.
    static qint64 c(double x) { return centavos(x); }
    // Returns today's log trimmed, or an empty string when the file cannot be opened, which makes
    // the contains() checks fail and print it.
    QString linhaDoLog() {
        QFile f(log->arquivoDoDia(agora.date()));
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(f.readAll()).trimmed();
    }

    ScriptedPrompt prompt;
    data::Operador op;
    std::unique_ptr<sale::VendaAtual> venda;
    std::unique_ptr<link::RegistroAtividades> log;
    ConfigFechamento config;
    TelasRoteiro telas;
    GanchosFechamento ganchos;
    std::unique_ptr<Fechamento> fecha;
};

// Items of 20,00 and 22,00, paid with 50,00: the change is 8,00, the cash row keeps 50,00 as valor
// and 42,00 as its net, and no voucher row goes to cp.
TEST_P(Fechamento_, CashWithChangeIsRecordedWithTheChangeTakenFromTheCashLine) {
    vende({20, 22});
    std::optional<VendaFinalizada> finalizada;
    // The hook keeps a copy of the finished-sale data so it can be checked after finaliza returns.
    ganchos.vendaFinalizada = [&](const VendaFinalizada& f) { finalizada = f; };
    EXPECT_EQ(abre(), Passo::Pagamento);
    EXPECT_EQ(fecha->titulo(), "Encerramento de venda");
    EXPECT_EQ(c(v().total), 4200);
    EXPECT_EQ(c(v().pgto), 4200);
    EXPECT_EQ(fecha->clienteCodigo(), "7");
    EXPECT_EQ(fecha->vendedorNome(), "ANA CAIXA");

    EXPECT_EQ(paga("DINHEIRO", "50,00"), Passo::Fim);
    EXPECT_EQ(c(v().troco), 800);
    EXPECT_EQ(c(v().pagamento), 5000);
    ASSERT_EQ(fecha->finaliza(), Passo::Fecha);

    const auto pg = linhas("SELECT valor, vl_pgto_liquido, forma FROM cupom2");
    ASSERT_EQ(pg.size(), 1u);
    EXPECT_EQ(centavos(pg[0].value("valor")), 5000);
    EXPECT_EQ(centavos(pg[0].value("vl_pgto_liquido")), 4200);
    EXPECT_EQ(centavos(db().scalar("SELECT entrada FROM pdv1")), 4200);
    EXPECT_EQ(centavos(db().scalar("SELECT total FROM cupom")), 4200);
    EXPECT_EQ(conta(db(), "cp"), 0);
    ASSERT_TRUE(finalizada);
    EXPECT_EQ(finalizada->numero, 1);
    EXPECT_EQ(c(finalizada->troco), 800);
    EXPECT_TRUE(linhaDoLog().contains(":LANÇAMENTO DE VENDA NRo.:1 R$ 42,00 CLIENTE:7 JOANA SILVA:"))
        << qPrintable(linhaDoLog());
    // A fresh sale.
    EXPECT_EQ(conta(dblocal(), "venda"), 0);
    EXPECT_EQ(conta(dblocal(), "venda1"), 0);
    EXPECT_EQ(venda->Venda_Codigo_Cliente, 0);
    // ultimaVenda gives the number of the sale just recorded, 1 in a database that had no
    // receipts.
    EXPECT_EQ(fecha->ultimaVenda(), 1);
}

// Once the sale is recorded, a failing finished-sale screen (its documents
// read the shop's database) is told, and the closing still ends on a fresh
// sale: F12 must not be offered again for a sale already recorded.
TEST_P(Fechamento_, AFailureAfterTheRecordingStillEndsOnAFreshSale) {
    vende({20, 22});
    // The DatabaseError must not escape finaliza: the test expects an alert and Passo::Fecha
    // instead of an exception.
    ganchos.vendaFinalizada = [](const VendaFinalizada&) {
        throw data::DatabaseError("conexão perdida");
    };
    abre();
    paga("DINHEIRO", "50,00");
    prompt.esperaAlerta("Não foi possível concluir a operação !");
    ASSERT_EQ(fecha->finaliza(), Passo::Fecha);
    EXPECT_EQ(fecha->ultimaVenda(), 1);
    // Exactly one receipt row remains, so the failure after recording did not undo it.
    EXPECT_EQ(conta(db(), "cupom"), 1);
    EXPECT_TRUE(linhaDoLog().contains("LANÇAMENTO DE VENDA NRo.:1 R$ 42,00")) << qPrintable(linhaDoLog());
    EXPECT_EQ(venda->Venda_Codigo_Cliente, 0);
    EXPECT_EQ(conta(dblocal(), "venda1"), 0);
}

// Each alternaVale call toggles the change between cash and voucher: 42,00 paid with 50,00 leaves
// 8,00 either as troco or as vlvale, one of them zero.
TEST_P(Fechamento_, F8KeepsTheChangeAsAVoucher) {
    vende({42});
    abre();
    paga("DINHEIRO", "50");
    fecha->alternaVale();
    EXPECT_TRUE(fecha->cbvale());
    EXPECT_EQ(c(v().troco), 0);
    EXPECT_EQ(c(v().vlvale), 800);
    fecha->alternaVale();  // and back
    EXPECT_EQ(c(v().troco), 800);
    // The third toggle turns the voucher on again, so the sale is recorded with it.
    fecha->alternaVale();
    ASSERT_EQ(fecha->finaliza(), Passo::Fecha);
    // The voucher is recorded as a cp row of type 3 whose document comes from documentoVale for
    // sale 1, plus a cupom6 row and a pdv1 entry with status 4, each of 8,00.
    const auto vale = db().selectOne("SELECT valor, tipo, documento FROM cp");
    ASSERT_TRUE(vale);
    EXPECT_EQ(centavos(vale->value("valor")), 800);
    EXPECT_EQ(vale->value("tipo").toInt(), 3);
    EXPECT_EQ(vale->value("documento").toString(), documentoVale(1));
    EXPECT_EQ(centavos(db().scalar("SELECT valor FROM cupom6")), 800);
    EXPECT_EQ(centavos(db().scalar("SELECT entrada FROM pdv1 WHERE status=4")), 800);
}

// 100,00 split three ways: plan 3 puts the extra cent on the last instalment and plan 4 on the
// first. Day 31 falls back to 30 in April and June; plan 4 runs 30, 60 and 90 days from 05/03:
// 04/04, 04/05 and 03/06.
TEST_P(Fechamento_, InstalmentsByMonthAndByTermsBecomeReceivables) {
    struct Caso {
        const char* plano;
        std::vector<qint64> valores;
        std::vector<QDate> vencimentos;
    };
    // Today is 05/03/2024; the monthly plan is due on the 31st from next month.
    const std::vector<Caso> casos = {
        {"3", {3333, 3333, 3334}, {QDate(2024, 4, 30), QDate(2024, 5, 31), QDate(2024, 6, 30)}},
        {"4", {3334, 3333, 3333}, {QDate(2024, 4, 4), QDate(2024, 5, 4), QDate(2024, 6, 3)}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.plano);
        // Only the local items are cleared; receivables from the earlier case stay in cr, which is
        // why six rows are counted at the end.
        dblocal().exec("DELETE FROM venda");
        vende({100});
        abre();
        ASSERT_EQ(paga("CREDIARIO", "100,00"), Passo::PlanoCodigo);
        EXPECT_TRUE(fecha->painel().visivel);
        Passo p = fecha->enterPlano(caso.plano, "100,00");
        // When the plan asks for its start in a second step, the panel's own quantity, start and
        // term are sent back unchanged, so both paths end on the plan's defaults.
        if (p == Passo::PlanoInicio) {
            EXPECT_EQ(fecha->painel().qtde, 3);
            p = fecha->enterInicio(fecha->painel().qtde, fecha->painel().inicio,
                                   fecha->painel().prazo, 0, "100,00");
        }
        EXPECT_EQ(p, Passo::Fim);
        EXPECT_FALSE(fecha->painel().visivel);
        std::vector<qint64> vs;
        std::vector<QDate> ds;
        for (const LinhaPagamento& l : fecha->pagamentos()) {
            vs.push_back(centavos(l.valor));
            ds.push_back(l.venc);
            EXPECT_EQ(l.evento, 1);
            EXPECT_FALSE(l.pgto);
        }
        EXPECT_EQ(vs, caso.valores);
        EXPECT_EQ(ds, caso.vencimentos);
        EXPECT_EQ(c(v().juros), 0);
        ASSERT_EQ(fecha->finaliza(), Passo::Fecha);
    }
    // Rows 0 to 2 belong to the plan-3 sale, so row 2 holds its last due date; row 3 opens the
    // plan-4 sale, also charged to customer 7.
    const auto crs = linhas("SELECT valor, vencimento, codigo FROM cr ORDER BY nro");
    ASSERT_EQ(crs.size(), 6u);
    EXPECT_EQ(crs[2].value("vencimento").toDate(), QDate(2024, 6, 30));
    EXPECT_EQ(crs[3].value("codigo").toInt(), 7);
}

// With customer 0 the CREDIARIO form calls the dadosVenda hook; when the hook returns false the
// line is not added and the panel stays closed.
TEST_P(Fechamento_, InstalmentsWithoutACustomerAskForTheSaleData) {
    vende({100}, 0);
    int dados = 0;
    ganchos.dadosVenda = [&] { ++dados; return false; };
    abre();
    EXPECT_EQ(paga("CREDIARIO", "100"), Passo::Pagamento);
    EXPECT_EQ(dados, 1);
    EXPECT_FALSE(fecha->painel().visivel);
    EXPECT_TRUE(fecha->pagamentos().empty());
    // With the customer given there, the panel opens.
    ganchos.dadosVenda = [&] { venda->Venda_Codigo_Cliente = 7; return true; };
    fecha = std::make_unique<Fechamento>(*venda, *gravacao, log.get(), config, telas, ganchos);
    fecha->inicia(EntradaFechamento::daVenda(*venda));
    EXPECT_EQ(paga("CREDIARIO", "100"), Passo::PlanoCodigo);
    EXPECT_EQ(fecha->clienteCodigo(), "7");
}

// Each refusal leaves the sale and its payments as they were.
TEST_P(Fechamento_, RefusalsLeaveTheSaleUntouched) {
    // Each case enters payments and queues its expected alerts in prepara; finaliza must then
    // return the case's step and leave no receipts, both items in place and the local payment
    // lines as counted just before it.
    struct Caso {
        const char* nome;
        std::function<void()> prepara;
        Passo passo;
    };
    const std::vector<Caso> casos = {
        {"payments short of the total",
         [&] {
             // 10,00 paid against a total of 42,00.
             paga("DINHEIRO", "10");
             prompt.esperaAlerta("Falta pagamento para a venda !");
         },
         Passo::Pagamento},
        {"credit limit exceeded, not released",
         [&] {
             // Limit 30,00 with an open receivable of 5,00: the 42,00 sale exceeds it by 5 + 42 −
             // 30 = 17,00, and answering false to the release question refuses the sale.
             db().exec("UPDATE cliente SET limitar=?, limite=? WHERE codigo=7", {true, 30.0});
             db().insert("cr", {{"nro", 1}, {"codigo", 7}, {"valor", 5.0}, {"baixado", false}});
             paga("CREDIARIO", "42");
             fecha->enterPlano("3", "42");
             prompt.esperaAlerta("O limite de crédito será excedido em R$ 17,00. Liberar ?!", false)
                 .esperaAlerta("Venda não autorizada !");
         },
         Passo::Nada},
        {"a blocked customer has limit 0; the supervisor does not sign",
         [&] {
             // Blocked, the customer counts as having limit 0, so the whole 42,00 exceeds it;
             // agreeing to release asks for access 237, and the cancelled password refuses the
             // sale.
             db().exec("UPDATE cliente SET bloqueio=? WHERE codigo=7", {true});
             paga("CREDIARIO", "42");
             fecha->enterPlano("3", "42");
             prompt.esperaAlerta("excedido em R$ 42,00", true)
                 .esperaSenha(237, {Tentativa::cancela()})
                 .esperaAlerta("Venda não autorizada !");
         },
         Passo::Nada},
        {"above stock without access 220",
         [&] {
             // The closing is rebuilt with the changed setting before the payment is entered.
             config.senhaSemEstoque = true;
             fecha = std::make_unique<Fechamento>(*venda, *gravacao, log.get(), config, telas, ganchos);
             fecha->inicia(EntradaFechamento::daVenda(*venda));
             paga("DINHEIRO", "42");
             // Passwords are asked only from here on; the stock check asks for access 220, and the
             // cancelled attempt refuses the sale.
             op.pedirsenha = true;
             prompt.esperaAlerta("Falta estoque para realizar a venda !", true)
                 .esperaSenha(220, {Tentativa::cancela()})
                 .esperaAlerta("Usuário não autorizado a realizar a operação !");
         },
         Passo::Nada},
        {"a TEF line before the card exchange exists",
         [&] {
             // This fixture sets no confirmaTef hook, so the card line cannot be exchanged and
             // finaliza refuses the sale.
             paga("CARTAO", "42");
             prompt.esperaAlerta("Pagamento com TEF não disponível");
         },
         Passo::Nada},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        dblocal().exec("DELETE FROM venda");
        dblocal().exec("DELETE FROM venda1");
        // Settings changed by the stock case are reset at the start of every case.
        config.senhaSemEstoque = false;
        op.pedirsenha = false;
        vende({20, 22});
        abre();
        caso.prepara();
        // Counted after the case's payments were entered, so the check below sees only what
        // finaliza changed.
        const int pagamentos = conta(dblocal(), "venda1");
        EXPECT_EQ(fecha->finaliza(), caso.passo);
        prompt.verify();
        EXPECT_EQ(conta(db(), "cupom"), 0);
        EXPECT_EQ(conta(db(), "cupom2"), 0);
        EXPECT_EQ(conta(dblocal(), "venda"), 2);
        EXPECT_EQ(conta(dblocal(), "venda1"), pagamentos);
        EXPECT_EQ(venda->Venda_Codigo_Cliente, 7);
        // The credit cases' customer flags and receivable are undone, so the next case starts
        // unrestricted.
        db().exec("UPDATE cliente SET limitar=?, bloqueio=? WHERE codigo=7", {false, false});
        db().exec("DELETE FROM cr");
    }
}

// Returned goods of 55,00 against items of 40,00: one line of event 99 under form TROCA covers the
// sale, and the 15,00 left over is offered as a voucher with no cash change; abre already returns
// Fim.
TEST_P(Fechamento_, ReturnedGoodsAboveTheTotalOpenWithTheirLineAndTheVoucherChoice) {
    vende({40});
    config.formatroca = "TROCA";
    EntradaFechamento e = EntradaFechamento::daVenda(*venda);
    e.devolucoes = 55;
    EXPECT_EQ(abre(e), Passo::Fim);
    const auto ls = fecha->pagamentos();
    ASSERT_EQ(ls.size(), 1u);
    EXPECT_EQ(ls[0].evento, 99);
    EXPECT_EQ(ls[0].forma, "TROCA");
    EXPECT_TRUE(fecha->cbvale());
    EXPECT_EQ(c(v().vlvale), 1500);
    EXPECT_EQ(c(v().troco), 0);
}

TEST_P(Fechamento_, ShortcutLettersAddAtOnce) {
    vende({42});
    abre();
    EXPECT_EQ(fecha->atalho('x', "42,00"), Passo::Nada);  // no form: swallowed
    EXPECT_TRUE(fecha->pagamentos().empty());
    // A lowercase 'd' reaches the form whose shortcut is D; 40,00 of 42,00 leaves 2,00 due, and
    // formapgto() is empty after the line is added.
    EXPECT_EQ(fecha->atalho('d', "40,00"), Passo::Pagamento);
    ASSERT_EQ(fecha->pagamentos().size(), 1u);
    EXPECT_EQ(fecha->pagamentos()[0].forma, "DINHEIRO");
    EXPECT_EQ(c(v().pgto), 200);
    EXPECT_TRUE(fecha->formapgto().isEmpty());
    // Card with a charge of 2 %: the line carries it and so does the total.
    EXPECT_EQ(fecha->atalho('P', "2,00"), Passo::Fim);
    // 2,00 with a 2 % charge gives 2,04; the 4 cents go into juros and raise the total to 42,04.
    EXPECT_EQ(centavos(fecha->pagamentos()[1].valor), 204);
    EXPECT_EQ(c(v().juros), 4);
    EXPECT_EQ(c(v().total), 4204);
    // None of the shortcuts opened the form dialog.
    EXPECT_EQ(telas.formas.aberturas(), 0);
}

TEST_P(Fechamento_, EscDiscardsThePaymentsButKeepsTheItems) {
    vende({20, 22});
    abre();
    paga("DINHEIRO", "10");
    paga("CARTAO", "10");
    // desiste removes both payment lines from the local tables and keeps both items.
    fecha->desiste();
    EXPECT_EQ(conta(dblocal(), "venda1"), 0);
    EXPECT_EQ(conta(dblocal(), "venda"), 2);
}

// Only one TEF line per sale: the second CARTAO 10,00 is refused with an alert, leaving 32,00
// still to pay.
TEST_P(Fechamento_, ASecondTefLineIsRefused) {
    vende({42});
    abre();
    paga("CARTAO", "10");
    prompt.esperaAlerta("Já existe um pagamento com TEF !");
    EXPECT_EQ(paga("CARTAO", "10"), Passo::Pagamento);
    EXPECT_EQ(fecha->pagamentos().size(), 1u);
    EXPECT_EQ(c(v().pgto), 3200);
}

TEST_P(Fechamento_, Discounts) {
    vende({100});
    // Refused for payment operations, even to authorised operators.
    EntradaFechamento e = EntradaFechamento::daVenda(*venda);
    // Operation type 3 refuses the discount before any access check.
    e.tipo_operacao = 3;
    abre(e);
    prompt.esperaAlerta("Operação não permite desconto !");
    EXPECT_EQ(fecha->descontos(), Passo::Nada);
    prompt.verify();

    // Refused without access 236.
    abre();
    // Access 236 is asked only once passwords are required; cancelling it refuses the discount.
    op.pedirsenha = true;
    prompt.esperaSenha(236, {Tentativa::cancela()})
        .esperaAlerta("Usuário não autorizado a realizar a operação !");
    EXPECT_EQ(fecha->descontos(), Passo::Nada);
    prompt.verify();
    op.pedirsenha = false;

    // A net of 90,00: 10 % off, kept as rounding.
    std::optional<double> escolhido = 90;
    // The hook receives the gross, 100,00, and returns the net typed in the dialog.
    ganchos.pedeDesconto = [&](double bruto, double, double) {
        EXPECT_EQ(centavos(bruto), 10000);
        return escolhido;
    };
    abre();
    EXPECT_EQ(fecha->descontos(), Passo::Pagamento);
    // A net of 90,00 from 100,00 gives 10,00 off; because the gross is 100,00, the rate (10 %) and
    // the value are the same number in cents.
    EXPECT_EQ(c(v().total), 9000);
    EXPECT_EQ(c(v().vldesconto), 1000);
    EXPECT_EQ(c(v().desconto), 1000);
    EXPECT_EQ(c(v().arredondamento), 1000);
    EXPECT_EQ(c(v().pgto), 9000);
    paga("DINHEIRO", "90");
    ASSERT_EQ(fecha->finaliza(), Passo::Fecha);
    // The recorded receipt keeps the total, the discount as arredondamento and its rate as
    // taxa_desc_total.
    const auto cupom = db().selectOne("SELECT total, arredondamento, taxa_desc_total FROM cupom");
    EXPECT_EQ(centavos(cupom->value("total")), 9000);
    EXPECT_EQ(centavos(cupom->value("arredondamento")), 1000);
    EXPECT_EQ(centavos(cupom->value("taxa_desc_total")), 1000);

    // A net above the current one raises the last line.
    vende({30, 70});
    escolhido = 110;
    abre();
    // A net of 110,00 over 100,00 raises the last item from 70,00 to 80,00, so gross and total
    // both become 110,00, no rounding is kept, and the sale's own totals agree.
    prompt.esperaAlerta("desconto negativo");
    fecha->descontos();
    EXPECT_EQ(c(v().total), 11000);
    EXPECT_EQ(c(v().bruto), 11000);
    EXPECT_EQ(c(v().arredondamento), 0);
    EXPECT_EQ(centavos(dblocal().scalar("SELECT liquido FROM venda ORDER BY rowid DESC LIMIT 1")), 8000);
    EXPECT_EQ(c(venda->totais().total), 11000);
}

// A 50,00 voucher on a 30,00 sale pays with its whole value and the 20,00 left over becomes a new
// voucher; the same voucher number offered again is refused, so one line remains.
TEST_P(Fechamento_, VouchersPayWithTheirWholeValueAndOnlyOnce) {
    vende({30});
    ValeCompras vale{"5340000000017", 7, "JOANA SILVA", agora.date(), 50};
    // Scripted twice: once for the first payment and once for the repeated one.
    telas.vales << vale << vale;
    abre();
    EXPECT_EQ(paga("VALE", "30"), Passo::Fim);
    // What the voucher exceeds becomes a new voucher.
    EXPECT_TRUE(fecha->cbvale());
    EXPECT_EQ(c(v().vlvale), 2000);
    prompt.esperaAlerta("Este vale já foi lançado nesta venda !");
    paga("VALE", "1");
    EXPECT_EQ(fecha->pagamentos().size(), 1u);
    EXPECT_EQ(fecha->pagamentos()[0].numero, vale.numero);
    EXPECT_FALSE(fecha->pagamentos()[0].pgto);
}

TEST_P(Fechamento_, ADueDateMovesOnlyForInstalmentsAndNotIntoThePast) {
    vende({100});
    abre();
    paga("DINHEIRO", "10");
    paga("CREDIARIO", "90");
    fecha->enterPlano("4", "90");
    fecha->enterInicio(3, 30, 30, 0, "90");
    const auto ls = fecha->pagamentos();
    prompt.esperaAlerta("Este pagamento não é passivo de definir vencimento !");
    fecha->mudaVencimento(ls[0].rowid);
    // One date for each of the two calls below, taken in order.
    telas.datas << agora.date().addDays(-1) << QDate(2024, 12, 24);
    prompt.esperaAlerta("Vencimento inválido !");
    fecha->mudaVencimento(ls[1].rowid);
    fecha->mudaVencimento(ls[1].rowid);
    EXPECT_EQ(fecha->pagamentos()[1].venc, QDate(2024, 12, 24));
}

// Customer 8 is charged service 77 at 10,00: choosing it adds vlserv to the 40,00 of items for a
// 50,00 total, and the service code is recorded in cupom3.
TEST_P(Fechamento_, ACustomerChargedForAServiceBringsItIntoTheTotal) {
    db().insert("servicos", {{"codigo", 77}, {"descricao", "ENTREGA"}, {"valor", 10.0}});
    db().insert("cliente", {{"codigo", 8}, {"nome", "LOJA SUL"}, {"servico_codigo", 77},
                            {"servico_cobrar_taxa", true}});
    vende({40});
    abre();
    prompt.esperaAlerta("O cliente solicitado não foi encontrado !");
    // An unknown code keeps the step on Cliente and leaves the customer field empty.
    EXPECT_EQ(fecha->enterCliente("99"), Passo::Cliente);
    EXPECT_TRUE(fecha->clienteCodigo().isEmpty());
    EXPECT_EQ(fecha->enterCliente("8"), Passo::Vendedor);
    EXPECT_EQ(c(v().vlserv), 1000);
    EXPECT_EQ(c(v().total), 5000);
    EXPECT_EQ(c(v().pgto), 5000);
    EXPECT_EQ(venda->Venda_Codigo_Cliente, 8);
    paga("DINHEIRO", "50");
    ASSERT_EQ(fecha->finaliza(), Passo::Fecha);
    EXPECT_EQ(db().scalar("SELECT codigo FROM cupom3").toInt(), 77);
    EXPECT_EQ(centavos(db().scalar("SELECT total FROM cupom")), 5000);
    EXPECT_EQ(venda->terminal_codigo_servico, 0);  // the next sale starts without it
}

// The road of a sale's customer: chosen on the closing screen by its code
// (its notices shown, the fiscal recipient set), recorded by F12, then read
// by the receipt and by the NFC-e from what the recording wrote.
// Quantities with three decimals, an item's own discount and the discount
// dialog's net: the note of the recorded sale says what the closing screen
// charged, and the change comes out of the cash.
TEST_P(Fechamento_, TheNoteSaysWhatTheClosingCharged) {
    // Item 1 is 1,621 × 7,19 = 11,65499; item 2 is 3 × 100,00; item 3 is 2,375 × 13,333 with its
    // own 5 % discount.
    item({.codigo = produto(), .qtde = 1.621, .valor = 7.19});
    item({.codigo = produto(), .qtde = 3, .valor = 100});
    item({.codigo = produto(), .qtde = 2.375, .valor = 13.333, .descontop = 5});
    venda->Venda_Codigo_Cliente = 7;
    venda->soma();
    // The dialog's net of 300,00 becomes the total the closing shows, which the receipt and the
    // note must repeat.
    ganchos.pedeDesconto = [](double, double, double) { return std::optional<double>(300); };
    abre();
    fecha->descontos();
    const qint64 mostrado = c(v().total);
    EXPECT_EQ(mostrado, 30000);
    // 350,00 handed over for 300,00, so the note carries 50,00 of change.
    paga("DINHEIRO", "350");
    ASSERT_EQ(fecha->finaliza(), Passo::Fecha);
    const int numero = db().scalar("SELECT max(numero) FROM cupom").toInt();
    EXPECT_EQ(centavos(db().scalar("SELECT total FROM cupom WHERE numero=?", {numero})), mostrado);

    // The note is generated from the recorded receipt number, not from the closing.
    nfce::GeradorNfce g(db(), amb);
    const nfce::ResultadoGeracao r = g.geranfce(0, QString::number(numero));
    ASSERT_TRUE(r.ok()) << qPrintable(r.erro);
    const fiscal::Nota& n = r.nota;
    EXPECT_EQ(c(n.total.vNF), mostrado);
    qint64 pago = 0, vProd = 0, vDesc = 0;
    for (const auto& p : n.pag.detPag) pago += c(p.vPag);
    // The sum of the payments less the change must give the total shown.
    EXPECT_EQ(pago - c(n.pag.vTroco), mostrado);
    EXPECT_EQ(c(n.pag.vTroco), 5000);
    ASSERT_EQ(n.det.size(), 3);
    for (const auto& d : n.det) {
        vProd += c(d.prod.vProd);
        vDesc += c(d.prod.vDesc);
    }
    EXPECT_EQ(c(n.det[0].prod.vProd), 1165);  // 11,65499, rounded once
    // The items' vProd less their vDesc must also give the total shown.
    EXPECT_EQ(vProd - vDesc, mostrado);
}

TEST_P(Fechamento_, TheCustomerChosenHereIsOnTheReceiptAndOnTheNote) {
    // Customer 1 is offered when the sale has none; customer 8 has a full address and alerta set,
    // which makes the closing show the attention alert.
    db().insert("cliente", {{"codigo", 1}, {"nome", "CONSUMIDOR"}});
    db().insert("cliente", {{"codigo", 8}, {"nome", "MARIA DA SILVA"}, {"cnpj", "529.982.247-25"},
                            {"endereco", "RUA B"}, {"numero", "5"}, {"bairro", "CENTRO"}, {"cidade", "PELOTAS"},
                            {"uf", "RS"}, {"cep", "96010-000"}, {"fone", "(53) 3222-0000"},
                            {"email_nfe", "maria@exemplo.com"}, {"alerta", true}});
    db().insert("funcion", {{"codigo", 2}, {"nome", "BETO VENDEDOR"}});
    // Notes are looked up by file name, and only customer 8's file has text, which must appear
    // among the prompts shown.
    ganchos.notasCliente = [](const QString& arquivo) {
        return arquivo == "obscli_8.txt" ? QString("PAGA SEMPRE EM DIA") : QString();
    };
    struct Recibo {
        QByteArray bytes;
        std::optional<fiscal::Nota> nota;
        int dialogos = 0;
    };
    // The receipt's bytes and the note of sale `numero`.
    auto documentos = [&](int numero) {
        // Loads sale numero as recorded, renders its cupom40 documents into bytes through an
        // output that discards the jobs, and generates its NFC-e while counting how often the
        // consumer is asked to identify.
        Recibo r;
        const auto gravada = printing::carregaVenda(db(), numero);
        EXPECT_TRUE(gravada);
        if (!gravada) return r;
        struct Nada : printing::SaidaImpressora {
            printing::ResultadoEnvio envia(const QString&, const QString&, const QByteArray&) override { return {}; }
        } saida;
        printing::Impressao imp(dblocal(), db(), prompt, saida);
        for (const printing::Documento& d :
             printing::cupom40(*gravada, printing::ModeloImpressora::carrega(dblocal(), 0), {}))
            r.bytes += imp.documento(d.linhas, "0", d.cabecalho);
        nfce::GeradorNfce g(db(), amb);
        // The identification question is answered with an empty string and counted; the first sale
        // expects no call.
        g.identificaConsumidor = [&r] {
            ++r.dialogos;
            return QString();
        };
        const nfce::ResultadoGeracao n = g.geranfce(numero, QString::number(numero));
        EXPECT_TRUE(n.ok()) << qPrintable(n.erro);
        r.nota = n.nota;
        return r;
    };

    // A sale with no customer yet: the closing offers the consumer.
    vende({20, 22}, 0);
    abre();
    EXPECT_EQ(fecha->clienteCodigo(), "1");
    prompt.esperaAlerta("A T E N Ç Ã O");
    EXPECT_EQ(fecha->enterCliente("8"), Passo::Vendedor);
    EXPECT_TRUE(prompt.mostrados().join('\n').contains("PAGA SEMPRE EM DIA"));
    // Choosing the customer fills the sale's fiscal recipient from its document.
    EXPECT_EQ(venda->terminal_NFe_Destinatario.cnpj, "529.982.247-25");
    EXPECT_EQ(fecha->enterVendedor("2"), Passo::Pagamento);
    paga("DINHEIRO", "50,00");
    ASSERT_EQ(fecha->finaliza(), Passo::Fecha);
    Recibo r = documentos(fecha->ultimaVenda());
    // Seller 2, chosen on the closing screen, is printed on the receipt.
    EXPECT_TRUE(r.bytes.contains("Vendedor..:2 - BETO VENDEDOR\r\n")) << r.bytes.constData();
    EXPECT_TRUE(r.bytes.contains("Cliente...:8 MARIA DA SILVA\r\nRUA B 5 \r\nCENTRO\r\nPELOTAS RS\r\n"
                                 "(53) 3222-0000\r\nCNPJ / CPF 529.982.247-25\r\n"))
        << r.bytes.constData();
    ASSERT_TRUE(r.nota && r.nota->dest);
    EXPECT_EQ(r.dialogos, 0);  // the sale carries the customer's CPF
    // The note keeps only the digits of the document and of the CEP.
    EXPECT_EQ(r.nota->dest->CPF, "52998224725");
    EXPECT_EQ(r.nota->dest->xNome, "MARIA DA SILVA");
    EXPECT_EQ(r.nota->dest->email, "maria@exemplo.com");
    EXPECT_EQ(r.nota->dest->enderDest->xLgr, "RUA B");
    EXPECT_EQ(r.nota->dest->enderDest->CEP, "96010000");
    EXPECT_DOUBLE_EQ(r.nota->total.vNF, 42);
    EXPECT_TRUE(r.nota->infCpl.endsWith("Vendedor 2 BETO VENDEDOR ")) << qPrintable(r.nota->infCpl);

    // The next sale, sold by the attendant herself: no seller in the note.
    vende({10}, 8);
    abre();
    paga("DINHEIRO", "10,00");
    ASSERT_EQ(fecha->finaliza(), Passo::Fecha);
    r = documentos(fecha->ultimaVenda());
    EXPECT_TRUE(r.bytes.contains("Vendedor..:1 - ANA CAIXA\r\nCliente...:8 MARIA DA SILVA\r\n"))
        << r.bytes.constData();
    ASSERT_TRUE(r.nota);
    EXPECT_FALSE(r.nota->infCpl.contains("Vendedor")) << qPrintable(r.nota->infCpl);
}

// The general discount is always taken from the gross of the items: typed
// again, it replaces the earlier one instead of building on it; a net above
// what the items give raises the price; a discount above the gross is
// refused. What is recorded gives the same amounts back from its rate.
TEST_P(Fechamento_, DiscountsAreTakenFromTheItemsGross) {
    // Expected values are in cents; percentual is the desconto rate field times 100, e.g. 952 for
    // 9,52 %.
    struct Caso {
        const char* nome;
        double descontop;               // the item's own discount (item of 100,00)
        std::vector<double> liquidos;   // nets chosen in the dialog, in turn
        std::vector<const char*> avisos;
        qint64 bruto, total, vldesconto, percentual, arredondamento;
    };
    const char* const acima = "O desconto não pode ser maior que o valor bruto da venda !";
    // On a 100,00 item, nets 90 then 95 leave 5,00 off rather than adding up; an item already at
    // 10 % (90,00) with net 85 adds 5,00 of rounding for 15,00 in all; nets 80 then 95 over it
    // raise the gross to 105,00, and 10,00 off is 1000 / 10500 = 9,52 %.
    const std::vector<Caso> casos = {
        {"a discount above the gross", 0, {-10}, {acima}, 10000, 10000, 0, 0, 0},
        {"a higher net after 10 %", 0, {90, 95}, {}, 10000, 9500, 500, 500, 500},
        {"a lower net after 5 %", 0, {95, 80}, {}, 10000, 8000, 2000, 2000, 2000},
        {"refused after 10 %: the 10 % stay", 0, {90, -0.01}, {acima}, 10000, 9000, 1000, 1000, 1000},
        {"above the items' net after 10 %", 0, {90, 110}, {"desconto negativo"}, 11000, 11000, 0, 0, 0},
        {"over an item's own discount", 10, {85}, {}, 10000, 8500, 1500, 1500, 500},
        {"above the net of a discounted item", 10, {80, 95}, {"desconto negativo"}, 10500, 9500, 1000, 952, 0},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        dblocal().exec("DELETE FROM venda");
        // Each case starts from one 100,00 item, after the local sale is cleared.
        item({.codigo = produto(), .valor = 100, .descontop = caso.descontop});
        venda->Venda_Codigo_Cliente = 7;
        venda->soma();
        // The hook hands out the case's nets in turn, one for each descontos() call.
        std::deque<double> liquidos(caso.liquidos.begin(), caso.liquidos.end());
        ganchos.pedeDesconto = [&](double, double, double) -> std::optional<double> {
            const double l = liquidos.front();
            liquidos.pop_front();
            return l;
        };
        abre();
        // Every expected alert is queued before the calls and checked once they have run.
        for (const char* aviso : caso.avisos) prompt.esperaAlerta(aviso);
        for (std::size_t i = 0; i < caso.liquidos.size(); ++i) fecha->descontos();
        prompt.verify();
        EXPECT_EQ(c(v().bruto), caso.bruto);
        EXPECT_EQ(c(v().total), caso.total);
        EXPECT_EQ(c(v().vldesconto), caso.vldesconto);
        EXPECT_EQ(c(v().desconto), caso.percentual);
        EXPECT_EQ(c(v().arredondamento), caso.arredondamento);

        // Paying exactly the total lets finaliza record the sale.
        paga("DINHEIRO", textoValor(v().total));
        ASSERT_EQ(fecha->finaliza(), Passo::Fecha);
        const auto cupom = db().selectOne(
            "SELECT produtos, desconto, arredondamento, taxa_desc_total, total FROM cupom WHERE numero=?",
            {fecha->ultimaVenda()});
        ASSERT_TRUE(cupom);
        EXPECT_EQ(centavos(cupom->value("total")), caso.total);
        // The recorded products less discount less rounding must give the total back.
        EXPECT_EQ(centavos(cupom->value("produtos")) - centavos(cupom->value("desconto")) -
                      centavos(cupom->value("arredondamento")),
                  caso.total);
        const double taxa = cupom->value("taxa_desc_total").toDouble();
        if (taxa != 0) {  // the rate gives the whole discount back over the gross
            EXPECT_EQ(c(cupom->value("produtos").toDouble() * taxa / 100), caso.vldesconto);
        }
    }
}

// A sale on its way to the shop's receipt printer: the drawer hook and the
// finished-sale screen wired as the terminal wires them, printing its
// receipt and DANFCe automatically, then two more documents by their keys.
class FechamentoImpresso : public Fechamento_ {
protected:
    // Adds a printer model and the printer name BALCAO80 to the local path table, then wires the
    // drawer and finished-sale hooks to one Impressao whose output keeps every job.
    void SetUp() override {
        Fechamento_::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        testprinting::insereModelo(dblocal(), 1, 40);
        dblocal().exec("UPDATE path SET WQ_Nome_Impressora_80mm=?, WQ_Impressora_modelo=?",
                       {"BALCAO80", 1});
        imp = std::make_unique<printing::Impressao>(dblocal(), db(), prompt, saida);
        // The drawer goes through the same Impressao, so its opening lands in saida.jobs together
        // with the documents.
        ganchos.abreGaveta = [this] { printing::abregavetavenda(*imp); };
        ganchos.vendaFinalizada = [this](const VendaFinalizada& f) {
            // Automatic printing and NFC-e are switched on over the stored settings;
            // ComprovanteSemDesconto and TicketRetirada then add two documents of their own.
            ConfigFimVenda c = ConfigFimVenda::doPath(dblocal());
            c.imprimirAutomatico = c.emitirNfceAutomatico = true;
            FimVenda fim(db(), prompt, *imp, f.numero, true, "CAIXA01", c, amb);
            // NFC-e emission is replaced: it prints the DANFCe of an empty note on the same output
            // and reports success.
            fim.emiteNfce = [&](int, bool) {
                nfce::OpcoesDanfce o;
                o.modelo = nfce::DanfceEscPos;
                o.modeloRecibo = imp->modelo();
                o.impressoraRecibo = "BALCAO80";
                o.pastaTrabalho = pasta.path();
                const bool ok = nfce::imprimeDanfceEscPos(fiscal::Nota{}, o, saida).ok();
                return ResultadoNfce{ok, "NFC-e nº 1 autorizada"};
            };
            fim.ativa();
            fim.executa(ComandoFim::ComprovanteSemDesconto);
            fim.executa(ComandoFim::TicketRetirada);
            // Lets a test look at the screen before it goes out of scope.
            aoSair(fim);
        };
    }
    // An output that keeps the bytes of each job instead of sending them.
    struct Saida : printing::SaidaImpressora {
        std::vector<QByteArray> jobs;
        printing::ResultadoEnvio envia(const QString&, const QString&, const QByteArray& b) override {
            jobs.push_back(b);
            return {};
        }
        int gavetas() const {
            int n = 0;
            // Counts a five-byte sequence in each job; the explicit length keeps its embedded zero
            // byte, where the C-string constructor would stop.
            for (const QByteArray& j : jobs) n += int(j.count(QByteArray("\x1bp\x00\x19\xfa", 5)));
            return n;
        }
    };
    // Does nothing unless a test replaces it.
    std::function<void(FimVenda&)> aoSair = [](FimVenda&) {};
    Saida saida;
    std::unique_ptr<printing::Impressao> imp;
};

// One opening per sale with cash, before any document, however many the
// sale prints; none for a sale paid by card only.
TEST_P(FechamentoImpresso, TheDrawerOpensOncePerSaleWithCash) {
    // Cash with change, card only, and cash with card: five documents each, plus one drawer job
    // when any payment is cash, and that job comes first.
    struct Caso {
        const char* nome;
        std::vector<std::pair<QString, QString>> pagamentos;
        int gavetas;
    };
    const Caso casos[] = {
        {"cash with change", {{"DINHEIRO", "50,00"}}, 1},
        {"card only", {{"POS", "42,00"}}, 0},
        {"cash and card", {{"DINHEIRO", "20,00"}, {"POS", "22,00"}}, 1},
    };
    for (const Caso& c : casos) {
        // The jobs are cleared for each case, so every count covers one sale.
        saida.jobs.clear();
        vende({42});
        abre();
        for (const auto& [forma, valor] : c.pagamentos) paga(forma, valor);
        ASSERT_EQ(fecha->finaliza(), Passo::Fecha) << c.nome;
        // Receipt, DANFCe, receipt without discounts, the ticket's two parts.
        EXPECT_EQ(saida.jobs.size(), size_t(5 + c.gavetas)) << c.nome;
        EXPECT_EQ(saida.gavetas(), c.gavetas) << c.nome;
        if (c.gavetas) {
            EXPECT_EQ(testprinting::trace(saida.jobs.front()),
                      QStringList{"DRAWER 0 25 250 (no CR LF)"})
                << c.nome;
        }
    }
}

// A monthly plan without a due day dates its instalments from today, by the
// plan's own start: never in the past.
TEST_P(Fechamento_, AMonthlyPlanWithoutADueDayStartsFromToday) {
    struct Caso {
        const char* nome;
        QVariant vencimento_dia;
        int subsequente;
        int partida;
        std::vector<QDate> vencimentos;
    };
    // Today is 05/03/2024.
    const std::vector<Caso> casos = {
        {"NULL, current month", QVariant(), 0, 0, {QDate(2024, 3, 5), QDate(2024, 4, 5)}},
        {"0, following month", 0, 1, 0, {QDate(2024, 4, 4), QDate(2024, 5, 4)}},
        {"0, 10 days to the first", 0, 0, 10, {QDate(2024, 3, 15), QDate(2024, 4, 15)}},
    };
    // Plans 21, 22 and 23 are inserted one per case; each has two monthly instalments and no due
    // day. Taking 05/03: NULL gives 05/03 and 05/04, and a start of 10 days gives 15/03 and 15/04.
    int codigo = 20;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        db().insert("desdobra", {{"codigo", ++codigo}, {"descricao", "2X"}, {"parcelas", 2},
                                 {"forma", "CREDIARIO"}, {"tipo", 1},
                                 {"vencimento_dia", caso.vencimento_dia},
                                 {"inicio_parcelamento_mes_atual", caso.subsequente},
                                 {"partida", caso.partida}});
        dblocal().exec("DELETE FROM venda");
        vende({100});
        abre();
        paga("CREDIARIO", "100,00");
        EXPECT_EQ(fecha->enterPlano(QString::number(codigo), "100,00"), Passo::Fim);
        std::vector<QDate> ds;
        for (const LinhaPagamento& l : fecha->pagamentos()) ds.push_back(l.venc);
        EXPECT_EQ(ds, caso.vencimentos);
        // desiste discards the payments, so no case records a sale.
        fecha->desiste();
    }
}

// Access 220 (selling above the stock) names the products and the access in
// the password dialog; an operator without the right is told so. A
// supervisor's signature authors that sale only: the next plain sale and
// anything after it are the attendant's.
TEST_P(Fechamento_, AStockApprovalSaysWhyAndCoversOnlyItsSale) {
    // Employee 2 holds access 220; employee 1, the attendant, does not.
    db().insert("funcion", {{"codigo", 2}, {"nome", "BETO GERENTE"}, {"codenome", "BETO"}, {"senha", "9999"}});
    db().exec("UPDATE funcion SET codenome='ANA', senha='1234' WHERE codigo=1");
    db().insert("acessos", {{"codigo", 2}, {"acesso", 220}});
    op.pedirsenha = true;
    op.Venda_Atendente_Codigo = 1;  // let in at start-up
    op.nomeatendente = "ANA CAIXA";
    op.autorAtendente();
    config.senhaSemEstoque = true;

    vende({20});
    // The single item's ref and description, expected in the text of the password dialog.
    const QString ref = dblocal().scalar("SELECT ref || ' ' || descricao FROM venda").toString();
    abre();
    paga("DINHEIRO", "20");
    // Refused: cancelled, or signed by someone without the right.
    for (const Tentativa& t : {Tentativa::cancela(), Tentativa::digita("ANA", "1234")}) {
        prompt.esperaAlerta("Falta estoque para realizar a venda !", true)
            .esperaSenha(220, {t}, "Acesso 220 - Venda sem estoque disponível: " + ref)
            .esperaAlerta("Usuário não autorizado a realizar a operação !");
        EXPECT_EQ(fecha->finaliza(), Passo::Nada);
        prompt.verify();
    }
    EXPECT_EQ(conta(db(), "cupom"), 0);

    // The signature of employee 2 records the sale, and the log line ends with code 2 as its
    // author.
    prompt.esperaAlerta("Falta estoque para realizar a venda !", true)
        .esperaSenha(220, {Tentativa::digita("BETO", "9999")}, ref);
    ASSERT_EQ(fecha->finaliza(), Passo::Fecha);
    EXPECT_TRUE(linhaDoLog().endsWith("CLIENTE:7 JOANA SILVA:2 BETO GERENTE")) << linhaDoLog().toStdString();

    // The next sale has its stock: nothing is signed for it.
    vende({30});
    // A stock of 10 for the 30,00 item keeps the approval question from being asked.
    dblocal().exec("UPDATE venda SET estoque=10");
    abre();
    paga("DINHEIRO", "30");
    ASSERT_EQ(fecha->finaliza(), Passo::Fecha);
    // Both sales are in today's log; the second one ends with attendant code 1, so the signature
    // did not carry over.
    const QStringList linhas = linhaDoLog().split('\n');
    ASSERT_EQ(linhas.size(), 2);
    EXPECT_TRUE(linhas[1].contains("R$ 30,00")) << linhas[1].toStdString();
    EXPECT_TRUE(linhas[1].endsWith(":1 ANA CAIXA")) << linhas[1].toStdString();
}

// Leaving the finished-sale screen of a card sale without an NFC-e asks
// first; a cash sale, or a card sale whose note went out, leaves at once.
TEST_P(FechamentoImpresso, ACardSaleWithoutANoteAsksBeforeLeaving) {
    // saiu collects podeSair() for each finished-sale screen, asked inside the hook before the
    // screen is destroyed.
    std::vector<bool> saiu;
    aoSair = [&](FimVenda& fim) { saiu.push_back(fim.podeSair()); };
    vende({42});
    abre();
    paga("DINHEIRO", "42,00");
    ASSERT_EQ(fecha->finaliza(), Passo::Fecha);

    vende({42});
    abre();
    paga("POS", "42,00");
    // For the card sale the question is answered false, so its screen does not leave.
    prompt.esperaAlerta("Venda com cartão sem NFC-e emitida !", false);
    ASSERT_EQ(fecha->finaliza(), Passo::Fecha);

    // The note of the second sale is in the shop's database: no question.
    db().exec("UPDATE cupom SET nfce_numero=? WHERE numero=?", {7, 2});
    // A new screen for sale 2, built after its note number is stored, leaves without asking.
    FimVenda fim(db(), prompt, *imp, 2, false, "CAIXA01", {}, amb);
    fim.emiteNfce = [](int, bool) { return ResultadoNfce{}; };
    EXPECT_EQ(saiu, (std::vector<bool>{true, false}));
    EXPECT_TRUE(fim.podeSair());
}

// Instantiates the parameterised suite for each backend the macro covers.
BALCORA_ON_BOTH_BACKENDS(Fechamento_);
BALCORA_ON_BOTH_BACKENDS(FechamentoImpresso);

// Card payments through the simulated TEF client: the exchange runs at F12,
// the recorded payment keeps the card group of the NFC-e, a refused card
// records nothing, and a card already approved is never charged again.
class FechamentoTef : public Fechamento_ {
protected:
    // CARTAO is tied to a network, an operation type and customer 50, whose CNPJ the recorded
    // payment carries; confirmaTef runs the exchange through the simulator's client.
    void SetUp() override {
        Fechamento_::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        db().exec("UPDATE formas SET rede='REDECARD', tipo_operacao='01', codigo_cliente=50 "
                  "WHERE descricao='CARTAO'");
        db().exec("UPDATE cliente SET cnpj='60.746.948/0001-12' WHERE codigo=50");
        cliente = std::make_unique<tef::ClienteTef>(sim.config(), log.get(), amb);
        ganchos.confirmaTef = [this] {
            return tef::PagamentosTef(db(), dblocal(), *cliente, log.get()).finalizaTef(prompt, espera);
        };
    }
    void TearDown() override {
        // The TEF client is released before the base fixture tears down.
        cliente.reset();
        Fechamento_::TearDown();
    }
    teftest::TefSimulado sim;
    tef::SemDesistencia espera;
    std::unique_ptr<tef::ClienteTef> cliente;
};

// A 1254,50 total: 20,00 in cash and then 1234,50 by card; F12 starts the client once and sends
// the value with a thousands separator.
TEST_P(FechamentoTef, AnApprovedCardIsRecordedWithItsAuthorisation) {
    vende({1234.50, 20});
    abre();
    EXPECT_EQ(paga("DINHEIRO", "20,00"), Passo::Pagamento);
    sim.cenario({"resposta=aprova", "bandeira=VISA"});
    paga("CARTAO", "1234,50");
    ASSERT_EQ(fecha->finaliza(), Passo::Fecha);
    EXPECT_EQ(sim.inicios(), 1);
    EXPECT_TRUE(sim.requisicao().contains("valor=      1.234,50\r\n")) << sim.requisicao().constData();
    const auto cartao = linhas("SELECT tpIntegra, CNPJ, tBand, cAut FROM cupom2 WHERE forma='CARTAO'");
    ASSERT_EQ(cartao.size(), 1u);
    // The recorded card row has integration type 1, the network customer's CNPJ as digits, a flag
    // code and the simulator's authorisation.
    EXPECT_EQ(cartao[0].value("tpIntegra").toInt(), 1);
    EXPECT_EQ(cartao[0].value("CNPJ").toString(), "60746948000112");
    EXPECT_EQ(cartao[0].value("tBand").toInt(), 0);
    EXPECT_EQ(cartao[0].value("cAut").toString(), "A1B2C3");
    EXPECT_EQ(conta(dblocal(), "venda1"), 0);
}

TEST_P(FechamentoTef, ARefusedOrUnansweredCardRecordsNothingAndKeepsThePayments) {
    // A time limit of 800 ms lets the unanswered scenario fail quickly.
    auto cfg = sim.config();
    cfg.tempoLimiteMs = 800;
    cliente->setConfig(cfg);
    // Both a refusal and no answer show kFalhaTef and make finaliza return Nada, with the item and
    // the card line kept in the local tables.
    for (const QString cenario : {"resposta=recusa", "resposta=nenhuma"}) {
        vende({42});
        abre();
        paga("CARTAO", "42,00");
        sim.cenario({cenario});
        prompt.esperaAlerta(tef::kFalhaTef);
        EXPECT_EQ(fecha->finaliza(), Passo::Nada) << qPrintable(cenario);
        prompt.verify();
        EXPECT_EQ(conta(db(), "cupom"), 0);
        EXPECT_EQ(conta(dblocal(), "venda1"), 1);
        EXPECT_EQ(conta(dblocal(), "venda"), 1);
        // The payments are discarded and the item deleted before the next scenario.
        fecha->desiste();
        dblocal().exec("DELETE FROM venda");
    }
}

TEST_P(FechamentoTef, ACashSaleNeverStartsTheClient) {
    vende({42});
    abre();
    paga("DINHEIRO", "42,00");
    ASSERT_EQ(fecha->finaliza(), Passo::Fecha);
    EXPECT_EQ(sim.inicios(), 0);
}

// An extra statement on a missing table makes the recording batch fail after the card was
// approved; the second finaliza records without starting the client again and keeps the first
// authorisation.
TEST_P(FechamentoTef, AfterAFailedRecordingTheApprovedCardIsNotSentAgain) {
    vende({42});
    abre();
    paga("CARTAO", "42,00");
    sim.cenario({"resposta=aprova"});
    gravacao->antesDeGravar = [](data::StatementBatch& lote) {
        lote.add("INSERT INTO tabela_que_nao_existe (x) VALUES (1)");
    };
    prompt.esperaAlerta("Não foi possível gravar a venda !");
    EXPECT_EQ(fecha->finaliza(), Passo::Nada);
    EXPECT_EQ(conta(db(), "cupom"), 0);

    gravacao->antesDeGravar = nullptr;
    ASSERT_EQ(fecha->finaliza(), Passo::Fecha);
    EXPECT_EQ(sim.inicios(), 1);
    EXPECT_EQ(linhas("SELECT cAut FROM cupom2")[0].value("cAut").toString(), "A1B2C3");
}

BALCORA_ON_BOTH_BACKENDS(FechamentoTef);

}  // namespace
}  // namespace balcora::closingtest
