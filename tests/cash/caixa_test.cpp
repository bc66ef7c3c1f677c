// The cash day of a terminal: sales, a supply, a withdrawal and an expense
// during a shift, its summary and its closing; a failure at any statement of
// a drawer operation or of the closing; the summary's edge cases and print.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "cash/fechamentoturno.h"
#include "cash/perdas.h"
#include "cash/resumo.h"
#include "cash/suprimento.h"
#include "cash/turno.h"
#include "closing/vendagravada.h"
#include "data/schemabuilder.h"
#include "data/schemacatalog.h"
#include "data/valores.h"
#include "printing/fixture.h"
#include "printing/trace.h"
#include "support/scriptedprompt.h"
#include "support/testdb.h"

using namespace balcora;
using namespace balcora::cash;
using testsupport::ScriptedPrompt;
using T = testsupport::Tentativa;

namespace {

// Builds timestamps on one fixed day, with seconds always zero, so every clock handed to the code
// under test is deterministic.
QDateTime as(int h, int m = 0) { return QDateTime(QDate(2026, 3, 9), QTime(h, m, 0)); }
// Rounds a money value to whole cents so sums read back from either backend compare exactly. For
// example, 32.159999 gives 3216.
qint64 centavos(const QVariant& v) { return qRound64(v.toDouble() * 100); }

// A shop with its accounts and cost centres, the forms DINHEIRO (D), CHEQUE
// and CARTAO (C), employees 1 ANA (the operator) and 2 BETO (a supervisor
// with 217 and 218), a receipt printer of model 1, and a shift of ANA's
// opened at 8:00 on CAIXA01.
class DiaDeCaixa : public testsupport::BothBackends {
protected:
    // Printer output that keeps each job's bytes in memory instead of sending them. It returns a
    // default-constructed result, and the tests count jobs to see how many receipts were printed.
    struct Saida : printing::SaidaImpressora {
        std::vector<QByteArray> jobs;
        printing::ResultadoEnvio envia(const QString&, const QString&, const QByteArray& b) override {
            jobs.push_back(b);
            return {};
        }
    };

    void SetUp() override {
        BothBackends::SetUp();
        // When the base fixture skipped or failed there is no usable database, so the rest of the
        // setup would only add noise.
        if (IsSkipped() || HasFatalFailure()) return;
        data::applySchema(db(), data::SchemaCatalog::standard(), "banco");
        data::applySchema(local.db(), data::SchemaCatalog::standard(), "dblocal");
        testprinting::insereModelo(local.db(), 1, 48);
        testprinting::insereConfiguracao(local.db(), "BALCAO80", 1);
        // Makes DINHEIRO the change form. The first test expects a supply to enter the drawer in
        // this form whatever form was typed.
        local.db().exec("update path set WQ_formatroco='DINHEIRO'");
        testprinting::insereLoja(db());
        // These sistema numbers reappear in the assertions: the expense row takes ccdespesas 7 and
        // contacaixa 3, the drawer's cash-book row takes cccaixa 6, and movimento is the counter
        // that refusals must leave untouched.
        db().exec("update sistema set movimento=100, contacaixa=3, contasangria=4, ccvenda=5, cccaixa=6, "
                  "ccdespesas=7");
        // Each tuple is description, event and shortcut. The events given here match the event
        // values the sales later pass with each payment.
        for (auto [d, e, a] : {std::tuple{"DINHEIRO", 0, "D"}, {"CHEQUE", 0, ""}, {"CARTAO", 2, "C"}})
            db().insert("formas", {{"descricao", d}, {"evento", e}, {"atalho", a}});
        db().insert("funcion", {{"codigo", 1}, {"nome", "ANA CAIXA"}, {"codenome", "ANA"}, {"senha", "1"}});
        db().insert("funcion", {{"codigo", 2}, {"nome", "BETO GERENTE"}, {"codenome", "BETO"}, {"senha", "9"}});
        // Only employee 2 holds access 217, which the supply test needs to sign amounts above
        // 1000,00.
        for (int a : {217, 218}) db().insert("acessos", {{"codigo", 2}, {"acesso", a}});
        // Starts with the detailed shift posting off. Tests switch it on to choose the detailed
        // closing over the totals-only one.
        db().insert("confignf", {{"operacao", 1}, {"WQ_Lancar_Turno_detalhado", false}});
        // No password prompt for the operator's own actions unless a test turns it on, as the
        // losses test does.
        op.pedirsenha = false;
        op.Venda_Atendente_Codigo = op.quem = op.quemfez = 1;
        op.nomequem = "ANA CAIXA";
        // Opens employee 1's shift with the clock at 8:00. The shift number read back goes into
        // caixa, which every later operation uses.
        Turno t(db(), "CAIXA01", "10.0.0.5", [] { return as(8); });
        ASSERT_TRUE(t.abreturno(1));
        turno = t.estado().turno_numero;
        caixa = {"CAIXA01", "10.0.0.5", turno};
        imp = std::make_unique<printing::Impressao>(local.db(), db(), prompt, saida);
    }

