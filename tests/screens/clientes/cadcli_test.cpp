// The customer register opened from the customer search ("INS - Novo",
// "F2 - Alterar") and driven with keys: the document's and registration's
// checks on leaving their fields, the CEP and city look-ups, the save of a
// new customer (which stays on its contacts) and of a change (which
// closes), on both backends.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include "customers/ui/listasclientes.h"
#include "customers/ui/tfrmcadcli.h"
#include "sale/ui/tfrmbuscacli.h"
#include "screens/produtos/produtos.h"
#include "support/ambienteteste.h"

using namespace balcora;
using customers::Tfrmcadcli;
using testsupport::enquantoAberto;

namespace {

// Each character goes through its own QTest::keyClicks call, so the field's key handling sees it
// as a separate key press, as it would from an operator.
void digita(QWidget* w, const QString& texto) {
    for (QChar c : texto) QTest::keyClicks(w, QString(c));
}

// The register in front, so that leaving a field is leaving it.
void ativa(QWidget& t) {
    t.activateWindow();
    // EXPECT rather than ASSERT: if the window never becomes active, the failure is reported and
    // the test carries on.
    EXPECT_TRUE(QTest::qWaitForWindowActive(&t));
}

// Seeds the consumer (1) and customer 5 with a CPF, two cities and employee 1. It replaces the CEP
// look-up and the back-office sender with recorders, so the tests can check both what the register
// asked for and what it sent.
class Cadastro : public testsupport::ProdutosFixture {
  protected:
    void SetUp() override {
        ProdutosFixture::SetUp();
        // If the base set-up skipped or failed fatally, nothing is seeded.
        if (IsSkipped() || HasFatalFailure()) return;
        db().insert("cliente", {{"codigo", 1}, {"nome", "CONSUMIDOR"}});
        db().insert("cliente", {{"codigo", 5}, {"nome", "JOANA SILVA"}, {"cnpj", "529.982.247-25"}});
        db().insert("cidades", {{"id", "4314902"}, {"uf", "RS"}, {"cidade", "PORTO ALEGRE"}});
        db().insert("cidades", {{"id", "3550308"}, {"uf", "SP"}, {"cidade", "SAO PAULO"}});
        db().insert("funcion", {{"codigo", 1}, {"nome", "ANA CAIXA"}});
        // Employee 1 is the operator set below. Access 200 is what the search asks for before it
        // opens the register (see ChangingNeedsAccess200AndNeverTheConsumer).
        db().insert("acessos", {{"codigo", 1}, {"acesso", 200}});
        // With the counter at 60, the first customer saved in these tests is expected to get code
        // 61.
        db().exec("UPDATE sistema SET CLI_Numero_sequencial = 60");
        operador_.Venda_Atendente_Codigo = 1;
        // Records each query as "cep/uf" and returns the same mixed-case address whatever is
        // asked. The register is expected to store it upper-cased.
        telas_.consultacep = [this](const QString& cep, const QString& uf) {
            ceps_ << cep + "/" + uf;
            link::TEndereco e;
            e.definido = true;
            e.cep = "90010-000";
            e.logradouro = "Rua dos Andradas";
            e.bairro = "Centro Histórico";
            e.cidade = "Porto Alegre";
            e.uf = "RS";
            return e;
        };
        // Only the name is recorded. The change test expects nothing here, because its customer
        // has no document.
        telas_.ligacao.cadastraparticipante = [this](const link::TCadastro_cliente& c) { enviados_ << c.nome; };
    }

    // The customer search on `atual`, with the register behind its keys.
    void busca(int atual, const std::function<void(sale::Tfrmbuscacli&, QTableView*)>& acao) {
        sale::ConfiguracaoBuscaCli cfg{pasta()};
        // Code 0 opens the register empty, for a new customer. Any other code opens that customer
        // for a change.
        const auto abre = [this](int codigo) {
            return Tfrmcadcli::abre(db(), prompt_, operador_, relogio_, telas_, codigo, nullptr);
        };
        // "Novo" passes on what the register returns. "Altera" discards it.
        cfg.ganchos.novo = [abre] { return abre(0); };
        cfg.ganchos.altera = [abre](int codigo) { abre(codigo); };
        sale::TelasClienteQt telas(db(), prompt_, operador_, cfg, nullptr);
        // The first callable opens the search, and the second receives the dialog once it is open.
        // busca returns only after the search has closed.
        enquantoAberto<sale::Tfrmbuscacli>([&] { telas.buscacliente(atual); },
                                           [&](sale::Tfrmbuscacli& t) { acao(t, t.findChild<QTableView*>("gridclientes")); });
    }

