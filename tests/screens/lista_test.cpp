// The declared list screen over a plain list, driven with keys: what the
// later lists get from a declaration alone.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QTemporaryDir>
#include <QTest>

#include "support/scriptedprompt.h"
#include "ui/telalista.h"

using namespace balcora;

namespace {

data::Rows linhas(const QList<std::pair<int, QString>>& nomes) {
    const auto campos = std::make_shared<const QStringList>(QStringList{"codigo", "nome"});
    data::Rows r;
    for (const auto& [codigo, nome] : nomes) r.emplace_back(campos, QVariantList{codigo, nome});
    return r;
}

ui::DeclaracaoLista declaracao(data::Rows rows, const QString& layout = {}) {
    ui::DeclaracaoLista d;
    d.nome = "frmlista";
    d.titulo = "Lista";
    d.tamanho = {500, 300};
    d.colunas = {{"codigo", "Código", busca::Formato::Inteiro}, {"nome", "Nome", busca::Formato::Texto, {}, 50}};
    d.linhas = std::move(rows);
    d.procura = "nome";
    d.layout = layout;
    return d;
}

TEST(TelaLista, TypingLocatesCommandsSeeTheCurrentRowAndEnterGivesIt) {
    testsupport::ScriptedPrompt prompt;
    ui::TelaLista tela(&prompt);
    QList<int> vistos;
    ui::DeclaracaoLista d = declaracao(linhas({{5, "ANA"}, {7, "BETO"}, {9, "BIA"}}));
    d.comandos = {{"F3 - Ver", "btver", Qt::Key_F3, {}, [&] { vistos << tela.atual(); }}};
    tela.declara(std::move(d));
    tela.show();
    QTableView* g = tela.grade();
    EXPECT_EQ(g->objectName(), "gridlista");
    EXPECT_GE(g->columnWidth(1), 50 * g->fontMetrics().averageCharWidth());  // the declared width, not the usual 40

    EXPECT_EQ(tela.atual(), 5);
    QTest::keyClicks(g, "bi");
    EXPECT_EQ(tela.atual(), 9);
    QTest::keyClick(g, Qt::Key_X);  // no name begins with "BIX": a beep, the text stays
    EXPECT_EQ(tela.textoProcura(), "BI");
    EXPECT_EQ(prompt.beeps(), 1);
    QTest::keyClick(g, Qt::Key_Backspace);
    EXPECT_EQ(tela.atual(), 7);
    QTest::keyClick(g, Qt::Key_F3);
    EXPECT_EQ(vistos, QList<int>{7});
    QTest::keyClick(g, Qt::Key_Return);
    EXPECT_FALSE(tela.isVisible());
    EXPECT_EQ(tela.escolhido(), 7);
    ASSERT_TRUE(tela.escolhida());
    EXPECT_EQ(tela.escolhida()->value("nome").toString(), "BETO");
}

// Enter with no row: the declared alert and the screen stays, or it closes
// with nothing chosen.
TEST(TelaLista, EnterOnAnEmptyListAlertsOrCloses) {
    for (bool fecha : {false, true}) {
        SCOPED_TRACE(fecha);
        testsupport::ScriptedPrompt prompt;
        ui::TelaLista tela(&prompt);
        ui::DeclaracaoLista d = declaracao({});
        d.semLinha = "Nada selecionado !";
        d.fechaVazio = fecha;
        if (!fecha) prompt.esperaAlerta("Nada selecionado !");
        tela.declara(std::move(d));
        tela.show();
        QTest::keyClick(tela.grade(), Qt::Key_Return);
        EXPECT_EQ(tela.isVisible(), !fecha);
        EXPECT_EQ(tela.escolhido(), 0);
    }
}

// The operator's column order and widths are saved when the list closes and
// come back the next time.
TEST(TelaLista, TheGridLayoutComesBack) {
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath("gridlista.cnf");
    {
        ui::TelaLista tela(nullptr);
        tela.declara(declaracao(linhas({{1, "ANA"}}), arquivo));
        QHeaderView* h = tela.grade()->horizontalHeader();
        h->moveSection(1, 0);
        h->resizeSection(0, 123);
        tela.show();
        QTest::keyClick(tela.grade(), Qt::Key_Escape);
        EXPECT_EQ(tela.result(), QDialog::Rejected);
    }
    ui::TelaLista tela(nullptr);
    tela.declara(declaracao(linhas({{1, "ANA"}}), arquivo));
    EXPECT_EQ(tela.grade()->horizontalHeader()->logicalIndex(0), 1);
    EXPECT_EQ(tela.grade()->columnWidth(0), 123);
}

}  // namespace
