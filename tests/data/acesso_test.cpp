/*
 * Tests Acesso, the right check behind each guarded operation. temacesso grants a right the
 * attendant holds without a dialog; otherwise it asks the scripted prompt for a supervisor's
 * password or badge and writes who signed into the Operador. pedesenha is the same check with the
 * password switch passed in, and pedirSenhaConfigurada reads that switch from the local configs
 * table. Every test seeds two employees and their rights on each backend, scripts the prompt with
 * esperaSenha before the call, and checks what the prompt showed afterwards.
 */
#include <gtest/gtest.h>

#include "data/acesso.h"
#include "data/schemabuilder.h"
#include "data/textos.h"
#include "support/scriptedprompt.h"
#include "support/testdb.h"

using namespace balcora::data;
using balcora::testsupport::BothBackends;
using balcora::testsupport::ScriptedPrompt;
using balcora::testsupport::Tentativa;

namespace {

// Appends the EAN-13 check digit from digitoEAN13 to twelve digits, giving a thirteen-digit badge
// the code accepts; a wrong final digit makes the same code typed text instead (see the last badge
// case).
QString badge(const QString& twelve) { return twelve + digitoEAN13(twelve); }

// Employees: 1 the operator (holds 211 only), 2 the supervisor (holds 211 and 236).
class Access : public BothBackends {
protected:
    void SetUp() override {
        BothBackends::SetUp();
        // A skipped backend or a failed base setup returns before db() is used.
        if (IsSkipped() || HasFatalFailure()) return;
        applySchema(db(), SchemaCatalog::standard(), "banco");
        db().insert("funcion", {{"codigo", 1}, {"nome", "ANA CAIXA"}, {"codenome", "ANA"}, {"senha", "1234"},
                                {"id", badge("560000000001")}});
        db().insert("funcion", {{"codigo", 2}, {"nome", "BETO GERENTE"}, {"codenome", "BETO"},
                                {"senha", "9999"}, {"id", badge("560000000002")}});
        // One acessos row per (employee, right) pair, so employee 1 lacks right 236 and only
        // employee 2 can sign for it.
        for (auto [who, right] : {std::pair{1, 211}, {2, 211}, {2, 236}})
            db().insert("acessos", {{"codigo", who}, {"acesso", right}});
        // The attendant is also the last signer (quem), so the tests can see quem and quemfez move
        // to the supervisor and back.
        op.Venda_Atendente_Codigo = 1;
        op.quem = 1;
        op.nomequem = "ANA CAIXA";
        op.nomeatendente = "ANA CAIXA";
    }
    Operador op;
    ScriptedPrompt prompt;
};

TEST_P(Access, TheAttendantsOwnRightNeedsNoDialog) {
    Acesso acesso(db(), prompt, op);
    EXPECT_TRUE(acesso.temacesso(211));
    EXPECT_EQ(op.quemfez, 1);
    EXPECT_EQ(op.nomequemfez, "ANA CAIXA");
    EXPECT_TRUE(prompt.mostrados().isEmpty());
}

// The signature covers the operation it was asked for: the next one the
// attendant may do by their own right is the attendant's again.
TEST_P(Access, ASupervisorSignsForWhatTheAttendantLacksAndOnlyForThat) {
    prompt.esperaSenha(236, {Tentativa::digita("BETO", "9999")}, "abaixo do mínimo");
    Acesso acesso(db(), prompt, op);
    EXPECT_TRUE(acesso.temacesso(236, "Acesso 236 - Venda abaixo do mínimo"));
    EXPECT_EQ(op.quemfez, 2);
    EXPECT_EQ(op.nomequemfez, "BETO GERENTE");
    // mostrados records each dialog as "senha: <right> / <message>", so exactly one dialog was
    // shown, carrying the message given to temacesso.
    EXPECT_EQ(prompt.mostrados(), QStringList{"senha: 236 / Acesso 236 - Venda abaixo do mínimo"});
    EXPECT_TRUE(acesso.temacesso(211));
    EXPECT_EQ(op.quemfez, 1);
    EXPECT_EQ(op.nomequemfez, "ANA CAIXA");
    // quemfez follows every granted operation, while quem keeps the last signature (2) until
    // another one happens.
    EXPECT_EQ(op.quem, 2);  // the last signature stays what it was
}

TEST_P(Access, RefusalsLeaveTheAuthorAlone) {
    struct Case {
        const char* what;
        std::vector<Tentativa> attempts;
    } cases[] = {
        {"wrong password", {Tentativa::digita("BETO", "0000")}},
        {"employee without the right", {Tentativa::digita("ANA", "1234")}},
        {"user with an apostrophe", {Tentativa::digita("D'AVILA", "1234")}},
        {"user who tries SQL", {Tentativa::digita("BETO' OR '1'='1", "X' OR '1'='1")}},
        {"empty password", {Tentativa::digita("BETO", "")}},
        {"cancelled", {Tentativa::cancela()}},
    };
    for (auto& c : cases) {
        // quemfez is preset to 7, a value no employee has, so any write by a refused attempt would
        // show.
        op.quemfez = 7;
        prompt.esperaSenha(236, c.attempts);
        Acesso acesso(db(), prompt, op);
        EXPECT_FALSE(acesso.temacesso(236)) << c.what;
        EXPECT_EQ(op.quemfez, 7) << c.what;
        // A refusal resets quem to 0 (SetUp left it at 1) but leaves quemfez alone.
        EXPECT_EQ(op.quem, 0) << c.what;
        prompt.verify();
    }
}

TEST_P(Access, ABadgeSignsAndAnUnknownBadgeIsNotFound) {
    // One dialog, two badges: the unknown employee code raises the alert and one beep, then
    // employee 2's badge signs without a password being typed.
    prompt.esperaSenha(236, {Tentativa::cracha(badge("560000000099")), Tentativa::cracha(badge("560000000002"))})
        .esperaAlerta("Usuário não encontrado !");
    Acesso acesso(db(), prompt, op);
    EXPECT_TRUE(acesso.temacesso(236));
    EXPECT_EQ(op.quemfez, 2);
    EXPECT_EQ(prompt.beeps(), 1);
    // A "56" code with a wrong check digit is not a badge: it is typed text.
    prompt.esperaSenha(236, {Tentativa::cracha("5600000000020"), Tentativa::cancela()});
    // The same Acesso is reused; the text fails and the scripted cancel ends the dialog with a
    // refusal.
    EXPECT_FALSE(acesso.temacesso(236));
}

TEST_P(Access, PasswordsOffGrantAutomaticallyButNotWhereAlwaysAsked) {
    op.pedirsenha = false;
    Acesso acesso(db(), prompt, op);
    // With passwords off, a right the attendant lacks is granted to the attendant under the name
    // "AUTOMATICO", with no dialog.
    EXPECT_TRUE(acesso.temacesso(236));
    EXPECT_EQ(op.quemfez, 1);
    EXPECT_EQ(op.nomequemfez, "AUTOMATICO");
    EXPECT_TRUE(acesso.pedesenha(211, op.pedirsenha));
    // Supply/withdrawal and closing confirmations always show the dialog.
    for (int n : {217, 237}) {
        prompt.esperaSenha(n, {Tentativa::cancela()});
        EXPECT_FALSE(acesso.pedesenha(n, true)) << n;
    }
}

TEST_P(Access, TheLocalVendaRowDecidesWhetherPasswordsAreAsked) {
    balcora::testsupport::ScratchDatabase local(Backend::SQLite);
    applySchema(local.db(), SchemaCatalog::standard(), "dblocal");
    // A separate SQLite database with the local schema; with no VENDA row, passwords are asked.
    EXPECT_TRUE(pedirSenhaConfigurada(local.db()));  // no row
    local.db().insert("configs", {{"programa", "VENDA"}, {"senha", QVariant()}});
    // A VENDA row with a null senha turns passwords off; a true senha turns them on, and a row for
    // another program is ignored, which falls back to asking.
    EXPECT_FALSE(pedirSenhaConfigurada(local.db()));
    local.db().exec("update configs set senha=?", {true});
    EXPECT_TRUE(pedirSenhaConfigurada(local.db()));
    local.db().exec("update configs set senha=?, programa=?", {false, "OUTRO"});
    EXPECT_TRUE(pedirSenhaConfigurada(local.db()));
}

// Instantiates the Access TEST_P cases for each backend.
BALCORA_ON_BOTH_BACKENDS(Access);

}  // namespace
