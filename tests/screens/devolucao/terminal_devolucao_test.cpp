// Returns in the running terminal as main() builds it, on a shop kept as
// local files: "Troca" picks the sold line, F5 on returned goods only opens
// "Devolução", which gives a voucher; "Dev. compra" brings a purchase's
// items into the sale.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include "app/tdm.h"
#include "app/terminal.h"
#include "closing/ui/tfrmfimg.h"
#include "closing/ui/tfrmfimvenda.h"
#include "closing/vendagravada.h"
#include "data/sqltext.h"
#include "devolucao/ui/tfrmcompra.h"
#include "devolucao/ui/tfrmdevolucao.h"
#include "devolucao/ui/tfrmvendas.h"
#include "screens/alertas.h"
#include "screens/dialogos.h"
#include "screens/terminalteste.h"
#include "ui/tfrmalerta.h"

using namespace balcora;
using testsupport::QuandoAbrir;

namespace {

// Employee 1 comes in without a password to the open shift and holds the
// returns (212) and F5 (238); JOANA SILVA (7) bought 3 coffees in sale 1.
class DevolucaoNoTerminal : public ::testing::Test {
protected:
    // Builds the terminal's files in the temporary directory, then records sale 1 through the same
    // path a finished sale takes; stock goes from 10 to 7, and both tests measure their stock
    // changes from that figure.
    void SetUp() override {
        banco_ = testsupport::preparaTerminal(work_.path());
        data::Database& banco = *banco_;
        banco.exec("UPDATE sistema SET CR_Numero_sequencial=0");
        for (int a : {212, 238}) banco.insert("acessos", {{"codigo", 1}, {"acesso", a}});
        banco.insert("cliente", {{"codigo", 7}, {"nome", "JOANA SILVA"}});
        // Customer 50 is the supplier on purchase 9 in the second test, and becomes the sale's
        // customer once that purchase is brought in.
        banco.insert("cliente", {{"codigo", 50}, {"nome", "DISTRIBUIDORA XYZ"}});
        banco.insert("formas", {{"descricao", "DINHEIRO"}, {"evento", 0}});
        // Price 4 and stock 10 drive every later figure: 3 sold leaves 7, one returned gives 8 and
        // a voucher of 4, and 2 sent back to the supplier give 5.
        banco.insert("produtos", {{"codigo", 1}, {"ref", "CAFE01"}, {"descricao", "CAFE TORRADO 500G"},
                                  {"un", "UN"}, {"venda", 4.0}, {"qtde", 10.0}, {"custo", 2.0}});
        testsupport::VendaParaGravar v;
        v.numero = 1;
        v.quando = QDateTime::currentDateTime();
        v.dados.Venda_Codigo_Cliente = 7;
        v.dados.Venda_Vendedor_Codigo = v.dados.Venda_Atendente_Codigo = 1;
        // Product 1, 3 units at 4 each, a total of 12, which the single cash payment below covers
        // exactly.
        v.itens = {{1, 3, 4}};
        v.pagamentos = {{"DINHEIRO", 0, 12}};
        // These are ASSERTs, so a sale that fails to record stops the test here rather than
        // surfacing as wrong stock counts later.
        ASSERT_EQ(testsupport::gravaVenda(banco, v), 1);
        ASSERT_DOUBLE_EQ(estoque(), 7);
    }

    // Reads the stock from the database rather than from the screen, so each check sees what the
    // terminal actually committed.
    double estoque() { return banco_->scalar("SELECT qtde FROM produtos WHERE codigo=1").toDouble(); }

    using Alertas = testsupport::Alertas;
    // Five rounds, because an event handled in one round can post others, such as focus moves or
    // queued slots.
    static void espera() {
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    }
    // Commands are found by the tooltip the operator sees; nullptr when none matches, which the
    // ASSERTs on the result catch.
    static QAction* comando(QWidget& tela, const QString& dica) {
        for (QAction* a : tela.findChildren<QAction*>())
            if (a->toolTip() == dica) return a;
        return nullptr;
    }

