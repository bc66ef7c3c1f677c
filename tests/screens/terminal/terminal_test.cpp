// The running terminal as main() builds it, on a shop database kept as local
// files in its working folder: what its wiring gives the operator across
// screens. The wiring is the same whatever the database; a terminal on a
// server also needs the shop's file service, so only the local kind runs here.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "app/tdm.h"
#include "app/terminal.h"
#include "cash/ui/tfrmfiscal.h"
#include "cash/ui/tfrmresumo.h"
#include "cash/ui/tfrmsuprimento.h"
#include "closing/ui/tfrmdadosvenda.h"
#include "closing/ui/tfrmfimg.h"
#include "sale/ui/tfrmbuscacli.h"
#include "sale/ui/tfrmfuncionarios.h"
#include "screens/alertas.h"
#include "screens/dialogos.h"
#include "screens/terminalteste.h"
#include "ui/tfrmalerta.h"

using namespace balcora;
using testsupport::QuandoAbrir;

namespace {

// Employee 1 comes in without a password to the shift already open on this
// workstation; customers 1 CONSUMIDOR and 7 JOANA SILVA; a sale left with
// one coffee.
class TerminalTela : public ::testing::Test {
protected:
    void SetUp() override {
        auto banco = testsupport::preparaTerminal(work_.path(), [](data::Database& local) {
            local.insert("venda", {{"codigo", 1}, {"ref", "CAFE01"}, {"descricao", "CAFE TORRADO 500G"},
                                    {"qtde", 1.0}, {"valor", 4.0}, {"liquidou", 4.0}, {"liquido", 4.0},
                                    {"preco", 4.0}, {"minimo", 4.0}, {"bruto", 4.0}, {"estoque", 10.0},
                                    {"tipo", 0}, {"devolucao", false}});
        });
        banco->insert("funcion", {{"codigo", 2}, {"nome", "BETO VENDEDOR"}});
        banco->insert("cliente", {{"codigo", 7}, {"nome", "JOANA SILVA"}});
        banco->insert("produtos", {{"codigo", 1}, {"ref", "CAFE01"}, {"descricao", "CAFE TORRADO 500G"},
                                   {"un", "UN"}, {"venda", 4.0}, {"qtde", 10.0}});
    }

    using Alertas = testsupport::Alertas;

    // Gives the queued activations their turn.
    static void espera() {
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    }

