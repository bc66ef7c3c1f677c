// The label screen as the operator drives it: the quantity by the keyboard,
// the printer from "...", Enter prints and closes; the graphical sheet.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include "etiquetas/configetq.h"
#include "etiquetas/etiq2.h"
#include "etiquetas/ui/etiquetasgraficas.h"
#include "etiquetas/ui/tfrmetiquetadora.h"
#include "support/ambienteteste.h"
#include "support/loja.h"
#include "support/scriptedprompt.h"

using namespace balcora;
using namespace balcora::etiquetas;

namespace {

// Drives the label screen through its widgets: a quantity typed into its field, a printer picked
// with the "..." button, Enter printing and accepting the dialog, and the graphical sheet shown
// and then written to PDF. The fixture seeds one product and one script model that has a single
// text element. Each test builds the Etiquetadora logic over the fixture's database, prompt,
// environment and printer, then hands it to the screen with TelasEtiquetadora callbacks that stand
// in for the printer picker and the graphical viewer. Impressora keeps every job it is sent and
// accepts any printer name.
class Impressora : public printing::SaidaImpressora {
  public:
    std::vector<std::pair<QString, QByteArray>> trabalhos;
    printing::ResultadoEnvio envia(const QString& impressora, const QString&, const QByteArray& bytes) override {
        trabalhos.emplace_back(impressora, bytes);
        return {};
    }
};

// Stock 12,4 shows as "12" in the quantity field, the same way stock 7,9 shows as "7". Model code
// 1 is listed as "01 GONDOLA".
class TelaEtiquetas : public testsupport::LojaFixture {
  protected:
    void SetUp() override {
        LojaFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        loja().sistema().produto(
            {{"codigo", 1}, {"ref", "PAR-10"}, {"descricao", "PARAFUSO 10MM"}, {"venda", 1.5}, {"qtde", 12.4}});
        db().insert("etiquetas", {{"codigo", 1}, {"descricao", "GONDOLA"}, {"ETQ_Impressao_por_Script", true},
                                  {"ETQ_Temperatura", 10}, {"ETQ_Unidade", 0}});
        garanteetiq2(db());
        // Field 1 is the one that prints the reference, so the Enter test finds "PAR-10" in the
        // script.
        db().insert("etiq1", {{"numero", 1}, {"operacao", 0}, {"fonte", "2"}, {"dado_fonte", 1}, {"dado_campo", 1}});
    }
    QTemporaryDir pasta_;
    testsupport::AmbienteTeste amb_;
    testsupport::ScriptedPrompt prompt_;
    Impressora saida_;
};

TEST_P(TelaEtiquetas, EnterInTheQuantityPrintsAndCloses) {
    // Opens on product code 1 with an empty search.
    Etiquetadora logica({db(), prompt_, amb_, saida_, pasta_.path(), 0}, 1, {});
    QStringList escolhas;
    ui::TelasEtiquetadora telas;
    // The picker receives the printer currently shown. The temporary folder has no saved settings
    // yet, so the picker sees "".
    telas.escolheImpressora = [&](const QString& atual) {
        escolhas << atual;
        return QStringLiteral("ETIQUETAS");
    };
    ui::Tfrmetiquetadora tela(logica, prompt_, telas);
    tela.show();
    auto* qtde = tela.findChild<QLineEdit*>("edtqtde");
    ASSERT_TRUE(qtde);
    EXPECT_EQ(qtde->text(), "12");
    EXPECT_EQ(qtde->selectedText(), "12");  // typing replaces it
    EXPECT_EQ(tela.findChild<QComboBox*>("cbetq_etiqueta")->currentText(), "01 GONDOLA");
    EXPECT_EQ(tela.findChild<QLineEdit*>("edtdescricao")->text(), "PARAFUSO 10MM");
    EXPECT_EQ(tela.findChild<QLineEdit*>("edtvenda")->text(), "1,50");

    QTest::mouseClick(tela.findChild<QPushButton*>("btimpressora"), Qt::LeftButton);
    EXPECT_EQ(escolhas, QStringList({""}));
    EXPECT_EQ(tela.findChild<QLineEdit*>("edtetq_impressora_nome")->text(), "ETIQUETAS");

    qtde->setFocus();
    qtde->selectAll();
    // The field keeps digits only: "3x-4" becomes "34". The selectAll before it makes the typing
    // replace the "12".
    QTest::keyClicks(qtde, "3x-4");  // digits only
    EXPECT_EQ(qtde->text(), "34");
    QTest::keyClick(qtde, Qt::Key_Return);
    EXPECT_EQ(tela.result(), QDialog::Accepted);
    ASSERT_EQ(saida_.trabalhos.size(), 1u);
    EXPECT_EQ(saida_.trabalhos[0].first, "ETIQUETAS");
    // The quantity is written in four digits, so 34 becomes "Q0034".
    EXPECT_TRUE(saida_.trabalhos[0].second.contains("PAR-10\r\r\nQ0034\r\r\n"));
    // The saved model is the chosen position plus one, and the only model sits at position 0.
    EXPECT_EQ(leconfigetq(amb_, pasta_.path()).etq_etiqueta_modelo, 1);
}

TEST_P(TelaEtiquetas, TheGraphicalSheetShowsTheSearchsProducts) {
    Etiquetadora logica({db(), prompt_, amb_, saida_, pasta_.path(), 0}, 1, {});
    std::vector<EtiquetaGrafica> mostradas;
    ui::TelasEtiquetadora telas;
    telas.mostraGraficas = [&](const std::vector<EtiquetaGrafica>& e) { mostradas = e; };
    ui::Tfrmetiquetadora tela(logica, prompt_, telas);
    tela.show();
    QTest::mouseClick(tela.findChild<QPushButton*>("btgraficas"), Qt::LeftButton);
    ASSERT_EQ(mostradas.size(), 1u);
    EXPECT_TRUE(tela.isVisible());  // the screen stays
    // Two pages once a page's two columns are full.
    std::vector<EtiquetaGrafica> muitas(2 * ui::etiquetasPorColuna() + 1, mostradas[0]);
    const QString pdf = pasta_.filePath("etiquetas.pdf");
    ASSERT_TRUE(ui::gravaEtiquetasGraficasPdf(pdf, muitas));
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString conteudo = QString::fromLatin1(f.readAll());
    // The "[^s]" leaves out the "/Pages" tree node, so only page objects are counted.
    EXPECT_EQ(conteudo.count(QRegularExpression("/Type\\s*/Page[^s]")), 2);
}

BALCORA_ON_BOTH_BACKENDS(TelaEtiquetas);

}  // namespace
