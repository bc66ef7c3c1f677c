// The weighing screen: a scale on a pseudo-terminal sells a stable weight by
// itself while the screen keeps running its event loop; a silent scale
// leaves the weight to be typed.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include "devices/balancasimulada.h"
#include "devices/ui/tfrmbalanca.h"
#include "sale/vendafixture.h"

namespace balcora::devicestest {
namespace {

class Tfrmbalanca_ : public saletest::VendaFixture {
protected:
    void SetUp() override {
        VendaFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        queijo = produto({.ref = "QUEIJO", .descricao = "QUEIJO MINAS", .venda = 39.90});
    }
    devices::ConfigBalanca porta(const QString& nome) {
        devices::ConfigBalanca c;
        c.modelo = 2;  // Toledo
        c.porta = nome;
        c.intervalo = 1;
        return c;
    }
    // Runs the screen until it closes; a screen that never closes is
    // cancelled after a generous guard so the test fails instead of hanging.
    void executa(devices::ui::Tfrmbalanca& tela, const std::function<void()>& depois = {}) {
        if (depois) QTimer::singleShot(0, &tela, depois);
        QTimer::singleShot(60000, &tela, [&tela] { tela.reject(); });
        tela.exec();
    }
    int queijo = 0;
};

TEST_P(Tfrmbalanca_, PesoEstavelVendeSozinho) {
    BalancaSimulada balanca;
    ASSERT_TRUE(balanca.pronta());
    balanca.responde(QByteArray(1, 0x02) + "IIIII" + QByteArray(1, 0x03));
    for (int i = 0; i < 5; ++i) balanca.responde(QByteArray(1, 0x02) + "00350" + QByteArray(1, 0x03));
    devices::Pesagem pesagem(*venda, *localiza, telas);
    pesagem.defineProduto(*localiza->buscaprodutocodigo(queijo));
    devices::ui::Tfrmbalanca tela(pesagem, prompt, [&] { return porta(balanca.porta()); });
    executa(tela);
    EXPECT_TRUE(tela.confirmar);
    const auto linhas = linhasVenda();
    ASSERT_EQ(linhas.size(), 1u);
    EXPECT_EQ(milesimos(linhas[0]["qtde"]), 350);
    EXPECT_EQ(linhas[0]["codigo"].toInt(), queijo);
}

TEST_P(Tfrmbalanca_, BalancaMudaDeixaDigitarOPeso) {
    devices::Pesagem pesagem(*venda, *localiza, telas);
    devices::ui::Tfrmbalanca tela(pesagem, prompt, [&] { return porta("/dev/balanca-que-nao-existe"); });
    prompt.esperaAlerta("A balança de checkout não está respondendo !");
    executa(tela, [&] {
        // After the activation's alert: the product, then the weight typed
        // with a point, which is the decimal comma here.
        QTimer::singleShot(0, &tela, [&] {
            auto* ref = tela.findChild<QLineEdit*>("edtref");
            auto* qtde = tela.findChild<QLineEdit*>("edtqtde");
            QTest::keyClicks(ref, "queijo");
            QTest::keyClick(ref, Qt::Key_Return);
            qtde->setFocus();
            qtde->clear();
            QTest::keyClicks(qtde, "0.5");
            EXPECT_EQ(qtde->text(), "0,5");
            EXPECT_EQ(tela.findChild<QLineEdit*>("edttotal")->text(), "19,950");
            QTest::keyClick(qtde, Qt::Key_Return);
            QTest::keyClick(tela.findChild<QWidget*>("btok"), Qt::Key_Return);
        });
    });
    EXPECT_TRUE(tela.confirmar);
    const auto linhas = linhasVenda();
    ASSERT_EQ(linhas.size(), 1u);
    EXPECT_EQ(milesimos(linhas[0]["qtde"]), 500);
    EXPECT_EQ(centavos(linhas[0]["liquido"]), 1995);
}

BALCORA_ON_BOTH_BACKENDS(Tfrmbalanca_);

}  // namespace
}  // namespace balcora::devicestest