    // A sale of the shift recorded by the terminal's own recording.
    void vende(int numero, QDateTime quando, std::vector<testsupport::PagamentoParaGravar> pagamentos) {
        testsupport::VendaParaGravar v;
        v.numero = numero;
        v.quando = quando;
        v.dados.turno_numero = turno;
        v.dados.turno_quemabriu = 1;
        v.dados.Venda_Atendente_Codigo = 1;
        double total = 0;
        for (const auto& p : pagamentos) total += p.valor;
        v.itens = {{1, 1.0, total}};
        v.pagamentos = std::move(pagamentos);
        ASSERT_EQ(testsupport::gravaVenda(db(), v), numero);
    }
    // Builds a fresh operations object on each call, over the same databases, prompt, operator,
    // log, printer and drawer.
    OperacoesCaixa operacoes() { return {db(), local.db(), prompt, op, log, *imp, caixa}; }
    EncerramentoTurno encerramento() {
        // The printed summary lines are captured into impresso instead of going to a printer.
        return {db(), prompt, caixa, 1, 1, [this](const QStringList& l) { impresso = l; }};
    }
    int conta(const char* tabela) { return db().scalar(QString("SELECT count(*) FROM ") + tabela).toInt(); }
    // Takes the drawer's balance in cents from a freshly computed summary, so any drawer line
    // written by a failed operation would change it.
    qint64 saldo() { return qRound64(resumoturno(db(), turno).saldo * 100); }
    bool fechado() { return db().scalar("SELECT fechou FROM pdv WHERE numero=?", {turno}).toBool(); }

