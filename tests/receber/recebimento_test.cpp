// Receivable payments at the counter: a title settled or abated through the
// closing screen, payment on account, the receipts and their bytes, two
// terminals settling the same title, and a recording that fails whole.
// Every title is made by recording a sale with instalments.
#include <memory>

#include "closing/fechamento.h"
#include "closing/fechamentofixture.h"
#include "data/acesso.h"
#include "data/statementbatch.h"
#include "printing/fixture.h"
#include "printing/impressao.h"
#include "receber/recebimentos.h"
#include "support/roteiro.h"
#include "support/scriptedprompt.h"

namespace balcora::closingtest {
namespace {

using testsupport::ScriptedPrompt;

// Stands in for the printer: each call to envia appends one entry to jobs, so a test can count the
// print jobs and compare their exact bytes with what documento builds for the expected lines.
class SaidaGravada : public printing::SaidaImpressora {
public:
    std::vector<QByteArray> jobs;
    // Both strings are ignored; only the bytes are kept, and a default-constructed ResultadoEnvio
    // is returned.
    printing::ResultadoEnvio envia(const QString&, const QString&, const QByteArray& b) override {
        jobs.push_back(b);
        return {};
    }
};

// The closing's dialogs: only the payment form list is expected.
struct SoFormas : TelasFechamento {
    // The answers for the payment-form dialog: opera queues "DINHEIRO" before each payment, and
    // TearDown calls verifica on this queue.
    testsupport::Roteiro<std::optional<QString>> formas{"Formas de Pagamento"};
    std::optional<QString> buscaForma() override { return formas.proxima(); }
    // A cash payment should reach none of the other dialogs, so each one adds a test failure if
    // called, yet still returns an empty value so the closing can carry on.
    std::optional<int> buscaPlano() override { ADD_FAILURE(); return {}; }
    double taxa(double, double) override { ADD_FAILURE(); return 0; }
    std::optional<ValeCompras> pagamentoVale(const QString&) override { ADD_FAILURE(); return {}; }
    std::optional<std::vector<Parcela>> entrada(const Plano&, double) override { ADD_FAILURE(); return {}; }
    std::optional<QDate> data(const QString&, const QDate&) override { ADD_FAILURE(); return {}; }
};

// The receivables fixture: it builds on the closing fixture and adds a sale in progress for
// attendant 1, a printer that records its jobs in saida, and a closing configuration from the
// local path table. Titles are made by recording credit sales through titulo.
class Recebimento : public FechamentoFixture {
protected:
    void SetUp() override {
        FechamentoFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // With these rates a title of 100,00 that is ten days late carries 1,00 of interest and
        // 2,00 of fine, 103,00 in all, which is what the first receipt test expects.
        db().exec("UPDATE sistema SET mora=3, multa=2, tolerancia=5");
        // These two values come back on the receipts' "CPF / CNPJ ... RG/IE" line.
        db().exec("UPDATE cliente SET cnpj='123.456.789-09', ie='4455' WHERE codigo=7");
        db().insert("funcion", {{"codigo", 1}, {"nome", "ANA CAIXA"}});
        // Printer model 1 with 40; the expected receipt lines below are padded to 40 characters,
        // such as the centred "COMPROVANTE DE PAGAMENTO" header.
        testprinting::insereModelo(dblocal(), 1, 40);
        dblocal().exec("UPDATE path SET WQ_Nome_Impressora_80mm='BALCAO', WQ_Impressora_modelo=1");
        op.pedirsenha = false;
        // The sale in progress is built on the local and the central databases; attendant and
        // seller 1 match the ANA CAIXA row inserted above.
        venda = std::make_unique<sale::VendaAtual>(dblocal(), db(), prompt, op, sale::ConfigVenda{}, amb);
        venda->Venda_Atendente_Codigo = venda->Venda_Vendedor_Codigo = 1;
        venda->Venda_Atendente_Nome = venda->Venda_Vendedor_Nome = "ANA CAIXA";
        venda->turno_numero = 41;
        // Receipts printed by the closing go through ganchos to the same Impressao, so they end up
        // as jobs in saida.
        imp = std::make_unique<printing::Impressao>(dblocal(), db(), prompt, saida);
        ganchos.imprimeComprovante = [this](const QStringList& l) { imp->imprimetexto(l); };
        config = ConfigFechamento::doPath(dblocal());
        config.turno_quemabriu = 1;
    }
    // The prompt and the form queue are verified before venda is released, and venda is released
    // before the base TearDown, while the databases it was built on are still in place.
    void TearDown() override {
        prompt.verify();
        telas.formas.verifica();
        venda.reset();
        FechamentoFixture::TearDown();
    }

