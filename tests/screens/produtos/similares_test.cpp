// The similar-products screen and the price check, through the screens the
// lookup logic sees.
#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QPushButton>

#include "busca/tabelalinhas.h"
#include "sale/ui/telasprodutoqt.h"
#include "sale/ui/tfrmconsultapreco.h"
#include "sale/ui/tfrmsimilares.h"
#include "screens/produtos/produtos.h"

using namespace balcora;
using testsupport::enquantoAberto;
using testsupport::ProdutoTeste;

namespace {

// Five products: the first three share the similar group "000020", the fourth is in another group
// and the fifth has none. Each grava() takes max(codigo)+1, so the codes rise in insertion order.
class TelasProduto : public testsupport::ProdutosFixture {
  protected:
    void SetUp() override {
        ProdutosFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        a_ = ProdutoTeste("FILTRO OLEO A").ref("FO1").similar("000020").grava(db());
        b_ = ProdutoTeste("FILTRO OLEO B").ref("FO2").similar("000020").grava(db());
        c_ = ProdutoTeste("FILTRO OLEO C").ref("FO3").similar("000020").grava(db());
        outro_ = ProdutoTeste("VELA IGNICAO").ref("V1").similar("000030").grava(db());
        sem_ = ProdutoTeste("GRAXA").ref("G1").grava(db());
        // Built after the products exist and given the working folder; the test later looks for
        // the grid's settings file in that folder.
        telas_ = std::make_unique<sale::TelasProdutoQt>(
            db(), prompt_, sale::ConfiguracaoPesquisa{trabalho_.path()});
    }

    int a_ = 0, b_ = 0, c_ = 0, outro_ = 0, sem_ = 0;
    std::unique_ptr<sale::TelasProdutoQt> telas_;
};

// The group of the product, positioned on its last one; Enter takes the
// current one while it still exists, Esc nothing.
TEST_P(TelasProduto, SimilarProductsListTheGroupAndChooseOne) {
    // ApagadoEnter deletes c_ while the screen is open and only then presses Enter, so the chosen
    // row no longer exists.
    enum Gesto { Enter, AcimaEnter, DuploClique, Esc, ApagadoEnter };
    struct Caso {
        Gesto gesto;
        // A pointer, because the codes are only known once SetUp has run.
        int* de;
        int* escolhido;  // null: 0
    };
    // The screen opens on the last row (FO3, which is c_), so Enter from a_ gives c_; Up from
    // there lands on FO2 (b_); a double click on the current row gives c_; Esc gives 0; sem_ opens
    // an empty list, so Enter gives 0; and a deleted current row gives 0.
    const Caso casos[] = {{Enter, &a_, &c_},       {AcimaEnter, &c_, &b_},
                          {DuploClique, &b_, &c_}, {Esc, &a_, nullptr},
                          {Enter, &sem_, nullptr}, {ApagadoEnter, &a_, nullptr}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(int(c.gesto));
        // -1 is never a valid result, so a call that never returns its value cannot pass for the
        // expected 0.
        int escolhido = -1;
        enquantoAberto<sale::Tfrmsimilares>(
            [&] { escolhido = telas_->similares(*c.de); },
            [&](sale::Tfrmsimilares& t) {
                EXPECT_EQ(t.windowTitle(), "Tabela de Similaridade");
                auto* g = t.findChild<QTableView*>("gridsimilares");
                auto* m = qobject_cast<busca::TabelaLinhas*>(g->model());
                QStringList refs;
                // Column 1 holds the reference.
                for (int i = 0; i < m->rowCount(); ++i) refs << m->index(i, 1).data().toString();
                // The list is the whole group, whichever of its members opened it.
                EXPECT_EQ(refs, *c.de == sem_ ? QStringList{} : QStringList({"FO1", "FO2", "FO3"}));
                if (m->rowCount() > 0) {
                    EXPECT_EQ(g->currentIndex().row(), m->rowCount() - 1);
                }
                switch (c.gesto) {
                    case Enter:
                        QTest::keyClick(g, Qt::Key_Return);
                        break;
                    case AcimaEnter:
                        QTest::keyClick(g, Qt::Key_Up);
                        // The keypad's Enter arrives as Key_Enter with KeypadModifier, a different
                        // key from Return, and both must choose.
                        QTest::keyClick(g, Qt::Key_Enter, Qt::KeypadModifier);
                        break;
                    case DuploClique: {
                        const QPoint p = g->visualRect(g->currentIndex()).center();
                        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, p);
                        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, p);
                        break;
                    }
                    case Esc:
                        QTest::keyClick(g, Qt::Key_Escape);
                        break;
                    case ApagadoEnter:
                        db().exec("DELETE FROM produtos WHERE codigo = ?", {c_});
                        QTest::keyClick(g, Qt::Key_Return);
                        break;
                }
                // Each gesture must close the screen itself; enquantoAberto's reject only runs
                // after this check.
                EXPECT_FALSE(t.isVisible());
            });
        EXPECT_EQ(escolhido, c.escolhido ? *c.escolhido : 0);
    }
    // The grid's layout is written to the working folder by the time the screens have closed.
    EXPECT_TRUE(QFile::exists(arquivo("gridbuscasimilareswq.cnf")));
}

TEST_P(TelasProduto, PriceCheckShowsTheProductAndAnswersSellOrBack) {
    // The sale price should show with a dot for thousands and a comma for decimals: 1234.5 becomes
    // "1.234,50".
    const int p = ProdutoTeste("CHAVE DE FENDA 1/4")
                      .ref("CF14")
                      .barra("7891234567895")
                      .un("PC")
                      .marca("TRAMONTINA")
                      .venda(1234.5)
                      .grava(db());
    struct Caso {
        Qt::Key tecla;
        Qt::KeyboardModifiers mods;
        bool vender;
    };
    const Caso casos[] = {{Qt::Key_Return, Qt::NoModifier, true},
                          {Qt::Key_Enter, Qt::KeypadModifier, true},
                          {Qt::Key_Escape, Qt::NoModifier, false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tecla);
        // Starting from the opposite answer means a result that is never assigned fails the check.
        bool vender = !c.vender;
        enquantoAberto<sale::Tfrmconsultapreco>(
            [&] { vender = telas_->consultapreco(p); },
            [&](sale::Tfrmconsultapreco& t) {
                EXPECT_EQ(t.windowTitle(), "Consulta de preço");
                auto texto = [&](const char* nome) { return t.findChild<QLabel*>(nome)->text(); };
                EXPECT_EQ(texto("titulo"), "CONSULTAR PREÇO DE PRODUTO");
                EXPECT_EQ(texto("lblref"), "CF14");
                EXPECT_EQ(texto("lblbarra"), "7891234567895");
                EXPECT_EQ(texto("lbldescricao"), "CHAVE DE FENDA 1/4");
                EXPECT_EQ(texto("lblun"), "PC");
                EXPECT_EQ(texto("lblmarca"), "TRAMONTINA");
                EXPECT_EQ(texto("lblpreco"), "1.234,50");
                EXPECT_EQ(t.findChild<QPushButton*>("btvender")->text(), "ENTER - Vender");
                EXPECT_EQ(t.findChild<QPushButton*>("btvoltar")->text(), "ESC - Voltar");
                QTest::keyClick(testsupport::foco(t), c.tecla, c.mods);
                EXPECT_FALSE(t.isVisible());
            });
        EXPECT_EQ(vender, c.vender);
    }
}

// Instantiates the fixture's tests through the project's macro for both database backends.
BALCORA_ON_BOTH_BACKENDS(TelasProduto);

}  // namespace
