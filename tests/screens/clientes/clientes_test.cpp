// The customer search, the registers' filter dialog and the employees'
// list driven with keys, as an operator would, on both backends.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "sale/pesquisaclientes.h"
#include "sale/ui/tfrmbuscacli.h"
#include "sale/ui/tfrmfiltro.h"
#include "sale/ui/tfrmfuncionarios.h"
#include "screens/produtos/produtos.h"

using namespace balcora;
using sale::Tfrmbuscacli;
using testsupport::enquantoAberto;
using testsupport::Tentativa;

namespace {

std::vector<int> codigos(QTableView* g) {
    std::vector<int> r;
    // Reads the codes of the rows the grid's model holds, in model order. The model is expected to
    // be a busca::TabelaLinhas.
    for (const data::Row& l : qobject_cast<busca::TabelaLinhas*>(g->model())->rows()) r.push_back(l.value("codigo").toInt());
    return r;
}

int atual(QTableView* g) {
    const QModelIndex i = g->currentIndex();
    // 0 when the grid has no current index.
    return i.isValid() ? qobject_cast<busca::TabelaLinhas*>(g->model())->codigo(i.row()) : 0;
}

void digita(QWidget* w, const QString& texto) {
    // Each character is sent as a single Latin-1 key click on the widget.
    for (QChar c : texto) QTest::keyClick(w, c.toLatin1());
}

class Clientes : public testsupport::ProdutosFixture {
  protected:
    void SetUp() override {
        ProdutosFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // Three customers live in SANTOS and one in PRAIA GRANDE DE SANTOS, which the word-filter
        // and city-filter tests rely on.
        const struct {
            int codigo;
            const char *nome, *cidade, *cnpj;
        } clientes[] = {
            {1, "CONSUMIDOR", "", ""},
            {2, "JOANA SILVA", "SANTOS", "123.456.789-09"},
            {3, "PEDRO SOUZA", "SANTOS", "987.654.321-00"},
            {10, "ANA PAULA", "SANTOS", "222.333.444-05"},
            {11, "BRUNO LIMA", "PRAIA GRANDE DE SANTOS", "111.222.333-96"},
            {12, "CARLOS DIAS", "CAMPINAS", "555.666.777-88"},
        };
        for (const auto& c : clientes)
            db().insert("cliente", {{"codigo", c.codigo}, {"nome", c.nome}, {"cidade", c.cidade}, {"cnpj", c.cnpj}});
        // Only customer 2 carries the alert and block marks. The Enter test expects the notice for
        // this customer and no other.
        db().update("cliente", {{"alerta", true}, {"bloqueio", true}, {"fone", "3333-4444"}}, "codigo=?", {2});
        db().insert("funcion", {{"codigo", 1}, {"nome", "ANA CAIXA"}});
        db().insert("funcion", {{"codigo", 2}, {"nome", "BETO GERENTE"}});
        db().insert("funcion", {{"codigo", 3}, {"nome", "BIA VENDEDORA"}});
        operador_.Venda_Atendente_Codigo = 1;
    }

    // The search opened on `atual`; `acao` drives it; the customer chosen.
    int busca(int atual, const std::function<void(Tfrmbuscacli&, QTableView*)>& acao) {
        // -1 lets a caller tell a search that never returned from one that chose nothing (0).
        int escolhido = -1;
        sale::ConfiguracaoBuscaCli cfg{pasta()};
        // The hooks only record: no register or browser is opened in these tests.
        cfg.ganchos.altera = [this](int codigo) { alterados_.push_back(codigo); };
        cfg.ganchos.navega = [this](const QString& endereco) { navegados_ << endereco; };
        sale::TelasClienteQt telas(db(), prompt_, operador_, cfg, nullptr);
        enquantoAberto<Tfrmbuscacli>([&] { escolhido = telas.buscacliente(atual); },
                                     [&](Tfrmbuscacli& t) { acao(t, t.findChild<QTableView*>("gridclientes")); });
        return escolhido;
    }

