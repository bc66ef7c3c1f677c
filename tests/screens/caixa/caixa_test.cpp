// The cash screens driven with keys, on both backends: a withdrawal typed on
// "Operação com valores", the open shift's summary printed and closed, the
// closed shifts filtered and reprinted, and the summary's page report as a
// PDF whose text holds the totals.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include "cash/fechamentoturno.h"
#include "cash/suprimento.h"
#include "cash/turno.h"
#include "cash/ui/relatorioturno.h"
#include "cash/ui/tfrmfiscal.h"
#include "cash/ui/tfrmresumo.h"
#include "cash/ui/tfrmsuprimento.h"
#include "closing/vendagravada.h"
#include "data/schemabuilder.h"
#include "data/schemacatalog.h"
#include "printing/fixture.h"
#include "support/ambienteteste.h"
#include "support/scriptedprompt.h"
#include "support/testdb.h"

using namespace balcora;
using namespace balcora::cash;

namespace {

// Every time in these tests falls on one fixed day. The shift opens at 8:00, the sale is at 9:00,
// the withdrawal screen's clock reads 11:00, the activity log's clock reads 12:00, and the summary
// closes at 18:00.
QDateTime as(int h, int m = 0) { return QDateTime(QDate(2026, 3, 9), QTime(h, m, 0)); }

// Each character goes through its own keyClicks call, so the field sees it on its own. Refused
// characters are simply dropped.
void digita(QWidget* w, const QString& texto) {
    for (QChar c : texto) QTest::keyClicks(w, QString(c));
}

// A shop with DINHEIRO (D) and CARTAO (C), ANA's shift on CAIXA01 with a
// sale of 20,00 in cash and 15,50 by card.
class TelasCaixa : public testsupport::BothBackends {
protected:
    // A printer output that accepts any data and returns a default result, so no printing leaves
    // the test.
    struct Saida : printing::SaidaImpressora {
        printing::ResultadoEnvio envia(const QString&, const QString&, const QByteArray&) override { return {}; }
    };
    // The sale of 35,50 is paid 20,00 in DINHEIRO (event 0) and 15,50 in CARTAO (event 2). The
    // payments add up to the single item's price, and the summary totals checked below rest on
    // these numbers.
    void SetUp() override {
        BothBackends::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        data::applySchema(db(), data::SchemaCatalog::standard(), "banco");
        data::applySchema(local.db(), data::SchemaCatalog::standard(), "dblocal");
        testprinting::insereConfiguracao(local.db(), "BALCAO80", 0);
        local.db().exec("update path set WQ_formatroco='DINHEIRO'");
        testprinting::insereLoja(db());
        db().exec("update sistema set movimento=100, contacaixa=1");
        for (auto [d, e, a] : {std::tuple{"DINHEIRO", 0, "D"}, {"CARTAO", 2, "C"}})
            db().insert("formas", {{"descricao", d}, {"evento", e}, {"atalho", a}});
        db().insert("funcion", {{"codigo", 1}, {"nome", "ANA CAIXA"}});
        op.pedirsenha = false;
        op.Venda_Atendente_Codigo = op.quem = op.quemfez = 1;
        const testsupport::AmbienteTeste abertura(as(8));
        Turno t(db(), "CAIXA01", "10.0.0.5", abertura);
        // The shift opens for employee 1. Its number, read from the state, keys the sale, the
        // screens and the closing.
        ASSERT_TRUE(t.abreturno(1));
        turno = t.estado().turno_numero;
        testsupport::VendaParaGravar v;
        v.quando = as(9);
        v.dados.turno_numero = turno;
        v.itens = {{1, 1.0, 35.50}};
        v.pagamentos = {{"DINHEIRO", 0, 20.00}, {"CARTAO", 2, 15.50}};
        ASSERT_EQ(testsupport::gravaVenda(db(), v), 1);
        // The Impressao is built last because it takes the prompt, the output and the local
        // database set up above.
        imp = std::make_unique<printing::Impressao>(local.db(), db(), prompt, saida);
    }
    // The callbacks the summary screens call. The clock is fixed at 18:00, each 80-column print is
    // appended to impressos, F3 records the sale's cupom, and encerra closes this shift through
    // encerraturno.
    ui::AcoesResumo acoes() {
        ui::AcoesResumo a;
        a.relogio = [] { return as(18); };
        a.terminal = "CAIXA01";
        a.imprime80 = [this](const QStringList& l) { impressos.push_back(l); };
        a.tipoImpressao = [] { return 0; };
        a.verVenda = [this](int cupom) { vendaVista = cupom; };
        a.encerra = [this](const ResumoTurno& r, bool detalhes) {
            return encerraturno({db(), prompt, {"CAIXA01", "10.0.0.5", turno}, 1, 1, {}}, r, as(18), detalhes);
        };
        return a;
    }

