/*
 * Checks the password dialog Tfrmsenha over data::SenhaLogica on both database backends, with two
 * employees who have badges and only MARIA holding the access that logica_ asks for. Each test
 * opens a dialog with abre, drives whichever widget has focus through foco, as an operator's
 * keyboard would, and then reads autorizado, quem and nomequem. The cases cover typed user and
 * password, upper-casing and quote filtering, Esc and Cancelar, known and unknown badges, and
 * QtPrompt::senha running the dialog modally.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "data/schemabuilder.h"
#include "data/schemacatalog.h"
#include "data/senha.h"
#include "data/textos.h"
#include "screens/dialogos.h"
#include "support/testdb.h"
#include "ui/qtprompt.h"
#include "ui/tfrmalerta.h"
#include "ui/tfrmsenha.h"

using namespace balcora;
using balcora::testsupport::BothBackends;
using balcora::testsupport::foco;
using balcora::testsupport::QuandoAbrir;
using balcora::ui::Tfrmalerta;
using balcora::ui::Tfrmsenha;

namespace {

// The access logica_ asks for; employee 7 holds it, employee 8 only access 100.
constexpr int kAcesso = 236;

// A badge is the twelve given digits followed by their EAN-13 check digit from data::digitoEAN13,
// thirteen characters in all.
QString cracha(const QString& doze) { return doze + data::digitoEAN13(doze); }
const QString kCrachaMaria = cracha("560000000007");
const QString kCrachaJoao = cracha("560000000008");
// Stored for no employee, so scanning it meets no match.
const QString kCrachaDesconhecido = cracha("560000000099");

class TelaSenha : public BothBackends {
protected:
    void SetUp() override {
        BothBackends::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        data::applySchema(db(), data::SchemaCatalog::standard(), "banco");
        // MARIA holds the access; JOAO only another one.
        funcionario(7, "MARIA SILVA", "MARIA", "AB12", kCrachaMaria);
        funcionario(8, "JOAO PEDRO", "JOAO", "XY9", kCrachaJoao);
        db().insert("acessos", {{"codigo", 7}, {"acesso", kAcesso}});
        db().insert("acessos", {{"codigo", 8}, {"acesso", 100}});
        // logica_ is built last over db() and prompt_, and TearDown resets it before the backend
        // goes.
        logica_ = std::make_unique<data::SenhaLogica>(db(), prompt_, kAcesso);
    }
    void TearDown() override {
        logica_.reset();
        BothBackends::TearDown();
    }

    void funcionario(int codigo, const QString& nome, const QString& usuario, const QString& senha,
                     const QString& id) {
        db().insert("funcion", {{"codigo", codigo},
                                {"nome", nome},
                                {"codenome", usuario},
                                {"senha", senha},
                                {"id", id}});
    }

    std::unique_ptr<Tfrmsenha> abre() {
        auto dlg = std::make_unique<Tfrmsenha>(*logica_);
        // open shows the dialog without blocking, so the test keeps driving it with keys after
        // abre returns.
        dlg->open();
        return dlg;
    }
    // Fields are found by object name, so these names are part of what the tests check.
    static QLineEdit* user(Tfrmsenha& d) { return d.findChild<QLineEdit*>("edtuser"); }
    static QLineEdit* senha(Tfrmsenha& d) { return d.findChild<QLineEdit*>("edtsenha"); }
    // Keys go to the widget holding focus, so a focus move the dialog does not make shows up as
    // keys landing in the wrong field.
    static void tecla(Tfrmsenha& d, Qt::Key k) { QTest::keyClick(foco(d), k); }
    static void digita(Tfrmsenha& d, const QString& texto) { QTest::keyClicks(foco(d), texto); }

    ui::QtPrompt prompt_;
    std::unique_ptr<data::SenhaLogica> logica_;
};

TEST_P(TelaSenha, OpensReadyForTheUserName) {
    auto dlg = abre();
    EXPECT_EQ(dlg->windowTitle(), "Segurança");
    EXPECT_EQ(dlg->acesso(), kAcesso);
    EXPECT_FALSE(dlg->autorizado());
    EXPECT_EQ(dlg->quem(), 0);
    EXPECT_TRUE(dlg->nomequem().isEmpty());
    EXPECT_EQ(dlg->findChild<QLabel*>("lbuser")->text(), "Usuário");
    EXPECT_EQ(dlg->findChild<QLabel*>("lbsenha")->text(), "Senha");
    EXPECT_EQ(dlg->findChild<QPushButton*>("btok")->text(), "ENTER - Ok");
    EXPECT_EQ(dlg->findChild<QPushButton*>("btcancelar")->text(), "Cancelar");
    EXPECT_EQ(foco(*dlg), user(*dlg));
}

// A caller that says why the signature is asked has it shown above the
// fields; one that does not shows no reason line.
TEST_P(TelaSenha, TheReasonGivenIsShownAboveTheFields) {
    auto semMotivo = abre();
    EXPECT_FALSE(semMotivo->findChild<QLabel*>("lbmotivo")->isVisible());
    data::SenhaLogica comMotivo(db(), prompt_, 220, "Acesso 220 - Venda sem estoque disponível: CAFE01 CAFE");
    Tfrmsenha dlg(comMotivo);
    dlg.open();
    const QLabel* lb = dlg.findChild<QLabel*>("lbmotivo");
    EXPECT_TRUE(lb->isVisible());
    EXPECT_EQ(lb->text(), "Acesso 220 - Venda sem estoque disponível: CAFE01 CAFE");
    EXPECT_EQ(dlg.windowTitle(), "Segurança");
    EXPECT_EQ(dlg.findChild<QLabel*>("lbuser")->text(), "Usuário");
    EXPECT_EQ(foco(dlg), user(dlg));
}

struct Digitacao {
    const char* caso;
    QString usuario, senha;
    bool autorizado;
    int quem;
    QString nomequem;
};

// User, Enter, password, Enter: the dialog closes in every case; only an
// employee with the right password who holds the access signs.
TEST_P(TelaSenha, TypedUserAndPassword) {
    const Digitacao casos[] = {
        {"typed in lower case", "maria", "ab12", true, 7, "MARIA SILVA"},
        {"wrong password", "maria", "ab13", false, 0, ""},
        {"employee without the access", "joao", "xy9", false, 0, ""},
        {"apostrophe in the user", "d'avila", "ab12", false, 0, ""},
        {"no password", "maria", "", false, 0, ""},
        {"no user", "", "ab12", false, 0, ""},
    };
    for (const Digitacao& c : casos) {
        SCOPED_TRACE(c.caso);
        auto dlg = abre();
        digita(*dlg, c.usuario);
        tecla(*dlg, Qt::Key_Return);
        // Return in the user field must move focus to the password field before the password is
        // typed.
        ASSERT_EQ(foco(*dlg), senha(*dlg));
        digita(*dlg, c.senha);
        tecla(*dlg, Qt::Key_Return);
        EXPECT_FALSE(dlg->isVisible());
        EXPECT_EQ(dlg->autorizado(), c.autorizado);
        EXPECT_EQ(dlg->quem(), c.quem);
        EXPECT_EQ(dlg->nomequem(), c.nomequem);
        // Only an authorised signature closes the dialog as Accepted; every other case still
        // closes it, as rejected.
        EXPECT_EQ(dlg->result() == QDialog::Accepted, c.autorizado);
    }
}

TEST_P(TelaSenha, FieldsTakeUpperCaseWithoutQuotesAndHideThePassword) {
    auto dlg = abre();
    // The double quote is dropped and the letters upper-cased: jo"ao becomes JOAO.
    digita(*dlg, "jo\"ao");
    EXPECT_EQ(user(*dlg)->text(), "JOAO");
    tecla(*dlg, Qt::Key_Down);
    ASSERT_EQ(foco(*dlg), senha(*dlg));
    digita(*dlg, "x\"y9");
    EXPECT_EQ(senha(*dlg)->text(), "XY9");
    // The password echo is masked, one asterisk per character: XY9 shows as three.
    EXPECT_EQ(senha(*dlg)->displayText(), "***");
    tecla(*dlg, Qt::Key_Up);
    EXPECT_EQ(foco(*dlg), user(*dlg));
    // Up from the user field wraps round to the password field.
    tecla(*dlg, Qt::Key_Up);
    EXPECT_EQ(foco(*dlg), senha(*dlg));
    EXPECT_TRUE(dlg->isVisible());
}

TEST_P(TelaSenha, EscOrCancelarClosesUnauthorised) {
    for (int modo = 0; modo < 3; ++modo) {
        SCOPED_TRACE(modo);
        auto dlg = abre();
        digita(*dlg, "maria");
        tecla(*dlg, Qt::Key_Return);
        digita(*dlg, "ab12");
        if (modo == 0) {
            tecla(*dlg, Qt::Key_Escape);  // in the password field
        } else if (modo == 1) {
            tecla(*dlg, Qt::Key_Up);
            tecla(*dlg, Qt::Key_Escape);  // in the user field
        } else {
            QTest::mouseClick(dlg->findChild<QPushButton*>("btcancelar"), Qt::LeftButton);
        }
        EXPECT_FALSE(dlg->isVisible());
        EXPECT_FALSE(dlg->autorizado());
        EXPECT_TRUE(dlg->nomequem().isEmpty());
        // Closing leaves the typed text in place, which lets the password be read back.
        EXPECT_EQ(senha(*dlg)->text(), "AB12");  // Esc is not typed either
    }
}

// A badge scanned into the user field signs at once, from either field.
TEST_P(TelaSenha, BadgeSignsWithoutThePassword) {
    for (bool doCampoSenha : {false, true}) {
        SCOPED_TRACE(doCampoSenha);
        auto dlg = abre();
        digita(*dlg, kCrachaMaria);
        // With doCampoSenha the badge stays in the user field while focus moves down, so Return is
        // pressed in the password field.
        if (doCampoSenha) tecla(*dlg, Qt::Key_Down);
        tecla(*dlg, Qt::Key_Return);
        EXPECT_FALSE(dlg->isVisible());
        EXPECT_TRUE(dlg->autorizado());
        EXPECT_EQ(dlg->quem(), 7);
        EXPECT_EQ(dlg->nomequem(), "MARIA SILVA");
        // After a badge sign-in the user field shows the employee's codenome, not the scanned
        // digits.
        EXPECT_EQ(user(*dlg)->text(), "MARIA");
    }
    auto semAcesso = abre();
    digita(*semAcesso, kCrachaJoao);
    tecla(*semAcesso, Qt::Key_Return);
    EXPECT_FALSE(semAcesso->isVisible());
    // JOAO's badge is known but lacks the access, so the dialog closes unsigned instead of
    // warning.
    EXPECT_FALSE(semAcesso->autorizado());
}

TEST_P(TelaSenha, UnknownBadgeWarnsAndEmptiesBothFields) {
    auto dlg = abre();
    digita(*dlg, kCrachaDesconhecido);
    tecla(*dlg, Qt::Key_Down);
    digita(*dlg, "ab12");
    QString aviso;
    // The handler is set before Return opens the alert; it keeps the alert's first line and
    // dismisses it with Esc.
    QuandoAbrir<Tfrmalerta> operador([&](Tfrmalerta& alerta) {
        aviso = alerta.findChild<QLabel*>("lblinha1")->text();
        QTest::keyClick(foco(alerta), Qt::Key_Escape);
    });
    tecla(*dlg, Qt::Key_Return);
    EXPECT_EQ(operador.vezes(), 1);
    EXPECT_EQ(aviso, "Usuário não encontrado !");
    // The dialog stays open for another try, both fields emptied and focus back on the user field.
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_TRUE(user(*dlg)->text().isEmpty());
    EXPECT_TRUE(senha(*dlg)->text().isEmpty());
    EXPECT_EQ(foco(*dlg), user(*dlg));
    EXPECT_FALSE(dlg->autorizado());
}

// The prompt shows the dialog modally and returns its signature.
TEST_P(TelaSenha, PromptReturnsTheSignature) {
    {
        // Each block's handler is destroyed at the block's end, so the second prompt meets only
        // the Esc handler.
        QuandoAbrir<Tfrmsenha> operador([](Tfrmsenha& d) {
            QTest::keyClicks(foco(d), "maria");
            QTest::keyClick(foco(d), Qt::Key_Return);
            QTest::keyClicks(foco(d), "ab12");
            QTest::keyClick(foco(d), Qt::Key_Return);
        });
        // prompt_.senha blocks while the dialog runs modally, and the handler types the user and
        // password meanwhile.
        const data::Assinatura a = prompt_.senha(*logica_);
        EXPECT_TRUE(a.autorizado);
        EXPECT_EQ(a.quem, 7);
        EXPECT_EQ(a.nomequem, "MARIA SILVA");
    }
    {
        QuandoAbrir<Tfrmsenha> operador(
            [](Tfrmsenha& d) { QTest::keyClick(foco(d), Qt::Key_Escape); });
        EXPECT_FALSE(prompt_.senha(*logica_).autorizado);
    }
}

// Runs every TelaSenha test once on each database backend.
BALCORA_ON_BOTH_BACKENDS(TelaSenha);

}  // namespace
