// The sale screen driven with keys, as an operator would, on a small shop.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include "data/schemabuilder.h"
#include "data/textos.h"
#include "sale/localizaproduto.h"
#include "sale/ui/tfrmprinc.h"
#include "support/scriptedprompt.h"
#include "support/telasroteiro.h"
#include "support/loja.h"
#include "support/testdb.h"

using namespace balcora;
using balcora::testsupport::BothBackends;
using balcora::testsupport::ScratchDatabase;
using balcora::testsupport::ScriptedPrompt;

namespace {

// Appends the EAN-13 check digit from data::digitoEAN13 to a twelve-digit body, so the tests write
// bar codes by their first twelve digits and still get valid thirteen-digit codes.
QString ean(const QString& doze) { return doze + data::digitoEAN13(doze); }

// Each test starts with a store holding two products, priced 4.0 and 25.9, with ten in stock and
// cost at half the price. It also has one employee who is the operator, and the scale-label mask
// in the system settings.
class TelaDeVenda : public testsupport::LojaFixture {
protected:
    void SetUp() override {
        LojaFixture::SetUp();
        // When the base setup was skipped or failed there is no store to fill, so the test stops
        // here rather than writing to it.
        if (IsSkipped() || HasFatalFailure()) return;
        // The mask lines up with the label in AScaleLabelBecomesAWeighedLine: a leading 2, five
        // scale-code digits, a 0, five total digits and the check digit.
        loja().sistema({{"balanca_mascara_leitura", "2CCCCC0TTTTTD"}});
        produto(1, "CAFE01", ean("789100031550"), "CAFE TORRADO 500G", 4.0);
        produto(2, "ARROZ5", ean("789100031551"), "ARROZ TIPO 1 5KG", 25.9);
        loja().funcionario(1, "ANA CAIXA");
        // The operator code 1 matches the employee above, and DeletingALineWritesTheRemovedItem
        // reads it back as pdv2.operador.
        op_.quemfez = 1;
        op_.nomequemfez = "ANA CAIXA";
    }
    void TearDown() override {
        // Destroys the objects in the reverse of the order abre builds them: the screen is bound
        // to the locator and the sale, and the locator is built on the sale.
        tela_.reset();
        localiza_.reset();
        venda_.reset();
        LojaFixture::TearDown();
    }
    // Inserts a product with unit UN, cost at half of `venda`, quantity 10, and a "produto" text
    // of the reference, a space and the description.
    void produto(int codigo, const QString& ref, const QString& barra, const QString& descricao,
                 double venda) {
        loja().produto({{"codigo", codigo}, {"ref", ref}, {"barra", barra},
                        {"descricao", descricao}, {"un", "UN"}, {"venda", venda},
                        {"custo", venda / 2}, {"qtde", 10.0}, {"produto", ref + " " + descricao}});
    }
    // Opens the screen on the sale of `dblocal` in operation mode `modo`.
    void abre(int modo) {
        sale::ConfigVenda cfg;
        // The tests use two modes. Mode 0 walks the operator through quantity, price and discount
        // for each item. Mode 1 adds the line on the code alone, taking a quantity or line total
        // typed before it.
        cfg.formaoperacao = modo;
        // The clock is fixed so every sale gets the same date and time on both backends.
        venda_ = std::make_unique<sale::VendaAtual>(dblocal(), db(), prompt_, op_, cfg, [] {
            return QDateTime(QDate(2026, 12, 14), QTime(10, 0));
        });
        // Shift number 7 is what DeletingALineWritesTheRemovedItem expects as pdv2.numero.
        venda_->turno_numero = 7;
        localiza_ = std::make_unique<sale::LocalizaProduto>(*venda_, telas_);
        tela_ = std::make_unique<sale::Tfrmprinc>();
        tela_->liga(*venda_, *localiza_);
        // The sale is summed before it is shown. A sale reopened with lines left in the local
        // table then shows its total at once, as ASaleLeftInTheLocalTableComesBack checks.
        venda_->soma();
        tela_->mostraVenda();
        tela_->show();
        tela_->activateWindow();
        tela_->focaCampo(sale::Foco::Codigo);
        // Lets activation and focus settle before the first key, since digita sends keys to
        // whichever widget has the focus.
        QApplication::processEvents();
    }
    QLineEdit* campo(const char* nome) { return tela_->findChild<QLineEdit*>(nome); }
    // Types `texto` into the field that has the focus, then the key `tecla`.
    void digita(const QString& texto, Qt::Key tecla = Qt::Key_Return) {
        // Keys go to the focused widget rather than a named field, so each test follows the focus
        // moves the screen itself makes.
        QWidget* w = QApplication::focusWidget();
        ASSERT_TRUE(w) << "no field has the focus";
        if (!texto.isEmpty()) QTest::keyClicks(w, texto);
        // The focused widget is looked up again, so the closing key goes to whatever has the focus
        // after the text was typed.
        QTest::keyClick(QApplication::focusWidget(), tecla);
        QApplication::processEvents();
    }
    QString foco() const {
        QWidget* w = QApplication::focusWidget();
        return w ? w->objectName() : QString();
    }
    // Both read the grid's model. Column 0 is the item number ("001"), column 1 the quantity with
    // three decimals and a comma, column 2 the reference and column 10 the gross line total.
    int linhas() { return tela_->grade()->model()->rowCount(); }
    QString celula(int linha, int coluna) {
        return tela_->grade()->model()->index(linha, coluna).data().toString();
    }

