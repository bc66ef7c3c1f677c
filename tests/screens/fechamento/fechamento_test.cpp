// A whole sale by keys: items on the sale screen, F5, payments on the
// closing screen, F12; and the closing screen's ESC and instalment panel.
// The receipt is printed by the finished-sale screen, which is not part of
// these tests: they check the rows recorded.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

#include "closing/ui/abrefechamento.h"
#include "closing/ui/tfrmfimg.h"
#include "data/schemabuilder.h"
#include "data/textos.h"
#include "link/registralog.h"
#include "sale/localizaproduto.h"
#include "sale/ui/tfrmprinc.h"
#include "screens/dialogos.h"
#include "support/scriptedprompt.h"
#include "support/telasroteiro.h"
#include "support/loja.h"
#include "support/testdb.h"

using namespace balcora;
using balcora::closing::ui::Tfrmfimg;
using balcora::testsupport::QuandoAbrir;

namespace {

// Appends the EAN-13 check digit to twelve digits, so the barcode lookup accepts the code.
QString ean(const QString& doze) { return doze + data::digitoEAN13(doze); }

class FechamentoPorTeclas : public testsupport::LojaFixture {
protected:
    void SetUp() override {
        LojaFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        loja().sistema({{"filial", 1}, {"movimento", 100}, {"juro", 0.0},
                        {"CUPOM_Numero_sequencial", 0}, {"CR_Numero_sequencial", 0},
                        {"balanca_mascara_leitura", "2CCCCC0TTTTTD"}});
        produto(1, "CAFE01", ean("789100031550"), "CAFE TORRADO 500G", 4.0);
        produto(2, "ARROZ5", ean("789100031551"), "ARROZ TIPO 1 5KG", 25.9);
        loja().funcionario(1, "ANA CAIXA");
        loja().cliente(1, "CONSUMIDOR");
        loja().cliente(7, "JOANA SILVA");
        // The atalho letters are the keys typed in the closing screen's payment field, D for cash
        // and C for instalments.
        loja().forma("DINHEIRO", 0, {{"atalho", "D"}});
        loja().forma("CREDIARIO", 1, {{"atalho", "C"}});
        db().insert("desdobra", {{"codigo", 3}, {"descricao", "3X MENSAL"}, {"parcelas", 3},
                                 {"forma", "CREDIARIO"}, {"tipo", 1}, {"vencimento_dia", 10},
                                 {"inicio_parcelamento_mes_atual", 1}});
        dblocal().insert("path", {{"WQ_formatroco", "DINHEIRO"}});
        // With no password requested, F5 goes straight to the closing screen.
        op_.pedirsenha = false;
        op_.quemfez = 1;
        op_.nomequemfez = "ANA CAIXA";

        // A fixed clock, so instalment due dates and recorded times come out the same on every
        // run.
        venda_ = std::make_unique<sale::VendaAtual>(dblocal(), db(), prompt_, op_, sale::ConfigVenda{},
                                                    [] { return QDateTime(QDate(2026, 12, 14), QTime(10, 0)); });
        venda_->Venda_Atendente_Codigo = venda_->Venda_Vendedor_Codigo = 1;
        venda_->Venda_Atendente_Nome = venda_->Venda_Vendedor_Nome = "ANA CAIXA";
        venda_->turno_numero = 7;
        localiza_ = std::make_unique<sale::LocalizaProduto>(*venda_, telas_);
        // Recording and the activity log both use the sale's clock, so they stamp the same fixed
        // time.
        gravacao_ = std::make_unique<closing::GravacaoVenda>(db(), dblocal(), "CAIXA01", "10.0.0.5",
                                                             pasta_.path(), [this] { return venda_->agora(); });
        log_ = std::make_unique<link::RegistroAtividades>(pasta_.path(), "CAIXA01", op_,
                                                          [this] { return venda_->agora(); });
        tela_ = std::make_unique<sale::Tfrmprinc>();
        tela_->liga(*venda_, *localiza_);
        // F5 calls this: the closing screen opens modally over the sale screen, which is why each
        // test drives it through QuandoAbrir. terminal_consumidor 1 goes with cupom codigo 1 when
        // no customer is set.
        tela_->finaliza = [this] {
            closing::ui::AmbienteFechamento a{*venda_, *gravacao_, log_.get(),
                                              closing::ConfigFechamento::doPath(dblocal()), {}, {}, {}};
            a.config.terminal_consumidor = 1;
            closing::ui::fechaVenda(a, tela_.get());
        };
        venda_->soma();
        tela_->show();
        tela_->activateWindow();
        // Focus starts in the code field, because tecla() types into whichever widget has focus.
        tela_->focaCampo(sale::Foco::Codigo);
        QApplication::processEvents();
    }
    void TearDown() override {
        // Checks the scripted prompt before the screens go, so an alert announced but never raised
        // fails the test.
        prompt_.verify();
        tela_.reset();
        localiza_.reset();
        venda_.reset();
        LojaFixture::TearDown();
    }
    void produto(int codigo, const QString& ref, const QString& barra, const QString& descricao,
                 double venda) {
        // Each product has a cost of half its price and a stock of 10, so selling 2 leaves 8.
        loja().produto({{"codigo", codigo}, {"ref", ref}, {"barra", barra},
                        {"descricao", descricao}, {"un", "UN"}, {"venda", venda},
                        {"custo", venda / 2}, {"qtde", 10.0}, {"produto", ref + " " + descricao}});
    }
    static void tecla(Qt::Key k, const QString& texto = {}) {
        QWidget* w = QApplication::focusWidget();
        ASSERT_TRUE(w) << "no field has the focus";
        if (!texto.isEmpty()) QTest::keyClicks(w, texto);
        QTest::keyClick(QApplication::focusWidget(), k);
        QApplication::processEvents();
    }
    static QString foco() {
        QWidget* w = QApplication::focusWidget();
        return w ? w->objectName() : QString();
    }
    // Two coffees and a rice: 33,90.
    void itens() {
        tecla(Qt::Key_Return, ean("789100031550"));
        // Clears the quantity field through the text property, which does not depend on the
        // widget's class, before typing 2.
        QApplication::focusWidget()->setProperty("text", "");
        tecla(Qt::Key_Return, "2");
        // Further Enters pass the remaining fields until focus is back on the code field for
        // ARROZ5.
        tecla(Qt::Key_Return);
        tecla(Qt::Key_Return);
        tecla(Qt::Key_Return, "ARROZ5");
        tecla(Qt::Key_Return);
        tecla(Qt::Key_Return);
        tecla(Qt::Key_Return);
        // The sale screen's total: 2 × 4,00 + 25,90 = 33,90.
        ASSERT_EQ(tela_->findChild<QLineEdit*>("edtpgto")->text().trimmed(), "33,90");
    }
    int conta(data::Database& d, const char* tabela) {
        // The table name is put into the SQL text, so only fixed names from the test are passed.
        return d.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(tabela)).toInt();
    }
    // Rounds to cents so totals compare exactly: 33.9 gives 3390.
    static qint64 centavos(const QVariant& v) { return qRound64(v.toDouble() * 100); }

