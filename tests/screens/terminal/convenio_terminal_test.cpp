// The agreement account in the running terminal: the toolbar's "Controle de
// convênio" on the sale's customer, F6 opening the closing screen on the
// account's balance, and "L - Controle de convenio" of the utilities menu, which
// closes the menu after it.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include "app/tdm.h"
#include "app/terminal.h"
#include "cash/ui/tfrmfiscal.h"
#include "closing/ui/tfrmfimg.h"
#include "convenio/ficha.h"
#include "convenio/ui/tfrmconvenio.h"
#include "screens/alertas.h"
#include "screens/dialogos.h"
#include "screens/terminalteste.h"
#include "support/ambienteteste.h"
#include "support/scriptedprompt.h"
#include "ui/tfrmalerta.h"

using namespace balcora;
using testsupport::QuandoAbrir;

namespace {

class ConvenioNoTerminal : public ::testing::Test {
protected:
    void SetUp() override {
        auto banco = testsupport::preparaTerminal(work_.path());
        banco->insert("cliente", {{"codigo", 7}, {"nome", "JOANA SILVA"}});
        // An open purchase of 42,00 written as the card writes a hand entry.
        testsupport::ScriptedPrompt p;
        data::Operador op;
        testsupport::AmbienteTeste amb;
        convenio::FichaFinanceira(*banco, p, op, amb)
            .gravaLancamento(7, {QDate(2024, 3, 1), "COMPRA", "", 42, 0, 0, "", 0}, std::nullopt);
    }

    static void espera() {
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    }

    using Alertas = testsupport::Alertas;

    QTemporaryDir work_;
};

TEST_F(ConvenioNoTerminal, TheToolbarOpensTheSaleCustomersAccountAndF6ReachesThePaymentHook) {
    Alertas alertas;
    app::Terminal t(work_.path());
    sale::Tfrmprinc& tela = t.tela();
    tela.show();
    espera();
    auto* codigo = tela.findChild<QLineEdit*>("edtref");
    codigo->setFocus();
    codigo->setText("7");
    QTest::keyClick(codigo, Qt::Key_F2);
    espera();
    ASSERT_EQ(t.venda().Venda_Codigo_Cliente, 7);

    QAction* convenio = nullptr;
    for (QAction* a : tela.findChildren<QAction*>())
        if (a->toolTip() == "Controle de convênio") convenio = a;
    ASSERT_TRUE(convenio);
    ASSERT_TRUE(convenio->isEnabled());
    // F6 opens the closing screen on the account's balance; the operator
    // gives up there.
    QString titulo, total;
    QuandoAbrir<closing::ui::Tfrmfimg> fechamento([&](closing::ui::Tfrmfimg& f) {
        titulo = f.findChild<QLabel*>("titulo")->text();
        total = f.findChild<QLineEdit*>("edtvltotal")->text();
        QTest::keyClick(testsupport::foco(f), Qt::Key_Escape);
    });
    QuandoAbrir<convenio::ui::Tfrmconvenio> ficha([](convenio::ui::Tfrmconvenio& f) {
        EXPECT_EQ(f.findChild<QLineEdit*>("edtnome")->text(), "JOANA SILVA");
        EXPECT_EQ(f.findChild<QLineEdit*>("edtliquido")->text(), "42,00");
        QTest::keyClick(f.grade(), Qt::Key_F6);
        espera();
        QTest::keyClick(f.findChild<QLineEdit*>("edtcodigo"), Qt::Key_Escape);
    });
    convenio->trigger();
    espera();
    ASSERT_EQ(ficha.vezes(), 1);
    ASSERT_EQ(fechamento.vezes(), 1) << alertas.textos.join("\n").toStdString();
    EXPECT_EQ(titulo, "Pagamento de convênio");
    EXPECT_EQ(total, "42,00");
    // Nothing was settled, and leaving the card leaves the sale without a customer.
    EXPECT_EQ(t.inicio().tdm().banco().scalar("SELECT count(*) FROM ficha WHERE baixado IS TRUE").toInt(), 0);
    EXPECT_EQ(t.venda().Venda_Codigo_Cliente, 0);
}

TEST_F(ConvenioNoTerminal, TheUtilitiesMenuOpensTheAccountAndClosesAfterIt) {
    Alertas alertas;
    app::Terminal t(work_.path());
    sale::Tfrmprinc& tela = t.tela();
    tela.show();
    espera();
    bool menuAberto = true;
    QuandoAbrir<cash::ui::Tfrmfiscal> menu([&](cash::ui::Tfrmfiscal& m) {
        QuandoAbrir<convenio::ui::Tfrmconvenio> ficha([](convenio::ui::Tfrmconvenio& f) { f.reject(); });
        QTest::keyClick(&m, Qt::Key_L);
        espera();
        EXPECT_EQ(ficha.vezes(), 1);
        menuAberto = m.isVisible();
    });
    auto* codigo = tela.findChild<QLineEdit*>("edtref");
    codigo->setFocus();
    QTest::keyClick(codigo, Qt::Key_F11);
    espera();
    ASSERT_EQ(menu.vezes(), 1);
    EXPECT_FALSE(menuAberto);
    EXPECT_TRUE(alertas.textos.isEmpty()) << alertas.textos.join("\n").toStdString();
}

}  // namespace
