// The e-mail screen "Envio de email da NFCe" driven by its keys: the
// address typed in lower case, F2 ticks the save box, Enter sends and
// closes, ESC leaves without sending; the panel only without a customer.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "email/ui/tfrmemailnfce.h"
#include "support/loja.h"
#include "support/scriptedprompt.h"
#include "support/testdb.h"

using namespace balcora;
using namespace balcora::email;

namespace {

// Customer 15 starts with no e-mail, so only typing supplies the address and only saving fills
// email_nfe.
class TelaEmailNfce : public testsupport::LojaFixture {
protected:
    void SetUp() override {
        LojaFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        testsupport::Loja(db(), false).sistema({{"fantasia", "ARMAZEM"}}).cliente(15, "MARIA SILVA", {});
    }
    Enviador grava() {
        return [this](const ConfigSmtp&, const Mensagem& m) {
            enviadas.push_back(m);
            return QString();
        };
    }
    testsupport::ScriptedPrompt prompt;
    std::vector<Mensagem> enviadas;
};

TEST_P(TelaEmailNfce, KeysTypeSaveSendAndLeave) {
    // The screen drives this EnvioEmail, whose sender records into enviadas instead of sending.
    EnvioEmail logica(db(), prompt, PedidoEmail{}, 15, {}, grava());
    Tfrmemailnfce tela(logica);
    tela.show();
    // Widgets are found by object name; ASSERT stops the test if the address field is missing.
    auto* email = tela.findChild<QLineEdit*>("edtemail");
    ASSERT_TRUE(email);
    EXPECT_FALSE(tela.findChild<QLabel*>("painel")->isVisible());
    EXPECT_EQ(tela.findChild<QLineEdit*>("edtnome")->text(), "MARIA SILVA");
    email->setFocus();
    // Mixed-case typing must show up in lower case as it is typed.
    QTest::keyClicks(email, "Maria@Casa.COM");
    EXPECT_EQ(email->text(), "maria@casa.com");
    // F2 in the address field ticks the save box.
    QTest::keyClick(email, Qt::Key_F2);
    EXPECT_TRUE(tela.findChild<QCheckBox*>("cbsalvar")->isChecked());
    prompt.esperaAlerta("Email enviado com sucesso !");
    // Enter sends and accepts the dialog; the alert must be scripted before the key.
    QTest::keyClick(email, Qt::Key_Return);
    EXPECT_EQ(tela.result(), QDialog::Accepted);
    ASSERT_EQ(enviadas.size(), 1u);
    EXPECT_EQ(enviadas[0].para, QStringList{"maria@casa.com"});
    EXPECT_EQ(db().scalar("select email_nfe from cliente where codigo=15").toString(), "maria@casa.com");

    EnvioEmail outra(db(), prompt, PedidoEmail{}, 0, {}, grava());
    Tfrmemailnfce semCliente(outra);
    semCliente.show();
    EXPECT_TRUE(semCliente.findChild<QLabel*>("painel")->isVisible());
    // Escape rejects the dialog, and enviadas staying at 1 shows nothing was sent.
    QTest::keyClick(semCliente.findChild<QLineEdit*>("edtemail"), Qt::Key_Escape);
    EXPECT_EQ(semCliente.result(), QDialog::Rejected);
    EXPECT_EQ(enviadas.size(), 1u);
}

// Instantiates the TEST_P cases of TelaEmailNfce; without it they would not run.
BALCORA_ON_BOTH_BACKENDS(TelaEmailNfce);

}  // namespace