    int vendaVista = 0;  // the sale "F3 - Ver movimento" opened
    testsupport::ScratchDatabase local{data::Backend::SQLite};
    // Members are initialised in the order they are declared, so dir and meiodia must come before
    // log, which uses both.
    QTemporaryDir dir;
    data::Operador op;
    testsupport::AmbienteTeste meiodia{as(12)};
    link::RegistroAtividades log{dir.path(), "CAIXA01", op, meiodia};
    testsupport::ScriptedPrompt prompt;
    Saida saida;
    std::unique_ptr<printing::Impressao> imp;
    int turno = 0;
    std::vector<QStringList> impressos;
};

TEST_P(TelasCaixa, AWithdrawalTypedOnTheScreen) {
    OperacoesCaixa logica(db(), local.db(), prompt, op, log, *imp, {"CAIXA01", "10.0.0.5", turno});
    ui::Tfrmsuprimento tela(logica, prompt, [] { return as(11); }, [] { return QString(); });
    tela.show();
    QApplication::processEvents();
    EXPECT_EQ(tela.forma()->text(), "DINHEIRO");
    EXPECT_EQ(tela.findChild<QLineEdit*>("edtnomeoperador")->text(), "ANA CAIXA");
    ASSERT_EQ(tela.focusWidget(), tela.valor());
    // From "1x2.5", the x is refused and the point becomes the decimal comma, which leaves "12,5".
    digita(tela.valor(), "1x2.5");  // a letter is refused, the point becomes a comma
    EXPECT_EQ(tela.valor()->text(), "12,5");
    QTest::keyClick(tela.valor(), Qt::Key_Return);
    ASSERT_EQ(tela.focusWidget(), tela.forma());
    tela.forma()->clear();
    QTest::keyClick(tela.forma(), Qt::Key_C);  // the shortcut of CARTAO
    EXPECT_EQ(tela.forma()->text(), "CARTAO");
    ASSERT_EQ(tela.focusWidget(), tela.descricao());
    // The quote is refused and the text is turned to upper case.
    digita(tela.descricao(), "banco\"");
    EXPECT_EQ(tela.descricao()->text(), "BANCO");
    // The question about printing the receipt is answered no. The withdrawal must still be
    // recorded.
    prompt.esperaAlerta("Imprimir o comprovante da Sangria ?!", false);
    tela.findChild<QPushButton*>("btsangria")->click();
    EXPECT_EQ(tela.result(), QDialog::Accepted);
    // The row the screen wrote is found by status 21. It holds the typed amount, the form chosen
    // by its shortcut, and the description.
    const auto l = db().selectOne("SELECT * FROM pdv1 WHERE status=21");
    ASSERT_TRUE(l);
    EXPECT_EQ(l->value("saida").toDouble(), 12.5);
    EXPECT_EQ(l->value("forma").toString(), "CARTAO");
    EXPECT_EQ(l->value("descricao").toString(), "BANCO");
}

TEST_P(TelasCaixa, TheSummaryIsShownPrintedAndClosesTheShift) {
    ui::Tfrmresumo tela(db(), prompt, turno, acoes());
    tela.show();
    QApplication::processEvents();
    EXPECT_EQ(tela.titulo()->text(), "Resumo e fechamento de Turno");
    // The balance and the sales both come to 35,50, which is 20,00 plus 15,50 from the sale
    // recorded in SetUp.
    EXPECT_EQ(tela.valor("lbsaldo")->text(), "35,50");
    EXPECT_EQ(tela.valor("lbvendas")->text(), "35,50");
    auto* formas = tela.findChild<QTableWidget*>("gradeformas");
    // There is one row per form: CARTAO is row 0, so DINHEIRO's 20,00 is in row 1.
    ASSERT_EQ(formas->rowCount(), 2);  // the lines of one payment by form
    EXPECT_EQ(formas->item(0, 0)->text(), "CARTAO");
    EXPECT_EQ(formas->item(1, 1)->text(), "20,00");

    QTest::keyClick(&tela, Qt::Key_F2);
    EXPECT_TRUE(tela.detalhes()->isChecked());
    QTest::keyClick(&tela, Qt::Key_F5);
    ASSERT_EQ(impressos.size(), 1u);
    EXPECT_TRUE(impressos[0].contains("R E S U M O   D E  L A N C A M E N T O S"));
    EXPECT_TRUE(impressos[0].contains("Terminal.:CAIXA01"));

    // F3 on a line of the sale: the recorded-sales screen on that sale.
    QTest::keyClick(&tela, Qt::Key_F3);
    EXPECT_GT(vendaVista, 0);
    // verify checks that no expected alert is still waiting before the closing alerts are queued.
    prompt.verify();

    // Answering no keeps the shift open and the screen shown. Answering yes, and then no to
    // printing, closes the shift, which sets fechou in pdv.
    prompt.esperaAlerta("Deseja fechar o caixa ?!", false);
    QTest::keyClick(&tela, Qt::Key_F6);
    EXPECT_FALSE(tela.encerrado());
    EXPECT_TRUE(tela.isVisible());
    prompt.esperaAlerta("Deseja fechar o caixa ?!", true).esperaAlerta("Imprimir resumo ?!", false);
    QTest::keyClick(&tela, Qt::Key_F6);
    EXPECT_TRUE(tela.encerrado());
    EXPECT_FALSE(tela.isVisible());
    EXPECT_TRUE(db().scalar("SELECT fechou FROM pdv WHERE numero=?", {turno}).toBool());
}

TEST_P(TelasCaixa, ClosedShiftsAreFilteredAndReprinted) {
    // The open shift is not listed; once closed it is, under its filters.
    prompt.esperaAlerta("Deseja fechar o caixa ?!", true).esperaAlerta("Imprimir resumo ?!", false);
    // Closing the shift puts CAIXA01 in the list. The CAIXA02 row is closed on 2 March. The
    // CAIXA03 row is still open, so it is never listed, and the unfiltered grid shows 2 rows.
    ASSERT_TRUE(acoes().encerra(resumoturno(db(), turno), false));
    db().insert("pdv", {{"codigo", 1}, {"terminal", "CAIXA02"}, {"dti", QDate(2026, 3, 2)}, {"dtf", QDate(2026, 3, 2)},
                        {"fechou", true}, {"saldo", 7.0}});
    db().insert("pdv", {{"codigo", 1}, {"terminal", "CAIXA03"}, {"dti", QDate(2026, 3, 9)}, {"fechou", false}});

    ui::Tfrmturnos tela(db(), prompt, acoes());
    tela.show();
    QApplication::processEvents();
    EXPECT_EQ(tela.campo("edtinicio")->text(), "01/03/2026");
    EXPECT_EQ(tela.campo("edtfim")->text(), "31/03/2026");
    EXPECT_EQ(tela.grade()->rowCount(), 2);
    const struct {
        const char* campo;
        const char* texto;
        int linhas;
    } filtros[] = {
        {"edtterminal", "CAIXA0", 2}, {"edtterminal", "CAIXA01", 1}, {"edtterminal", "CAIXA_1", 0},
        {"edtterminal", "", 2},       {"edtoperador", "2", 0},       {"edtoperador", "", 2},
        {"edtinicio", "05/03/2026", 1},
    };
    // The filters add up, because each field keeps its text until it is cleared. CAIXA_1 matches
    // nothing, so the underscore is not a one-character wildcard. The start date of 05/03 drops
    // CAIXA02 from 2 March.
    for (const auto& f : filtros) {
        SCOPED_TRACE(std::string(f.campo) + "=" + f.texto);
        tela.campo(f.campo)->setText(f.texto);
        tela.aplicar();
        EXPECT_EQ(tela.grade()->rowCount(), f.linhas);
    }
    ASSERT_EQ(tela.grade()->item(0, 11)->text(), "CAIXA01");
    tela.grade()->setFocus();
    QTest::keyClick(tela.grade(), Qt::Key_Return);
    // Enter on a row opens page 1 with that shift's summary. lb2 shows the card's 15,50.
    EXPECT_EQ(tela.paginas()->currentIndex(), 1);
    // "Saldo R$": the closing withdrawal of the cash is one of its lines now.
    EXPECT_EQ(tela.findChild<QLabel*>("lb0")->text(), "35,50");
    EXPECT_EQ(tela.findChild<QLabel*>("lb2")->text(), "15,50");
    tela.imprimeResumo();
    ASSERT_EQ(impressos.size(), 1u);
    EXPECT_FALSE(impressos[0].join("\n").contains("Terminal.:"));
    EXPECT_TRUE(impressos[0].contains("   CARTAO                        15,50"));

    // With nothing to summarise.
    tela.paginas()->setCurrentIndex(0);
    tela.campo("edtoperador")->setText("9");
    tela.aplicar();
    prompt.esperaAlerta("Não há fechamento para calcular !");
    tela.imprimeResumo();
}

TEST_P(TelasCaixa, TheUtilitiesMenuPressesItsEntriesByKey) {
    int resumo = 0;
    // The menu has one action, on J. It returns true only on its second call.
    ui::Tfrmfiscal menu(prompt, {{QChar('J'), [&] { return ++resumo == 2; }}});
    menu.show();
    EXPECT_FALSE(menu.entrada('D')->isEnabled());
    // D has no action, so its entry is disabled and the key does nothing. The lower-case j makes
    // the first call, which returns false and leaves the menu open. J makes the second call, which
    // returns true, and the menu closes.
    QTest::keyClick(&menu, Qt::Key_D);  // no action: nothing
    QTest::keyClick(&menu, 'j');
    EXPECT_TRUE(menu.isVisible());
    QTest::keyClick(&menu, Qt::Key_J);
    EXPECT_EQ(resumo, 2);
    EXPECT_FALSE(menu.isVisible());
}

TEST_P(TelasCaixa, ThePageReportAsAPdf) {
    // The test is skipped when pdftotext is not on the PATH.
    const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
    if (pdftotext.isEmpty()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const ui::RelatorioTurno r{resumoturno(db(), turno), dadosloja(db()), QDate(2026, 3, 9), {}};
    const QString arquivo = dir.filePath("resumo.pdf");
    ASSERT_TRUE(ui::gravarelatoriopdf(r, arquivo));
    QProcess p;
    // The "-" argument sends the extracted text to standard output, which is read back below.
    p.start(pdftotext, {"-layout", arquivo, "-"});
    ASSERT_TRUE(p.waitForFinished(30000));
    // The text as extracted, its spacing aside.
    const QString texto = QString::fromUtf8(p.readAllStandardOutput()).simplified();
    // The heading is checked with all spaces removed, because pdftotext can spread the letters of
    // a heading apart.
    EXPECT_TRUE(QString(texto).remove(' ').contains("RESUMODETERMINAL")) << texto.toStdString();
    for (const char* t : {"ARMAZEM DO BAIRRO LTDA", "Operador.: 1 ANA CAIXA", "Abertura.: 09/03/2026",
                          "Detalhamento dos valores em caixa CARTAO 15,50 DINHEIRO 20,00", "Valor total R$ 35,50"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(t))) << t << "\n" << texto.toStdString();
}

// The fixture's tests run on both database backends.
BALCORA_ON_BOTH_BACKENDS(TelasCaixa);

}  // namespace
