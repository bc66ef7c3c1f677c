// Pre-sales and quotes in the running terminal, by their keys: F11 of the
// closing screen stores the sale and shows its document with the bar code;
// the printed code in the code field loads it back; "Limpar" reopens it;
// "F9 Pré-vendas" chooses it in the search; F3 stores a quote that "F7
// Orçamentos" loads; F4 opens the conference.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include "app/tdm.h"
#include "app/terminal.h"
#include "email/ui/tfrmemailnfce.h"
#include "closing/ui/tfrmfimg.h"
#include "presale/prevenda.h"
#include "presale/ui/documentospre.h"
#include "presale/ui/tfrmbuscapre.h"
#include "presale/ui/tfrmfimcompra.h"
#include "screens/alertas.h"
#include "screens/dialogos.h"
#include "screens/terminalteste.h"
#include "ui/tfrmalerta.h"

using namespace balcora;
using testsupport::QuandoAbrir;

namespace {

// A shop kept as local files; employee 1 comes in without a password to
// the open shift; one coffee in the sale.
class PreVendaTela : public ::testing::Test {
protected:
    void SetUp() override {
        banco_ = testsupport::preparaTerminal(work_.path(), [](data::Database& local) {
            // The terminal's own codes ("52…") are read in the code field.
            local.exec("UPDATE path SET WQ_Habilitar_Range_Codigo_de_Barras = ?", {true});
            vendeCafe(local);
        });
        banco_->insert("produtos", {{"codigo", 1}, {"ref", "CAFE01"}, {"descricao", "CAFE TORRADO 500G"},
                                    {"un", "UN"}, {"venda", 4.0}, {"qtde", 10.0}});
    }

    static void vendeCafe(data::Database& local) {
        local.insert("venda", {{"codigo", 1}, {"ref", "CAFE01"}, {"descricao", "CAFE TORRADO 500G"},
                               {"qtde", 1.0}, {"valor", 4.0}, {"liquidou", 4.0}, {"liquido", 4.0},
                               {"preco", 4.0}, {"minimo", 4.0}, {"bruto", 4.0}, {"estoque", 10.0},
                               {"tipo", 0}, {"devolucao", false}});
    }

    using Alertas = testsupport::Alertas;

    static void espera() {
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    }
    static QAction* comando(sale::Tfrmprinc& tela, const QString& inicio) {
        for (QAction* a : tela.findChildren<QAction*>())
            if (a->toolTip().startsWith(inicio)) return a;
        return nullptr;
    }
    int linhas(app::Terminal& t) { return t.inicio().tdm().dblocal().scalar("SELECT count(*) FROM venda").toInt(); }
    QString status(int numero) {
        return banco_->scalar("SELECT status FROM pre WHERE numero = ?", {numero}).toString();
    }

