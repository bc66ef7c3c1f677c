// The typed-card dialog and the TEF wait dialog, driven by keys offscreen.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include "screens/dialogos.h"
#include "support/ambienteteste.h"
#include "support/scriptedprompt.h"
#include "tef/lojatef.h"
#include "tef/simulador.h"
#include "tef/ui/tfrmesperatef.h"
#include "tef/ui/tfrmpos.h"

using namespace balcora;
using namespace balcora::tef;
using balcora::tef::ui::Tfrmesperatef;
using balcora::tef::ui::Tfrmpos;
using balcora::testsupport::QuandoAbrir;

namespace {

QComboBox* cartao(Tfrmpos& d) { return d.findChild<QComboBox*>("cbcartao"); }
QLineEdit* campo(QWidget& d, const char* nome) { return d.findChild<QLineEdit*>(nome); }

// Keys go where the operator's keyboard goes: into the brand list while it
// is open.
QWidget* alvo(Tfrmpos& d) {
    QAbstractItemView* lista = cartao(d)->view();
    return lista->isVisible() ? lista : testsupport::foco(d);
}
void tecla(Tfrmpos& d, Qt::Key k) { QTest::keyClick(alvo(d), k); }
void digita(Tfrmpos& d, const QString& t) { QTest::keyClicks(alvo(d), t); }

class TelaPos : public teftest::LojaTef {
protected:
    std::optional<DadosPos> digitapos() {
        return ui::digitapos(db(), dblocal(), prompt, "CARTAO DIGITADO", 1234.5, nullptr, QDate(2026, 3, 14));
    }

    testsupport::ScriptedPrompt prompt;
};

TEST_P(TelaPos, TypedFromTheKeyboardAndAppendedToThePayments) {
    QuandoAbrir<Tfrmpos> tela([&](Tfrmpos& d) {
        EXPECT_EQ(d.windowTitle(), "Digitação dos dados da transação por cartão");
        EXPECT_EQ(d.findChild<QLabel*>("lbtitulo")->text(), "Dados do TEF/POS");
        EXPECT_EQ(campo(d, "edtforma")->text(), "CARTAO DIGITADO");
        EXPECT_EQ(campo(d, "edtpgto")->text(), "1.234,50");
        // The integrator customer's CNPJ and the form's brand are proposed.
        EXPECT_EQ(campo(d, "edtcnpj")->text(), "60746948000112");
        EXPECT_EQ(cartao(d)->currentText(), "AmericanExpress");
        EXPECT_TRUE(d.findChild<QRadioButton*>("rgtipo_pos")->isChecked());
        EXPECT_EQ(d.focusWidget(), campo(d, "edtcnpj"));

        tecla(d, Qt::Key_Return);  // to the brand: its list opens
        EXPECT_EQ(d.focusWidget(), cartao(d));
        EXPECT_TRUE(cartao(d)->view()->isVisible());
        digita(d, "VISA");  // typed letters choose nothing
        tecla(d, Qt::Key_Down);
        tecla(d, Qt::Key_Return);
        EXPECT_EQ(cartao(d)->currentText(), "Sorocred");
        EXPECT_EQ(d.focusWidget(), campo(d, "edtautorizacao"));
        digita(d, "12a-34");
        EXPECT_EQ(campo(d, "edtautorizacao")->text(), "1234");
        tecla(d, Qt::Key_F2);
        EXPECT_TRUE(d.findChild<QRadioButton*>("rgtipo_tef")->isChecked());
        tecla(d, Qt::Key_Return);  // OK
    });
    const auto d = digitapos();
    ASSERT_EQ(tela.vezes(), 1);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->bandeira, 3);
    const auto l = dblocal().selectOne("SELECT * FROM venda1");
    ASSERT_TRUE(l);
    EXPECT_EQ(l->value("evento").toInt(), 4);
    EXPECT_EQ(l->value("cAut").toString(), "1234");
    EXPECT_EQ(l->value("bandeira_cartao").toInt(), 3);
    EXPECT_EQ(l->value("cnpj_integradora").toString(), "60746948000112");
    EXPECT_EQ(l->value("tipo_integracao").toInt(), IntegracaoTef);
    EXPECT_TRUE(prompt.mostrados().isEmpty());
}

TEST_P(TelaPos, AWrongCnpjKeepsTheDialogOpenAndEscCancels) {
    QuandoAbrir<Tfrmpos> tela([&](Tfrmpos& d) {
        QLineEdit* cnpj = campo(d, "edtcnpj");
        cnpj->selectAll();
        QTest::keyClicks(cnpj, "60746948000113");
        tecla(d, Qt::Key_F3);
        tecla(d, Qt::Key_F2);
        tecla(d, Qt::Key_F3);
        EXPECT_TRUE(d.findChild<QRadioButton*>("rgtipo_pos")->isChecked());
        prompt.esperaAlerta("O CNPJ digitado é inválido !").esperaAlerta("Falta digitar o número de autorização !");
        d.findChild<QPushButton*>("btok")->click();
        prompt.verify();
        EXPECT_EQ(prompt.beeps(), 1);
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.focusWidget(), cnpj);
        tecla(d, Qt::Key_Escape);
    });
    EXPECT_FALSE(digitapos());
    EXPECT_EQ(tela.vezes(), 1);
    EXPECT_EQ(dblocal().scalar("SELECT count(*) FROM venda1").toInt(), 0);
}

BALCORA_ON_BOTH_BACKENDS(TelaPos);

TEST(TelaEsperaTef, GivingUpIsAskedFirst) {
    testsupport::ScriptedPrompt prompt;
    Tfrmesperatef espera(prompt);
    espera.comeca(1234.5);
    EXPECT_TRUE(espera.isVisible());
    EXPECT_EQ(espera.findChild<QLabel*>("lbvalor")->text(), "Valor R$ 1.234,50");
    EXPECT_TRUE(espera.continua(2600));
    EXPECT_EQ(espera.findChild<QLabel*>("lbtempo")->text(), "2 s");

    prompt.esperaAlerta("pode já ter sido cobrado", false);
    espera.findChild<QPushButton*>("btdesistir")->click();
    EXPECT_TRUE(espera.continua(3000));
    prompt.esperaAlerta("Desistir de aguardar o TEF ?", true);
    QTest::keyClick(&espera, Qt::Key_Escape);
    EXPECT_FALSE(espera.continua(3500));
    espera.termina();
    EXPECT_FALSE(espera.isVisible());
}

TEST(TelaEsperaTef, TheButtonEndsAnExchangeWithAClientThatNeverAnswers) {
    teftest::TefSimulado sim;
    sim.cenario({"resposta=nenhuma", "fica=1"});
    testsupport::AmbienteTeste amb;
    ClienteTef cliente(sim.config(), nullptr, amb);
    testsupport::ScriptedPrompt prompt;
    Tfrmesperatef espera(prompt);
    prompt.esperaAlerta("pode já ter sido cobrado", true);
    QTimer::singleShot(400, &espera, [&] { espera.findChild<QPushButton*>("btdesistir")->click(); });
    RequisicaoTef r;
    r.valor = 10;
    EXPECT_EQ(cliente.solicitatef(r, espera), ResultadoTef::Desistiu);
    EXPECT_FALSE(cliente.clienteRodando());
    EXPECT_FALSE(espera.isVisible());
}

}  // namespace