    data::Operador operador_;
    std::vector<int> alterados_;
    QStringList navegados_;
};

TEST_P(Clientes, TypingLocatesANameOrFiltersByWordsAndTheOrderingsKeepTheCustomer) {
    busca(3, [&](Tfrmbuscacli& t, QTableView* g) {
        EXPECT_EQ(t.windowTitle(), "Pesquisa no Cadastro de Clientes");
        EXPECT_EQ(atual(g), 3);
        // Name order: ANA PAULA 10, BRUNO LIMA 11, CARLOS DIAS 12, CONSUMIDOR 1, JOANA SILVA 2,
        // PEDRO SOUZA 3.
        EXPECT_EQ(codigos(g), (std::vector<int>{10, 11, 12, 1, 2, 3}));  // by name
        // The document field follows the current customer, 3.
        EXPECT_EQ(t.findChild<QLineEdit*>("dbcnpj")->text(), "987.654.321-00");
        auto* edtbusca = t.findChild<QLineEdit*>("edtbusca");

        digita(g, "jo");  // a name that begins with it: located, nothing filtered
        EXPECT_EQ(edtbusca->text(), "JO");
        EXPECT_EQ(atual(g), 2);
        EXPECT_EQ(codigos(g).size(), 6u);

        QTest::keyClick(g, Qt::Key_F12);
        digita(g, "santos");  // no name: the customers with a word beginning with it
        // SANTOS and PRAIA GRANDE DE SANTOS both hold a word beginning "SANTOS". The rows stay in
        // name order: ANA PAULA, BRUNO LIMA, JOANA SILVA, PEDRO SOUZA.
        EXPECT_EQ(codigos(g), (std::vector<int>{10, 11, 2, 3}));
        QTest::keyClick(g, Qt::Key_F7);  // by code, in numeric order within the filter
        EXPECT_EQ(codigos(g), (std::vector<int>{2, 3, 10, 11}));
        EXPECT_TRUE(t.findChild<QRadioButton*>("rbcodigo")->isChecked());
        EXPECT_EQ(atual(g), 10);  // the customer the filter showed first stays current
        QTest::keyClick(g, Qt::Key_Up);
        EXPECT_EQ(atual(g), 3);
        QTest::keyClick(g, Qt::Key_F9);  // by CPF / CNPJ, on the same customer
        // Sorted by document: 111… (11), 123… (2), 222… (10), 987… (3).
        EXPECT_EQ(codigos(g), (std::vector<int>{11, 2, 10, 3}));
        EXPECT_EQ(atual(g), 3);

        // Six backspaces erase the six letters of "santos". With the text empty, the filter goes
        // and all six rows return.
        for (int i = 0; i < 6; ++i) QTest::keyClick(g, Qt::Key_Backspace);
        EXPECT_TRUE(edtbusca->text().isEmpty());
        EXPECT_EQ(codigos(g).size(), 6u);
        digita(g, "gra de");  // every word must begin a word of one column
        // GRA begins GRANDE and DE is a word of customer 11's city. No other row has a word
        // beginning with GRA.
        EXPECT_EQ(codigos(g), (std::vector<int>{11}));
        t.reject();
    });
}

TEST_P(Clientes, EnterShowsTheBlockedCustomersNoticeAndChoosesEscChoosesNothing) {
    // Announced before Enter, because only customer 2 carries the marks that bring the notice.
    prompt_.esperaAlerta("A T E N Ç Ã O");
    EXPECT_EQ(busca(2, [](Tfrmbuscacli&, QTableView* g) { QTest::keyClick(g, Qt::Key_Return); }), 2);
    // The notice's text is expected to show the block as ticked.
    EXPECT_TRUE(prompt_.mostrados().last().contains("[X] F3 - Bloquear crédito")) << prompt_.mostrados().last().toStdString();
    // A customer without the mark is chosen without a notice.
    EXPECT_EQ(busca(3, [](Tfrmbuscacli&, QTableView* g) { QTest::keyClick(g, Qt::Key_Return); }), 3);
    EXPECT_EQ(busca(3, [](Tfrmbuscacli&, QTableView* g) { QTest::keyClick(g, Qt::Key_Escape); }), 0);
    // Opened without a customer it starts on customer 1.
    EXPECT_EQ(busca(0, [](Tfrmbuscacli&, QTableView* g) { QTest::keyClick(g, Qt::Key_Return); }), 1);
}

TEST_P(Clientes, ChangingNeedsAccess200AndNeverTheConsumer) {
    db().insert("acessos", {{"codigo", 1}, {"acesso", 200}});
    // Expected for F2 on customer 1. The altera hook is not called for the consumer.
    prompt_.esperaAlerta("O consumifor não pode ser alterado !");
    busca(1, [](Tfrmbuscacli& t, QTableView* g) {
        QTest::keyClick(g, Qt::Key_F2);
        t.reject();
    });
    busca(3, [](Tfrmbuscacli& t, QTableView* g) {
        QTest::keyClick(g, Qt::Key_F2);
        t.reject();
    });
    // Only customer 3 reached the hook.
    EXPECT_EQ(alterados_, std::vector<int>{3});

    db().exec("DELETE FROM acessos");
    // Without the access row, Insert asks for the password of level 200. The script cancels it,
    // and the refusal alert follows.
    prompt_.esperaSenha(200, {Tentativa::cancela()});
    prompt_.esperaAlerta("Usuário não autorizado a realizar a a operação !");
    busca(3, [](Tfrmbuscacli& t, QTableView* g) {
        QTest::keyClick(g, Qt::Key_Insert);
        t.reject();
    });
}

// "Página" opens the customer's web page; an address of another kind (a
// local file, another program's scheme) is refused.
TEST_P(Clientes, ThePageButtonOpensOnlyWebPages) {
    const struct {
        const char* pagina;
        const char* aberto;  // nullptr: refused
    } casos[] = {
        {"www.loja.com.br", "http://www.loja.com.br"},
        {"https://loja.com.br/x", "https://loja.com.br/x"},
        {"file:///etc/passwd", nullptr},
        {"smb://servidor/pasta", nullptr},
    };
    for (const auto& c : casos) {
        db().update("cliente", {{"pagina", c.pagina}}, "codigo=?", {3});
        navegados_.clear();
        // The refusal alert is announced only for the cases that must be refused.
        if (!c.aberto) prompt_.esperaAlerta("O cliente selecionado não possui página para navegar !");
        busca(3, [](Tfrmbuscacli& t, QTableView*) {
            t.findChild<QPushButton*>("btpagina")->click();
            t.reject();
        });
        // Checks after each case that the prompts announced for it were all used.
        prompt_.verify();
        EXPECT_EQ(navegados_, c.aberto ? QStringList{c.aberto} : QStringList{}) << c.pagina;
    }
}

TEST_P(Clientes, TheFilterDialogNarrowsTheGridAndF11RemovesIt) {
    busca(3, [&](Tfrmbuscacli& t, QTableView* g) {
        // The handler runs on the next filter dialog that opens. F10 below opens it, and vezes()
        // counts the runs.
        testsupport::QuandoAbrir<sale::Tfrmfiltro> filtro([](sale::Tfrmfiltro& f) {
            EXPECT_EQ(f.windowTitle(), "Filtragem de Cadastros");
            digita(f.findChild<QLineEdit*>("edtcidade"), "sant");
            EXPECT_EQ(f.findChild<QLineEdit*>("edtcidade")->text(), "SANT");
            QTest::keyClick(f.findChild<QLineEdit*>("edtcidade"), Qt::Key_F3);  // "F3 - Não clientes"
            EXPECT_TRUE(f.findChild<QRadioButton*>("rbnaoclientes")->isChecked());
            f.findChild<QPushButton*>("btaplicar")->click();
        });
        QTest::keyClick(g, Qt::Key_F10);
        EXPECT_EQ(filtro.vezes(), 1);
        // Only cities that begin with "SANT" are kept, so customer 11 (PRAIA GRANDE DE SANTOS) is
        // excluded. The rest stay in name order: ANA PAULA, JOANA SILVA, PEDRO SOUZA.
        EXPECT_EQ(codigos(g), (std::vector<int>{10, 2, 3}));
        // The current customer, 3, survives the filter.
        EXPECT_EQ(atual(g), 3);
        QTest::keyClick(g, Qt::Key_F11);
        EXPECT_EQ(codigos(g).size(), 6u);
        t.reject();
    });
}

TEST_P(Clientes, TheSellerIsFoundByTypingItsName) {
    int escolhido = -1;
    enquantoAberto<sale::Tfrmfuncionarios>(
        [&] { escolhido = sale::Tfrmfuncionarios::escolhe(db(), prompt_, nullptr); },
        [&](sale::Tfrmfuncionarios& f) {
            EXPECT_EQ(f.windowTitle(), "Cadastro de Funcionários");
            auto* g = f.findChild<QTableView*>("gridfuncionarios");
            // Listed by name: ANA CAIXA 1, BETO GERENTE 2, BIA VENDEDORA 3.
            EXPECT_EQ(codigos(g), (std::vector<int>{1, 2, 3}));
            digita(g, "bi");
            // "BI" reaches BIA VENDEDORA.
            EXPECT_EQ(atual(g), 3);
            digita(g, "x");  // no name begins with "BIX": beep, the text stays
            EXPECT_EQ(f.procura(), "BI");
            EXPECT_EQ(prompt_.beeps(), 1);
            QTest::keyClick(g, Qt::Key_Backspace);
            // After the backspace the text is "B", and the "E" makes "BE", which reaches BETO
            // GERENTE.
            digita(g, "e");
            EXPECT_EQ(atual(g), 2);
            EXPECT_EQ(f.findChild<QLabel*>("edtprocura")->text(), "BE");
            QTest::keyClick(g, Qt::Key_Return);
        });
    EXPECT_EQ(escolhido, 2);
    enquantoAberto<sale::Tfrmfuncionarios>(
        [&] { escolhido = sale::Tfrmfuncionarios::escolhe(db(), prompt_, nullptr); },
        [](sale::Tfrmfuncionarios& f) { QTest::keyClick(f.findChild<QTableView*>("gridfuncionarios"), Qt::Key_Escape); });
    // Escape chooses nothing, so the result is 0.
    EXPECT_EQ(escolhido, 0);
}

// Names are in the order a Brazilian reads them, accents beside their
// letter (JOÃO before JORGE, ÁLVARO after ALINE), on both databases: in the
// customer search, paging along that order, and in the employees' list.
TEST_P(Clientes, NamesAreInPortugueseOrder) {
    // The tables are emptied so that only the eight names below are present.
    db().exec("DELETE FROM cliente");
    db().exec("DELETE FROM funcion");
    // Codes follow the insertion order: JORGE 1, JOÃO 2, ÁLVARO 3, JOSÉ 4, ALINE 5, JOANA 6, ÉRICA
    // 7, EDUARDO 8.
    const char* nomes[] = {"JORGE", "JOÃO", "ÁLVARO", "JOSÉ", "ALINE", "JOANA", "ÉRICA", "EDUARDO"};
    int codigo = 0;
    for (const char* n : nomes) {
        ++codigo;
        db().insert("cliente", {{"codigo", codigo}, {"nome", QString::fromUtf8(n)}});
        db().insert("funcion", {{"codigo", codigo}, {"nome", QString::fromUtf8(n)}});
    }
    const QStringList esperado = {"ALINE", "ÁLVARO", "EDUARDO", "ÉRICA", "JOANA", "JOÃO", "JORGE", "JOSÉ"};
    const auto nomesDe = [](QTableView* g) {
        QStringList r;
        for (const data::Row& l : qobject_cast<busca::TabelaLinhas*>(g->model())->rows()) r << l.value("nome").toString();
        return r;
    };

    sale::PesquisaClientes p(db());
    // The search is driven without its dialog, opened on no customer.
    p.abre({}, 0);
    QStringList lidos;
    for (const data::Row& l : p.grade().rows()) lidos << l.value("nome").toString();
    EXPECT_EQ(lidos, esperado);
    // Paging by key keeps the order: the window opened on JOÃO reads the
    // names before and after it.
    p.abre({}, 2);
    lidos.clear();
    for (const data::Row& l : p.grade().rows()) lidos << l.value("nome").toString();
    EXPECT_EQ(lidos, esperado);
    // The window opened on code 2 keeps JOÃO as the current row.
    EXPECT_EQ(p.grade().codigo(p.grade().linhaAtual()), 2);
    // Typing a name's beginning goes to the first in that order.
    p.busca("JO");
    // JOANA was the sixth name inserted, hence code 6.
    EXPECT_EQ(p.grade().codigo(p.grade().linhaAtual()), 6);  // JOANA

    enquantoAberto<sale::Tfrmfuncionarios>([&] { sale::Tfrmfuncionarios::escolhe(db(), prompt_, nullptr); },
                                           [&](sale::Tfrmfuncionarios& f) {
                                               auto* g = f.findChild<QTableView*>("gridfuncionarios");
                                               EXPECT_EQ(nomesDe(g), esperado);
                                               QTest::keyClick(g, Qt::Key_Escape);
                                           });
}

BALCORA_ON_BOTH_BACKENDS(Clientes);

}  // namespace