    // A title of customer 7 worth `valor`, due on `venc`: a sale recorded on
    // the first day with one instalment. The clock stays where it was.
    int titulo(double valor, const QDate& venc) {
        // The title's sale is recorded on 05/03/2024 at 09:00, which is why receipts show "Data do
        // documento:05/03/2024"; the caller's clock is restored afterwards.
        const QDateTime depois = agora;
        agora = QDateTime(QDate(2024, 3, 5), QTime(9, 0));
        item({.codigo = produto(), .valor = valor});
        // CREDIARIO with pgto false leaves the instalment open, so recording the sale creates a
        // receivable due on venc.
        paga({.forma = "CREDIARIO", .evento = 1, .valor = valor, .pgto = false, .venc = venc});
        grava();
        // Fresh closing data, so the next recorded sale starts clean.
        dados = novosDados();
        agora = depois;
        // The newest title is taken as the highest nro in cr.
        return db().scalar("SELECT max(nro) FROM cr").toInt();
    }
    // Any date given here becomes "today" for interest, fines and payment dates, at a fixed
    // 15:45:10.
    void hoje(const QDate& d) { agora = QDateTime(d, QTime(15, 45, 10)); }

    // The closing screen of a payment operation, paid in cash with `T`.
    Passo opera(const OperacaoPagamento& o, double valor, double T) {
        venda->Venda_Codigo_Cliente = 7;
        venda->Venda_Nome_Cliente = "JOANA SILVA";
        // A new Fechamento replaces any earlier one, so each operation starts from a fresh closing
        // screen.
        fecha = std::make_unique<Fechamento>(*venda, *gravacao, nullptr, config, telas, ganchos);
        fecha->ativa();
        EntradaFechamento e;
        e.tipo_operacao = o.tipo;
        e.valor_operacao = valor;
        e.operacao = o;
        // When the closing stops on the operation's total, T is typed there; this is how an
        // abatement of 60,00 is given while valor carries the title's full 110,00.
        if (fecha->inicia(e) == Passo::TotalOperacao) fecha->saiTotal(textoValor(T));
        telas.formas << QString("DINHEIRO");
        // The payment of T in cash must finish the payment step; the step returned by finaliza is
        // left to the caller.
        EXPECT_EQ(fecha->enterPagamento(textoValor(T)), Passo::Fim);
        return fecha->finaliza();
    }
    // Dereferences the optional result, so it is only called for titles that exist.
    receber::Titulo le(int nro) { return *receber::leTitulo(db(), nro, agora.date()); }
    // The history is ordered by description text, not by time: "ABATIMENTO ..." comes before
    // "CORREÇÃO ...".
    QStringList historico(int nro) {
        QStringList r;
        for (const auto& l : linhas("SELECT descricao FROM cr1 WHERE numero=? ORDER BY descricao", {nro}))
            r << l.at(0).toString();
        return r;
    }
    // The bytes the printer would be sent for these lines, used to compare with the jobs in saida.
    QByteArray documento(const QStringList& l) { return imp->documento(l); }