    // The local database is always SQLite, whichever backend db() runs on.
    testsupport::ScratchDatabase local{data::Backend::SQLite};
    QTemporaryDir dir;
    data::Operador op;
    // Members are initialised in declaration order, so dir and op already exist when the log is
    // built from them. The log's own clock stays at 12:00.
    link::RegistroAtividades log{dir.path(), "CAIXA01", op, [] { return as(12); }};
    ScriptedPrompt prompt;
    Saida saida;
    std::unique_ptr<printing::Impressao> imp;  // once the shop's database exists
    int turno = 0;
    Caixa caixa;
    QStringList impresso;
};

TEST_P(DiaDeCaixa, ADayFromOpeningToClosingBalancesToTheCent) {
    vende(1, as(9), {{"DINHEIRO", 0, 20.00}});
    vende(2, as(10), {{"CARTAO", 2, 35.50}, {"DINHEIRO", 0, 4.50}});
    OperacoesCaixa op = operacoes();
    // The supply's receipt question is answered yes once and then no. That prints a single copy,
    // which is what the job count below checks.
    prompt.esperaAlerta("Imprimir comprovante do suprimento", true).esperaAlerta("Imprimir comprovante do suprimento", false);
    ASSERT_TRUE(op.suprimento({50.00, "CHEQUE", "TROCADO", "S1"}, as(11)));
    prompt.esperaAlerta("Imprimir o comprovante da Sangria", false);
    ASSERT_TRUE(op.sangria({30.00, "DINHEIRO", "RETIRADA", "R1"}, as(11, 30)));
    prompt.esperaAlerta("Imprimir o comprovante da Sangria", false);
    ASSERT_TRUE(op.despesa({12.34, "DINHEIRO", "CAFE", "NF123"}, as(12)));
    EXPECT_EQ(saida.jobs.size(), 1u);  // one copy of the supply's receipt

    // The supply enters the drawer in the change form, whatever was typed;
    // its cash-book row carries the typed form.
    EXPECT_EQ(db().scalar("SELECT forma FROM pdv1 WHERE status=5").toString(), "DINHEIRO");
    EXPECT_EQ(db().scalar("SELECT forma FROM caixa WHERE id=71").toString(), "CHEQUE");
    // The expense: one line out of the drawer, the money in and out of the
    // cash book under one movement number, and the expense row.
    const auto d = db().selectOne("SELECT * FROM despesas");
    ASSERT_TRUE(d);
    // The expense takes cost centre 7 and account 3, the ccdespesas and contacaixa values set in
    // SetUp.
    EXPECT_EQ(d->value("cc").toInt(), 7);
    EXPECT_EQ(d->value("conta").toInt(), 3);
    // Selects the cash-book rows sharing the expense's movement number: the expense entry, then
    // the drawer's BALCAO entry with cccaixa 6.
    const auto rows = db().select("SELECT * FROM caixa WHERE movimento=? ORDER BY id", {d->value("movimento")});
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].value("origem").toString(), "DESPESAS");
    EXPECT_EQ(rows[0].value("nro").toInt(), d->value("nro").toInt());
    EXPECT_EQ(rows[0].value("cc").toInt(), 7);
    EXPECT_EQ(rows[1].value("origem").toString(), "BALCAO");
    EXPECT_EQ(rows[1].value("cc").toInt(), 6);

    const ResumoTurno r = resumoturno(db(), turno);
    ASSERT_EQ(r.totais.size(), 2u);  // in order of first appearance
    EXPECT_EQ(r.totais[0].forma, "DINHEIRO");
    // Cash traced: 20,00 and 4,50 from sales, plus the 50,00 supply entered as cash, minus the
    // 30,00 withdrawal and the 12,34 expense, gives 32,16.
    EXPECT_EQ(qRound64(r.totais[0].total * 100), 2000 + 450 + 5000 - 3000 - 1234);
    EXPECT_EQ(r.totais[1].forma, "CARTAO");
    EXPECT_EQ(qRound64(r.totais[1].total * 100), 3550);
    // Each form's total must equal its entries minus its exits in pdv1, so the summary and the
    // drawer lines cannot disagree.
    for (const TotalForma& t : r.totais)
        EXPECT_EQ(qRound64(t.total * 100),
                  centavos(db().scalar("SELECT sum(entrada)-sum(saida) FROM pdv1 WHERE numero=? AND forma=?",
                                       {turno, t.forma})))
            << t.forma.toStdString();
    // Sales are 20,00 plus 35,50 plus 4,50, which is 60,00. Everything else nets to 50,00 minus
    // 30,00 minus 12,34, which is 7,66.
    EXPECT_EQ(qRound64(r.vendas * 100), 6000);
    EXPECT_EQ(qRound64(r.outras * 100), 5000 - 3000 - 1234);

    db().exec("update confignf set WQ_Lancar_Turno_detalhado=?", {true});
    prompt.esperaAlerta("Deseja fechar o caixa ?!", true).esperaAlerta("Imprimir resumo ?!", true);
    // The detailed closing is confirmed and its summary printed. The captured lines must show the
    // 32,16 cash total.
    ASSERT_TRUE(encerraturno(encerramento(), r, as(18), false));
    EXPECT_TRUE(impresso.contains("   DINHEIRO             " + data::Valor2d(32.16)));
    // Every cash-book line of the drawer is carried; the card is not.
    const auto carregado = db().selectOne(
        "SELECT count(*) AS n, sum(entrada)-sum(saida) AS v FROM caixa WHERE id=99");
    EXPECT_EQ(carregado->value("n").toInt(), 5);
    EXPECT_EQ(centavos(carregado->value("v")), 3216);
    const auto pdv = db().selectOne("SELECT * FROM pdv WHERE numero=?", {turno});
    EXPECT_TRUE(pdv->value("fechou").toBool());
    // The closed shift stores the same balance the summary computed.
    EXPECT_EQ(centavos(pdv->value("saldo")), qRound64(r.saldo * 100));
    EXPECT_EQ(pdv->value("dtf").toDate(), QDate(2026, 3, 9));

    // The next start finds no open shift and asks for a new one.
    Turno proximo(db(), "CAIXA01", "10.0.0.5", [] { return as(19); });
    prompt.esperaAlerta("Caixa Fechado. Deseja realizar abertura ?!", false);
    // Declining the offer to open a new shift makes confere return false.
    EXPECT_FALSE(proximo.confere(1, prompt, log));
}

