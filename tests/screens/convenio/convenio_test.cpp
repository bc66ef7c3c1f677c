// The financial card and the cheque dialog driven by keys: the account of a
// sale with a returned item, F6 handing the closing screen exactly the
// entries on the grid, a hand entry typed in the edit dialog, cheques typed
// and saved (or refused) in a row.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "busca/tabelalinhas.h"
#include "closing/vendagravada.h"
#include "convenio/ui/tfrmcadcheque.h"
#include "convenio/ui/tfrmconvenio.h"
#include "convenio/ui/relatorio.h"
#include "convenio/ui/tfrmdev.h"
#include "convenio/ui/tfrmedtitem.h"
#include "convenio/ui/tfrmid.h"
#include "screens/dialogos.h"
#include "support/ambienteteste.h"
#include "support/loja.h"
#include "support/scriptedprompt.h"

namespace balcora::convenio {
namespace {

using testsupport::QuandoAbrir;
using testsupport::ScriptedPrompt;

// Runs the event loop five times, so events posted while earlier ones were handled also get their
// turn before the checks.
void espera() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

// Seeds store 1 with a CONVENIO form (7), customer 7 and one employee. It saves a sale of one
// shirt at 70 and three pairs of socks at 10, paid 100 on CONVENIO.
class TelaConvenio : public testsupport::LojaFixture {
protected:
    void SetUp() override {
        LojaFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        loja().sistema({{"filial", 1}, {"movimento", 1000}})
            .forma("CONVENIO", 7)
            .cliente(7, "JOANA SILVA")
            .funcionario(1, "CAIXA");
        loja().produto({{"codigo", 101}, {"descricao", "CAMISA"}, {"un", "UN"}, {"qtde", 10.0}});
        loja().produto({{"codigo", 102}, {"descricao", "MEIA"}, {"un", "PR"}, {"qtde", 10.0}});
        // No password is asked of the operator in these tests.
        op.pedirsenha = false;
        testsupport::VendaParaGravar v;
        v.quando = agora;
        v.dados.Venda_Codigo_Cliente = 7;
        v.dados.Venda_Vendedor_Codigo = 1;
        v.itens = {{101, 1, 70}, {102, 3, 10}};
        v.pagamentos = {{"CONVENIO", 7, 100}};
        testsupport::gravaVenda(db(), v);
    }
    ui::AcoesConvenio acoes() {
        ui::AcoesConvenio a;
        // Only the folder is set, a temporary one per test.
        a.pasta = pasta.path();
        return a;
    }