    QTemporaryDir work_;
};

TEST_F(TerminalTela, TheClosingScreenSearchesCustomersAndTheSaleKeepsItsCustomer) {
    Alertas alertas;
    app::Terminal t(work_.path());
    sale::Tfrmprinc& tela = t.tela();
    tela.show();
    espera();
    ASSERT_EQ(t.venda().Venda_Atendente_Codigo, 1);

    // F2 with a code: the sale's customer.
    auto* codigo = tela.findChild<QLineEdit*>("edtref");
    ASSERT_TRUE(codigo);
    codigo->setFocus();
    codigo->setText("7");
    QTest::keyClick(codigo, Qt::Key_F2);
    espera();
    ASSERT_EQ(t.venda().Venda_Codigo_Cliente, 7);

    // F5: on the closing screen, Enter on the emptied customer field opens
    // the customer search; "..." of the seller opens the employees' list.
    // Both are left with Esc, and so is the closing screen.
    int buscas = 0, funcionarios = 0;
    QuandoAbrir<closing::ui::Tfrmfimg> fechamento([&](closing::ui::Tfrmfimg& f) {
        auto* cliente = f.findChild<QLineEdit*>("edtcodigocliente");
        ASSERT_TRUE(cliente);
        EXPECT_EQ(cliente->text(), "7");
        {
            QuandoAbrir<sale::Tfrmbuscacli> busca([&](sale::Tfrmbuscacli& b) {
                ++buscas;
                QTest::keyClick(&b, Qt::Key_Escape);
            });
            cliente->setFocus();
            cliente->clear();
            QTest::keyClick(cliente, Qt::Key_Return);
        }
        {
            QuandoAbrir<sale::Tfrmfuncionarios> lista([&](sale::Tfrmfuncionarios& l) {
                ++funcionarios;
                QTest::keyClick(&l, Qt::Key_Escape);
            });
            auto* bt = f.findChild<QPushButton*>("btbuscafunc");
            ASSERT_TRUE(bt);
            bt->click();
        }
        QTest::keyClick(testsupport::foco(f), Qt::Key_Escape);
    });
    t.inicio().tdm().pesquisa_cli = true;  // every activation clears it
    codigo->setFocus();
    QTest::keyClick(codigo, Qt::Key_F5);
    espera();
    EXPECT_EQ(fechamento.vezes(), 1);
    EXPECT_EQ(buscas, 1);
    EXPECT_EQ(funcionarios, 1);

    // The sale screen was activated again: the sale still belongs to JOANA.
    tela.activateWindow();
    espera();
    EXPECT_FALSE(t.inicio().tdm().pesquisa_cli);
    EXPECT_EQ(t.venda().Venda_Codigo_Cliente, 7);
    EXPECT_EQ(t.venda().Venda_Nome_Cliente, "JOANA SILVA");

    // F6, the sale-data dialog: Enter on the emptied customer code opens the
    // customer search too.
    QuandoAbrir<closing::Tfrmdadosvenda> dados([&](closing::Tfrmdadosvenda& d) {
        auto* cliente = d.findChild<QLineEdit*>("edtcodigo");
        ASSERT_TRUE(cliente);
        {
            QuandoAbrir<sale::Tfrmbuscacli> busca([&](sale::Tfrmbuscacli& b) {
                ++buscas;
                QTest::keyClick(&b, Qt::Key_Escape);
            });
            cliente->setFocus();
            cliente->clear();
            QTest::keyClick(cliente, Qt::Key_Return);
        }
        d.reject();
    });
    codigo->setFocus();
    QTest::keyClick(codigo, Qt::Key_F6);
    espera();
    EXPECT_EQ(dados.vezes(), 1);
    EXPECT_EQ(buscas, 2);
    EXPECT_EQ(alertas.textos, QStringList());
}

// The cash day from the sale screen: the toolbar's "Sangria" records a
// withdrawal; F11, "J" and F6 close the shift, and the terminal ends.
TEST_F(TerminalTela, AWithdrawalAndTheShiftClosedFromTheSaleScreen) {
    Alertas alertas;
    alertas.confirma << "Deseja fechar o caixa ?!";
    app::Terminal t(work_.path());
    sale::Tfrmprinc& tela = t.tela();
    tela.show();
    espera();

    QAction* sangria = nullptr;
    for (QAction* a : tela.findChildren<QAction*>())
        if (a->toolTip() == "Registrar sangria, suprimento ou despesa") sangria = a;
    ASSERT_TRUE(sangria);
    ASSERT_TRUE(sangria->isEnabled());
    QuandoAbrir<cash::ui::Tfrmsuprimento> suprimento([](cash::ui::Tfrmsuprimento& s) {
        s.valor()->setText("7,25");
        s.forma()->setText("DINHEIRO");
        s.findChild<QPushButton*>("btsangria")->click();
    });
    sangria->trigger();
    espera();
    ASSERT_EQ(suprimento.vezes(), 1);
    auto* codigo = tela.findChild<QLineEdit*>("edtref");
    ASSERT_TRUE(codigo);

    QuandoAbrir<cash::ui::Tfrmfiscal> menu([](cash::ui::Tfrmfiscal& m) {
        QuandoAbrir<cash::ui::Tfrmresumo> resumo([](cash::ui::Tfrmresumo& r) {
            EXPECT_EQ(r.valor("lbsaidas")->text(), "7,25");
            QTest::keyClick(&r, Qt::Key_F6);
        });
        QTest::keyClick(&m, Qt::Key_J);
        espera();
        EXPECT_EQ(resumo.vezes(), 1);
    });
    codigo->setFocus();
    QTest::keyClick(codigo, Qt::Key_F11);
    espera();
    EXPECT_EQ(menu.vezes(), 1);
    EXPECT_FALSE(tela.isVisible());  // the terminal ended

    data::Database* banco = &t.inicio().tdm().banco();
    EXPECT_TRUE(banco->scalar("SELECT fechou FROM pdv").toBool());
    EXPECT_EQ(banco->scalar("SELECT count(*) FROM pdv1 WHERE status=21").toInt(), 1);
    EXPECT_TRUE(alertas.textos.filter("Deseja fechar o caixa ?!").size() == 1) << alertas.textos.join("\n").toStdString();
}

}  // namespace
