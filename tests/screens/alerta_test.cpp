/*
 * Tests the alert dialog Tfrmalerta and the QtPrompt that opens it by driving them with the
 * operator's keys and clicks. A table of cases gives, for each kind of alert and each gesture,
 * whether the dialog closes and whether it counts as confirmed. The table is run once on the plain
 * alert and once on the list variant. Further tests check the captions, labels, button texts and
 * which buttons show for each kind, and the list variant's read-only memo and its font. The last
 * tests cover the answers QtPrompt hands back from its modal dialogs and the progress text it
 * shows in a heading label and then restores.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "screens/dialogos.h"
#include "ui/qtprompt.h"
#include "ui/tfrmalerta.h"

using namespace balcora;
using balcora::data::TipoAlerta;
using balcora::testsupport::foco;
using balcora::testsupport::QuandoAbrir;
using balcora::ui::Tfrmalerta;

namespace {

// What the operator does to the alert in front.
enum class Gesto { Enter, EnterNumerico, Esc, TabEnter, ClicaOk, ClicaVoltar };

// Every key goes to the widget foco returns for the dialog, so each case tests the keys from where
// the focus sits. EnterNumerico is the keypad Enter (Key_Enter with KeypadModifier), which is a
// different key from Return. The two click gestures find their button by object name.
void faz(Tfrmalerta& dlg, Gesto g) {
    switch (g) {
        case Gesto::Enter: QTest::keyClick(foco(dlg), Qt::Key_Return); break;
        case Gesto::EnterNumerico:
            QTest::keyClick(foco(dlg), Qt::Key_Enter, Qt::KeypadModifier);
            break;
        case Gesto::Esc: QTest::keyClick(foco(dlg), Qt::Key_Escape); break;
        case Gesto::TabEnter:
            // Tab must not bring a button into reach of Enter.
            QTest::keyClick(foco(dlg), Qt::Key_Tab);
            QTest::keyClick(foco(dlg), Qt::Key_Return);
            break;
        case Gesto::ClicaOk:
            QTest::mouseClick(dlg.findChild<QPushButton*>("btok"), Qt::LeftButton);
            break;
        case Gesto::ClicaVoltar:
            QTest::mouseClick(dlg.findChild<QPushButton*>("btvoltar"), Qt::LeftButton);
            break;
    }
}

// The tests compare the memo's text, split on newlines, with this list, so neither line may hold a
// newline of its own.
const QStringList kLista = {"PARAFUSO 3/8    10,00", "PORCA 3/8        2,50"};

// The list form takes a caption, a second line, a pointer to the lines, the fixed-font flag (true
// here) and the kind. kLista is a namespace-level constant, so the pointer outlives every dialog
// made here.
std::unique_ptr<Tfrmalerta> cria(bool comLista, TipoAlerta tipo) {
    if (comLista)
        return std::make_unique<Tfrmalerta>("Itens sem estoque:", "Continuar ?", &kLista, true,
                                            tipo);
    return std::make_unique<Tfrmalerta>("Excluir o item ?", tipo, "* * *");
}

// fecha means the dialog is expected to be hidden after the gesture. confirma is the expected
// value of confirmado().
struct CasoTecla {
    TipoAlerta tipo;
    Gesto gesto;
    bool fecha;
    bool confirma;
};

// Mensagem ignores Enter and closes unconfirmed on Esc or Voltar. Pergunta confirms on either
// Enter or on Ok, and closes unconfirmed on Esc or Voltar. PerguntaClique confirms only on a mouse
// click on Ok: no Enter, not even after a Tab, closes it.
const CasoTecla kCasos[] = {
    {data::Mensagem, Gesto::Enter, false, false},
    {data::Mensagem, Gesto::Esc, true, false},
    {data::Mensagem, Gesto::ClicaVoltar, true, false},
    {data::Pergunta, Gesto::Enter, true, true},
    {data::Pergunta, Gesto::EnterNumerico, true, true},
    {data::Pergunta, Gesto::Esc, true, false},
    {data::Pergunta, Gesto::ClicaOk, true, true},
    {data::Pergunta, Gesto::ClicaVoltar, true, false},
    {data::PerguntaClique, Gesto::Enter, false, false},
    {data::PerguntaClique, Gesto::EnterNumerico, false, false},
    {data::PerguntaClique, Gesto::TabEnter, false, false},
    {data::PerguntaClique, Gesto::Esc, true, false},
    {data::PerguntaClique, Gesto::ClicaOk, true, true},
};

// The same keys rule the alert and the list alert.
TEST(Tfrmalerta, KeysAndButtonsByKind) {
    // Each case gets a new dialog, so no state carries over from the case before. open() returns
    // at once, which lets the gestures run with no modal loop.
    for (bool comLista : {false, true}) {
        for (const CasoTecla& c : kCasos) {
            SCOPED_TRACE(testing::Message() << (comLista ? "lista" : "alerta") << " tipo "
                                            << int(c.tipo) << " gesto " << int(c.gesto));
            auto dlg = cria(comLista, c.tipo);
            dlg->open();
            faz(*dlg, c.gesto);
            EXPECT_EQ(!dlg->isVisible(), c.fecha);
            EXPECT_EQ(dlg->confirmado(), c.confirma);
            // This applies to the cases that leave the dialog open: Mensagem with Enter, and
            // PerguntaClique with its keyboard gestures.
            if (dlg->isVisible()) {
                // Still answering: Esc still works from where the focus is.
                faz(*dlg, Gesto::Esc);
                EXPECT_FALSE(dlg->isVisible());
                EXPECT_FALSE(dlg->confirmado());
            }
        }
    }
}

TEST(Tfrmalerta, ShowsCaptionLinesAndButtonsOfTheKind) {
    for (TipoAlerta tipo : {data::Mensagem, data::Pergunta, data::PerguntaClique}) {
        SCOPED_TRACE(int(tipo));
        Tfrmalerta dlg("Produto não cadastrado !", tipo, "* * *");
        dlg.show();
        EXPECT_EQ(dlg.windowTitle(), "Atenção");
        auto* l1 = dlg.findChild<QLabel*>("lblinha1");
        auto* l2 = dlg.findChild<QLabel*>("lblinha2");
        ASSERT_TRUE(l1 && l2);
        EXPECT_EQ(l1->text(), "Produto não cadastrado !");
        EXPECT_EQ(l2->text(), "* * *");
        // mapTo with a null point gives each label's top-left corner in dialog coordinates. The
        // first line must sit above the second.
        EXPECT_LT(l1->mapTo(&dlg, QPoint()).y(), l2->mapTo(&dlg, QPoint()).y());
        EXPECT_TRUE(l1->font().bold());
        EXPECT_EQ(l1->palette().color(QPalette::WindowText), QColor(Qt::black));
        auto* ok = dlg.findChild<QPushButton*>("btok");
        auto* voltar = dlg.findChild<QPushButton*>("btvoltar");
        EXPECT_EQ(ok->text(), "ENTER - OK");
        EXPECT_EQ(voltar->text(), "ESC - Voltar");
        // Ok is hidden only on a Mensagem. Voltar shows on every kind, and the plain alert has no
        // memo.
        EXPECT_EQ(ok->isVisible(), tipo != data::Mensagem);
        EXPECT_TRUE(voltar->isVisible());
        EXPECT_EQ(dlg.findChild<QPlainTextEdit*>("memo"), nullptr);
    }
}

// The list variant's Ok button reads "Enter - Ok", while the plain alert's reads "ENTER - OK". The
// test pins both spellings.
TEST(Tfrmalerta, ListVariantHoldsTheLinesInTheChosenFont) {
    for (bool fixa : {true, false}) {
        SCOPED_TRACE(fixa);
        Tfrmalerta dlg("Itens sem estoque:", "Continuar ?", &kLista, fixa, data::Pergunta);
        dlg.show();
        EXPECT_EQ(dlg.windowTitle(), "Atenção");
        EXPECT_EQ(dlg.findChild<QLabel*>("lblinha1")->text(), "Itens sem estoque:");
        EXPECT_EQ(dlg.findChild<QLabel*>("lblinha2")->text(), "Continuar ?");
        auto* memo = dlg.findChild<QPlainTextEdit*>("memo");
        ASSERT_NE(memo, nullptr);
        EXPECT_EQ(memo->toPlainText().split('\n'), kLista);
        EXPECT_TRUE(memo->isReadOnly());
        EXPECT_EQ(foco(dlg), memo);  // arrows scroll the list, Enter and Esc still answer
        if (fixa) {
            EXPECT_EQ(memo->font().family(), "Courier New");
            EXPECT_EQ(memo->font().pointSize(), 16);
            EXPECT_TRUE(memo->font().bold());
        } else {
            EXPECT_EQ(memo->font().family(), "MS Sans Serif");
        }
        EXPECT_EQ(dlg.findChild<QPushButton*>("btok")->text(), "Enter - Ok");
        EXPECT_EQ(dlg.findChild<QPushButton*>("btvoltar")->text(), "ESC - Voltar");
    }
    // The list variant also hides Ok on a Mensagem.
    Tfrmalerta mensagem("Itens sem estoque:", "* * *", &kLista, true, data::Mensagem);
    mensagem.show();
    EXPECT_FALSE(mensagem.findChild<QPushButton*>("btok")->isVisible());
}

// The prompt runs the dialogs modally and hands back the operator's answer.
TEST(QtPromptAlerta, AnswersFromTheModalDialogs) {
    ui::QtPrompt prompt;
    {
        // QuandoAbrir runs the lambda when a Tfrmalerta opens, which stands in for the operator.
        // vezes() counts how many times the lambda ran.
        QuandoAbrir<Tfrmalerta> operador([](Tfrmalerta& d) { faz(d, Gesto::Enter); });
        EXPECT_TRUE(prompt.alerta("Confirma ?", data::Pergunta, "* * *"));
        EXPECT_EQ(operador.vezes(), 1);
    }
    {
        // On PerguntaClique, Enter leaves the dialog open. Only the click on Ok ends it, and
        // alerta then returns true.
        QuandoAbrir<Tfrmalerta> operador([](Tfrmalerta& d) {
            faz(d, Gesto::Enter);
            EXPECT_TRUE(d.isVisible());
            faz(d, Gesto::ClicaOk);
        });
        EXPECT_TRUE(prompt.alerta("Excluir ?", data::PerguntaClique, "* * *"));
    }
    {
        // With no list the list alert is the plain alert.
        QString botao;
        bool temMemo = true;
        // With a null list, alertalista shows the plain alert. The test sees this in the plain
        // alert's button text and in the missing memo. Esc makes the call return false.
        QuandoAbrir<Tfrmalerta> operador([&](Tfrmalerta& d) {
            botao = d.findChild<QPushButton*>("btok")->text();
            temMemo = d.findChild<QPlainTextEdit*>("memo") != nullptr;
            faz(d, Gesto::Esc);
        });
        EXPECT_FALSE(prompt.alertalista("Sem itens", "* * *", nullptr, true, data::Pergunta));
        EXPECT_EQ(botao, "ENTER - OK");
        EXPECT_FALSE(temMemo);
    }
    {
        QStringList linhas;
        QuandoAbrir<Tfrmalerta> operador([&](Tfrmalerta& d) {
            linhas = d.findChild<QPlainTextEdit*>("memo")->toPlainText().split('\n');
            faz(d, Gesto::Enter);
        });
        EXPECT_TRUE(prompt.alertalista("Itens", "Continuar ?", &kLista, false, data::Pergunta));
        EXPECT_EQ(linhas, kLista);
    }
    // Once every call has returned, no alert is left open.
    EXPECT_EQ(testsupport::aberto<Tfrmalerta>(), nullptr);
}

// An empty progress text gives the heading back its own text and colour. A second empty call
// changes nothing.
TEST(QtPromptProgresso, ShowsProgressInTheHeadingAndGivesItsTextBack) {
    QLabel cabecalho("Balcão 01");
    const QColor corPropria = cabecalho.palette().color(QPalette::WindowText);
    ui::QtPrompt prompt(&cabecalho);
    prompt.progresso("Gravando venda...");
    EXPECT_EQ(cabecalho.text(), "Gravando venda...");
    prompt.progresso("Imprimindo...");
    EXPECT_EQ(cabecalho.text(), "Imprimindo...");
    prompt.progresso({});
    EXPECT_EQ(cabecalho.text(), "Balcão 01");
    EXPECT_EQ(cabecalho.palette().color(QPalette::WindowText), corPropria);
    prompt.progresso({});
    EXPECT_EQ(cabecalho.text(), "Balcão 01");

    // Handing the prompt another heading gives the first one its text back.
    QLabel outro("Consulta");
    prompt.progresso("Aguarde...");
    prompt.setHeading(&outro);
    EXPECT_EQ(cabecalho.text(), "Balcão 01");
    prompt.progresso("Aguarde...");
    EXPECT_EQ(outro.text(), "Aguarde...");
    EXPECT_EQ(cabecalho.text(), "Balcão 01");
}

}  // namespace