    QDateTime agora{QDate(2024, 3, 5), QTime(10, 30, 15)};
    testsupport::AmbienteTeste amb{&agora};
    data::Operador op;
    QTemporaryDir pasta;
};

TEST_P(TelaConvenio, TheAccountOfTheSaleLessAReturnIsSettledByF6WithTheEntriesOnTheGrid) {
    ScriptedPrompt p;
    FichaFinanceira ficha(db(), p, op, amb);
    std::optional<PagamentoConvenio> pago;
    // Keeps what the card hands over, and returning true reports the payment as accepted.
    ficha.recebe = [&pago](const PagamentoConvenio& pg) {
        pago = pg;
        return true;
    };
    ui::Tfrmconvenio tela(db(), p, ficha, acoes(), 7);
    tela.show();
    espera();
    EXPECT_EQ(tela.findChild<QLineEdit*>("edtnome")->text(), "JOANA SILVA");
    EXPECT_EQ(tela.findChild<QLineEdit*>("edtliquido")->text(), "100,00");
    ASSERT_TRUE(tela.comandos()->isVisible());
    // One row for each item of the sale.
    ASSERT_EQ(tela.mostrados().size(), 2u);

    // The socks are returned from the grid.
    tela.grade()->selectRow(1);
    p.esperaAlerta("Ítem devolvido !!");
    tela.findChild<QPushButton*>("bt9")->click();  // "Devolver ítem"
    espera();
    // 100 less the three socks at 10 each, which now appear under payments.
    EXPECT_EQ(tela.findChild<QLineEdit*>("edtliquido")->text(), "70,00");
    EXPECT_EQ(tela.findChild<QLineEdit*>("edtpagamentos")->text(), "30,00");
    // The return adds a row of its own.
    ASSERT_EQ(tela.mostrados().size(), 3u);

    tela.grade()->setFocus();
    QTest::keyClick(tela.grade(), Qt::Key_F6);
    espera();
    ASSERT_TRUE(pago);
    EXPECT_EQ(pago->cliente, 7);
    // Compared in cents: 70,00 → 7000.
    EXPECT_EQ(qRound64(pago->valor * 100), 7000);
    EXPECT_EQ(pago->data, "");
    std::vector<qint64> grade;
    for (const data::Row& r : tela.mostrados()) grade.push_back(r.value("ID_Lcto").toLongLong());
    // The closing screen gets the entry identifiers in grid order, including the return's row.
    EXPECT_EQ(pago->lancamentos, grade);

    // With an agreement identifier typed, F6 is refused and the focus goes to it.
    auto* id = tela.findChild<QLineEdit*>("edtid");
    id->setFocus();
    QTest::keyClicks(id, "x1");
    // The identifier is upper-cased as it is typed.
    EXPECT_EQ(id->text(), "X1");
    QTest::keyClick(id, Qt::Key_Return);
    espera();
    pago.reset();
    p.esperaAlerta("Não há pendências ou cliente não selecionado !");
    QTest::keyClick(tela.grade(), Qt::Key_F6);
    EXPECT_FALSE(pago);
}

TEST_P(TelaConvenio, AHandEntryTypedInTheEditDialog) {
    ScriptedPrompt p;
    FichaFinanceira ficha(db(), p, op, amb);
    ui::Tfrmconvenio tela(db(), p, ficha, acoes(), 7);
    tela.show();
    espera();
    // Runs on the edit dialog that Insert opens further down.
    QuandoAbrir<ui::Tfrmedtitem> edita([](ui::Tfrmedtitem& d) {
        auto* data = d.findChild<QLineEdit*>("edtdata");
        data->setText("04/03/2024");
        d.findChild<QLineEdit*>("edtdescricao")->setText("PAGAMENTO NO BALCAO");
        auto* credito = d.findChild<QLineEdit*>("edtcredito");
        credito->setFocus();
        credito->clear();
        // 25.5 is taken as 25,50.
        QTest::keyClicks(credito, "25.5");
        QTest::keyClick(credito, Qt::Key_F7);  // kind 4
        d.findChild<QPushButton*>("btsalvar")->click();
    });
    tela.grade()->setFocus();
    QTest::keyClick(tela.grade(), Qt::Key_Insert);
    espera();
    ASSERT_EQ(edita.vezes(), 1);
    const auto r = db().selectOne("SELECT * FROM ficha WHERE descricao='PAGAMENTO NO BALCAO'");
    ASSERT_TRUE(r);
    // 25,50 → 2550 in cents.
    EXPECT_EQ(qRound64(r->value("credito").toDouble() * 100), 2550);
    EXPECT_EQ(r->value("tipo_lancamento").toInt(), 4);
    EXPECT_EQ(r->value("data").toDate(), QDate(2024, 3, 4));
    // 100,00 less the 25,50 credit entered.
    EXPECT_EQ(tela.findChild<QLineEdit*>("edtliquido")->text(), "74,50");
}

TEST_P(TelaConvenio, ChequesAreSavedInARowAndAPhoneTooLongIsRefused) {
    ScriptedPrompt p;
    // The cheque register is for customer 7.
    CadastroCheque cadastro(db(), p, amb, {"CAIXA01", "10.0.0.5", 41}, 7, 1);
    // The callable is what F5 puts into the form field.
    ui::Tfrmcadcheque tela(cadastro, p, amb, [] { return QString("CHEQUE"); }, pasta.path());
    tela.show();
    espera();
    // selectAll makes typing replace the field's content instead of adding to it.
    const auto digita = [&](const char* campo, const QString& texto) {
        auto* e = tela.campo(campo);
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, texto);
    };
    QTest::keyClick(tela.campo("edtforma"), Qt::Key_F5);
    EXPECT_EQ(tela.campo("edtforma")->text(), "CHEQUE");
    digita("edtcnpj", "123.456.789-09");
    digita("edtnome", "maria emitente");
    EXPECT_EQ(tela.campo("edtnome")->text(), "MARIA EMITENTE");
    digita("edtfone", "(11) 3333-4444");
    // Typed without separators, for 10/03/2024.
    digita("edtdata", "10032024");
    digita("edtvalor", "150.00");
    QTest::keyClick(tela.campo("edtvalor"), Qt::Key_F2);
    EXPECT_TRUE(tela.findChild<QCheckBox*>("cbdata")->isChecked());
    auto* salvar = tela.findChild<QPushButton*>("btsalvar");
    // "(11) 3333-4444" has 14 characters, more than the 10 allowed.
    p.esperaAlerta("O telefone do emitente tem mais de 10 caracteres !");
    salvar->click();
    espera();
    EXPECT_EQ(db().scalar("SELECT count(*) FROM cheque").toInt(), 0);
    EXPECT_EQ(tela.campo("edtnome")->text(), "MARIA EMITENTE");  // nothing typed is lost