    QTemporaryDir pasta_;
    testsupport::ScriptedPrompt prompt_;
    testsupport::TelasProdutoRoteiro telas_;
    data::Operador op_;
    std::unique_ptr<sale::VendaAtual> venda_;
    std::unique_ptr<sale::LocalizaProduto> localiza_;
    std::unique_ptr<closing::GravacaoVenda> gravacao_;
    std::unique_ptr<link::RegistroAtividades> log_;
    std::unique_ptr<sale::Tfrmprinc> tela_;
};

TEST_P(FechamentoPorTeclas, ItemsF5CashWithChangeF12) {
    itens();
    QString troco;
    // The change is copied out because the dialog is gone once F12 records the sale.
    QuandoAbrir<Tfrmfimg> fechamento([&](Tfrmfimg& t) {
        QApplication::processEvents();
        EXPECT_EQ(t.windowTitle(), "Fechamento de venda");
        EXPECT_EQ(foco(), "edtpgto");
        EXPECT_EQ(t.campo("edtvltotal")->text(), "33,90");
        EXPECT_EQ(t.campo("edtpgto")->text(), "33,90");
        t.campo("edtpgto")->selectAll();
        QTest::keyClicks(t.campo("edtpgto"), "50");
        // D enters 50 in cash; the change is 50 - 33,90 = 16,10.
        QTest::keyClick(t.campo("edtpgto"), Qt::Key_D);  // the cash form's shortcut
        troco = t.campo("edttroco")->text();
        EXPECT_EQ(t.findChild<QTableWidget*>("dbgridpgto")->rowCount(), 1);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F12);
    });
    tecla(Qt::Key_F5);
    ASSERT_EQ(fechamento.vezes(), 1);
    EXPECT_EQ(troco, "16,10");

    const auto cupom = db().selectOne("SELECT numero, total, produtos, codigo FROM cupom");
    ASSERT_TRUE(cupom);
    // One cupom of 3390 for customer 1, two item rows, a payment of 5000 with 3390 net, and 3390
    // entered in pdv1.
    EXPECT_EQ(centavos(cupom->value("total")), 3390);
    EXPECT_EQ(cupom->value("codigo").toInt(), 1);
    EXPECT_EQ(conta(db(), "cupom1"), 2);
    const auto pg = db().selectOne("SELECT valor, vl_pgto_liquido, forma FROM cupom2");
    ASSERT_TRUE(pg);
    EXPECT_EQ(centavos(pg->value("valor")), 5000);
    EXPECT_EQ(centavos(pg->value("vl_pgto_liquido")), 3390);
    EXPECT_EQ(centavos(db().scalar("SELECT entrada FROM pdv1")), 3390);
    EXPECT_EQ(db().scalar("SELECT qtde FROM produtos WHERE codigo=1").toDouble(), 8);
    // The sale screen is ready for the next sale.
    EXPECT_EQ(conta(dblocal(), "venda"), 0);
    EXPECT_EQ(conta(dblocal(), "venda1"), 0);
    EXPECT_EQ(tela_->findChild<QLineEdit*>("edtpgto")->text().trimmed(), "0,00");
    ASSERT_TRUE(tela_->focusWidget());
    EXPECT_EQ(tela_->focusWidget()->objectName(), "edtref");
}

