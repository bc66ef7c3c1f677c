// The product screens' own keys: the promotion period's fields, the notes
// editor after a failed read, the history's start date.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QPushButton>
#include <QTest>

#include "data/schemabuilder.h"
#include "data/schemacatalog.h"
#include "produtos/ui/tfrmhistprod.h"
#include "produtos/ui/tfrmobsprod.h"
#include "produtos/ui/tfrmpromocaomassa.h"
#include "support/loja.h"
#include "support/scriptedprompt.h"

using namespace balcora;
using namespace balcora::produtos;

namespace {

// A fixed today keeps the default dates predictable: the promotion starts the day after
// (06/03/2024) and the history starts 180 days before (07/09/2023).
const QDate kHoje(2024, 3, 5);

TEST(TelaPromocao, FieldsMoveAreCorrectedAndEnterInTheLastSaves) {
    std::vector<PeriodoPromocao> pedidos;
    bool aceita = false;
    // The callback records every period it is asked to save and answers with aceita, which decides
    // whether saving succeeds.
    Tfrmpromocaomassa t(kHoje, [&](const PeriodoPromocao& p) {
        pedidos.push_back(p);
        return aceita;
    });
    t.show();
    t.activateWindow();
    // The arrow and Enter keys depend on focus, so the window must be active first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&t));
    EXPECT_EQ(t.campo(0)->text(), "06/03/2024");
    EXPECT_EQ(t.campo(1)->text(), "00:00");
    EXPECT_EQ(t.campo(3)->text(), "23:59");
    t.campo(0)->setFocus();
    // On Down, an impossible date goes back to the default and focus moves to the next field.
    t.campo(0)->setText("31/02/2024");  // no such day
    QTest::keyClick(t.campo(0), Qt::Key_Down);
    EXPECT_EQ(t.campo(0)->text(), "06/03/2024");
    EXPECT_TRUE(t.campo(1)->hasFocus());
    QTest::keyClick(t.campo(1), Qt::Key_Up);
    EXPECT_TRUE(t.campo(0)->hasFocus());
    t.campo(2)->setText("10/03/2024");
    // 25:00 is no valid time; the request shows it corrected to 23:59.
    t.campo(3)->setText("25:00");
    t.campo(3)->setFocus();
    // Enter in the last field saves, but the callback refuses, so the screen stays open.
    QTest::keyClick(t.campo(3), Qt::Key_Return);
    ASSERT_EQ(pedidos.size(), 1u);
    EXPECT_EQ(pedidos[0].dtf, QDate(2024, 3, 10));
    EXPECT_EQ(pedidos[0].hf, QTime(23, 59));  // an impossible end time
    EXPECT_TRUE(t.isVisible());              // refused: the screen stays
    aceita = true;
    t.salvar();
    EXPECT_FALSE(t.isVisible());
    EXPECT_TRUE(t.salvo());
}

TEST(TelaObservacoes, NotesThatCouldNotBeReadCannotBeSaved) {
    testsupport::TerminalLocal local;
    testsupport::ScriptedPrompt prompt;
    int gravados = 0;
    // The reader returns an empty optional, which counts as a failed read; the writer counts its
    // calls.
    NotasProduto notas(local.db(), prompt,
                       {[](const QString&) { return std::optional<QString>(); },
                        [&](const QString&, const QString&) { return ++gravados > 0; }});
    // The read happens in the constructor, so the alert is expected before it and checked right
    // after.
    prompt.esperaAlerta("Não foi possível ler as observações do produto !");
    Tfrmobsprod t(notas, 51);
    prompt.verify();
    t.show();
    EXPECT_EQ(t.windowTitle(), "Edição de informações");
    EXPECT_FALSE(t.findChild<QPushButton*>("btsalvar")->isEnabled());
    // Calling salvar directly, bypassing the disabled button, must still not write.
    t.salvar();
    QTest::keyClick(t.memo(), Qt::Key_Escape);
    EXPECT_FALSE(t.isVisible());
    EXPECT_EQ(gravados, 0);
}

TEST(TelaHistorico, TheStartDateRecalculatesAndAnImpossibleOneIsReplaced) {
    testsupport::TerminalLocal local;
    testsupport::ScratchDatabase banco(data::Backend::SQLite);
    // A SQLite scratch database with the standard schema, holding product 1 with a quantity of 3.
    data::applySchema(banco.db(), data::SchemaCatalog::standard(), "banco");
    banco.db().insert("produtos", {{"codigo", 1}, {"ref", "A"}, {"descricao", "PRODUTO"}, {"qtde", 3.0}});
    testsupport::ScriptedPrompt prompt;
    QTemporaryDir pasta;
    Tfrmhistprod t(banco.db(), local.db(), prompt, pasta.path(), kHoje);
    t.abre(1);
    t.show();
    t.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&t));
    // builds() counts how often the history is built; opening builds it once.
    EXPECT_EQ(t.builds(), 1);
    auto* inicio = t.findChild<QLineEdit*>("edtinicio");
    // 2024 is a leap year, so counting back from 5 March passes through 29 February and reaches 7
    // September 2023.
    EXPECT_EQ(inicio->text(), "07/09/2023");  // today − 180 days
    // F10 on the list jumps to the start date.
    QTest::keyClick(t.grade(), Qt::Key_F10);
    EXPECT_TRUE(inicio->hasFocus());
    inicio->setText("31/02/2024");
    QTest::keyClick(inicio, Qt::Key_Escape);  // back to the list; the date is put right on leaving
    EXPECT_TRUE(t.grade()->hasFocus());
    EXPECT_EQ(inicio->text(), "07/09/2023");
    inicio->setFocus();
    inicio->setText("01/01/2024");
    // Return in the start date rebuilds the history with the new date.
    QTest::keyClick(inicio, Qt::Key_Return);
    EXPECT_EQ(t.builds(), 2);
    // The stock label shows the product's quantity with a comma decimal.
    EXPECT_EQ(t.findChild<QLabel*>("lbestoque")->text().trimmed(), "3,00");
}

}  // namespace
