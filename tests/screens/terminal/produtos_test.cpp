// The product screens in the running terminal: the history and the notes
// from the product search and the sale screen's toolbar, the stock count
// and the mass promotion from the utilities menu. A shop kept as local files
// in the working folder, as in the terminal's other screen tests.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "app/tdm.h"
#include "app/terminal.h"
#include "cash/ui/tfrmfiscal.h"
#include "produtos/ui/tfrmhistprod.h"
#include "produtos/ui/tfrminventario.h"
#include "produtos/ui/tfrmobsprod.h"
#include "produtos/ui/tfrmpromocaomassa.h"
#include "sale/ui/tfrmbuscaprod.h"
#include "screens/alertas.h"
#include "screens/dialogos.h"
#include "screens/terminalteste.h"
#include "ui/tfrmalerta.h"

using namespace balcora;
using testsupport::QuandoAbrir;

namespace {

// Employee 1 (who may count) comes in without a password to the open
// shift; a sale left with one coffee at 3,50 (its catalogue price is 4,00),
// sold twice before.
class ProdutosTerminal : public ::testing::Test {
  protected:
    void SetUp() override {
        auto banco = testsupport::preparaTerminal(work_.path(), [](data::Database& local) {
            local.insert("venda", {{"codigo", 1}, {"ref", "CAFE01"}, {"descricao", "CAFE TORRADO 500G"},
                                    {"qtde", 1.0}, {"valor", 3.5}, {"liquidou", 3.5}, {"liquido", 3.5},
                                    {"preco", 4.0}, {"minimo", 3.5}, {"bruto", 3.5}, {"estoque", 10.0},
                                    {"tipo", 0}, {"devolucao", false}});
        });
        QDir(work_.path()).mkpath("dados/documentos");
        banco->insert("acessos", {{"codigo", 1}, {"acesso", 240}});
        banco->insert("produtos", {{"codigo", 1}, {"ref", "CAFE01"}, {"descricao", "CAFE TORRADO 500G"},
                                   {"un", "UN"}, {"venda", 4.0}, {"qtde", 10.0}, {"produto", "CAFE01 CAFE TORRADO 500G"}});
        for (int n : {1, 2}) {
            banco->insert("cupom", {{"numero", n}, {"data", QDate::currentDate().addDays(-n)}, {"hora", QTime(9, 0)}});
            banco->insert("cupom1", {{"numero", n}, {"codigo", 1}, {"qtde", 1.0}, {"valor", 4.0}});
        }
    }

    using Alertas = testsupport::Alertas;

    static void espera() {
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    }
    QAction* comando(sale::Tfrmprinc& tela, const QString& dica) {
        for (QAction* a : tela.findChildren<QAction*>())
            if (a->toolTip() == dica) return a;
        return nullptr;
    }
    // F11 and `tecla` in the utilities menu.
    void utilitario(sale::Tfrmprinc& tela, Qt::Key tecla) {
        QuandoAbrir<cash::ui::Tfrmfiscal> menu([tecla](cash::ui::Tfrmfiscal& m) {
            EXPECT_TRUE(m.entrada(tecla == Qt::Key_1 ? QChar('1') : QChar('G'))->isEnabled());
            QTest::keyClick(&m, tecla);
        });
        auto* codigo = tela.findChild<QLineEdit*>("edtref");
        codigo->setFocus();
        QTest::keyClick(codigo, Qt::Key_F11);
        espera();
        EXPECT_FALSE(testsupport::aberto<cash::ui::Tfrmfiscal>()) << "the menu closes afterwards";
    }

    QTemporaryDir work_;
};

}  // namespace

// "G - Criar promoções": the coffee's line becomes an offer from today; the
// sale screen then sells the coffee at its offer price.
TEST_F(ProdutosTerminal, AMassPromotionAndTheSaleAtTheOfferPrice) {
    Alertas alertas;
    alertas.confirma << "Os produtos selecionados serão enviados para promoção ?!";
    app::Terminal t(work_.path());
    sale::Tfrmprinc& tela = t.tela();
    tela.show();
    espera();
    QuandoAbrir<produtos::Tfrmpromocaomassa> promocao([](produtos::Tfrmpromocaomassa& p) {
        EXPECT_EQ(p.campo(0)->text(), QDate::currentDate().addDays(1).toString("dd/MM/yyyy"));
        p.campo(0)->setText(QDate::currentDate().toString("dd/MM/yyyy"));
        p.campo(3)->setFocus();
        QTest::keyClick(p.campo(3), Qt::Key_Return);  // Enter in "Hora fim" saves
    });
    utilitario(tela, Qt::Key_G);
    ASSERT_EQ(promocao.vezes(), 1);
    data::Database& banco = t.inicio().tdm().banco();
    ASSERT_EQ(banco.scalar("SELECT count(*) FROM ofertas").toInt(), 1);
    EXPECT_EQ(qRound(banco.scalar("SELECT venda FROM ofertas").toDouble() * 100), 350);
    EXPECT_EQ(t.inicio().tdm().dblocal().scalar("SELECT count(*) FROM venda").toInt(), 0);

    auto* codigo = tela.findChild<QLineEdit*>("edtref");
    codigo->setFocus();
    QTest::keyClicks(codigo, "CAFE01");
    QTest::keyClick(codigo, Qt::Key_Return);
    espera();
    EXPECT_EQ(tela.findChild<QLineEdit*>("edtvalor")->text().trimmed(), "3,500") << alertas.textos.join("\n").toStdString();
}

