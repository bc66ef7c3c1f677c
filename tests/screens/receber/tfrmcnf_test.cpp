// The receivables screen driven with keys: totals of the customer's titles,
// the marks and the selected total, the search text, and a title settled
// with F6 leaving the pending list.
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "closing/fechamentofixture.h"
#include "receber/ui/tfrmcnf.h"
#include "support/scriptedprompt.h"

namespace balcora::closingtest {
namespace {

// SetUp records two credit titles, 100,00 due 25 March and 80,00 due 1 May 2024, and fixes the
// clock at 4 April, when only the first title is overdue, by ten days.
class TelaRecebimentos : public FechamentoFixture {
protected:
    void SetUp() override {
        FechamentoFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        db().exec("UPDATE sistema SET mora=3, multa=2, tolerancia=5");
        for (auto [valor, venc] : {std::pair{100.0, QDate(2024, 3, 25)}, {80.0, QDate(2024, 5, 1)}}) {
            item({.codigo = produto(), .valor = valor});
            paga({.forma = "CREDIARIO", .evento = 1, .valor = valor, .pgto = false, .venc = venc});
            grava();
            // dados is renewed after each grava so the second sale starts from fresh closing data.
            dados = novosDados();
        }
        agora = QDateTime(QDate(2024, 4, 4), QTime(11, 0));
        venda = std::make_unique<sale::VendaAtual>(dblocal(), db(), prompt, op, sale::ConfigVenda{}, amb);
    }
    // verify runs first so that an unanswered scripted prompt fails the test; venda goes before
    // the databases it was built over.
    void TearDown() override {
        prompt.verify();
        venda.reset();
        FechamentoFixture::TearDown();
    }
    QString total(receber::ui::Tfrmcnf& t, int i) { return t.findChild<QLabel*>(QString("lbtotal%1").arg(i))->text(); }

    testsupport::ScriptedPrompt prompt;
    data::Operador op;
    std::unique_ptr<sale::VendaAtual> venda;
};

TEST_P(TelaRecebimentos, MarksSearchAndSettlementByKeys) {
    receber::AcoesCr acoes;
    // The closing screen, as far as this screen sees it: the title settled.
    acoes.pagaTitulo = [&](int tipo, double valor, const receber::Titulo& t) {
        // Settling from this screen must ask the closing for tipo 9.
        EXPECT_EQ(tipo, 9);
        paga({.valor = valor});
        DadosFechamento d = novosDados();
        d.tipo_operacao = tipo;
        d.operacao = operacaoTitulo(tipo, t, 1);
        d.vltotal = valor;
        d.identificador = 4242;
        // Recording the closing is what takes the title off the pending list, as the later count
        // of one checks.
        gravacao->fechacupom(d);
        return true;
    };
    receber::ContasReceber logica(db(), dblocal(), prompt, amb, acoes);
    receber::ui::Tfrmcnf tela(logica, db(), prompt, *venda, 7, "JOANA SILVA", {}, {});
    tela.show();
    QTableView* g = tela.grade();
    ASSERT_EQ(tela.modelo()->rowCount(), 2);
    EXPECT_EQ(total(tela, 7), "183,00");  // 100,00 + 1,00 + 2,00 + 80,00
    EXPECT_EQ(total(tela, 5), "100,00");  // overdue up to 30 days

    // Ctrl+B marks the overdue title alone, 100,00 + 1,00 + 2,00 = 103,00; Ctrl+A marks both
    // titles; Ctrl+U clears every mark.
    QTest::keyClick(g, Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(total(tela, 8), "103,00");
    QTest::keyClick(g, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(total(tela, 8), "183,00");
    QTest::keyClick(g, Qt::Key_U, Qt::ControlModifier);
    EXPECT_EQ(total(tela, 8), "0,00");

    // Letters typed on the grid reach the search field upper-cased; Ctrl+C runs the search, and XY
    // matches no title.
    QTest::keyClicks(g, "xy");
    EXPECT_EQ(tela.findChild<QLineEdit*>("edtprocura")->text(), "XY");
    QTest::keyClick(g, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(tela.modelo()->rowCount(), 0);
    QTest::keyClick(g, Qt::Key_F12);
    // The search for jo finds both titles again only because F12 first emptied XY.
    QTest::keyClicks(g, "jo");
    QTest::keyClick(g, Qt::Key_C, Qt::ControlModifier);
    ASSERT_EQ(tela.modelo()->rowCount(), 2);

    g->setCurrentIndex(tela.modelo()->index(0, 0));
    // The receipt question is scripted and answered no before F6 settles the selected first row.
    prompt.esperaAlerta("Imprimir comprovante ?!", false);
    QTest::keyClick(g, Qt::Key_F6);
    ASSERT_EQ(tela.modelo()->rowCount(), 1);
    EXPECT_EQ(total(tela, 7), "80,00");
    EXPECT_EQ(conta(dblocal(), "venda1"), 0);
}

BALCORA_ON_BOTH_BACKENDS(TelaRecebimentos);

}  // namespace
}  // namespace balcora::closingtest
