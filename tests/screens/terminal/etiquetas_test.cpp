// Labels in the running terminal: the activation ensures the default data
// fields; the product search's F3 opens the label screen on its product,
// and Enter sends the label to the printer of "configetq.xml" (here a
// printer on loopback). A shop kept as local files in the working folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "app/tdm.h"
#include "app/terminal.h"
#include "etiquetas/configetq.h"
#include "etiquetas/ui/tfrmetiquetadora.h"
#include "printing/ouvinte.h"
#include "sale/ui/tfrmbuscaprod.h"
#include "screens/alertas.h"
#include "screens/dialogos.h"
#include "screens/terminalteste.h"
#include "support/ambienteteste.h"

using namespace balcora;
using testsupport::QuandoAbrir;

namespace {

void espera() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

TEST(EtiquetasTerminal, F3OfTheSearchPrintsTheProductsLabel) {
    QTemporaryDir work;
    auto banco = testsupport::preparaTerminal(work.path());
    banco->insert("produtos", {{"codigo", 1}, {"ref", "CAFE01"}, {"descricao", "CAFE TORRADO 500G"}, {"un", "UN"},
                               {"venda", 4.0}, {"qtde", 3.6}, {"produto", "CAFE01 CAFE TORRADO 500G"}});
    banco->insert("etiquetas", {{"codigo", 5}, {"descricao", "GONDOLA"}, {"ETQ_Impressao_por_Script", true},
                                {"ETQ_Temperatura", 10}, {"ETQ_Unidade", 0}});
    banco->insert("etiq1", {{"numero", 5}, {"operacao", 0}, {"fonte", "2"}, {"dado_fonte", 1}, {"dado_campo", 2}});
    banco.reset();
    testprinting::Ouvinte impressora;
    testsupport::AmbienteTeste amb;
    const QString porta = QString("socket://127.0.0.1:%1").arg(impressora.porta());
    ASSERT_TRUE(etiquetas::gravaconfigetq(amb, work.path(), {porta, std::nullopt, 1}));

    testsupport::Alertas alertas;
    app::Terminal t(work.path());
    sale::Tfrmprinc& tela = t.tela();
    tela.show();
    espera();
    // The activation put the default data fields in place (field 2 is the
    // description the model prints).
    EXPECT_EQ(t.inicio().tdm().banco().scalar("SELECT count(*) FROM etiq2").toInt(), 55);

    int telas = 0;
    QuandoAbrir<sale::Tfrmbuscaprod> busca([&](sale::Tfrmbuscaprod& b) {
        QuandoAbrir<etiquetas::ui::Tfrmetiquetadora> etq([&](etiquetas::ui::Tfrmetiquetadora& e) {
            ++telas;
            EXPECT_EQ(e.findChild<QComboBox*>("cbetq_etiqueta")->currentText(), "05 GONDOLA");
            EXPECT_EQ(e.findChild<QLineEdit*>("edtetq_impressora_nome")->text(), porta);
            auto* qtde = e.findChild<QLineEdit*>("edtqtde");
            EXPECT_EQ(qtde->text(), "3");
            QTest::keyClick(qtde, Qt::Key_Return);
        });
        QTest::keyClick(b.grade(), Qt::Key_F3);
        espera();
        QTest::keyClick(b.grade(), Qt::Key_Escape);
    });
    tela.findChild<QPushButton*>("btbusca")->click();
    espera();
    ASSERT_EQ(telas, 1) << alertas.textos.join("\n").toStdString();
    const QByteArray esperado("\x02L\r\r\n\x02m\r\r\nH10\r\nD11\r\nH10\r\nD11\r\r\n"
                              "121100000000000CAFE TORRADO 500G\r\r\nQ0003\r\r\nE\r\r\n\x02Q\r\r\n");
    EXPECT_EQ(impressora.recebido(), esperado) << alertas.textos.join("\n").toStdString();
    QFile etq(QDir(work.path()).filePath("etq.txt"));
    ASSERT_TRUE(etq.open(QIODevice::ReadOnly));
    EXPECT_EQ(etq.readAll(), esperado);
}

}  // namespace