// "1 - Inventário": the question, the count dialog, the stock set to the count.
TEST_F(ProdutosTerminal, AStockCountFromTheUtilities) {
    Alertas alertas;
    alertas.confirma << "Deseja inventariar os produtos selecionados ?!";
    app::Terminal t(work_.path());
    sale::Tfrmprinc& tela = t.tela();
    tela.show();
    espera();
    QuandoAbrir<produtos::Tfrminventario> dialogo([](produtos::Tfrminventario& d) {
        QTest::keyClicks(d.campo(), "CONTAGEM DE SABADO");
        QTest::keyClick(d.campo(), Qt::Key_Return);
    });
    utilitario(tela, Qt::Key_1);
    data::Database& banco = t.inicio().tdm().banco();
    EXPECT_EQ(banco.scalar("SELECT qtde FROM produtos WHERE codigo=1").toDouble(), 1);
    const auto e = banco.selectOne("SELECT * FROM estoque");
    ASSERT_TRUE(e) << alertas.textos.join("\n").toStdString();
    EXPECT_EQ(e->value("obs").toString(), "CONTAGEM DE SABADO");
    EXPECT_EQ(e->value("coo").toInt(), 101);
    EXPECT_EQ(banco.scalar("SELECT qtde FROM perdas").toDouble(), 9);
    EXPECT_EQ(t.inicio().tdm().dblocal().scalar("SELECT count(*) FROM venda").toInt(), 0);
}

// The toolbar's history on the grid line; the history is built once, and
// a dialog closing over it does not build it again.
TEST_F(ProdutosTerminal, TheHistoryFromTheToolbar) {
    Alertas alertas;
    app::Terminal t(work_.path());
    sale::Tfrmprinc& tela = t.tela();
    tela.show();
    espera();
    QAction* historico = comando(tela, "Ver histórico do produto");
    ASSERT_TRUE(historico && historico->isEnabled());
    QuandoAbrir<produtos::Tfrmhistprod> tela2([](produtos::Tfrmhistprod& h) {
        EXPECT_EQ(h.builds(), 1);
        EXPECT_EQ(h.modelo()->rowCount(), 2);
        EXPECT_EQ(h.findChild<QLabel*>("lbvendido")->text().trimmed(), "2,00");
        QDialog outro(&h);
        QTimer::singleShot(0, &outro, &QDialog::accept);
        outro.exec();
        espera();
        EXPECT_EQ(h.builds(), 1);
        EXPECT_EQ(h.modelo()->rowCount(), 2);
        QTest::keyClick(h.grade(), Qt::Key_F3);  // purchases: none
        EXPECT_EQ(h.modelo()->rowCount(), 0);
        QTest::keyClick(h.grade(), Qt::Key_F8);
        EXPECT_EQ(h.modelo()->rowCount(), 2);
        QTest::keyClick(h.grade(), Qt::Key_Escape);
    });
    tela.grade()->setFocus();
    tela.grade()->setCurrentIndex(tela.grade()->model()->index(0, 0));
    historico->trigger();
    espera();
    EXPECT_EQ(tela2.vezes(), 1);

    // Without a product: refused.
    t.inicio().tdm().dblocal().exec("delete from venda");
    t.venda().soma();
    tela.mostraVenda();
    historico->trigger();
    espera();
    EXPECT_TRUE(alertas.textos.filter("Não é possível ver o histórico deste produto !").size() == 1)
        << alertas.textos.join("\n").toStdString();
}

// The product search's Ctrl+I opens the history, F2 the notes editor, whose
// notes reach the data folder and the product's search text.
TEST_F(ProdutosTerminal, TheSearchScreensHistoryAndNotes) {
    Alertas alertas;
    app::Terminal t(work_.path());
    sale::Tfrmprinc& tela = t.tela();
    tela.show();
    espera();
    int historicos = 0, notas = 0;
    QuandoAbrir<sale::Tfrmbuscaprod> busca([&](sale::Tfrmbuscaprod& b) {
        QuandoAbrir<produtos::Tfrmhistprod> h([&](produtos::Tfrmhistprod& hp) {
            ++historicos;
            QTest::keyClick(hp.grade(), Qt::Key_Escape);
        });
        QTest::keyClick(b.grade(), Qt::Key_I, Qt::ControlModifier);
        espera();
        QuandoAbrir<produtos::Tfrmobsprod> o([&](produtos::Tfrmobsprod& ob) {
            ++notas;
            EXPECT_TRUE(ob.findChild<QPushButton*>("btsalvar")->isEnabled());
            ob.memo()->setPlainText("MOAGEM FINA </texto>");
            ob.findChild<QPushButton*>("btsalvar")->click();
        });
        QTest::keyClick(b.grade(), Qt::Key_F2);
        espera();
        QTest::keyClick(b.grade(), Qt::Key_Escape);
    });
    tela.findChild<QPushButton*>("btbusca")->click();
    espera();
    EXPECT_EQ(historicos, 1);
    EXPECT_EQ(notas, 1);
    QFile f(QDir(work_.path()).filePath("dados/documentos/obsprod_1.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << alertas.textos.join("\n").toStdString();
    EXPECT_EQ(QString::fromUtf8(f.readAll()), "MOAGEM FINA </texto>");
    EXPECT_TRUE(t.inicio().tdm().banco().scalar("SELECT produto FROM produtos").toString().endsWith("MOAGEM FINA < texto>"));
}