TEST_P(FechamentoPorTeclas, InstalmentsThroughThePanel) {
    // The instalments are charged to customer 7, and each cr row carries that code.
    venda_->Venda_Codigo_Cliente = 7;
    venda_->Venda_Nome_Cliente = "JOANA SILVA";
    itens();
    QuandoAbrir<Tfrmfimg> fechamento([&](Tfrmfimg& t) {
        QApplication::processEvents();
        // C opens the panel; 3 and Enter split the total into three rows, and the third shows
        // 11,30.
        QTest::keyClick(t.campo("edtpgto"), Qt::Key_C);  // instalments: the panel opens
        EXPECT_EQ(foco(), "edtparcelamento");
        EXPECT_TRUE(t.findChild<QWidget*>("painel")->isVisible());
        QTest::keyClicks(t.campo("edtparcelamento"), "3");
        QTest::keyClick(t.campo("edtparcelamento"), Qt::Key_Return);
        EXPECT_EQ(t.findChild<QTableWidget*>("dbgridpgto")->rowCount(), 3);
        EXPECT_EQ(t.findChild<QTableWidget*>("dbgridpgto")->item(2, 1)->text(), "11,30");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F12);
    });
    tecla(Qt::Key_F5);
    ASSERT_EQ(fechamento.vezes(), 1);
    const auto crs = db().select("SELECT valor, vencimento, codigo FROM cr ORDER BY vencimento");
    ASSERT_EQ(crs.size(), 3u);
    // Due dates fall on day 10 of consecutive months, following the plan's vencimento_dia.
    EXPECT_EQ(crs[0].value("vencimento").toDate(), QDate(2027, 1, 10));
    EXPECT_EQ(crs[2].value("vencimento").toDate(), QDate(2027, 3, 10));
    EXPECT_EQ(centavos(crs[0].value("valor")), 1130);
    EXPECT_EQ(crs[0].value("codigo").toInt(), 7);
}

TEST_P(FechamentoPorTeclas, EscDiscardsThePaymentsAndKeepsTheItems) {
    itens();
    QuandoAbrir<Tfrmfimg> fechamento([&](Tfrmfimg& t) {
        QApplication::processEvents();
        t.campo("edtpgto")->selectAll();
        QTest::keyClicks(t.campo("edtpgto"), "10");
        QTest::keyClick(t.campo("edtpgto"), Qt::Key_D);
        // 10 in cash leaves 33,90 - 10 = 23,90 suggested in the payment field.
        EXPECT_EQ(t.campo("edtpgto")->text(), "23,90");
        prompt_.esperaAlerta("Falta pagamento para a venda !");
        // F12 with a payment still missing alerts and records nothing; Esc then leaves the closing
        // screen.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F12);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    });
    tecla(Qt::Key_F5);
    ASSERT_EQ(fechamento.vezes(), 1);
    // Nothing reaches the shop's database, and the sale screen still shows the full 33,90 with its
    // items.
    EXPECT_EQ(conta(db(), "cupom"), 0);
    EXPECT_EQ(conta(dblocal(), "venda"), 2);
    EXPECT_EQ(conta(dblocal(), "venda1"), 0);
    EXPECT_EQ(tela_->findChild<QLineEdit*>("edtpgto")->text().trimmed(), "33,90");
}

// The shop's database failing under a key of the closing screen (here the
// payment form's lookup) is told to the operator; the screen stays on the
// sale and the same key works once the database is back.
TEST_P(FechamentoPorTeclas, ADatabaseFailureIsToldAndTheScreenStays) {
    itens();
    QuandoAbrir<Tfrmfimg> fechamento([&](Tfrmfimg& t) {
        QApplication::processEvents();
        // Renaming formas inside the dialog makes D's lookup fail; no payment row is added and the
        // screen stays open.
        db().exec("ALTER TABLE formas RENAME TO formas_fora");
        prompt_.esperaAlerta("Não foi possível concluir a operação !");
        QTest::keyClick(t.campo("edtpgto"), Qt::Key_D);
        EXPECT_TRUE(t.isVisible());
        EXPECT_EQ(t.findChild<QTableWidget*>("dbgridpgto")->rowCount(), 0);
        db().exec("ALTER TABLE formas_fora RENAME TO formas");
        // Once the table is back, D pays the suggested 33,90 and F12 records the single cupom.
        QTest::keyClick(t.campo("edtpgto"), Qt::Key_D);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F12);
    });
    tecla(Qt::Key_F5);
    ASSERT_EQ(fechamento.vezes(), 1);
    EXPECT_EQ(conta(db(), "cupom"), 1);
    EXPECT_EQ(conta(dblocal(), "venda"), 0);
}

// Instantiates the fixture's tests once for each backend.
BALCORA_ON_BOTH_BACKENDS(FechamentoPorTeclas);

}  // namespace