// Every statement of a withdrawal, an expense and both closings refused in
// turn: the operator is told, nothing is written, the drawer's figure and
// the shift stay as they were.
TEST_P(DiaDeCaixa, AFailureAtAnyStatementWritesNothing) {
    vende(1, as(9), {{"DINHEIRO", 0, 80.00}});
    // On PostgreSQL a trigger needs a function, so it is created once here. Each case below then
    // only attaches and drops a trigger.
    if (backend() == data::Backend::PostgreSQL)
        db().exec("CREATE FUNCTION recusa() RETURNS trigger AS $$ BEGIN "
                  "RAISE EXCEPTION 'disco cheio'; END $$ LANGUAGE plpgsql");
    // Totais and Detalhado are the two closings, chosen by WQ_Lancar_Turno_detalhado. Each row of
    // casos refuses one statement of one operation.
    enum Operacao { Sangria, Despesa, Totais, Detalhado };
    const struct {
        Operacao operacao;
        const char* tabela;
        const char* evento;
    } casos[] = {
        {Sangria, "pdv1", "INSERT"},   {Sangria, "caixa", "INSERT"},   {Despesa, "pdv1", "INSERT"},
        {Despesa, "caixa", "INSERT"},  {Despesa, "despesas", "INSERT"}, {Totais, "pdv1", "INSERT"},
        {Totais, "caixa", "INSERT"},   {Totais, "pdv", "UPDATE"},      {Detalhado, "caixa", "INSERT"},
        {Detalhado, "pdv", "UPDATE"},
    };
    // Taken once, before any refusal. Every case must leave the balance at this figure.
    const qint64 antes = saldo();
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.tabela) + " " + c.evento + " of operation " + std::to_string(c.operacao));
        const QString tabela = c.tabela, evento = c.evento;
        // Attaches a trigger that aborts that one statement kind on that table with the text
        // "disco cheio", so the operation fails partway through its sequence.
        if (backend() == data::Backend::SQLite)
            db().exec("CREATE TRIGGER recusa BEFORE " + evento + " ON " + tabela +
                      " BEGIN SELECT RAISE(ABORT, 'disco cheio'); END");
        else
            db().exec("CREATE TRIGGER recusa BEFORE " + evento + " ON " + tabela +
                      " FOR EACH ROW EXECUTE FUNCTION recusa()");
        // Counts taken before the attempt, so each case checks that nothing of its own was kept.
        const int linhas = conta("pdv1"), livro = conta("caixa"), despesas = conta("despesas");
        OperacoesCaixa op = operacoes();
        switch (c.operacao) {
            case Sangria:
                prompt.esperaAlerta("O lançamento não foi gravado !");
                EXPECT_FALSE(op.sangria({10.00, "DINHEIRO", "RETIRADA", "R1"}, as(11)));
                break;
            case Despesa:
                prompt.esperaAlerta("O lançamento não foi gravado !");
                EXPECT_FALSE(op.despesa({10.00, "DINHEIRO", "CAFE", "NF1"}, as(11)));
                break;
            case Totais:
            case Detalhado:
                db().exec("update confignf set WQ_Lancar_Turno_detalhado=?", {c.operacao == Detalhado});
                // The closing is confirmed, its print is declined, and it must then report that
                // the shift was not closed.
                prompt.esperaAlerta("Deseja fechar o caixa ?!", true)
                    .esperaAlerta("Imprimir resumo ?!", false)
                    .esperaAlerta("O turno não foi fechado !");
                EXPECT_FALSE(encerraturno(encerramento(), resumoturno(db(), turno), as(18), false));
                break;
        }
        prompt.verify();
        // The last message shown to the operator must carry the database's error text.
        EXPECT_TRUE(prompt.mostrados().last().contains("disco cheio")) << prompt.mostrados().last().toStdString();
        EXPECT_EQ(conta("pdv1"), linhas);
        EXPECT_EQ(conta("caixa"), livro);
        EXPECT_EQ(conta("despesas"), despesas);
        EXPECT_EQ(saldo(), antes);
        EXPECT_FALSE(fechado());
        EXPECT_TRUE(saida.jobs.empty());  // no receipt for money not recorded
        // PostgreSQL needs the table name to drop a trigger. Dropping it here means the next case
        // only has its own refusal in place.
        db().exec(backend() == data::Backend::SQLite ? "DROP TRIGGER recusa" : "DROP TRIGGER recusa ON " + tabela);
    }
    // And with nothing refusing, the same closing goes through.
    prompt.esperaAlerta("Deseja fechar o caixa ?!", true).esperaAlerta("Imprimir resumo ?!", false);
    // With every trigger gone, the same closing succeeds, which shows the failures came only from
    // the triggers.
    EXPECT_TRUE(encerraturno(encerramento(), resumoturno(db(), turno), as(18), false));
    EXPECT_TRUE(fechado());
}