    data::Operador operador_;
    // The fixed clock is why a new customer's registration date reads 20/12/2024.
    testsupport::AmbienteTeste relogio_{QDateTime(QDate(2024, 12, 20), QTime(9, 0))};
    customers::TelasCadastro telas_;
    QStringList ceps_, enviados_;
};

TEST_P(Cadastro, ANewCustomerIsCheckedFilledAndSaved) {
    // Insert on the grid opens the register for a new customer, whatever row is current.
    busca(5, [&](sale::Tfrmbuscacli&, QTableView* g) {
        enquantoAberto<Tfrmcadcli>([&] { QTest::keyClick(g, Qt::Key_Insert); }, [&](Tfrmcadcli& t) {
            ativa(t);
            EXPECT_EQ(t.windowTitle(), "Cadastro de Cliente / Fornecedor");
            QLineEdit* procura = t.campo("edtprocuracnpj");
            EXPECT_TRUE(procura->hasFocus());
            EXPECT_EQ(t.campo("edtdatacadastro")->text(), "20/12/2024");

            // A document of no one: only the document is filled; the name next.
            digita(procura, "11222333000181");
            QTest::keyClick(procura, Qt::Key_Return);
            // The 14 typed digits come back masked as a CNPJ (2.3.3/4-2). The test expects edtcnpj
            // to get this value and the focus to move to the name.
            EXPECT_EQ(t.campo("edtcnpj")->text(), "11.222.333/0001-81");
            QLineEdit* nome = t.campo("edtnome");
            EXPECT_TRUE(nome->hasFocus());
            digita(nome, "ferragem \"sul\"");
            EXPECT_EQ(nome->text(), "FERRAGEM SUL");  // upper case, the double quote swallowed
            QTest::keyClick(nome, Qt::Key_F3);  // toggles the credit block from any field
            EXPECT_TRUE(t.findChild<QCheckBox*>("cbbloqueio")->isChecked());

            // A registration that is not RS's is cleared on leaving.
            QLineEdit* uf = t.campo("edtuf");
            // setText sends no key events, so the UF is RS without that field's own checks
            // running.
            uf->setText("RS");
            QLineEdit* ie = t.campo("edtie");
            ie->setFocus();
            // 2243658791 differs from the accepted 2243658792 only in its last digit. The alert
            // must be announced before the Enter that triggers it.
            digita(ie, "2243658791");
            prompt_.esperaAlerta("Inscrição estadual inválida para a UF !");
            QTest::keyClick(ie, Qt::Key_Return);
            EXPECT_TRUE(ie->text().isEmpty());
            ie->setFocus();
            digita(ie, "2243658792");
            QTest::keyClick(ie, Qt::Key_Return);
            // Accepted, and shown masked as 3/7 digits.
            EXPECT_EQ(ie->text(), "224/3658792");

            // The CEP brings the address; the city by name brings its UF.
            QLineEdit* cep = t.campo("edtcep");
            // After the registration is accepted, the focus has moved on to the CEP by itself.
            EXPECT_TRUE(cep->hasFocus());
            digita(cep, "90010000");
            QTest::keyClick(cep, Qt::Key_Return);
            // The look-up got the digits as typed, without a mask, together with the UF field's
            // value RS.
            EXPECT_EQ(ceps_, QStringList{"90010000/RS"});
            EXPECT_EQ(t.campo("edtendereco")->text(), "RUA DOS ANDRADAS");
            EXPECT_EQ(t.campo("edtbairro")->text(), QString::fromUtf8("CENTRO HISTÓRICO"));
            QLineEdit* cidade = t.campo("edtcidade");
            // Enter on a city name is expected to find the city in "cidades" and set the UF from
            // that row. SP replaces the RS that came from the CEP.
            cidade->setText("SAO PAULO");
            cidade->setFocus();
            QTest::keyClick(cidade, Qt::Key_Return);
            EXPECT_EQ(uf->text(), "SP");
            EXPECT_TRUE(t.campo("edtcnpj")->hasFocus());

            QLineEdit* email = t.campo("edtemail");
            email->setFocus();
            digita(email, "Compras@Sul.com");
            QTest::keyClick(email, Qt::Key_Return);
            // The address typed in edtemail is expected to reach edtemailnfe in lower case, and
            // the saved row's email_financeiro as well.
            EXPECT_EQ(t.campo("edtemailnfe")->text(), "compras@sul.com");

            QTest::mouseClick(t.findChild<QPushButton*>("btsalvar"), Qt::LeftButton);
            EXPECT_TRUE(t.isVisible());  // a new customer stays, on its contacts
            // 60 from the counter plus one.
            EXPECT_EQ(t.campo("edtcodigo")->text(), "61");
            EXPECT_EQ(t.findChild<QTabWidget*>("pgcadastro")->currentIndex(), 2);
        });
    });
    // Read after both dialogs have closed. The UF is SP from the city look-up, the block comes
    // from F3, and the name was sent because the customer has a document.
    const auto r = db().selectOne("SELECT * FROM cliente WHERE codigo = 61");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->value("nome").toString(), "FERRAGEM SUL");
    EXPECT_EQ(r->value("ie").toString(), "224/3658792");
    EXPECT_EQ(r->value("uf").toString(), "SP");
    EXPECT_EQ(r->value("email_financeiro").toString(), "compras@sul.com");
    EXPECT_TRUE(r->value("bloqueio").toBool());
    EXPECT_EQ(enviados_, QStringList{"FERRAGEM SUL"});
}