    QTemporaryDir work_;
    std::unique_ptr<data::Database> banco_;
};

TEST_F(PreVendaTela, APreSaleStoredByF11IsLoadedByItsCodeReopenedAndChosenInTheSearch) {
    Alertas alertas;
    alertas.confirma << "Todos os ítens selecionados serão excluídos ?!";
    app::Terminal t(work_.path());
    sale::Tfrmprinc& tela = t.tela();
    tela.show();
    espera();
    auto* codigo = tela.findChild<QLineEdit*>("edtref");
    ASSERT_TRUE(codigo);

    // F5, then F11 on the closing screen: stored, and its document shows
    // the identifier's bar code.
    QString barras;
    // "7 - Enviar email": the document as a PDF in the working folder, on
    // the e-mail screen, gone once the screen closes.
    if (banco_->scalar("SELECT count(*) FROM confignf").toInt() == 0) banco_->insert("confignf", {{"smtp_host", "127.0.0.1"}});
    else banco_->exec("UPDATE confignf SET smtp_host='127.0.0.1'");
    const QString pdf = QDir(work_.path()).filePath("PRE-101.pdf");
    bool anexado = false;
    QuandoAbrir<closing::ui::Tfrmfimg> fechamento([&](closing::ui::Tfrmfimg& f) {
        QuandoAbrir<presale::ui::Tfrmprevenda> documento([&](presale::ui::Tfrmprevenda& d) {
            barras = d.codigoBarras()->toolTip();
            EXPECT_FALSE(d.codigoBarras()->pixmap().isNull());
            QuandoAbrir<email::Tfrmemailnfce> email([&](email::Tfrmemailnfce& e) {
                anexado = QFileInfo::exists(pdf);
                e.reject();
            });
            QTest::keyClick(&d, Qt::Key_7);
            EXPECT_EQ(email.vezes(), 1);
            QTest::keyClick(&d, Qt::Key_Escape);
        });
        QTest::keyClick(testsupport::foco(f), Qt::Key_F11);
    });
    codigo->setFocus();
    QTest::keyClick(codigo, Qt::Key_F5);
    espera();
    ASSERT_EQ(fechamento.vezes(), 1);
    const int numero = 101;
    EXPECT_EQ(barras, presale::identificadorPreVenda(numero));
    EXPECT_TRUE(anexado);
    EXPECT_FALSE(QFileInfo::exists(pdf));
    EXPECT_EQ(linhas(t), 0);
    EXPECT_EQ(banco_->scalar("SELECT count(*) FROM pre1 WHERE nropre = ?", {numero}).toInt(), 1);

    // The printed code in the code field loads it.
    codigo->setFocus();
    codigo->setText(barras);
    QTest::keyClick(codigo, Qt::Key_Return);
    espera();
    EXPECT_EQ(linhas(t), 1);
    EXPECT_EQ(status(numero), "B");
    EXPECT_TRUE(codigo->text().isEmpty());

    // "Limpar": open again.
    codigo->setFocus();
    QTest::keyClick(codigo, Qt::Key_L, Qt::ControlModifier);
    espera();
    EXPECT_EQ(linhas(t), 0);
    EXPECT_EQ(status(numero), "A");

    // "F9 Pré-vendas": the search lists it; Enter loads it.
    QAction* f9 = comando(tela, "F9 - ");
    ASSERT_TRUE(f9);
    ASSERT_TRUE(f9->isEnabled());
    QuandoAbrir<presale::ui::Tfrmbuscapre> busca([&](presale::ui::Tfrmbuscapre& b) {
        EXPECT_EQ(b.modelo()->rowCount(), 1);
        QTest::keyClick(b.grade(), Qt::Key_Return);
    });
    f9->trigger();
    espera();
    EXPECT_EQ(linhas(t), 1);
    EXPECT_EQ(status(numero), "B");
    EXPECT_EQ(t.venda().prevenda.Venda_Prevenda_Carregada_Numero, numero);
    EXPECT_EQ(alertas.textos.size(), 1);  // only the question of "Limpar"
}

TEST_F(PreVendaTela, AQuoteStoredByF3IsLoadedByF7AndF4OpensTheConference) {
    Alertas alertas;
    app::Terminal t(work_.path());
    sale::Tfrmprinc& tela = t.tela();
    tela.show();
    espera();
    auto* codigo = tela.findChild<QLineEdit*>("edtref");

    QuandoAbrir<closing::ui::Tfrmfimg> fechamento([&](closing::ui::Tfrmfimg& f) {
        QuandoAbrir<presale::ui::Tfrmfimo> documento([&](presale::ui::Tfrmfimo& d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Orçamrnto"));
            QTest::keyClick(&d, Qt::Key_Escape);
        });
        QTest::keyClick(testsupport::foco(f), Qt::Key_F3);
    });
    codigo->setFocus();
    QTest::keyClick(codigo, Qt::Key_F5);
    espera();
    ASSERT_EQ(fechamento.vezes(), 1);
    EXPECT_EQ(linhas(t), 0);
    EXPECT_EQ(status(101), "O");

    QuandoAbrir<presale::ui::Tfrmbuscapre> busca([&](presale::ui::Tfrmbuscapre& b) {
        EXPECT_EQ(b.modelo()->rowCount(), 1);
        QTest::keyClick(b.grade(), Qt::Key_Return);
    });
    codigo->setFocus();
    QTest::keyClick(codigo, Qt::Key_F7);
    espera();
    EXPECT_EQ(linhas(t), 1);
    EXPECT_EQ(status(101), "P");

    QuandoAbrir<presale::ui::Tfrmfimcompra> conferencia([&](presale::ui::Tfrmfimcompra& c) {
        EXPECT_FALSE(c.ok()->isVisible());
        QTest::keyClick(c.campo(), Qt::Key_Escape);
    });
    codigo->setFocus();
    QTest::keyClick(codigo, Qt::Key_F4);
    espera();
    EXPECT_EQ(conferencia.vezes(), 1);
    EXPECT_EQ(alertas.textos, QStringList());
}

}  // namespace