TEST_P(DiaDeCaixa, ASupplyAboveOneThousandNeedsASignatureFor217) {
    const struct {
        const char* nome;
        double valor;
        bool pergunta, confirma;
        std::vector<T> assinatura;
        bool gravado;
    } casos[] = {
        {"exactly 1000,00: no question", 1000.00, false, false, {}, true},
        {"1000,01 signed by BETO", 1000.01, true, true, {T::digita("BETO", "9")}, true},
        {"1000,01 with a wrong password", 1000.01, true, true, {T::digita("BETO", "0")}, false},
        {"1000,01 not confirmed", 1000.01, true, false, {}, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const int antes = conta("pdv1");
        // Each case starts with employee 1 as the current operator.
        op.quem = 1;
        // Prompts are queued in the order expected: the limit question, the signature for 217, the
        // refusal when a confirmed signature fails, and the receipt question only when the supply
        // is recorded. A supply that is not confirmed asks for nothing more.
        if (c.pergunta) prompt.esperaAlerta("O valor do suprimento é acima de R$ 1.000,00", c.confirma);
        if (!c.assinatura.empty()) prompt.esperaSenha(217, c.assinatura);
        if (c.confirma && !c.gravado) prompt.esperaAlerta("Usuário não aurtorizado a realizar a operação! (217)");
        if (c.gravado) prompt.esperaAlerta("Imprimir comprovante do suprimento ?!", false);
        EXPECT_EQ(operacoes().suprimento({c.valor, "DINHEIRO", "TROCO", ""}, as(11)), c.gravado);
        prompt.verify();
        // A recorded supply adds exactly one drawer line; a refused one adds none.
        EXPECT_EQ(conta("pdv1"), antes + (c.gravado ? 1 : 0));
    }
    // The signer is who supplied the drawer.
    EXPECT_EQ(db().scalar("SELECT operador FROM pdv1 WHERE entrada>1000").toInt(), 2);
}

TEST_P(DiaDeCaixa, RefusalsWriteNothingAndDrawNoNumber) {
    // A missing expense cost centre must refuse the expense before anything is written.
    db().exec("update sistema set ccdespesas=NULL");
    const auto movimento = [this] { return db().scalar("SELECT movimento FROM sistema").toInt(); };
    // The movement counter is read first; refusals must not draw a new number from it.
    const int m = movimento();
    prompt.esperaAlerta("Centro de custo ou conta do caixa não configurados !");
    EXPECT_FALSE(operacoes().despesa({10.00, "DINHEIRO", "CAFE", "NF1"}, as(11)));
    prompt.esperaAlerta("Falta dados para efetivar o lançamento !");
    // Empty document number: the expense is refused as missing data.
    EXPECT_FALSE(operacoes().despesa({10.00, "DINHEIRO", "CAFE", ""}, as(11)));
    prompt.esperaAlerta("Não foi especificado valor para o suprimento !");
    // A zero supply is refused with its own message.
    EXPECT_FALSE(operacoes().suprimento({0, "DINHEIRO", "", ""}, as(11)));
    EXPECT_FALSE(operacoes().sangria({10.00, "", "", ""}, as(11)));  // says nothing
    prompt.verify();
    EXPECT_EQ(movimento(), m);
    // SetUp writes no drawer, cash-book or expense rows, so a zero total means none of the
    // refusals wrote anything.
    EXPECT_EQ(conta("pdv1") + conta("caixa") + conta("despesas"), 0);
}

TEST_P(DiaDeCaixa, TheWithdrawalIsLoggedAndItsReceiptPrintedAfterTheCommit) {
    // The first withdrawal's question is answered yes, yes, then no, giving two copies. The second
    // withdrawal's question is answered no, so two jobs in all.
    prompt.esperaAlerta("Imprimir o comprovante da Sangria ?!", true)
        .esperaAlerta("Imprimir o comprovante da Sangria ?!", true)
        .esperaAlerta("Imprimir o comprovante da Sangria ?!", false);
    ASSERT_TRUE(operacoes().sangria({30.00, "DINHEIRO", "BANCO", "R7"}, as(11, 15)));
    prompt.esperaAlerta("Imprimir o comprovante da Sangria ?!", false);
    ASSERT_TRUE(operacoes().sangria({5.00, "DINHEIRO", "", ""}, as(11, 20)));
    ASSERT_EQ(saida.jobs.size(), 2u);
    // The first job, decoded into text commands, carries the terminal, shift, authoriser,
    // operator, value and signature line.
    const QStringList t = testprinting::trace(saida.jobs[0]);
    for (const char* l : {"TEXT \"Terminal..:CAIXA01 Turno Nr.:1\"", "TEXT \"Aut. por..:1 ANA CAIXA\"",
                          "TEXT \"Operador..:1 ANA CAIXA\"", "TEXT \"Valor R$..:30,00\"",
                          "TEXT \"Assinatura do Operador\""})
        EXPECT_TRUE(t.contains(l)) << l << "\n" << t.join("\n").toStdString();
    // Reads the activity log file for the operation day.
    QFile f(log.arquivoDoDia(QDate(2026, 3, 9)));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList linhas = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    // One log line per withdrawal, each with its own time and not the log's 12:00 clock. The
    // observation appears only when one was typed.
    ASSERT_EQ(linhas.size(), 2);
    EXPECT_TRUE(linhas[0].contains(":SANGRIA REALIZADA EM 09/03/2026 11:15:00 R$ 30,00 FORMA.:DINHEIRO Obs:BANCO:"));
    EXPECT_TRUE(linhas[1].contains(":SANGRIA REALIZADA EM 09/03/2026 11:20:00 R$ 5,00 FORMA.:DINHEIRO:"));
}

// Status 20 counts nowhere; unknown codes are "INDEFINIDO" in the lines and
// "IDEFINIDO" in the per-operation totals; a sale paid half cash and half on
// account counts whole in "Vendas"; cancelled sales of one product merge.
TEST_P(DiaDeCaixa, TheSummaryNamesAndCountsItsLines) {
    // A change line on its own is listed but enters no total, so every figure stays zero.
    lancapdv1(db(), caixa, as(9), {StatusTroco, 0, 0, 1, 0, 5.00, "DINHEIRO", "", ""}, 1);
    ResumoTurno r = resumoturno(db(), turno);
    EXPECT_EQ(r.linhas.size(), 1u);
    EXPECT_TRUE(r.totais.empty());
    EXPECT_TRUE(r.operacoes.empty());
    EXPECT_EQ(r.entradas + r.saidas + r.saldo + r.vendas + r.outras, 0);
    EXPECT_EQ(r.qtde_removidos, 0);
    EXPECT_EQ(r.valor_removidos, 0);

    db().insert("formas", {{"descricao", "CREDIARIO"}, {"evento", 1}});
    // Half cash and half on account; the whole 25,00 counts as sales.
    vende(7, as(10), {{"DINHEIRO", 0, 10.00}, {"CREDIARIO", 1, 15.00}});
    vende(8, as(10, 5), {{"DINHEIRO", 0, 3.00}});
    // Status 42 is an unknown code, here with 1,00 entered.
    lancapdv1(db(), caixa, as(11), {42, 0, 0, 2, 1.00, 0, "DINHEIRO", "", ""}, 1);
    lancapdv1(db(), caixa, as(11, 1), {StatusDevolucaoValor, 0, 0, 3, 0, 2.00, "DINHEIRO", "", ""}, 1);
    // Both sales cancelled (the cancellation screen marks them so).
    db().exec("update cupom set estornado=?", {true});
    db().insert("produtos", {{"codigo", 1}, {"ref", "CAFE01"}, {"descricao", "CAFE"}, {"un", "UN"}, {"marca", "X"}});
    r = resumoturno(db(), turno);
    // Sales total 25,00 plus 3,00, which is 28,00.
    EXPECT_EQ(qRound64(r.vendas * 100), 2800);
    // Other operations: the 1,00 under the unknown code minus the 2,00 value return gives −1,00.
    EXPECT_EQ(qRound64(r.outras * 100), -100);
    QStringList nomes, linhas;
    for (const TotalOperacao& o : r.operacoes) nomes << o.descricao;
    for (const LinhaResumo& l : r.linhas) linhas << l.operacao;
    EXPECT_TRUE(nomes.contains("IDEFINIDO"));
    EXPECT_TRUE(nomes.contains("DEVOLUÇÃO DE VALOR"));
    EXPECT_TRUE(linhas.contains("INDEFINIDO"));
    EXPECT_TRUE(linhas.contains("DEVOLUÇÃO DE VALOR"));
    // Both cancelled sales sold product 1, so they merge into one line of quantity 2. The line's
    // class is the product's brand, and the cancelled value is both sales' 28,00.
    ASSERT_EQ(r.cancelados.size(), 1u);
    EXPECT_EQ(r.cancelados[0].qtde, 2);
    EXPECT_EQ(r.cancelados[0].classe, "X");
    EXPECT_EQ(r.cupons_cancelados, 2);
    EXPECT_EQ(qRound64(r.valor_cancelado * 100), 2800);
}

// The 40-column summary of a small day as the receipt printer receives it.
TEST_P(DiaDeCaixa, TheSummaryPrintedOn80mm) {
    vende(1, as(9), {{"DINHEIRO", 0, 20.00}});
    prompt.esperaAlerta("Imprimir o comprovante da Sangria ?!", false);
    // A 20,00 sale less a 5,00 withdrawal leaves 15,00 in cash.
    ASSERT_TRUE(operacoes().sangria({5.00, "DINHEIRO", "", ""}, as(11)));
    const QStringList linhas = linhasresumo(resumoturno(db(), turno), {"CAIXA01", as(18, 30), true, true});
    const QStringList t = testprinting::trace(imp->documento(linhas));
    // Finds where the summary begins; the lines before it belong to the shop's header.
    const int inicio = t.indexOf("TEXT \"   R E S U M O   D E   T E R M I N A L  \"");
    ASSERT_GT(inicio, 0);
    const QStringList esperado = {
        "TEXT \"   R E S U M O   D E   T E R M I N A L  \"",
        "TEXT \"----------------------------------------\"",
        "TEXT \"Terminal.:CAIXA01\"",
        "TEXT \"Data.....:09/03/2026  Hora.:18:30:00\"",
        "TEXT \"Operador.:1 ANA CAIXA\"",
        "TEXT \"Abertura.:09/03/2026 Hora.:08:00:00\"",
        "TEXT \"----------------------------------------\"",
        "TEXT \"      T O T A I S   E M   C A I X A     \"",
        "TEXT \"----------------------------------------\"",
        "TEXT \"   Forma de Pagamento     Valor R$\"",
        "TEXT \"   ==================== ==============\"",
        "TEXT \"   DINHEIRO                      15,00\"",
        "TEXT \"   ==================== ==============\"",
        "",
        "TEXT \"----------------------------------------\"",
        "TEXT \"R E S U M O   D E  L A N C A M E N T O S\"",
        "TEXT \"----------------------------------------\"",
        "TEXT \"   Descricao do Lcto.     Valor R$\"",
        "TEXT \"  ==================== ===============\"",
        "TEXT \"   Vendas                        20,00\"",
        "TEXT \"   SANGRIA                       -5,00\"",
        "TEXT \"  ==================== ===============\"",
        "TEXT \"        Valor total R$          15,00\"",
        "TEXT \"   ==================== ==============\"",
        "TEXT \"   Vendas R$           ->          20,00\"",
        "TEXT \"   Outras operacoes R$ ->          -5,00\"",
        "TEXT \"----------------------------------------\"",
        "TEXT \" * * *> C A N C E L A M E N T O S <* * *\"",
        "TEXT \"                RECEITAS                \"",
        "TEXT \"----------------------------------------\"",
        "TEXT \"     Descricao do produto        Qtde.  \"",
        "TEXT \"============================= ==========\"",
        "TEXT \"============================= ==========\"",
        "TEXT \"  Qtde.Cancelamentos  ->0\"",
        "TEXT \"  Vl.Cancelamentos R$ ->          0,00\"",
        "TEXT \"----------------------------------------------\"",
        "TEXT \" * * *>    C A N C E L A M E N T O S    <* * *\"",
        "TEXT \"             PRODUTOS NA VENDA                \"",
        "TEXT \"----------------------------------------------\"",
        "TEXT \"   Data      Hora       Descricao        Qtde.\"",
        "TEXT \"========== ======== =================== ======\"",
        "TEXT \"========== ======== =================== ======\"",
        "TEXT \"  Qtde.Cancelamentos  ->0\"",
        "TEXT \"  Vl.Cancelamentos R$ ->          0,00\"",
    };
    // Compares the block exactly. The pairs of ruled lines with nothing between them are the empty
    // cancellation lists.
    EXPECT_EQ(t.mid(inicio, esperado.size()), esperado) << t.join("\n").toStdString();
    EXPECT_EQ(t.at(inicio - 1), "");  // the empty first line, under the shop's header
}

// Instantiates every DiaDeCaixa test for both backends.
BALCORA_ON_BOTH_BACKENDS(DiaDeCaixa);

}  // namespace

