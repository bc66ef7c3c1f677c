// The sale-data, discount and finished-sale screens driven with keys.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "closing/ui/tfrmdadosvenda.h"
#include "closing/ui/tfrmdetalhes.h"
#include "closing/ui/tfrmfimvenda.h"
#include "closing/ui/tfrmlistacadastro.h"
#include "data/schemabuilder.h"
#include "data/schemacatalog.h"
#include "printing/fixture.h"
#include "sale/vendaatual.h"
#include "screens/dialogos.h"
#include "support/ambienteteste.h"
#include "support/scriptedprompt.h"
#include "support/testdb.h"

using namespace balcora;
using namespace balcora::closing;
using balcora::testsupport::QuandoAbrir;

namespace {

// Compares the focused widget by object name, application-wide; empty when nothing has focus.
QString foco() {
    QWidget* w = QApplication::focusWidget();
    return w ? w->objectName() : QString();
}

// Types `texto` into the focused widget, then the key `tecla`.
void digita(const QString& texto, Qt::Key tecla = Qt::Key_Return) {
    // ASSERT inside a void helper returns only from digita; the calling test goes on.
    QWidget* w = QApplication::focusWidget();
    ASSERT_TRUE(w) << "nothing has the focus";
    if (!texto.isEmpty()) QTest::keyClicks(w, texto);
    // Focus is read again after typing, in case the typed text moved it.
    QTest::keyClick(QApplication::focusWidget(), tecla);
    QApplication::processEvents();
}

template <class T>
QString texto(T& tela, const char* nome) {
    // `template` is required because T is a dependent type.
    return tela.template findChild<QLineEdit*>(nome)->text();
}

// One catalog, two schemas: the shop's as "banco" and the terminal's local one as "dblocal".
void esquemas(data::Database& banco, data::Database& local) {
    data::applySchema(banco, data::SchemaCatalog::standard(), "banco");
    data::applySchema(local, data::SchemaCatalog::standard(), "dblocal");
}

// Showing and activating the window, then processing events, lets focus land before the test reads
// foco().
template <class T>
void mostra(T& tela) {
    tela.show();
    tela.activateWindow();
    QApplication::processEvents();
}

class TelaDadosVenda : public testsupport::BothBackends {
protected:
    void SetUp() override {
        BothBackends::SetUp();
        // A skipped backend or a failed base setup returns before db() is touched.
        if (IsSkipped() || HasFatalFailure()) return;
        esquemas(db(), local.db());
        local.db().insert("path", {{"idpdv1", "PLACA"}});
        db().insert("cliente", {{"codigo", 1}, {"nome", "CONSUMIDOR"}});
        db().insert("cliente", {{"codigo", 7}, {"nome", "JOANA SILVA"}, {"endereco", "RUA A"},
                                {"numero", "12"}, {"bairro", "CENTRO"}, {"cidade", "PELOTAS"},
                                {"uf", "RS"}, {"fone", "5332221000"}});
        db().insert("funcion", {{"codigo", 4}, {"nome", "BETO VENDAS"}});
        db().insert("funcion", {{"codigo", 2}, {"nome", "ANA CAIXA"}});
        // The sale is built over the local and the shop database with the scripted prompt, so
        // every alert must be announced with esperaAlerta.
        venda = std::make_unique<sale::VendaAtual>(local.db(), db(), prompt, op, sale::ConfigVenda{}, amb);
        PesquisasDadosVenda p;
        // The employee lookup opens the real list screen, which the test drives with QuandoAbrir.
        p.funcionarios = [this] { return Tfrmlistacadastro::funcionario(db(), nullptr); };
        logica = std::make_unique<DadosVenda>(*venda, Consumidor{1, "CONSUMIDOR"}, p);
        tela = std::make_unique<Tfrmdadosvenda>(*logica);
        mostra(*tela);
    }
    // Destroyed in dependency order: the screen before the logic it uses, the logic before the
    // sale, and all of them before the base closes the databases.
    void TearDown() override {
        tela.reset();
        logica.reset();
        venda.reset();
        BothBackends::TearDown();
    }
    // The local database is always SQLite; only db() follows the backend parameter.
    testsupport::ScratchDatabase local{data::Backend::SQLite};
    testsupport::ScriptedPrompt prompt;
    data::Operador op;
    testsupport::AmbienteTeste amb;
    std::unique_ptr<sale::VendaAtual> venda;
    std::unique_ptr<DadosVenda> logica;
    std::unique_ptr<Tfrmdadosvenda> tela;
};

TEST_P(TelaDadosVenda, ACustomerByItsCodeThenOk) {
    EXPECT_EQ(foco(), "edtcodigo");
    EXPECT_EQ(tela->findChild<QLabel*>("titulo")->text(), "Dados para encerramento de venda");
    EXPECT_FALSE(tela->findChild<QPushButton*>("btsalvar")->isVisible());
    // Typing 7 and Enter looks up the customer and moves focus to OK.
    digita("7");
    EXPECT_EQ(texto(*tela, "edtnome"), "JOANA SILVA");
    EXPECT_EQ(foco(), "btok");
    // F7 copies the address; F5 goes to the first identification field,
    // where typing is upper case.
    digita("", Qt::Key_F7);
    EXPECT_EQ(texto(*tela, "edtenderecoentrega"), "RUA A, 12 ");
    EXPECT_EQ(texto(*tela, "edtcidadeentrega"), "PELOTAS RS");
    digita("", Qt::Key_F5);
    EXPECT_EQ(foco(), "edtid1");
    // Lowercase input comes out as "ABC1D23"; Down moves to the next identification field.
    digita("abc1d23", Qt::Key_Down);
    EXPECT_EQ(foco(), "edtid2");
    EXPECT_EQ(texto(*tela, "edtid1"), "ABC1D23");
    digita("", Qt::Key_Up);
    EXPECT_EQ(foco(), "edtid1");
    // The employee list: Enter on the empty seller code, the first by name.
    digita("", Qt::Key_F6);
    // Registered before the Enter that opens the list. By name, ANA CAIXA (2) sorts before BETO
    // VENDAS (4), so Enter on the first row makes 2 the seller.
    QuandoAbrir<Tfrmlistacadastro> lista([](Tfrmlistacadastro& d) {
        QTest::keyClick(d.findChild<QTableView*>("gridlista"), Qt::Key_Return);
    });
    digita("");
    EXPECT_EQ(lista.vezes(), 1);
    EXPECT_EQ(texto(*tela, "edtnomefunc"), "ANA CAIXA");
    tela->findChild<QPushButton*>("btok")->click();
    EXPECT_EQ(tela->result(), QDialog::Accepted);
    EXPECT_EQ(venda->Venda_Codigo_Cliente, 7);
    EXPECT_EQ(venda->Venda_ID1, "ABC1D23");
    EXPECT_EQ(venda->Venda_Vendedor_Codigo, 2);
    EXPECT_EQ(venda->enderecoentrega, "RUA A, 12");
}

TEST_P(TelaDadosVenda, TheConsumerAndAnInvalidCpf) {
    EXPECT_TRUE(texto(*tela, "edtcodigo").isEmpty());
    // F8 goes straight to the name, for a buyer without a customer code.
    digita("", Qt::Key_F8);
    EXPECT_EQ(foco(), "edtnome");
    digita("pedro", Qt::Key_Down);
    EXPECT_EQ(foco(), "edtcnpj");
    // The alert is announced before the click that raises it, because the scripted prompt checks
    // alerts in order.
    prompt.esperaAlerta("O CPF / CNPJ informado não é válido !");
    // Check digits that do not match: OK keeps the dialog open and puts focus back on the CPF
    // field.
    tela->findChild<QLineEdit*>("edtcnpj")->setText("123.456.789-00");
    tela->findChild<QPushButton*>("btok")->click();
    QApplication::processEvents();
    EXPECT_EQ(foco(), "edtcnpj");
    EXPECT_TRUE(tela->isVisible());

    prompt.esperaAlerta("Selecione um cliente ou crie o cadastro !");
    // A valid CPF without a registered customer: the name is kept in upper case as the NF-e
    // recipient, the customer stays at 1, and focus goes to the code field.
    tela->findChild<QLineEdit*>("edtcnpj")->setText("529.982.247-25");
    tela->findChild<QPushButton*>("btok")->click();
    QApplication::processEvents();
    EXPECT_EQ(foco(), "edtcodigo");
    EXPECT_EQ(venda->terminal_NFe_Destinatario.nome, "PEDRO");
    EXPECT_EQ(venda->Venda_Codigo_Cliente, 1);
    // Esc rejects the dialog, leaving the sale as it is.
    digita("", Qt::Key_Escape);
    EXPECT_EQ(tela->result(), QDialog::Rejected);
}

// The shop's database failing under a key is told; the dialog stays and the
// same key works once the database is back.
TEST_P(TelaDadosVenda, ADatabaseFailureIsToldAndTheDialogStays) {
    // Renaming the table makes the lookup fail without losing rows; renaming it back restores it.
    db().exec("ALTER TABLE cliente RENAME TO cliente_fora");
    prompt.esperaAlerta("Não foi possível concluir a operação !");
    digita("7");
    EXPECT_TRUE(tela->isVisible());
    db().exec("ALTER TABLE cliente_fora RENAME TO cliente");
    // Focus goes back to the code field, which still holds 7, so an Enter with no typing repeats
    // the lookup.
    tela->findChild<QLineEdit*>("edtcodigo")->setFocus();
    digita("");
    EXPECT_EQ(texto(*tela, "edtnome"), "JOANA SILVA");
}

// Instantiates the fixture's tests once for each backend.
BALCORA_ON_BOTH_BACKENDS(TelaDadosVenda);

TEST(TelaDescontos, PercentageNetAndEsc) {
    // A gross of 100: 10 percent gives a discount of 10,00 and a net of 90,00; typing a net of 95
    // gives back a discount of 5,00, which is also 5 percent.
    Tfrmdetalhes d(100, 0, 0);
    mostra(d);
    EXPECT_EQ(d.windowTitle(), "Descontos");
    EXPECT_EQ(foco(), "edtdesconto");
    EXPECT_EQ(texto(d, "edtbruto"), "100,00");
    // Selecting everything first makes the typed value replace the field instead of adding to it.
    d.findChild<QLineEdit*>("edtdesconto")->selectAll();
    digita("10");
    EXPECT_EQ(foco(), "edtvldesconto");
    EXPECT_EQ(texto(d, "edtvldesconto"), "10,00");
    EXPECT_EQ(texto(d, "edtliquido"), "90,00");
    digita("", Qt::Key_Down);
    EXPECT_EQ(foco(), "edtliquido");
    d.findChild<QLineEdit*>("edtliquido")->selectAll();
    digita("95", Qt::Key_Up);
    EXPECT_EQ(texto(d, "edtvldesconto"), "5,00");
    EXPECT_EQ(texto(d, "edtdesconto"), "5,00");
    digita("", Qt::Key_Down);
    digita("");
    ASSERT_TRUE(d.resultado().has_value());
    // Compared in cents: 95,00 × 100 rounds to 9500, avoiding a floating-point comparison.
    EXPECT_EQ(qRound64(d.resultado()->liquido * 100), 9500);
    EXPECT_EQ(d.result(), QDialog::Accepted);

    // Esc on an untouched dialog leaves no result.
    Tfrmdetalhes esc(0, 0, 0);
    mostra(esc);
    digita("", Qt::Key_Escape);
    EXPECT_FALSE(esc.resultado().has_value());
}

class TelaFimVenda : public testsupport::BothBackends {
protected:
    void SetUp() override {
        BothBackends::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        esquemas(db(), local.db());
        testprinting::insereModelo(local.db(), 1, 40);
        testprinting::insereConfiguracao(local.db(), "BALCAO80", 1);
        // With automatic printing on, opening the finished-sale screen prints the receipt by
        // itself.
        local.db().exec("update path set WQ_Imprimir_Cupom_Automatico=?", {true});
        testprinting::insereLoja(db());
        // A recorded sale paid 50 in cash, which is what the screen's keys print.
        testprinting::insereVenda(db(), 0.0, {{"DINHEIRO", 0, 50.0}});
        imp = std::make_unique<printing::Impressao>(local.db(), db(), prompt, saida);
    }
    // Counts print jobs instead of sending them and returns a default ResultadoEnvio.
    struct Saida : printing::SaidaImpressora {
        int jobs = 0;
        printing::ResultadoEnvio envia(const QString&, const QString&, const QByteArray&) override {
            ++jobs;
            return {};
        }
    };
    testsupport::ScratchDatabase local{data::Backend::SQLite};
    testsupport::ScriptedPrompt prompt;
    testsupport::AmbienteTeste amb;
    Saida saida;
    std::unique_ptr<printing::Impressao> imp;
};

TEST_P(TelaFimVenda, PrintsOnOpeningThenKeysRunTheDocuments) {
    FimVenda logica(db(), prompt, *imp, 42, true, "CAIXA07", ConfigFimVenda::doPath(local.db()), amb);
    // The third value, 20, is what edttroco shows as 20,00.
    Tfrmfimvenda tela(logica, {30, 50, 20});
    EXPECT_EQ(tela.windowTitle(), "Venda finalizada");
    // Not visible even relative to the screen before it is shown; once opened, focus is on it.
    EXPECT_FALSE(tela.findChild<QPushButton*>("btfim")->isVisibleTo(&tela));
    mostra(tela);
    QApplication::processEvents();
    EXPECT_EQ(saida.jobs, 1);  // the receipt, automatically
    EXPECT_EQ(tela.findChild<QLabel*>("titulo")->text(), "RECEITA REALIZADA");
    EXPECT_EQ(texto(tela, "edttroco"), "20,00");
    EXPECT_EQ(foco(), "btfim");
    EXPECT_EQ(tela.findChild<QPushButton*>("btretirada")->text(), "Q - Ticket retirada");

    // R prints a second job and leaves the screen open.
    digita("", Qt::Key_R);  // without discounts; the screen stays
    EXPECT_EQ(saida.jobs, 2);
    EXPECT_TRUE(tela.isVisible());
    // M with no NF-e issued only raises this alert; the job count stays at 2.
    prompt.esperaAlerta("Não é possível enviar email sem a emissão da NFe !!");
    QTest::keyClicks(QApplication::focusWidget(), "m");
    // O prints two jobs, 2 + 2 = 4, and closes the screen.
    digita("", Qt::Key_O);  // the pick-up ticket (two jobs) closes it
    EXPECT_EQ(saida.jobs, 4);
    EXPECT_FALSE(tela.isVisible());

    // The second screen prints nothing on opening (jobs stay at 4), hides the payment panel, and
    // closes on Enter.
    FimVenda historico(db(), prompt, *imp, 42, false, "CAIXA07", ConfigFimVenda::doPath(local.db()), amb);
    Tfrmfimvenda outra(historico, {30, 30, 0, false});
    mostra(outra);
    QApplication::processEvents();
    EXPECT_EQ(saida.jobs, 4);
    EXPECT_FALSE(outra.findChild<QWidget*>("pn_pagamento")->isVisible());
    digita("");
    EXPECT_FALSE(outra.isVisible());
}

TEST_P(TelaFimVenda, ADatabaseFailureUnderAKeyIsToldAndTheScreenStays) {
    // Automatic printing off, so the only job counted is the one from the successful E.
    local.db().exec("update path set WQ_Imprimir_Cupom_Automatico=?", {false});
    FimVenda logica(db(), prompt, *imp, 42, true, "CAIXA07", ConfigFimVenda::doPath(local.db()), amb);
    Tfrmfimvenda tela(logica, {30, 50, 20});
    mostra(tela);
    QApplication::processEvents();
    // Renaming cupom makes E's query fail; the alert is announced first and the screen must stay
    // open.
    db().exec("ALTER TABLE cupom RENAME TO cupom_fora");
    prompt.esperaAlerta("Não foi possível concluir a operação !");
    digita("", Qt::Key_E);
    EXPECT_TRUE(tela.isVisible());
    db().exec("ALTER TABLE cupom_fora RENAME TO cupom");
    digita("", Qt::Key_E);
    // The failed E printed nothing, so the retry gives the only job.
    EXPECT_EQ(saida.jobs, 1);
}

// The NFC-e's outcome is shown in the logic's words; leaving a card sale
// without a note asks first, whichever way the operator leaves.
TEST_P(TelaFimVenda, TheNoteOutcomeIsShownAndACardSaleWithoutOneAsksBeforeLeaving) {
    local.db().exec("update path set WQ_Imprimir_Cupom_Automatico=?", {false});
    // Turns sale 42's payment into a card payment, which is what makes leaving without a note ask
    // first.
    db().exec("update cupom2 set forma=?, evento=? where numero=42", {"CARTAO", 2});
    FimVenda logica(db(), prompt, *imp, 42, true, "CAIXA07", ConfigFimVenda::doPath(local.db()), amb);
    const QString recusa = QString::fromUtf8("NFC-e recusada pela SEFAZ - 215 Rejeição: Falha no schema XML");
    // Replaces the NFC-e call with a refusal, so the label shows exactly the logic's text.
    logica.emiteNfce = [&](int, bool) { return ResultadoNfce{false, recusa}; };
    Tfrmfimvenda tela(logica, {30, 50, 20});
    mostra(tela);
    QApplication::processEvents();
    auto* lbnfce = tela.findChild<QLabel*>("lbnfce");
    ASSERT_TRUE(lbnfce);
    EXPECT_FALSE(lbnfce->isVisible());

    digita("", Qt::Key_N);
    EXPECT_TRUE(lbnfce->isVisible());
    EXPECT_EQ(lbnfce->text(), recusa);

    // Answering no to the Esc alert keeps the screen; answering yes to the close-button alert lets
    // it close.
    prompt.esperaAlerta("Venda com cartão sem NFC-e emitida !", false);
    digita("", Qt::Key_Escape);
    EXPECT_TRUE(tela.isVisible());
    prompt.esperaAlerta("Sair sem emitir a NFCe ?", true);
    tela.close();  // the window's own close button asks too
    EXPECT_FALSE(tela.isVisible());
}

BALCORA_ON_BOTH_BACKENDS(TelaFimVenda);

}  // namespace
