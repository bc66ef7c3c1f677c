// The voiding screen: what it hands to the voiding and what it refuses.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "nfcemgr/ui/tfrmanular.h"
#include "support/scriptedprompt.h"

using namespace balcora;
using balcora::nfcemgr::ui::Tfrmanular;

namespace {

// One recorded call of the voiding callback, to check what the screen hands over.
struct Pedido {
    qint64 inicio, fim;
    QString justificativa;
};

// A reason must hold more than 15 characters and a number must be typed.
TEST(Tfrmanular, TheReasonMustHoldMoreThanFifteenCharactersAndANumber) {
    const struct {
        const char* motivo;
        const char* numero;
        const char* ate;
        bool aceito;
    } casos[] = {{"123456789012345", "5", "", false},
                 {"1234567890123456", "5", "", true},
                 {"1234567890123456", "", "7", false},
                 {"NUMERACAO PULADA NO SISTEMA", "5", "7", true}};
    for (const auto& c : casos) {
        testsupport::ScriptedPrompt prompt;
        std::vector<Pedido> pedidos;
        Tfrmanular tela(prompt, [&](qint64 i, qint64 f, const QString& j) {
            pedidos.push_back({i, f, j});
            return true;
        });
        tela.motivo()->setText(c.motivo);
        tela.numero()->setText(c.numero);
        tela.ate()->setText(c.ate);
        // Only a refused case expects the alert, so verify also fails if an accepted case shows
        // it.
        if (!c.aceito) prompt.esperaAlerta("Falta dados para realizar a operação !!");
        tela.inutilizar();
        prompt.verify();
        ASSERT_EQ(pedidos.size(), c.aceito ? 1u : 0u) << c.motivo;
        // A refused screen is not accepted, so its result stays 0.
        EXPECT_EQ(tela.result(), c.aceito ? QDialog::Accepted : 0) << c.motivo;
        if (c.aceito) {
            EXPECT_EQ(pedidos[0].inicio, 5);
            // An empty "até" converts to 0, so the end passed is 0 when only the start is typed.
            EXPECT_EQ(pedidos[0].fim, QString(c.ate).toLongLong());
            EXPECT_EQ(pedidos[0].justificativa, c.motivo);
        }
    }
}

TEST(Tfrmanular, TheReasonSwallowsDoubleQuotesAndTheNumbersTakeDigitsOnly) {
    testsupport::ScriptedPrompt prompt;
    // The third argument pre-fills the start number.
    Tfrmanular tela(prompt, [](qint64, qint64, const QString&) { return true; }, 12);
    EXPECT_EQ(tela.numero()->text(), "12");
    QTest::keyClicks(tela.motivo(), "SEM \"ASPAS\"");
    EXPECT_EQ(tela.motivo()->text(), "SEM ASPAS");
    // Cleared first so the typed keys alone decide the end field's text.
    tela.ate()->clear();
    QTest::keyClicks(tela.ate(), "1a2");
    EXPECT_EQ(tela.ate()->text(), "12");
}

}  // namespace
