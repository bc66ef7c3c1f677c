/*
 * Drives two dialogs with simulated keys and clicks. Tfrmbuscaimpressoras lists printers,
 * preselects the current one and gives back the choice. Tfrmtipoimpresso gives back a print type
 * code. Each case builds a fresh dialog, opens it without blocking, checks the button labels,
 * replays its gestures through faz, then checks whether the dialog closed and what it gave back.
 */
#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "printing/ui/tfrmbuscaimpressoras.h"
#include "printing/ui/tfrmtipoimpresso.h"
#include "screens/dialogos.h"

using namespace balcora;
using balcora::printing::ui::Tfrmbuscaimpressoras;
using balcora::printing::ui::Tfrmtipoimpresso;
using balcora::testsupport::foco;

namespace {

// What the operator does: a key on the widget holding the keyboard, or a
// click on a named button.
struct Gesto {
    // A named button wins over texto, and texto wins over tecla, following the branch order in
    // faz.
    QString botao;  // clicks this button when not empty
    Qt::Key tecla = Qt::Key_unknown;
    QString texto = {};  // the key's character, if any
};

void faz(QDialog& dlg, const std::vector<Gesto>& gestos) {
    for (const Gesto& g : gestos) {
        if (!g.botao.isEmpty()) {
            auto* b = dlg.findChild<QPushButton*>(g.botao);
            // A fatal assertion here leaves faz at once, so the remaining gestures of that case
            // are not replayed.
            ASSERT_NE(b, nullptr) << qPrintable(g.botao);
            QTest::mouseClick(b, Qt::LeftButton);
        } else if (!g.texto.isEmpty()) {
            // keyClicks sends one key per character, so "b1" is two presses: b, then 1.
            QTest::keyClicks(foco(dlg), g.texto);
        } else {
            QTest::keyClick(foco(dlg), g.tecla);
        }
    }
}

const QStringList kImpressoras = {"BALCAO80", "ESCRITORIO", "ETIQUETAS"};

TEST(Tfrmbuscaimpressoras, PreselectsTheCurrentPrinterAndGivesBackTheChoice) {
    struct Caso {
        const char* nome;
        QStringList portas;
        QString atual;
        std::vector<Gesto> gestos;
        bool fecha;
        QString escolhida;
    };
    const std::vector<Caso> casos = {
        {"Enter keeps the current printer",
         kImpressoras,
         "ESCRITORIO",
         {{{}, Qt::Key_Return}},
         true,
         "ESCRITORIO"},
        {"arrow down, Enter",
         kImpressoras,
         "ESCRITORIO",
         {{{}, Qt::Key_Down}, {{}, Qt::Key_Return}},
         true,
         "ETIQUETAS"},
        {"keypad Enter", kImpressoras, "BALCAO80", {{{}, Qt::Key_Enter}}, true, "BALCAO80"},
        {"a current printer no longer installed: the first one",
         kImpressoras,
         "ANTIGA",
         {{{}, Qt::Key_Return}},
         true,
         "BALCAO80"},
        {"click on the Ok button", kImpressoras, "ETIQUETAS", {{"btok"}}, true, "ETIQUETAS"},
        {"ESC gives back nothing",
         kImpressoras,
         "ESCRITORIO",
         {{{}, Qt::Key_Down}, {{}, Qt::Key_Escape}},
         true,
         ""},
        {"click on Voltar gives back nothing",
         kImpressoras,
         "ESCRITORIO",
         {{"btvoltar"}},
         true,
         ""},
        {"no printer installed: Enter chooses nothing, ESC leaves",
         {},
         "BALCAO80",
         {{{}, Qt::Key_Return}},
         false,
         ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Tfrmbuscaimpressoras dlg(c.portas, c.atual);
        // open() shows the dialog without a nested event loop, so the test keeps control and can
        // send events; exec() would block.
        dlg.open();
        EXPECT_EQ(dlg.findChild<QPushButton*>("btok")->text(), "ENTER - Ok");
        EXPECT_EQ(dlg.findChild<QPushButton*>("btvoltar")->text(), "ESC - Voltar");
        auto* lista = dlg.findChild<QListWidget*>("portas");
        ASSERT_NE(lista, nullptr);
        EXPECT_EQ(lista->count(), c.portas.size());
        faz(dlg, c.gestos);
        // Not visible is taken as closed, whether by accepting or by leaving.
        EXPECT_EQ(!dlg.isVisible(), c.fecha);
        EXPECT_EQ(dlg.porta_impressora(), c.escolhida);
        // Only the empty-list case stays open. Closing it with ESC checks that leaving still gives
        // back an empty printer.
        if (dlg.isVisible()) {
            QTest::keyClick(foco(dlg), Qt::Key_Escape);
            EXPECT_FALSE(dlg.isVisible());
            EXPECT_EQ(dlg.porta_impressora(), "");
        }
    }
}

TEST(Tfrmtipoimpresso, KeysAndButtonsChooseThePrintType) {
    struct Caso {
        const char* nome;
        std::vector<Gesto> gestos;
        bool fecha;
        int tipo;
        // QDialog starts with result 0, Rejected, so an open dialog and one left with ESC or
        // Voltar read the same.
        int resultado;  // QDialog's result (Rejected while it is open)
    };
    const std::vector<Caso> casos = {
        {"a: receipt printer", {{{}, Qt::Key_unknown, "a"}}, true, 0, QDialog::Accepted},
        {"A (upper case) as well", {{{}, Qt::Key_unknown, "A"}}, true, 0, QDialog::Accepted},
        {"c: the system's printer", {{{}, Qt::Key_unknown, "c"}}, true, 2, QDialog::Accepted},
        {"ESC: back", {{{}, Qt::Key_Escape}}, true, 99, QDialog::Rejected},
        {"other keys do nothing", {{{}, Qt::Key_unknown, "b1"}}, false, 99, QDialog::Rejected},
        {"click on the receipt printer", {{"btmini"}}, true, 0, QDialog::Accepted},
        {"click on the system's printer", {{"btwindows"}}, true, 2, QDialog::Accepted},
        {"click on Voltar", {{"btvoltar"}}, true, 99, QDialog::Rejected},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Tfrmtipoimpresso dlg;
        dlg.open();
        EXPECT_EQ(dlg.findChild<QPushButton*>("btmini")->text(), "1 - Mini impressora 80mm");
        EXPECT_EQ(dlg.findChild<QPushButton*>("btwindows")->text(), "3 - Impressora do windows");
        EXPECT_EQ(dlg.findChild<QPushButton*>("btvoltar")->text(), "ESC - Voltar");
        faz(dlg, c.gestos);
        EXPECT_EQ(!dlg.isVisible(), c.fecha);
        // 99 means nothing chosen. Only a/A and c choose (0 and 2), so "b1" leaves the dialog open
        // even though btmini's label begins with "1 -".
        EXPECT_EQ(dlg.tipo_de_impresso(), c.tipo);
        EXPECT_EQ(dlg.result(), c.resultado);
    }
}

}  // namespace