TEST_P(Cadastro, AChangeClosesAndAWrongDocumentIsCleared) {
    busca(5, [&](sale::Tfrmbuscacli& s, QTableView* g) {
        // F2 opens the current row, customer 5, for a change.
        enquantoAberto<Tfrmcadcli>([&] { QTest::keyClick(g, Qt::Key_F2); }, [&](Tfrmcadcli& t) {
            ativa(t);
            QLineEdit* nome = t.campo("edtnome");
            EXPECT_TRUE(nome->hasFocus());
            EXPECT_EQ(nome->text(), "JOANA SILVA");
            QLineEdit* cnpj = t.campo("edtcnpj");
            cnpj->setFocus();
            // Set directly, so the check runs only on the Enter that leaves the field.
            cnpj->setText("529.982.247-251");  // 12 digits
            prompt_.esperaAlerta("CNPJ / CPF inválido !!");
            QTest::keyClick(cnpj, Qt::Key_Return);
            EXPECT_TRUE(cnpj->text().isEmpty());
            nome->setFocus();
            nome->setText("JOANA SILVA SANTOS");
            QTest::mouseClick(t.findChild<QPushButton*>("btsalvar"), Qt::LeftButton);
            EXPECT_FALSE(t.isVisible());
        });
        // The search stays open after the register closes, so it is rejected here to let busca
        // return.
        s.reject();
    });
    EXPECT_EQ(db().scalar("SELECT nome FROM cliente WHERE codigo = 5").toString(), "JOANA SILVA SANTOS");
    // Still the two seeded rows: the change updated row 5 and added none.
    EXPECT_EQ(db().scalar("SELECT count(*) FROM cliente").toInt(), 2);
    EXPECT_TRUE(enviados_.isEmpty());  // no document: nothing to the back office
}

TEST_P(Cadastro, TheAddressListKeepsTheAddressOfTheCep) {
    std::optional<link::TEndereco> e;
    // escolhe lists what consultacep returned for the CEP, with an empty UF. Enter chooses the
    // current row, and Escape leaves the optional empty.
    enquantoAberto<customers::Tfrmbuscacep>(
        [&] { e = customers::Tfrmbuscacep::escolhe(prompt_, telas_.consultacep, "90010-000", "", nullptr); },
        [](customers::Tfrmbuscacep& t) {
            EXPECT_EQ(t.windowTitle(), QString::fromUtf8("Pesquisa em endereço"));
            QTest::keyClick(t.grade(), Qt::Key_Return);
        });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->logradouro, "Rua dos Andradas");
    enquantoAberto<customers::Tfrmbuscacep>(
        [&] { e = customers::Tfrmbuscacep::escolhe(prompt_, telas_.consultacep, "90010-000", "", nullptr); },
        [](customers::Tfrmbuscacep& t) { QTest::keyClick(t.grade(), Qt::Key_Escape); });
    EXPECT_FALSE(e);
}

// Instantiates every TEST_P of the fixture once per backend.
BALCORA_ON_BOTH_BACKENDS(Cadastro);

}  // namespace