    // Declared before banco_, so banco_ is destroyed first and the database is closed before the
    // temporary directory is removed.
    QTemporaryDir work_;
    std::unique_ptr<data::Database> banco_;
};

TEST_F(DevolucaoNoTerminal, TrocaAndF5GiveAVoucher) {
    Alertas alertas;
    // Scripted before the terminal exists, since the confirmation comes up during the F5 further
    // down.
    alertas.confirma << "Deseja executar a operação de devolução ?!";
    // The terminal opens the same work path, so it sees the rows SetUp wrote.
    app::Terminal t(work_.path());
    sale::Tfrmprinc& tela = t.tela();
    tela.show();
    espera();

    auto* codigo = tela.findChild<QLineEdit*>("edtref");
    codigo->setFocus();
    QTest::keyClicks(codigo, "CAFE01");
    QTest::keyClick(codigo, Qt::Key_Return);
    espera();
    // Troca is tried on a current item that holds product 1, found by the typed ref.
    ASSERT_TRUE(t.venda().item().temProduto());

    QAction* troca = comando(tela, "Troca / Devolução");
    ASSERT_TRUE(troca && troca->isEnabled());
    // Registered before trigger() because the list opens modally and blocks; the timer in
    // QuandoAbrir reaches it inside that loop. Any count other than one line rejects the dialog so
    // the test does not hang.
    QuandoAbrir<devolucao::ui::Tfrmvendas> vendidos([](devolucao::ui::Tfrmvendas& v) {
        if (v.modelo()->rows().size() != 1u) {
            ADD_FAILURE() << "sold lines: " << v.modelo()->rows().size();
            v.reject();
            return;
        }
        EXPECT_DOUBLE_EQ(v.modelo()->rows()[0].value("saldo_venda").toDouble(), 3);
        // Enter on the grid picks the selected line, all 3 units still returnable.
        QTest::keyClick(v.grade(), Qt::Key_Return);
    });
    troca->trigger();
    espera();
    EXPECT_EQ(vendidos.vezes(), 1);
    // The picked line turns the current item into a return and brings along the original sale's
    // customer, 7.
    ASSERT_TRUE(t.venda().item().Venda_Produto_Devolucao);
    EXPECT_EQ(t.venda().Venda_Codigo_Cliente, 7);

    // One of the three comes back: the quantity, then Enter to the end.
    auto* qtde = tela.findChild<QLineEdit*>("edtqtde");
    ASSERT_EQ(tela.focusWidget(), qtde);
    qtde->setText("1");
    // At most four Enters, stopping as soon as the line is in the sale, so the test does not
    // depend on how many fields Enter passes through.
    for (int i = 0; i < 4 && t.venda().quantidadeLinhas() == 0; ++i) {
        QTest::keyClick(testsupport::foco(tela), Qt::Key_Return);
        espera();
    }
    ASSERT_EQ(t.venda().quantidadeLinhas(), 1);
    // One returned unit at 4 counts against the sale: 0 - 1 × 4 = -4.
    EXPECT_DOUBLE_EQ(t.venda().totais().total, -4);

    // The return screen shows the customer carried over from sale 1; finishing it with the default
    // choice gives a voucher.
    QuandoAbrir<devolucao::ui::Tfrmdevolucao> devolucao([](devolucao::ui::Tfrmdevolucao& d) {
        EXPECT_EQ(d.cliente()->text(), "7");
        d.finalizar()->click();
    });
    codigo->setFocus();
    QTest::keyClick(codigo, Qt::Key_F5);
    espera();
    EXPECT_EQ(devolucao.vezes(), 1);
    // After the return the sale is empty, stock is 7 + 1 = 8, and a cp row of tipo 3 holds the
    // voucher of 4.
    EXPECT_EQ(t.venda().quantidadeLinhas(), 0);
    EXPECT_DOUBLE_EQ(estoque(), 8);
    EXPECT_EQ(banco_->scalar("SELECT valor FROM cp WHERE tipo=3").toDouble(), 4);
    // Joins every alert shown so that a failure prints the whole sequence.
    EXPECT_TRUE(alertas.textos.join("|").contains("Imprimir comprovante ?!")) << alertas.textos.join("|").toStdString();
}

TEST_F(DevolucaoNoTerminal, DevCompraBringsThePurchaseItemsIntoTheSale) {
    // A purchase of product 1 from customer 50, whose key the closing screen must show later.
    banco_->insert("compra", {{"numero", 9}, {"documento", "NF9"}, {"codigo", 50}, {"status", "B"},
                              {"chave", "35241211222333000181550010000000091000000091"},
                              {"movimento", 50}, {"data", QDate::currentDate()}});
    banco_->insert("compra1", {{"numero", 9}, {"item", 1}, {"codigo", 1}, {"qtde", 2.0}, {"custo", 2.0}});
    Alertas alertas;
    alertas.confirma << "Compra está carregada no sistema?";
    app::Terminal t(work_.path());
    sale::Tfrmprinc& tela = t.tela();
    tela.show();
    espera();
    QAction* dev = comando(tela, "Devolução de Compra (para fornecedor)");
    ASSERT_TRUE(dev && dev->isEnabled());
    // Checking the space bar on the items grid marks purchase 9's only item before OK brings it
    // into the sale.
    QuandoAbrir<devolucao::ui::Tfrmcompra> compras([](devolucao::ui::Tfrmcompra& c) {
        EXPECT_EQ(c.compraAtual(), 9);
        c.itens()->setFocus();
        QTest::keyClick(c.itens(), Qt::Key_Space);
        c.findChild<QPushButton*>("btok")->click();
    });
    dev->trigger();
    espera();
    EXPECT_EQ(compras.vezes(), 1);
    ASSERT_EQ(t.venda().quantidadeLinhas(), 1);
    EXPECT_EQ(t.venda().Venda_Codigo_Cliente, 50);
    EXPECT_EQ(t.venda().numero_compra_devolvida, 9);
    // Two units at cost 2 give 4 as the return total.
    EXPECT_DOUBLE_EQ(t.venda().totais().Venda_Total_Devolucao, 4);

    // F5: "Devolução p/ Fornecedor" opens the closing screen with the
    // purchase's key; F12 records the return.
    alertas.confirma << "Deseja executar a operação de devolução ?!";
    QString chave;
    // The finished-sale screen is refused, so no receipt is printed in this test.
    QuandoAbrir<closing::Tfrmfimvenda> fim([](closing::Tfrmfimvenda& f) { f.reject(); });
    // Registered before F5 because the closing screen opens inside the return screen's modal loop;
    // the key is read before F12 closes the screen.
    QuandoAbrir<closing::ui::Tfrmfimg> fechamento([&](closing::ui::Tfrmfimg& f) {
        if (auto* c = f.findChild<QLineEdit*>("edtchave")) chave = c->text();
        QTest::keyClick(testsupport::foco(f), Qt::Key_F12);
    });
    QuandoAbrir<devolucao::ui::Tfrmdevolucao> devolucao([](devolucao::ui::Tfrmdevolucao& d) {
        d.opcao(devolucao::Financeiro::Fornecedor)->setChecked(true);
        d.finalizar()->click();
    });
    auto* codigo = tela.findChild<QLineEdit*>("edtref");
    codigo->setFocus();
    QTest::keyClick(codigo, Qt::Key_F5);
    espera();
    EXPECT_EQ(devolucao.vezes(), 1);
    EXPECT_EQ(fechamento.vezes(), 1);
    EXPECT_EQ(chave, "35241211222333000181550010000000091000000091");
    EXPECT_EQ(t.venda().quantidadeLinhas(), 0) << alertas.textos.join("|").toStdString();
    // 7 - 2 = 5: the purchase's 2 units leave stock.
    EXPECT_DOUBLE_EQ(estoque(), 5) << "2 of the 7 went back to the supplier";
    // data::isTrue builds the boolean test for the current backend, so the same SQL runs on either
    // backend.
    EXPECT_TRUE(banco_->scalar("SELECT " + data::isTrue("devolvido") + " FROM compra1 WHERE item=1").toBool());
    EXPECT_EQ(banco_->scalar("SELECT chave_compra FROM cupom WHERE codigo=50").toString(), chave);
    // Recording the return clears the purchase link, so the next sale starts without it.
    EXPECT_EQ(t.venda().numero_compra_devolvida, 0);
}

}  // namespace
