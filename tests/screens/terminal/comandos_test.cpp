// Every command of the sale screen, as the running terminal wires it: each
// toolbar button is enabled and leads somewhere, each entry of the
// utilities menu works, each hook the screen calls out through is set
// (F12's `escolheVendedor` may stay unset: the screen has its own list).
// Whatever screen a command opens is closed at once (Esc); what the test
// looks for is the terminal saying a command is missing.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/terminal.h"
#include "cash/ui/tfrmfiscal.h"
#include "screens/alertas.h"
#include "screens/dialogos.h"
#include "screens/terminalteste.h"
#include "ui/tfrmalerta.h"

using namespace balcora;

namespace {

// What the terminal says of a command that is not there.
const char* const kAusente[] = {"ainda não está disponível", "não está configurado neste terminal"};

// Closes every dialog that opens (but the alerts, answered by Alertas, and
// the utilities menu, walked by its test), noting its class.
struct FechaTelas {
    QStringList abertas;
    QTimer timer;
    FechaTelas() {
        timer.setInterval(1);
        QObject::connect(&timer, &QTimer::timeout, &timer, [this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* d = qobject_cast<QDialog*>(w);
                if (!d || !d->isVisible() || qobject_cast<ui::Tfrmalerta*>(d) || qobject_cast<cash::ui::Tfrmfiscal*>(d))
                    continue;
                abertas << d->metaObject()->className();
                d->reject();
            }
        });
        timer.start();
    }
};

class Comandos : public ::testing::Test {
protected:
    void SetUp() override {
        auto banco = testsupport::preparaTerminal(work_.path());
        banco->insert("produtos", {{"codigo", 1}, {"ref", "CAFE01"}, {"descricao", "CAFE TORRADO 500G"},
                                   {"un", "UN"}, {"venda", 4.0}, {"qtde", 10.0}});
    }
    static void espera() {
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    }
    static QString ausente(const QStringList& textos) {
        for (const QString& t : textos)
            for (const char* a : kAusente)
                if (t.contains(QString::fromUtf8(a))) return t;
        return {};
    }
    QTemporaryDir work_;
};

TEST_F(Comandos, EveryHookOfTheSaleScreenIsSet) {
    testsupport::Alertas alertas;
    app::Terminal t(work_.path());
    sale::Tfrmprinc& tela = t.tela();
    const std::pair<const char*, bool> ganchos[] = {
        {"abreGaveta", bool(tela.abreGaveta)},
        {"finaliza", bool(tela.finaliza)},
        {"devolucoes", bool(tela.devolucoes)},
        {"abreDados", bool(tela.abreDados)},
        {"abreBalanca", bool(tela.abreBalanca)},
        {"abreSangria", bool(tela.abreSangria)},
        {"abreUtilitarios", bool(tela.abreUtilitarios)},
        {"abreTroca", bool(tela.abreTroca)},
        {"abreDevolucaoCompra", bool(tela.abreDevolucaoCompra)},
        {"historicoProdutoCliente", bool(tela.historicoProdutoCliente)},
        {"abreConvenio", bool(tela.abreConvenio)},
        {"abreHistorico", bool(tela.abreHistorico)},
        {"vendaLimpa", bool(tela.vendaLimpa)},
        {"abrePreVendas", bool(tela.abrePreVendas)},
        {"abreOrcamentos", bool(tela.abreOrcamentos)},
        {"abreConferencia", bool(tela.abreConferencia)},
        {"reabrePreVenda", bool(tela.reabrePreVenda)},
    };
    for (const auto& [nome, ligado] : ganchos) EXPECT_TRUE(ligado) << nome;
    for (const char* b : {"btvencimentos1", "btvencimentos2"}) {
        auto* botao = tela.findChild<QPushButton*>(b);
        ASSERT_TRUE(botao) << b;
        EXPECT_TRUE(botao->isEnabled()) << b;
    }
}

TEST_F(Comandos, EveryToolbarButtonLeadsSomewhere) {
    testsupport::Alertas alertas;
    app::Terminal t(work_.path());
    sale::Tfrmprinc& tela = t.tela();
    tela.show();
    espera();
    FechaTelas fecha;
    int botoes = 0;
    for (QAction* a : tela.findChildren<QAction*>()) {
        if (!a->objectName().startsWith("comando")) continue;
        ++botoes;
        EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
        if (!a->isEnabled()) continue;
        const qsizetype antes = alertas.textos.size();
        a->trigger();
        espera();
        const QString falta = ausente(alertas.textos.mid(antes));
        EXPECT_TRUE(falta.isEmpty()) << a->text().toStdString() << ": " << falta.toStdString();
        ASSERT_TRUE(tela.isVisible()) << a->text().toStdString() << " ended the terminal";
    }
    EXPECT_GT(botoes, 0);
}

TEST_F(Comandos, EveryEntryOfTheUtilitiesMenuWorks) {
    testsupport::Alertas alertas;
    app::Terminal t(work_.path());
    sale::Tfrmprinc& tela = t.tela();
    tela.show();
    espera();
    auto* codigo = tela.findChild<QLineEdit*>("edtref");
    ASSERT_TRUE(codigo);
    FechaTelas fecha;
    // 'J' (the summary and the shift's closing) ends the terminal when
    // confirmed; Alertas answers no, so it stays.
    for (const QChar tecla : QStringLiteral("DFGJLNOPQS1E")) {
        bool entrou = false;
        QString falta;
        QTimer menu;
        menu.setInterval(1);
        QObject::connect(&menu, &QTimer::timeout, &menu, [&] {
            auto* m = testsupport::aberto<cash::ui::Tfrmfiscal>();
            if (!m) return;
            menu.stop();
            entrou = true;
            QPushButton* b = m->entrada(tecla);
            EXPECT_TRUE(b && b->isEnabled()) << QString(tecla).toStdString();
            const qsizetype antes = alertas.textos.size();
            if (b && b->isEnabled()) b->click();
            espera();
            falta = ausente(alertas.textos.mid(antes));
            if (m->isVisible()) m->reject();
        });
        menu.start();
        codigo->setFocus();
        QTest::keyClick(codigo, Qt::Key_F11);
        espera();
        EXPECT_TRUE(entrou) << QString(tecla).toStdString();
        EXPECT_TRUE(falta.isEmpty()) << QString(tecla).toStdString() << ": " << falta.toStdString();
        ASSERT_TRUE(tela.isVisible()) << QString(tecla).toStdString() << " ended the terminal";
    }
}

}  // namespace
