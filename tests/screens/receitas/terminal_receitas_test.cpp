// Recorded sales and deliveries in the running terminal as main() builds
// it, on a shop kept as local files: "Receitas realizadas" lists the
// shift's sale and DEL cancels it; F11 "Entregas" marks a delivery order by
// its scanned ticket and F2 sends it out with a deliverer.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include "app/terminal.h"
#include "cash/ui/tfrmfiscal.h"
#include "closing/vendagravada.h"
#include "data/sqltext.h"
#include "receitas/entregas.h"
#include "receitas/ui/tfrmbuscareceita.h"
#include "receitas/ui/tfrmentregaped.h"
#include "sale/ui/tfrmfuncionarios.h"
#include "screens/alertas.h"
#include "screens/dialogos.h"
#include "screens/terminalteste.h"

using namespace balcora;
using testsupport::QuandoAbrir;

namespace {

// Passwords are off; sale 1 (3 coffees to JOANA SILVA, shift 1) was
// recorded by the terminal's recording, as a delivery sale.
class ReceitasNoTerminal : public ::testing::Test {
protected:
    // Stock starts at 10; gravaVenda records sale 1 with items {1, 3, 4}, three units of product 1
    // at 4,00, paid 3 × 4 = 12 in cash, so the stock left is 10 − 3 = 7.
    void SetUp() override {
        banco_ = testsupport::preparaTerminal(work_.path());
        data::Database& banco = *banco_;
        banco.insert("cliente", {{"codigo", 7}, {"nome", "JOANA SILVA"}});
        banco.insert("funcion", {{"codigo", 2}, {"nome", "BETO ENTREGAS"}});
        banco.insert("formas", {{"descricao", "DINHEIRO"}, {"evento", 0}});
        banco.insert("produtos", {{"codigo", 1}, {"ref", "CAFE01"}, {"descricao", "CAFE TORRADO 500G"},
                                  {"un", "UN"}, {"venda", 4.0}, {"qtde", 10.0}, {"custo", 2.0}});
        testsupport::VendaParaGravar v;
        v.numero = 1;
        v.quando = QDateTime::currentDateTime();
        v.dados.Venda_Codigo_Cliente = 7;
        v.dados.Venda_Vendedor_Codigo = v.dados.Venda_Atendente_Codigo = 1;
        v.dados.turno_numero = 1;
        v.dados.tele_entrega = true;
        v.itens = {{1, 3, 4}};
        v.pagamentos = {{"DINHEIRO", 0, 12}};
        ASSERT_EQ(testsupport::gravaVenda(banco, v), 1);
        ASSERT_DOUBLE_EQ(estoque(), 7);
    }

    double estoque() { return banco_->scalar("SELECT qtde FROM produtos WHERE codigo=1").toDouble(); }
    // Five rounds of processEvents let queued events, and dialogs opened by a trigger, run before
    // the test checks.
    static void espera() {
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    }
    // Returns the first action whose tool tip equals dica, or nullptr when none does, which the
    // callers assert against.
    static QAction* comando(QWidget& tela, const QString& dica) {
        for (QAction* a : tela.findChildren<QAction*>())
            if (a->toolTip() == dica) return a;
        return nullptr;
    }

    // work_ is declared before banco_, so banco_ is destroyed first, while the folder still
    // exists.
    QTemporaryDir work_;
    std::unique_ptr<data::Database> banco_;
};

TEST_F(ReceitasNoTerminal, DelCancelsTheShiftsSale) {
    testsupport::Alertas alertas;
    alertas.confirma << "A venda selecionada será cancelada ?!";
    // The confirmation is queued before the terminal is built, so the question the Delete key asks
    // finds its answer.
    app::Terminal t(work_.path());
    sale::Tfrmprinc& tela = t.tela();
    tela.show();
    espera();
    QAction* receitas = comando(tela, "Receitas realizadas");
    ASSERT_TRUE(receitas && receitas->isEnabled());
    // The handler runs when the search dialog opens inside trigger: it checks the one listed sale,
    // presses Delete, sees the row flagged estornado and closes the dialog.
    QuandoAbrir<receitas::ui::Tfrmbuscareceita> busca([](receitas::ui::Tfrmbuscareceita& b) {
        ASSERT_EQ(b.modelo()->rows().size(), 1u);
        EXPECT_EQ(b.atual(), 1);
        QTest::keyClick(b.grade(), Qt::Key_Delete);
        espera();
        EXPECT_TRUE(b.modelo()->rows()[0].value("estornado").toBool());
        b.reject();
    });
    receitas->trigger();
    espera();
    EXPECT_EQ(busca.vezes(), 1);
    // Cancelling put the three units back: 7 + 3 = 10.
    EXPECT_DOUBLE_EQ(estoque(), 10);
    // Exactly one pdv1 row carries status 99 once the sale is cancelled.
    EXPECT_EQ(banco_->scalar("SELECT count(*) FROM pdv1 WHERE status=99").toInt(), 1);
}

// F11 opens the utilities screen, whose E entry opens the delivery control; there the scanned
// ticket marks order 1, and F2 asks for a deliverer, picked as code 2.
TEST_F(ReceitasNoTerminal, EntregasMarksByTicketAndDispatches) {
    testsupport::Alertas alertas;
    app::Terminal t(work_.path());
    sale::Tfrmprinc& tela = t.tela();
    tela.show();
    espera();
    // Every handler is registered before f11 is triggered, since each screen opens from within the
    // previous one.
    QuandoAbrir<sale::Tfrmfuncionarios> entregador([](sale::Tfrmfuncionarios& f) {
        for (int i = 0; i < f.modelo()->rowCount(); ++i)
            if (f.modelo()->codigo(i) == 2) f.grade()->setCurrentIndex(f.modelo()->index(i, 0));
        QTest::keyClick(f.grade(), Qt::Key_Return);
    });
    QuandoAbrir<receitas::ui::Tfrmentregaped> controle([](receitas::ui::Tfrmentregaped& c) {
        // Keys typed on the grid land in the ticket field; Return marks the order and empties the
        // field for the next scan.
        QTest::keyClicks(c.grade(), receitas::ticketEntrega(1));
        EXPECT_EQ(c.campoTicket()->text(), receitas::ticketEntrega(1));
        QTest::keyClick(c.grade(), Qt::Key_Return);
        espera();
        EXPECT_TRUE(c.campoTicket()->text().isEmpty());
        QTest::keyClick(c.grade(), Qt::Key_F2);
        espera();
        c.reject();
    });
    QuandoAbrir<cash::ui::Tfrmfiscal> utilitarios([](cash::ui::Tfrmfiscal& u) {
        ASSERT_TRUE(u.entrada('E') && u.entrada('E')->isEnabled());
        u.entrada('E')->click();
        espera();
        u.reject();
    });
    QAction* f11 = comando(tela, "F11 - Acionar a tela de utilitários adicionais");
    ASSERT_TRUE(f11);
    f11->trigger();
    espera();
    EXPECT_EQ(controle.vezes(), 1);
    // data::isTrue builds the SQL expression that reads marcado as a boolean.
    const auto p = banco_->selectOne("SELECT status, codigo_entregador, " + data::isTrue("marcado") +
                                     " AS marcado FROM cupom12 WHERE numero=1");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->value("status").toInt(), 1);
    EXPECT_EQ(p->value("codigo_entregador").toInt(), 2);
    EXPECT_TRUE(p->value("marcado").toBool());
}

}  // namespace