namespace {

// Losses: the products of the sale in progress leave the stock and are
// kept in `perdas`, all in one transaction; a service line is ignored but
// the whole sale is emptied.
class Perdas : public DiaDeCaixa {
protected:
    void SetUp() override {
        DiaDeCaixa::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // Product 1 has 10 in stock at cost 4. Product 2 has no stock figure.
        db().insert("produtos", {{"codigo", 1}, {"descricao", "CAFE"}, {"qtde", 10.0}, {"custo", 4.0}});
        db().insert("produtos", {{"codigo", 2}, {"descricao", "ACUCAR"}, {"custo", 2.0}});  // no stock figure
        // The sale has product 1 ×3, product 2 ×1, and a type 3 line with code 0 that the losses
        // must ignore.
        for (auto [codigo, qtde, tipo] : {std::tuple{1, 3.0, 0}, {2, 1.0, 0}, {0, 1.0, 3}})
            local.db().insert("venda", {{"codigo", codigo}, {"ref", QString("R%1").arg(codigo)},
                                        {"descricao", "ITEM"}, {"qtde", qtde}, {"valor", 5.0}, {"tipo", tipo}});
        local.db().insert("venda1", {{"forma", "DINHEIRO"}, {"valor", 5.0}});
        op.quemfez = 1;
    }
    bool lanca(int os = 0) {
        data::Acesso acesso(db(), prompt, op);
        // The stock callback returns one UPDATE per product. coalesce treats a missing stock
        // figure as 0, which takes product 2 to −1.
        const cash::Perdas p{db(), local.db(), prompt, acesso, op, [this](int codigo, double qtde) {
                                 return std::vector<data::BoundStatement>{
                                     {"UPDATE produtos SET qtde=coalesce(qtde,0)-? WHERE codigo=?", {qtde, codigo}}};
                             }};
        return lancaperdas(p, os, as(15));
    }
    double estoque(int codigo) { return db().scalar("SELECT qtde FROM produtos WHERE codigo=?", {codigo}).toDouble(); }
};

TEST_P(Perdas, TheProductsOfTheSaleAreWrittenOff) {
    ASSERT_TRUE(lanca());
    // 10 − 3 = 7 for product 1, and 0 − 1 = −1 for product 2.
    EXPECT_EQ(estoque(1), 7);
    EXPECT_EQ(estoque(2), -1);
    const auto p = db().select("SELECT * FROM perdas ORDER BY codigo");
    ASSERT_EQ(p.size(), 2u);
    // Each loss row keeps the stock before and after, and the product's cost.
    EXPECT_EQ(p[0].value("estoque").toDouble(), 10);
    EXPECT_EQ(p[0].value("estoqueatual").toDouble(), 7);
    EXPECT_EQ(p[0].value("custo").toDouble(), 4);
    EXPECT_EQ(p[1].value("estoque").toDouble(), 0);  // no stock figure counts as 0
    EXPECT_EQ(p[1].value("estoqueatual").toDouble(), -1);
    // The sale in progress is emptied, payments included.
    EXPECT_EQ(local.db().scalar("SELECT count(*) FROM venda").toInt(), 0);
    EXPECT_EQ(local.db().scalar("SELECT count(*) FROM venda1").toInt(), 0);
}

TEST_P(Perdas, RefusedOrFailedNothingIsWrittenOff) {
    prompt.esperaAlerta("Operação não permitida. Dados procedentes de OS !");
    // A nonzero OS number is refused before any stock moves.
    EXPECT_FALSE(lanca(12));
    op.pedirsenha = true;
    // With passwords on, cancelling the prompt for access 213 refuses the write-off.
    prompt.esperaSenha(213, {T::cancela()}).esperaAlerta("Usuário não autorizado para a operacao !!");
    EXPECT_FALSE(lanca());
    op.pedirsenha = false;
    if (backend() == data::Backend::SQLite) {
        db().exec("CREATE TRIGGER recusa BEFORE INSERT ON perdas BEGIN SELECT RAISE(ABORT, 'disco cheio'); END");
    } else {
        db().exec("CREATE FUNCTION recusa() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'disco cheio'; END $$ "
                  "LANGUAGE plpgsql");
        db().exec("CREATE TRIGGER recusa BEFORE INSERT ON perdas FOR EACH ROW EXECUTE FUNCTION recusa()");
    }
    // The insert into perdas fails after the stock update has run. Because everything is in one
    // transaction, the stock stays at 10 and the sale keeps its three lines.
    prompt.esperaAlerta("As perdas não foram lançadas !");
    EXPECT_FALSE(lanca());
    prompt.verify();
    EXPECT_EQ(estoque(1), 10);
    EXPECT_EQ(db().scalar("SELECT count(*) FROM perdas").toInt(), 0);
    EXPECT_EQ(local.db().scalar("SELECT count(*) FROM venda").toInt(), 3);
}

BALCORA_ON_BOTH_BACKENDS(Perdas);

}  // namespace