    // Ten characters, so the save goes through.
    digita("edtfone", "1133334444");
    salvar->click();
    espera();
    ASSERT_EQ(db().scalar("SELECT count(*) FROM cheque").toInt(), 1);
    // The saved cheque's entry (ultimo()) is dated 09/03/2024, while 10/03/2024 was typed.
    EXPECT_EQ(db().scalar("SELECT data FROM ficha WHERE movimento=?", {tela.ultimo()}).toDate(), QDate(2024, 3, 9));
    // The form is emptied for the next cheque.
    EXPECT_EQ(tela.campo("edtnome")->text(), "");
    EXPECT_EQ(tela.campo("edtvalor")->text(), "0,00");

    // The same issuer again: Enter in "CIC/CNPJ" fills the rest.
    digita("edtcnpj", "123.456.789-09");
    QTest::keyClick(tela.campo("edtcnpj"), Qt::Key_Return);
    EXPECT_EQ(tela.campo("edtnome")->text(), "MARIA EMITENTE");
    EXPECT_EQ(tela.campo("edtfone")->text(), "1133334444");
    // The grid lists the one cheque saved so far.
    EXPECT_EQ(tela.findChild<QTableView*>("gridcheque")->model()->rowCount(), 1);
    // A cheque without a value is refused.
    p.esperaAlerta("Falta dados para realizar o lançamento !");
    salvar->click();
    EXPECT_EQ(db().scalar("SELECT count(*) FROM cheque").toInt(), 1);
}

TEST_P(TelaConvenio, TheDebtorsListChoosesTheCustomerAndTheIdentifiersAreListed) {
    ScriptedPrompt p;
    FichaFinanceira ficha(db(), p, op, amb);
    // Opened without a customer, so the command bar stays hidden.
    ui::Tfrmconvenio tela(db(), p, ficha, acoes(), 0);
    tela.show();
    espera();
    EXPECT_FALSE(tela.comandos()->isVisible());
    QuandoAbrir<ui::Tfrmdev> devedores([](ui::Tfrmdev& d) {
        // Only customer 7 owes, a total of 100,00.
        ASSERT_EQ(d.modelo()->rows().size(), 1u);
        EXPECT_EQ(d.findChild<QLineEdit*>("edttotal")->text(), "100,00");
        QTest::keyClick(d.grade(), Qt::Key_Return);
    });
    // F3 in the code field opens the debtors' list, and Enter there chooses customer 7.
    QTest::keyClick(tela.findChild<QLineEdit*>("edtcodigo"), Qt::Key_F3);
    espera();
    ASSERT_EQ(devedores.vezes(), 1);
    EXPECT_EQ(tela.findChild<QLineEdit*>("edtnome")->text(), "JOANA SILVA");
    EXPECT_TRUE(tela.comandos()->isVisible());
    EXPECT_EQ(tela.findChild<QLineEdit*>("edtliquido")->text(), "100,00");

    QuandoAbrir<ui::Tfrmid> porId([](ui::Tfrmid& d) {
        // The sale's 100,00 is listed under the single identifier.
        ASSERT_EQ(d.modelo()->rows().size(), 1u);
        EXPECT_EQ(d.modelo()->rows()[0].value("total").toDouble(), 100.0);
        QTest::keyClick(d.grade(), Qt::Key_Escape);
    });
    QTest::keyClick(tela.grade(), Qt::Key_F2);
    espera();
    EXPECT_EQ(porId.vezes(), 1);

    // The page report as a PDF file.
    ui::Relatorio r;
    r.titulo = "Listagem de venda por CONVÊNIO";
    r.loja = ui::lojaDoSistema(db());
    // 120 lines, more than one page.
    r.corpo = QStringList(120, "linha");  // more than a page
    const QString arquivo = pasta.filePath("ficha.pdf");
    ASSERT_TRUE(ui::gravaPdf(r, arquivo));
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // A PDF file begins with the "%PDF-" header.
    EXPECT_TRUE(f.read(5) == "%PDF-");
}

BALCORA_ON_BOTH_BACKENDS(TelaConvenio);

}  // namespace
}  // namespace balcora::convenio