    ScriptedPrompt prompt_;
    testsupport::TelasProdutoRoteiro telas_;
    data::Operador op_;
    std::unique_ptr<sale::VendaAtual> venda_;
    std::unique_ptr<sale::LocalizaProduto> localiza_;
    std::unique_ptr<sale::Tfrmprinc> tela_;
};

// In mode 0 Enter walks the fields from code to quantity, price and percentage discount. After the
// discount it adds the line and goes back to the reference with the item fields cleared. Here 2 ×
// 4.00 gives 8,00 to pay.
TEST_P(TelaDeVenda, ItemByItemWalksTheFieldsAndAddsTheLine) {
    abre(0);
    digita(ean("789100031550"));
    EXPECT_EQ(foco(), "edtqtde");
    EXPECT_EQ(campo("edtdescricao")->text(), "CAFE TORRADO 500G");
    EXPECT_EQ(campo("edtref")->text(), "CAFE01");
    // The quantity field already holds a value; selecting it lets "2" replace it rather than
    // append to it.
    campo("edtqtde")->selectAll();
    digita("2");
    EXPECT_EQ(foco(), "edtvalor");
    digita("");
    EXPECT_EQ(foco(), "edtdescontop");
    digita("");
    EXPECT_EQ(foco(), "edtref");
    ASSERT_EQ(linhas(), 1);
    EXPECT_EQ(celula(0, 0), "001");
    EXPECT_EQ(celula(0, 1), "2,000");
    EXPECT_EQ(campo("edtpgto")->text().trimmed(), "8,00");
    EXPECT_TRUE(campo("edtdescricao")->text().isEmpty());
}

// A discount takes the price below the minimum (the catalogue price): it
// needs a supervisor; refused, the item stays and the price takes the focus.
TEST_P(TelaDeVenda, ADiscountBelowTheMinimumNeedsASupervisor) {
    // Enter twice accepts the quantity and price as filled in, so the focus reaches the discount
    // field.
    abre(0);
    digita(ean("789100031550"));
    digita("");
    digita("");
    campo("edtdescontop")->selectAll();
    // The scripted prompt expects a password request, cancels it and then expects the refusal
    // alert. After that the line is not added and the item stays on screen.
    prompt_.esperaSenha(236, {balcora::testsupport::Tentativa::cancela()})
        .esperaAlerta("Usuário não autorizado para a operacao !");
    digita("10");
    EXPECT_EQ(linhas(), 0);
    EXPECT_EQ(foco(), "edtvalor");
    EXPECT_EQ(campo("edtdescricao")->text(), "CAFE TORRADO 500G");
}

TEST_P(TelaDeVenda, FastModePreparesQuantityAndLineTotal) {
    abre(1);
    // A number followed by '*' sets the quantity for the next code: 3 × 4.00 = 12,00. A value
    // followed by '/' sets the line total: 10,00 ÷ 4.00 = 2,500 units. The amount to pay becomes
    // 12,00 + 10,00 = 22,00.
    digita("3", Qt::Key_Asterisk);
    digita("CAFE01");
    ASSERT_EQ(linhas(), 1);
    EXPECT_EQ(celula(0, 1), "3,000");
    EXPECT_EQ(campo("edtpgto")->text().trimmed(), "12,00");
    EXPECT_EQ(foco(), "edtref");

    digita("10,00", Qt::Key_Slash);
    digita("CAFE01");
    ASSERT_EQ(linhas(), 2);
    EXPECT_EQ(celula(1, 1), "2,500");
    EXPECT_EQ(celula(1, 10), "10,00");  // Total Bruto
    EXPECT_EQ(campo("edtpgto")->text().trimmed(), "22,00");
}

// A scale label: 2, scale code 00012, 0, total 015,00 and the check digit.
TEST_P(TelaDeVenda, AScaleLabelBecomesAWeighedLine) {
    // Makes product 2 a scale product with scale code 12 and price 6.00. The label's total of
    // 15,00 then gives 15,00 ÷ 6.00 = 2,500 on the line.
    db().exec("UPDATE produtos SET codigo_balanca=12, venda=6.0, balanca=? WHERE codigo=2", {true});
    abre(1);
    digita(ean("200012001500"));
    ASSERT_EQ(linhas(), 1);
    EXPECT_EQ(celula(0, 1), "2,500");
    EXPECT_EQ(celula(0, 10), "15,00");
    EXPECT_EQ(campo("edtpgto")->text().trimmed(), "15,00");
}

// The bar code wins over a reference; a reference prefix that several
// products share opens the search screen.
TEST_P(TelaDeVenda, LookupOrderAndSeveralMatches) {
    // Product 3's reference equals product 1's bar code, so the first lookup resolves to CAFE01
    // only if bar codes are tried before references.
    produto(3, ean("789100031550"), "", "OUTRO PRODUTO", 1.0);
    produto(4, "CAFE02", "", "CAFE MOIDO 250G", 3.0);
    abre(1);
    digita(ean("789100031550"));
    ASSERT_EQ(linhas(), 1);
    EXPECT_EQ(celula(0, 2), "CAFE01");
    // The scripted search screen is given its answer, product 4, before the ambiguous prefix is
    // typed. "CAFE0" matches both CAFE01 and CAFE02.
    telas_.pesquisas << 4;
    digita("CAFE0");
    EXPECT_EQ(telas_.pesquisas.aberturas(), 1);
    ASSERT_EQ(linhas(), 2);
    EXPECT_EQ(celula(1, 2), "CAFE02");
}

TEST_P(TelaDeVenda, NotFoundIsToldAndTheItemCleared) {
    abre(0);
    // The alert must be queued before the key that raises it; the unknown reference is then
    // cleared and the focus stays on the reference.
    prompt_.esperaAlerta("O ítem solicitado não foi encontrado ?");
    digita("NAOEXISTE");
    EXPECT_EQ(linhas(), 0);
    EXPECT_TRUE(campo("edtref")->text().isEmpty());
    EXPECT_EQ(foco(), "edtref");
}

TEST_P(TelaDeVenda, DeletingALineWritesTheRemovedItem) {
    abre(1);
    digita("CAFE01");
    digita("ARROZ5");
    ASSERT_EQ(linhas(), 2);
    // The Delete key acts on the grid's selected row, so the grid takes the focus and row 0 is
    // selected first.
    tela_->grade()->setFocus();
    tela_->grade()->selectRow(0);
    // The alert is answered with true, which confirms the deletion.
    prompt_.esperaAlerta("Apagar o ítem selecionado ?!", true);
    QTest::keyClick(tela_->grade(), Qt::Key_Delete);
    EXPECT_EQ(linhas(), 1);
    EXPECT_EQ(celula(0, 2), "ARROZ5");
    // The removed item is written to pdv2 with the shift number (7), the product code (1) and the
    // operator (1). What is left to pay is the other line's 25,90.
    auto pdv2 = db().selectOne("SELECT numero, codigo, operador FROM pdv2");
    ASSERT_TRUE(pdv2);
    EXPECT_EQ(pdv2->at(0).toInt(), 7);
    EXPECT_EQ(pdv2->at(1).toInt(), 1);
    EXPECT_EQ(pdv2->at(2).toInt(), 1);
    EXPECT_EQ(campo("edtpgto")->text().trimmed(), "25,90");
}

TEST_P(TelaDeVenda, ASaleLeftInTheLocalTableComesBack) {
    abre(1);
    digita("CAFE01");
    digita("CAFE01");
    // The objects are dropped without clearing the databases, so the reopened sale reads both
    // lines back from the local table: 2 × 4.00 = 8,00.
    tela_.reset();
    localiza_.reset();
    venda_.reset();
    abre(1);
    EXPECT_EQ(linhas(), 2);
    EXPECT_EQ(campo("edtpgto")->text().trimmed(), "8,00");
}

TEST_P(TelaDeVenda, NumberFieldsTakeOnlyDigitsAndTheComma) {
    abre(0);
    digita(ean("789100031550"));
    campo("edtqtde")->clear();
    // Letters are dropped and the point is taken as the decimal comma, so "1a.5x" leaves "1,5".
    QTest::keyClicks(campo("edtqtde"), "1a.5x");
    EXPECT_EQ(campo("edtqtde")->text(), "1,5");
}

// Runs every test of this fixture once on each database backend.
BALCORA_ON_BOTH_BACKENDS(TelaDeVenda);

}  // namespace
