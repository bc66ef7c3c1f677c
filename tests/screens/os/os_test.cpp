// Service orders in the running terminal, by their keys and buttons: the
// toolbar's "Vender serviço" adds a service; F11 "O" moves the sale into a
// new order opened from the order search with Ins; "P" loads an order
// released for closing and the closing screen records it; and the
// register's own searches (object, contacts).
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "app/terminal.h"
#include "cash/ui/tfrmfiscal.h"
#include "closing/ui/tfrmfimg.h"
#include "closing/ui/tfrmfimvenda.h"
#include "os/ui/buscas.h"
#include "os/ui/tfrmos.h"
#include "os/ui/tfrmvendamo.h"
#include "screens/alertas.h"
#include "screens/dialogos.h"
#include "screens/terminalteste.h"
#include "support/scriptedprompt.h"

using namespace balcora;
using testsupport::QuandoAbrir;

namespace {

class OSTela : public ::testing::Test {
protected:
    void SetUp() override {
        banco_ = testsupport::preparaTerminal(work_.path());
        banco_->exec("UPDATE sistema SET OS_Numero_sequencial=0");
        banco_->insert("formas", {{"codigo", 1}, {"descricao", "DINHEIRO"}, {"evento", 0}});
        banco_->insert("servicos", {{"codigo", 4}, {"descricao", "INSTALACAO"}, {"valor", 45.0}});
        banco_->insert("id", {{"codigo", 1}, {"descricao", "CELULAR"}, {"id1", "MARCA"}});
        banco_->insert("chklst", {{"codigo", 1}, {"Descricao", "CONSERTO"}});
        banco_->insert("situacao", {{"codigo", 1}, {"descricao", "ABERTA"}});
        banco_->insert("cliente", {{"codigo", 7}, {"nome", "JOANA SILVA"}, {"cnpj", "123.456.789-09"}});
    }
    static void espera() {
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    }
    static QAction* comando(sale::Tfrmprinc& tela, const QString& dica) {
        for (QAction* a : tela.findChildren<QAction*>())
            if (a->toolTip() == dica) return a;
        return nullptr;
    }
    int conta(data::Database& d, const QString& tabela) {
        return d.scalar("SELECT count(*) FROM " + tabela).toInt();
    }
    // F11 and one entry of the menu, with `dentro` acting on what it opens.
    void utilitario(sale::Tfrmprinc& tela, QChar tecla, const std::function<void()>& dentro) {
        QuandoAbrir<cash::ui::Tfrmfiscal> menu([&](cash::ui::Tfrmfiscal& m) {
            dentro();
            m.pressiona(tecla);
            if (m.isVisible()) m.reject();
        });
        auto* codigo = tela.findChild<QLineEdit*>("edtref");
        codigo->setFocus();
        QTest::keyClick(codigo, Qt::Key_F11);
        espera();
    }