    ScriptedPrompt prompt;
    data::Operador op;
    std::unique_ptr<sale::VendaAtual> venda;
    SaidaGravada saida;
    std::unique_ptr<printing::Impressao> imp;
    ConfigFechamento config;
    SoFormas telas;
    GanchosFechamento ganchos;
    // Kept after opera returns so a test can call desiste on a closing left open.
    std::unique_ptr<Fechamento> fecha;
};

TEST_P(Recebimento, TitleTenDaysLatePaidTodayWithInterestFineAndItsReceipt) {
    // Due 25/03 and paid 04/04: ten days late, past the tolerance of 5 days.
    const int nro = titulo(100, QDate(2024, 3, 25));
    hoje(QDate(2024, 4, 4));
    // A line already in the sale; the checks at the end show that settling the title leaves it
    // alone and adds nothing to venda1.
    item({.codigo = produto(), .valor = 7});  // the sale in progress stays as it is
    receber::AcoesCr acoes;
    // Settling from the receivables screen runs a full closing that pays exactly the asked value
    // in cash; it counts as done only when finaliza returns Fecha.
    acoes.pagaTitulo = [&](int tipo, double valor, const receber::Titulo& t) {
        return opera(operacaoTitulo(tipo, t, 1), valor, valor) == Passo::Fecha;
    };
    acoes.imprime = [&](const QStringList& l) { imp->imprimetexto(l); };
    receber::ContasReceber cr(db(), dblocal(), prompt, amb, acoes);
    cr.ativa();
    receber::FiltroCr f;
    f.cliente = "7";
    f.dataDe = receber::FiltroCr::Sem;
    cr.aplicaFiltro(f);
    ASSERT_EQ(cr.titulos().size(), 1u);
    const receber::Titulo& t = cr.titulos()[0];
    EXPECT_EQ(t.atraso, 10);
    EXPECT_EQ(centavos(t.vl_juro), 100);
    EXPECT_EQ(centavos(t.vl_multa), 200);
    EXPECT_EQ(centavos(t.vl_total), 10300);
    // The overdue bucket holds the nominal 100,00 while the grand total holds the corrected
    // 103,00.
    EXPECT_EQ(centavos(cr.totais().vencidoAte30), 10000);
    EXPECT_EQ(centavos(cr.totais().total), 10300);

    // Three receipt questions, exactly one answered yes, so exactly one print job is expected.
    prompt.esperaAlerta("Imprimir comprovante de pagamento ?!", false)
        .esperaAlerta("Imprimir comprovante ?!", true)
        .esperaAlerta("Imprimir comprovante ?!", false);
    ASSERT_TRUE(cr.quita(nro));

    const QString doc = dupPagamento(1, 1);
    ASSERT_EQ(saida.jobs.size(), 1u);
    EXPECT_EQ(saida.jobs[0], documento({"        COMPROVANTE DE PAGAMENTO        ",
                                         "----------------------------------------",
                                         "Data do documento:05/03/2024", "Documento..:" + doc,
                                         "Valor......:100,00", "Atraso.....:10 dias.", "Juros......:1,00",
                                         "Multa......:2,00", "Total......:103,00", "Vencimento :25/03/2024",
                                         "Nominal a JOANA SILVA", "CPF / CNPJ :123.456.789-09 RG/IE:4455", "",
                                         "Data Pgto.:04/04/2024", "Vl. Pgto..:103,00", "", ""}));
    const receber::Titulo pago = le(nro);
    EXPECT_TRUE(pago.baixado);
    EXPECT_EQ(centavos(pago.vlpgto), 10300);
    EXPECT_EQ(pago.dtbaixa, QDate(2024, 4, 4));
    EXPECT_EQ(historico(nro), QStringList{"QUITAÇÃO DO TÍTULO"});
    // The settlement's cash entry: the title's own sale was cupom 1, this is the next one, with
    // status 9 and the corrected 103,00, tied to the title through its movimentocaixa.
    const auto mov = linhas("SELECT status, entrada, movimento FROM pdv1 WHERE cupom=2");
    ASSERT_EQ(mov.size(), 1u);
    EXPECT_EQ(mov[0].value("status").toInt(), 9);
    EXPECT_EQ(centavos(mov[0].value("entrada")), 10300);
    EXPECT_EQ(mov[0].value("movimento").toDouble(), pago.movimentocaixa.toDouble());
    // Settling records no sale of its own: cupom and cupom2 keep only the title's sale, and the
    // 7,00 line typed above is still the only local sale line.
    EXPECT_EQ(conta(db(), "cupom"), 1);  // only the sale that made the title
    EXPECT_EQ(conta(db(), "cupom2"), 1);
    EXPECT_EQ(conta(dblocal(), "venda"), 1);
    EXPECT_EQ(conta(dblocal(), "venda1"), 0);
}

// 100,00 corrected to 110,00 (a fine of 10 %), 60,00 abated: what stays
// open carries the fine; an overdue title falls due today, one not yet
// due keeps its date. Yes, yes, no prints two receipts.
TEST_P(Recebimento, AbatementFoldsTheCorrectionIntoTheBalance) {
    // A 10 % fine with no interest and no tolerance: 100,00 becomes 110,00 whether the title is
    // overdue or not yet due.
    db().exec("UPDATE sistema SET mora=0, multa=10, tolerancia=0");
    for (const bool vencido : {true, false}) {
        SCOPED_TRACE(vencido ? "vencido" : "a vencer");
        // Titles accumulate across both passes, each with its own nro; only the printed jobs are
        // cleared.
        saida.jobs.clear();
        const QDate venc = vencido ? QDate(2024, 3, 20) : QDate(2024, 4, 30);
        const int nro = titulo(100, venc);
        hoje(QDate(2024, 4, 4));
        const receber::Titulo t = le(nro);
        ASSERT_EQ(centavos(t.vl_total), 11000);
        // Yes, yes, no: two identical receipts are expected.
        prompt.esperaAlerta("Imprimir comprovante de pagamento ?!", true)
            .esperaAlerta("Imprimir comprovante de pagamento ?!", true)
            .esperaAlerta("Imprimir comprovante de pagamento ?!", false);
        // Type 6 is the abatement: the full 110,00 is the operation's value and 60,00 is what is
        // typed and paid.
        ASSERT_EQ(opera(operacaoTitulo(6, t, 1), t.vl_total, 60), Passo::Fecha);

        const receber::Titulo a = le(nro);
        EXPECT_FALSE(a.baixado);
        // The balance is 110,00 − 60,00 = 50,00, so the open title carries the fine.
        EXPECT_EQ(centavos(a.valor), 5000);
        EXPECT_EQ(centavos(a.vl_abatimento), 6000);
        EXPECT_EQ(a.vencimento, vencido ? QDate(2024, 4, 4) : venc);
        EXPECT_EQ(historico(nro), (QStringList{"ABATIMENTO R$ 60,00 SALDO R$ 50,00 PARA VENC. 04/04/2024",
                                               "CORREÇÃO - de R$ 100,00 p/R$ 110,00 VENC. " +
                                                   venc.toString("dd/MM/yyyy")}));
        ASSERT_EQ(saida.jobs.size(), 2u);
        EXPECT_EQ(saida.jobs[0], saida.jobs[1]);
        EXPECT_EQ(saida.jobs[0],
                  documento({"        COMPROVANTE DE PAGAMENTO        ", "          PARCIAL - ABATIMENTO          ",
                             "----------------------------------------", "Data do documento:05/03/2024",
                             "Documento.....:" + t.documento, "Valor nominal.:100,00",
                             "Vencimento    :" + venc.toString("dd/MM/yyyy"), "Nominal a JOANA SILVA",
                             "CPF / CNPJ :123.456.789-09 RG/IE:4455", "", "Multa.....:10,00 (10,00 %)",
                             "Data Pgto.:04/04/2024", "Vl. Pgto..:60,00", "", ""}));
    }
}

TEST_P(Recebimento, AbatementThatLeavesNothingOpenIsRefused) {
    db().exec("UPDATE sistema SET mora=0, multa=10, tolerancia=0");
    const int nro = titulo(100, QDate(2024, 4, 30));
    hoje(QDate(2024, 4, 4));
    const receber::Titulo t = le(nro);
    // Paying 110,00 or more would leave nothing open; the closing alerts and stays on the total
    // field, and desiste gives it up before the next attempt builds a new one.
    for (double T : {110.0, 120.0}) {
        prompt.esperaAlerta(kAbatimentoTotal);
        EXPECT_EQ(opera(operacaoTitulo(6, t, 1), t.vl_total, T), Passo::TotalOperacao);
        fecha->desiste();
    }
    // The refused attempts leave the title at 100,00 with no history and no cash entry besides the
    // sale's.
    EXPECT_EQ(centavos(le(nro).valor), 10000);
    EXPECT_EQ(conta(db(), "cr1"), 0);
    EXPECT_EQ(db().scalar("SELECT count(*) FROM pdv1 WHERE cupom<>1").toInt(), 0);
}

// Two terminals settle the same title at once: the second finds it
// settled when its transaction runs, writes nothing and is told.
TEST_P(Recebimento, TitleSettledOnceWhenTwoTerminalsTry) {
    const int nro = titulo(100, QDate(2024, 4, 30));
    hoje(QDate(2024, 4, 4));
    const receber::Titulo t = le(nro);

    testsupport::TerminalLocal outro;
    // The second terminal has its own local database, with cash as its change form and a cash
    // payment line for the title's full corrected value.
    outro.db().insert("path", {{"WQ_formatroco", "DINHEIRO"}});
    GravacaoVenda segundo(db(), outro.db(), "CAIXA02", "10.0.0.6", pasta.path(), amb);
    outro.db().insert("venda1", {{"venc", agora.date()}, {"valor", t.vl_total}, {"saldo", t.vl_total},
                                 {"forma", "DINHEIRO"}, {"evento", 0}, {"pgto", true}});
    DadosFechamento d2 = novosDados();
    d2.tipo_operacao = 9;
    // The same title settled with type 9 by quemfez 2, while the first terminal uses quemfez 1.
    d2.operacao = operacaoTitulo(9, t, 2);
    d2.vltotal = t.vl_total;
    d2.identificador = 777;

    // The first terminal's closing records while the second's is on its way.
    segundo.antesDeGravar = [&](data::StatementBatch&) {
        prompt.esperaAlerta("Imprimir comprovante de pagamento ?!", false);
        EXPECT_EQ(opera(operacaoTitulo(9, t, 1), t.vl_total, t.vl_total), Passo::Fecha);
    };
    try {
        segundo.fechacupom(d2);
        // Reaching this line means the second recording went through.
        ADD_FAILURE() << "the title was settled twice";
    } catch (const data::UnexpectedRowCount& e) {
        EXPECT_EQ(e.message(), "Este título já foi baixado. Operação não permitida !!");
    }
    // Only the first settlement left history, and the second terminal wrote no cash entry.
    EXPECT_EQ(historico(nro), QStringList{"QUITAÇÃO DO TÍTULO"});
    EXPECT_EQ(db().scalar("SELECT count(*) FROM pdv1 WHERE terminal='CAIXA02'").toInt(), 0);
    EXPECT_EQ(db().scalar("SELECT count(*) FROM pdv1 WHERE terminal='CAIXA01' AND cupom<>1").toInt(), 1);
    // The second terminal's failed recording leaves its payment line in place.
    EXPECT_EQ(conta(outro.db(), "venda1"), 1);  // its payment stays to be given up

    // The second terminal's screen, having read the title before, is told.
    d2.identificador = 778;
    segundo.antesDeGravar = nullptr;
    prompt.esperaAlerta("Este título já foi baixado. Operação não permitida !!");
    receber::AcoesCr acoes;
    // pagaTitulo always returns false here, but quita is expected to refuse earlier, with the
    // alert queued above.
    acoes.pagaTitulo = [&](int, double, const receber::Titulo&) { return false; };
    receber::ContasReceber cr(db(), outro.db(), prompt, amb, acoes);
    receber::FiltroCr f;
    f.cliente = "7";
    // All situations are listed so the already settled title is still shown on the second
    // terminal's screen.
    f.situacao = receber::FiltroCr::TodasSituacoes;
    f.dataDe = receber::FiltroCr::Sem;
    cr.aplicaFiltro(f);
    EXPECT_FALSE(cr.quita(nro));
}

// 100,00 (oldest) and 80,00 open, no interest or fine: 150,00 settles the
// first and 50,00 of the second, which leaves a balance title of 30,00;
// 180,00 settles both and opens nothing.
TEST_P(Recebimento, PaymentOnAccountSettlesTheOldestFirst) {
    db().exec("UPDATE sistema SET mora=0, multa=0, tolerancia=0");
    struct Caso { double pago; bool saldo; };
    // Two cases: 150,00 leaves 30,00 of the second title open, 180,00 settles everything.
    for (const Caso c : {Caso{150, true}, Caso{180, false}}) {
        SCOPED_TRACE(c.pago);
        // Both tables are emptied so each case starts with just its own two titles, and titulo's
        // highest-nro rule finds them.
        db().exec("DELETE FROM cr");
        db().exec("DELETE FROM cr1");
        saida.jobs.clear();
        // The 80,00 title is created first and has the lower nro, yet the 100,00 one, due earlier,
        // is settled first: the order follows the due date.
        const int segundo = titulo(80, QDate(2024, 4, 20));
        const int primeiro = titulo(100, QDate(2024, 4, 10));
        hoje(QDate(2024, 4, 4));
        OperacaoPagamento o;
        // Type 8 is payment on account; the operation's value is the 180,00 open in all, and
        // c.pago is what is typed and paid.
        o.tipo = 8;
        o.quemfez = 1;
        // Yes then no: one print job holding both receipts.
        prompt.esperaAlerta("Imprimir comprovante ?!", true).esperaAlerta("Imprimir comprovante ?!", false);
        ASSERT_EQ(opera(o, 180, c.pago), Passo::Fecha);

        EXPECT_TRUE(le(primeiro).baixado);
        EXPECT_EQ(centavos(le(primeiro).vlpgto), 10000);
        // The second title counts as settled even when partly paid; the 30,00 left goes to a new
        // open title.
        EXPECT_TRUE(le(segundo).baixado);
        EXPECT_EQ(centavos(le(segundo).vlpgto), c.saldo ? 5000 : 8000);
        const auto abertos = linhas("SELECT * FROM cr WHERE " + data::isNotTrue("baixado"));
        ASSERT_EQ(abertos.size(), c.saldo ? 1u : 0u);
        ASSERT_EQ(saida.jobs.size(), 1u);
        const QString job = QString::fromLatin1(saida.jobs[0]);
        EXPECT_EQ(job.count("COMPROVANTE DE PAGAMENTO PARCIAL"), c.saldo ? 1 : 0);
        // Counts every receipt header, the partial one included, so two receipts appear in either
        // case.
        EXPECT_EQ(job.count("COMPROVANTE DE PAGAMENTO"), 2);
        if (!c.saldo) continue;
        const receber::Titulo s = le(abertos[0].value("nro").toInt());
        EXPECT_EQ(centavos(s.valor), 3000);
        // The balance title keeps the original due date and document of the title it came from.
        EXPECT_EQ(s.vencimento, QDate(2024, 4, 20));
        EXPECT_EQ(s.documento, le(segundo).documento);
        EXPECT_EQ(historico(segundo), (QStringList{"GERAÇÃO DE TÍTULO SALDO VALOR DE R$ 30,00 VENC 04/04/2024",
                                                   "QUITAÇÃO PGTO POR CONTA TOTAL R$ 150,00 - ABATIMENTO"}));
        EXPECT_EQ(historico(s.nro),
                  QStringList{"SALDO DE PGTO P/CONTA - Vl.Original R$ 80,00 Vl.Corrigido R$ 80,00"});
    }
}

TEST_P(Recebimento, AFailedRecordingWritesNothingAndPrintsNothing) {
    db().exec("UPDATE sistema SET mora=0, multa=0, tolerancia=0");
    const int nro = titulo(100, QDate(2024, 4, 10));
    titulo(80, QDate(2024, 4, 20));
    hoje(QDate(2024, 4, 4));
    const auto antes = linhas("SELECT nro, baixado, valor FROM cr ORDER BY nro");
    // An insert into a table that does not exist makes the whole batch fail at the end of the
    // recording.
    gravacao->antesDeGravar = [](data::StatementBatch& lote) {
        lote.add("INSERT INTO tabela_que_nao_existe (x) VALUES (?)", {1});
    };
    OperacaoPagamento o;
    o.tipo = 8;
    prompt.esperaAlerta("Não foi possível gravar a operação !");
    // A failed recording leaves the closing with Nada; the checks below show that no title is
    // settled, no history or cash entry is written and nothing is printed.
    EXPECT_EQ(opera(o, 180, 150), Passo::Nada);
    const auto depois = linhas("SELECT nro, baixado, valor FROM cr ORDER BY nro");
    ASSERT_EQ(depois.size(), antes.size());
    for (std::size_t i = 0; i < antes.size(); ++i) EXPECT_FALSE(depois[i].value("baixado").toBool());
    EXPECT_EQ(conta(db(), "cr1"), 0);
    // Cupom 1 and 2 are the two titles' sales; no cash entry follows them.
    EXPECT_EQ(db().scalar("SELECT count(*) FROM pdv1 WHERE cupom>2").toInt(), 0);
    EXPECT_TRUE(saida.jobs.empty());
    // The local payment line survives so the operation can be tried again.
    EXPECT_EQ(conta(dblocal(), "venda1"), 1);
    EXPECT_FALSE(le(nro).baixado);
}

// Marks belong to the terminal: a second terminal opening the screen does
// not clear them, and its own marks are not this one's. F3 loads this
// terminal's marked open titles into its sale, once each.
TEST_P(Recebimento, MarksArePerTerminalAndMarkedTitlesGoIntoTheSale) {
    db().exec("UPDATE sistema SET mora=3, multa=2, tolerancia=5");
    // Title a is 100,00 due 25/03, late and corrected to 103,00; b is 40,00 due 01/05, not yet
    // due.
    const int a = titulo(100, QDate(2024, 3, 25));
    const int b = titulo(40, QDate(2024, 5, 1));
    hoje(QDate(2024, 4, 4));
    // Both screens share the central database; each has its own local database, where its marks
    // live.
    receber::ContasReceber aqui(db(), dblocal(), prompt, amb, {});
    testsupport::TerminalLocal outroLocal;
    receber::ContasReceber outro(db(), outroLocal.db(), prompt, amb, {});
    receber::FiltroCr f;
    f.cliente = "7";
    f.dataDe = receber::FiltroCr::Sem;
    aqui.ativa();
    aqui.aplicaFiltro(f);
    aqui.alternaMarca(a);
    outro.ativa();
    outro.aplicaFiltro(f);
    // The other terminal marks everything and then unmarks a, leaving it with only b.
    outro.marcaTudo();
    outro.alternaMarca(a);  // the other terminal unmarks a: this one keeps it
    aqui.aplicaFiltro(f);
    EXPECT_TRUE(aqui.marcado(a));
    EXPECT_FALSE(aqui.marcado(b));
    // The selected total is a's corrected value, not its nominal 100,00.
    EXPECT_EQ(centavos(aqui.totais().selecionado), 10300);
    f.marcacao = receber::FiltroCr::Marcados;
    outro.aplicaFiltro(f);
    ASSERT_EQ(outro.titulos().size(), 1u);
    EXPECT_EQ(outro.titulos()[0].nro, b);
    f.marcacao = receber::FiltroCr::Tudo;

    prompt.esperaAlerta("Os títulos selecionados serão baixados ?!", true);
    // Loading twice leaves a single sale line: a title already in the sale is not added again.
    ASSERT_TRUE(aqui.carregaMarcados(*venda));
    prompt.esperaAlerta("Os títulos selecionados serão baixados ?!", true);
    ASSERT_TRUE(aqui.carregaMarcados(*venda));  // the same title goes once
    const auto l = dblocal().select("SELECT * FROM venda");
    ASSERT_EQ(l.size(), 1u);
    // The sale line carries the title's nro as its code, the corrected 103,00 as liquido, the
    // nominal 100,00 as minimo and the interest and fine apart.
    EXPECT_EQ(l[0].value("codigo").toInt(), a);
    EXPECT_EQ(l[0].value("tipo").toInt(), int(sale::LinhaTituloReceber));
    EXPECT_EQ(centavos(l[0].value("liquido")), 10300);
    EXPECT_EQ(centavos(l[0].value("minimo")), 10000);
    EXPECT_EQ(centavos(l[0].value("vl_juro")), 100);
    EXPECT_EQ(centavos(l[0].value("vl_multa")), 200);
    EXPECT_EQ(l[0].value("descricao").toString(), "RECTO. " + le(a).documento + " VENC.25/03/2024");

    // Nothing marked: F3 only closes.
    aqui.desmarcaTudo();
    // With nothing marked, no question is asked, nothing is loaded, and the call still returns
    // true.
    EXPECT_TRUE(aqui.carregaMarcados(*venda));
}

// Who may open the receivables screen and pay on account.
TEST_P(Recebimento, RefusalsOfTheReceivablesCommands) {
    data::Operador caixa;
    caixa.Venda_Atendente_Codigo = caixa.quemfez = 1;
    caixa.pedirsenha = true;
    // Each case sets pre-sale mode, whether access 227 is granted, whether open dues are checked
    // and how much is due; recusa is the expected alert, or null when opening is allowed.
    struct Caso { bool prevenda; bool testaValor; double vencimentos; bool acesso; const char* recusa; };
    for (const Caso c : {Caso{false, true, 0, true, "Este cliente não tem vencimentos em aberto !"},
                         Caso{true, false, 0, true, "O balcora não está habilitado para essa operação !"},
                         Caso{false, false, 0, false, "Usuário não autorizado a realizar a operação ! (227)"},
                         Caso{false, true, 10, true, nullptr}}) {
        dblocal().exec("UPDATE path SET WQ_prevenda=?", {c.prevenda});
        // Access is reset each pass so only the case's own grant exists.
        db().exec("DELETE FROM acessos");
        if (c.acesso) db().insert("acessos", {{"codigo", 1}, {"acesso", 227}});
        data::Acesso acesso(db(), prompt, caixa);
        // Without the grant a password for 227 is asked for; cancelling it brings the refusal.
        if (!c.acesso) prompt.esperaSenha(227, {testsupport::Tentativa::cancela()});
        if (c.recusa) prompt.esperaAlerta(QString::fromUtf8(c.recusa));
        EXPECT_EQ(receber::podeAbrirRecebimentos(dblocal(), acesso, prompt, c.testaValor, c.vencimentos),
                  c.recusa == nullptr);
        prompt.verify();
    }
    prompt.esperaAlerta("Operação não permitida sem seleção do cliente e valor pendente !");
    // Customer 1 is refused even with 50,00 pending, and customer 7 is refused with nothing
    // pending.
    EXPECT_FALSE(receber::podePagarPorConta(prompt, 1, 1, 50));
    prompt.esperaAlerta("Operação não permitida sem seleção do cliente e valor pendente !");
    EXPECT_FALSE(receber::podePagarPorConta(prompt, 7, 1, 0));
    EXPECT_TRUE(receber::podePagarPorConta(prompt, 7, 1, 50));
}

// An agreement payment credits the account today when no date is given,
// settles the entries named by their keys, and refuses an entry of another
// account (nothing written).
TEST_P(Recebimento, AgreementPaymentCreditsTodayAndSettlesTheEntriesGiven) {
    agora = QDateTime(QDate(2024, 3, 5), QTime(9, 0));
    item({.codigo = produto(), .valor = 30});
    // A sale on the agreement (event 7) puts a 30,00 debit on customer 7's account in ficha.
    paga({.forma = "CONVENIO", .evento = 7, .valor = 30});
    grava();
    dados = novosDados();
    hoje(QDate(2024, 4, 4));
    const auto debitos = linhas("SELECT ID_Lcto FROM ficha WHERE codigo=7 AND debito>0");
    ASSERT_EQ(debitos.size(), 1u);
    const qint64 id = debitos[0].at(0).toLongLong();

    struct Caso { int conta; bool grava; };
    for (const Caso c : {Caso{50, false}, Caso{7, true}}) {
        // The local payments are replaced each pass so the refused case leaves nothing behind.
        dblocal().exec("DELETE FROM venda1");
        paga({.valor = 30});
        DadosFechamento d = novosDados();
        d.tipo_operacao = 1;
        d.operacao.tipo = 1;
        // Account 50 does not own the debit, so its recording throws and writes no credit.
        d.operacao.terminal_cliente_convenio = c.conta;
        d.operacao.fichas = {id};
        d.vltotal = 30;
        d.identificador = 5000 + c.conta;
        d.turno_quemabriu = 1;
        if (!c.grava) {
            EXPECT_THROW(gravacao->fechacupom(d), data::UnexpectedRowCount);
            EXPECT_EQ(db().scalar("SELECT count(*) FROM ficha WHERE descricao LIKE 'RECEBIMENTO%'").toInt(), 0);
            continue;
        }
        gravacao->fechacupom(d);
        // No date was given, so the credit is dated today, 04/04, not the sale's 05/03.
        const auto credito = db().selectOne("SELECT * FROM ficha WHERE descricao='RECEBIMENTO DINHEIRO'");
        ASSERT_TRUE(credito);
        EXPECT_EQ(credito->value("data").toDate(), QDate(2024, 4, 4));
        EXPECT_EQ(credito->value("codigo").toInt(), 7);
        EXPECT_EQ(centavos(credito->value("credito")), 3000);
        EXPECT_EQ(credito->value("tipo_lancamento").toInt(), 4);
        EXPECT_TRUE(db().scalar("SELECT baixado FROM ficha WHERE ID_Lcto=?", {id}).toBool());
        // The payment settles with the debts: nothing of the account stays
        // open (an open credit would show the customer 30,00 in credit).
        EXPECT_EQ(db().scalar("SELECT count(*) FROM ficha WHERE codigo=7 AND " + data::isNotTrue("baixado")).toInt(), 0);
        // The credit's cash entry has status 7.
        EXPECT_EQ(db().scalar("SELECT status FROM pdv1 WHERE movimento=?", {credito->value("movimento")}).toInt(), 7);
    }
}

BALCORA_ON_BOTH_BACKENDS(Recebimento);

// The corrected value of a title of 100,00 with interest of 3 % a month
// and a fine of 2 %.
TEST(ValorCorrigido, InterestAndFineAgainstTheTolerance) {
    // Each case: tolerance in days, due date, and the expected interest, fine and total in cents.
    struct Caso { int tolerancia; QDate venc; qint64 juro, multa, total; };
    const QDate hoje(2024, 4, 4);
    // Ten days late is past a 5-day tolerance and pays 1,00 + 2,00; four days late is within it
    // and pays nothing; with no tolerance, a title not yet due or without a due date still pays
    // the 2,00 fine.
    for (const Caso c : {Caso{5, hoje.addDays(-10), 100, 200, 10300}, Caso{5, hoje.addDays(-4), 0, 0, 10000},
                         Caso{0, hoje.addDays(7), 0, 200, 10200}, Caso{0, QDate(), 0, 200, 10200}}) {
        const sale::ValorCorrigido v = sale::valorcorrigido(100, 3, 2, c.venc, c.tolerancia, hoje);
        // Compared in rounded cents so inexact doubles do not fail the check.
        EXPECT_EQ(qRound64(v.vl_juro * 100), c.juro) << c.venc.toString().toStdString();
        EXPECT_EQ(qRound64(v.vl_multa * 100), c.multa) << c.venc.toString().toStdString();
        EXPECT_EQ(qRound64(v.vl_total * 100), c.total) << c.venc.toString().toStdString();
    }
}

}  // namespace
}  // namespace balcora::closingtest