    QTemporaryDir work_;
    std::unique_ptr<data::Database> banco_;
};

TEST_F(OSTela, AServiceSoldMovedIntoANewOrderThenLoadedAndClosedAsASale) {
    testsupport::Alertas alertas;
    app::Terminal t(work_.path());
    sale::Tfrmprinc& tela = t.tela();
    tela.show();
    espera();
    data::Database& local = t.inicio().tdm().dblocal();

    // "Vender serviço": code 4, Enter, then "ENTER - OK".
    QAction* servico = comando(tela, "Vender serviço");
    ASSERT_TRUE(servico && servico->isEnabled());
    {
        QuandoAbrir<os::ui::Tfrmvendamo> venda([&](os::ui::Tfrmvendamo& d) {
            auto* cod = d.findChild<QLineEdit*>("edtservico");
            cod->setText("4");
            QTest::keyClick(cod, Qt::Key_Return);
            EXPECT_EQ(d.findChild<QLineEdit*>("edtvalor")->text(), "45,00");
            d.findChild<QPushButton*>("btok")->click();
            QTest::keyClick(cod, Qt::Key_Escape);
        });
        servico->trigger();
        espera();
    }
    ASSERT_EQ(conta(local, "venda"), 1);
    EXPECT_EQ(local.scalar("SELECT tipo FROM venda").toInt(), 9);

    // "P" refuses a sale that already has lines.
    utilitario(tela, 'P', [] {});
    ASSERT_FALSE(alertas.textos.isEmpty());
    EXPECT_TRUE(alertas.textos.last().startsWith("Não é possível realizar esta operação !"));

    // "O": the order search, Ins, the register saved: the sale goes into it.
    {
        QuandoAbrir<os::ui::Tfrmbuscaos> busca([&](os::ui::Tfrmbuscaos& b) {
            QuandoAbrir<os::ui::Tfrmos> registro([&](os::ui::Tfrmos& r) {
                r.defineCliente(7);
                r.findChild<QLineEdit*>("edtid1")->setText("MOTOROLA");
                r.findChild<QPushButton*>("btsalvar")->click();
            });
            QTest::keyClick(b.grade(), Qt::Key_Insert);
        });
        utilitario(tela, 'O', [] {});
    }
    EXPECT_TRUE(alertas.textos.last().startsWith("Ordem de Serviço Nro. 1"));
    EXPECT_EQ(conta(local, "venda"), 0);
    EXPECT_EQ(banco_->scalar("SELECT codigomo FROM os2 WHERE numero=1").toInt(), 4);
    EXPECT_EQ(qRound64(banco_->scalar("SELECT total FROM os WHERE numero=1").toDouble() * 100), 4500);

    // Released with its plan by the back office: "P" loads it and the
    // closing screen opens on it; F12 records the sale and closes the order.
    banco_->exec("UPDATE os SET status_baixar=1 WHERE numero=1");
    banco_->insert("os11", {{"numero", 1}, {"venc", QDate::currentDate()}, {"valor", 45.0}, {"forma", "DINHEIRO"},
                            {"pgto", true}});
    {
        QuandoAbrir<os::ui::Tfrmbuscaos> busca(
            [&](os::ui::Tfrmbuscaos& b) { QTest::keyClick(b.grade(), Qt::Key_Return); });
        QuandoAbrir<closing::ui::Tfrmfimg> fechamento([&](closing::ui::Tfrmfimg& f) {
            QuandoAbrir<closing::Tfrmfimvenda> fim([](closing::Tfrmfimvenda& d) { d.reject(); });
            f.findChild<QPushButton*>("btok")->click();
            if (f.isVisible()) f.done(0);
        });
        utilitario(tela, 'P', [] {});
    }
    EXPECT_EQ(banco_->scalar("SELECT status FROM os WHERE numero=1").toString(), "B");
    EXPECT_EQ(conta(*banco_, "cupom"), 1);
    EXPECT_EQ(conta(local, "venda"), 0);
}

// The register's searches: one object matching the first identifier is
// taken without its list, with its owner; a customer's contacts never show
// another customer's, and Esc takes no contact.
TEST_F(OSTela, TheRegistersObjectAndContactSearches) {
    banco_->insert("objeto", {{"tipo", 1}, {"descobjeto", "CELULAR"}, {"id1", "MOTOROLA G8"}, {"id2", "3569"},
                              {"cliente", 7}, {"nome", "JOANA SILVA"}});
    banco_->insert("cliente1", {{"codigo", 7}, {"nome", "MARIA SOUZA"}, {"descricao", "COMPRAS"},
                                {"telefone", "5555"}});
    banco_->insert("cliente1", {{"codigo", 8}, {"nome", "MARIA COSTA"}, {"descricao", "COMPRAS"}});
    testsupport::ScriptedPrompt prompt;
    os::ui::Tfrmos r({*banco_, prompt, work_.path(), QDate(2024, 3, 5), {}, {}});
    r.findChild<QLineEdit*>("edtid1")->setText("TOROLA");
    r.buscaObjeto();
    EXPECT_EQ(r.findChild<QLineEdit*>("edtid2")->text(), "3569");
    EXPECT_EQ(r.findChild<QLineEdit*>("edtcodigo")->text(), "7");

    {
        QuandoAbrir<os::ui::Tfrmbuscacontatos> contatos([](os::ui::Tfrmbuscacontatos& c) {
            EXPECT_EQ(c.modelo()->rowCount(), 1);
            QTest::keyClicks(c.grade(), "COMPRAS");
            EXPECT_EQ(c.modelo()->rowCount(), 1) << "customer 8's contact stays out";
            QTest::keyClick(c.grade(), Qt::Key_Escape);
        });
        r.buscaContato();
    }
    EXPECT_TRUE(r.findChild<QLineEdit*>("edtnomecontato")->text().isEmpty());
    {
        QuandoAbrir<os::ui::Tfrmbuscacontatos> contatos(
            [](os::ui::Tfrmbuscacontatos& c) { QTest::keyClick(c.grade(), Qt::Key_Return); });
        r.buscaContato();
    }
    EXPECT_EQ(r.findChild<QLineEdit*>("edtnomecontato")->text(), "MARIA SOUZA");
    EXPECT_EQ(r.findChild<QLineEdit*>("edtfonecontato")->text(), "5555");
}

}  // namespace
