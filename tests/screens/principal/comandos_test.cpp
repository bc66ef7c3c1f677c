// The sale screen's commands driven by keys: what each key does in each
// focus zone (the code field, the other entry fields, the grid), F5's
// refusals, and "Limpar" by Ctrl+L.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include "data/acesso.h"
#include "data/schemabuilder.h"
#include "data/textos.h"
#include "link/registralog.h"
#include "sale/localizaproduto.h"
#include "sale/ui/tfrmprinc.h"
#include "screens/dialogos.h"
#include "ui/qtprompt.h"
#include "ui/tfrmalerta.h"
#include "support/scriptedprompt.h"
#include "support/telasroteiro.h"
#include "support/loja.h"
#include "support/testdb.h"

using namespace balcora;
using balcora::testsupport::BothBackends;
using balcora::testsupport::ScratchDatabase;
using balcora::testsupport::ScriptedPrompt;

namespace {

class ComandosDaTela : public testsupport::LojaFixture {
protected:
    void SetUp() override {
        LojaFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        loja().sistema({{"tolerancia", 0}});
        loja().produto({{"codigo", 1}, {"ref", "CAFE01"}, {"descricao", "CAFE TORRADO 500G"},
                        {"un", "UN"}, {"venda", 4.0}, {"qtde", 10.0}, {"produto", "CAFE01 CAFE"}});
        loja().funcionario(1, "ANA CAIXA");
        loja().funcionario(2, "BETO GERENTE");
        loja().cliente(1, "CONSUMIDOR");
        loja().cliente(7, "JOANA SILVA", {{"cnpj", "123.456.789-01"},
                                          {"id", cartao()}, {"codigo_representante", 2}});
        loja().cliente(8, "PEDRO SOUZA");
        db().insert("cr", {{"codigo", 7}, {"valor", 50.0}, {"vencimento", QDate(2027, 1, 10)},
                           {"baixado", false}, {"anulado", false}});
        // The sale identified "ABC1234": PEDRO's, sold by BETO, two coffees.
        db().insert("cupom", {{"numero", 500}, {"codigo", 8}, {"vendedor", 2}, {"data", QDate(2026, 12, 1)}});
        db().insert("cupom9", {{"numero", 500}, {"id1", "ABC1234"}});
        db().insert("cupom1", {{"numero", 500}, {"item", 1}, {"codigo", 1}, {"qtde", 2.0}, {"valor", 4.0},
                               {"desconto", 0.0}});
        op_.pedirsenha = false;
        op_.quemfez = 1;
        op_.nomequemfez = "ANA CAIXA";
    }
    void TearDown() override {
        fecha();
        LojaFixture::TearDown();
    }
    void fecha() {
        tela_.reset();
        cliente_.reset();
        localiza_.reset();
        venda_.reset();
        log_.reset();
    }
    // A line of `qtde` coffees sold at `liquidou` (catalogue price 4,00, its minimum).
    void linha(int codigo, double qtde = 1, double liquidou = 4) {
        dblocal().insert("venda", {{"codigo", codigo}, {"ref", "CAFE01"}, {"descricao", "CAFE TORRADO 500G"},
                                     {"qtde", qtde}, {"valor", 4.0}, {"liquidou", liquidou},
                                     {"liquido", qtde * liquidou}, {"preco", 4.0}, {"minimo", 4.0},
                                     {"bruto", qtde * 4.0}, {"tipo", 0}, {"devolucao", false}});
    }
    // The screen, item by item, on the sale left in `venda`; the commands'
    // screens only say they were opened.
    void abre(int balanca = 0, data::OperatorPrompt* prompt = nullptr) {
        fecha();
        sale::ConfigVenda cfg;
        cfg.rangeCodigoDeBarras = true;  // the terminal's own codes, such as customer cards
        venda_ = std::make_unique<sale::VendaAtual>(dblocal(), db(), prompt ? *prompt : prompt_, op_, cfg, [] {
            return QDateTime(QDate(2026, 12, 14), QTime(10, 0));
        });
        venda_->Venda_Atendente_Codigo = venda_->Venda_Vendedor_Codigo = 1;
        venda_->Venda_Atendente_Nome = venda_->Venda_Vendedor_Nome = "ANA CAIXA";
        venda_->turno_numero = 7;
        localiza_ = std::make_unique<sale::LocalizaProduto>(*venda_, telas_);
        cliente_ = std::make_unique<sale::SelecaoCliente>(*venda_, busca_, 1);
        log_ = std::make_unique<link::RegistroAtividades>(pasta_.path(), "CAIXA01", op_,
                                                          [this] { return venda_->agora(); });
        tela_ = std::make_unique<sale::Tfrmprinc>();
        tela_->liga(*venda_, *localiza_);
        sale::ConfigComandos config;
        config.Balanca_Checkout_modelo = balanca;
        tela_->ligaComandos(*cliente_, *log_, config);
        feito_.clear();
        tela_->abreGaveta = [this] { feito_ << "gaveta"; };
        tela_->finaliza = [this] { feito_ << "fechamento"; };
        tela_->abreDados = [this] { feito_ << "dados"; };
        tela_->abreBalanca = [this] { feito_ << "balanca"; };
        tela_->escolheVendedor = [] { return 2; };
        venda_->soma();
        tela_->mostraVenda();
        tela_->show();
        tela_->activateWindow();
        tela_->focaCampo(sale::Foco::Codigo);
        QApplication::processEvents();
    }
    // JOANA's customer card.
    static QString cartao() { return "540100000007" + data::digitoEAN13("540100000007"); }
    QLineEdit* campo(const char* nome) { return tela_->findChild<QLineEdit*>(nome); }
    QString foco() const {
        QWidget* w = QApplication::focusWidget();
        return w ? w->objectName() : QString();
    }
    int linhas() { return tela_->grade()->model()->rowCount(); }
    int conta(const char* tabela) { return db().scalar(QStringLiteral("SELECT count(*) FROM %1").arg(tabela)).toInt(); }

    // What the operator notices after a key: the screens opened, the alerts
    // (first line), and the fields that changed.
    QStringList tecla(QWidget* alvo, Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        const int antes = prompt_.mostrados().size();
        const QString focoAntes = foco(), codigo = campo("edtref")->text(), cliente = campo("edtcliente")->text(),
                      vencimentos = campo("edtvlcr")->text(), vendedor = venda_->Venda_Vendedor_Nome;
        const int linhasAntes = linhas();
        QTest::keyClick(alvo, k, mods);
        QApplication::processEvents();
        QStringList r = feito_;
        for (const QString& m : prompt_.mostrados().mid(antes))
            if (m.startsWith("alerta: ")) r << m.section(" / ", 0, 0);
        if (campo("edtref")->text() != codigo) r << "codigo=" + campo("edtref")->text();
        if (campo("edtcliente")->text() != cliente) r << "cliente " + campo("edtcliente")->text();
        if (campo("edtvlcr")->text() != vencimentos) r << "vencimentos " + campo("edtvlcr")->text();
        if (venda_->Venda_Vendedor_Nome != vendedor) r << "vendedor " + venda_->Venda_Vendedor_Nome;
        if (linhas() != linhasAntes) r << QStringLiteral("linhas %1").arg(linhas());
        if (foco() != focoAntes) r << "foco " + foco();
        return r;
    }

    QTemporaryDir pasta_;
    ScriptedPrompt prompt_;
    testsupport::TelasProdutoRoteiro telas_;
    testsupport::TelasClienteRoteiro busca_;
    data::Operador op_;
    QStringList feito_;
    std::unique_ptr<sale::VendaAtual> venda_;
    std::unique_ptr<sale::LocalizaProduto> localiza_;
    std::unique_ptr<sale::SelecaoCliente> cliente_;
    std::unique_ptr<link::RegistroAtividades> log_;
    std::unique_ptr<sale::Tfrmprinc> tela_;
};

TEST_P(ComandosDaTela, EachKeyOfEachFocusZone) {
    // JOANA with her open receivable and her representative as the seller.
    const QStringList joana = {"codigo=", "cliente JOANA SILVA", "vencimentos 50,00", "vendedor BETO GERENTE"};
    const QStringList nada;
    struct Caso {
        const char* zona;  // widget with the focus
        Qt::Key tecla;
        QString codigo;    // text in the code field before the key
        int balanca;       // Balanca_Checkout_modelo
        QStringList esperado;
    };
    const Caso casos[] = {
        // The code field.
        {"edtref", Qt::Key_F2, "12345678901", 0, joana},
        {"edtref", Qt::Key_F2, "123.456.789-01", 0, joana},
        {"edtref", Qt::Key_Return, cartao(), 0, joana},  // a customer card does what F2 does
        {"edtref", Qt::Key_F3, "", 0, {"gaveta"}},
        {"edtref", Qt::Key_F5, "", 0, {"fechamento"}},
        {"edtref", Qt::Key_F6, "", 0, {"dados"}},
        {"edtref", Qt::Key_F10, "", 0,
         {"alerta: Consulta de preço não habilitada para este modo de operação do módulo !"}},
        {"edtref", Qt::Key_F12, "", 0, {"vendedor BETO GERENTE"}},
        {"edtref", Qt::Key_Escape, "", 0, {"foco dbgrid"}},
        {"edtref", Qt::Key_Down, "", 0, {"foco edtdescricao"}},
        {"edtref", Qt::Key_Up, "", 0, {"foco edtdescontop"}},
        // The other entry fields.
        {"edtqtde", Qt::Key_F2, "12345678901", 0, joana},
        {"edtqtde", Qt::Key_F3, "", 0, {"alerta: Nenhume modelo de balança de checkout selecionado !"}},
        {"edtqtde", Qt::Key_F3, "", 1, {"balanca"}},
        {"edtqtde", Qt::Key_F5, "", 0, {"fechamento", "foco edtref"}},
        {"edtqtde", Qt::Key_F6, "", 0, {"dados"}},
        {"edtqtde", Qt::Key_F4, "", 0, nada},
        {"edtqtde", Qt::Key_F7, "", 0, nada},
        {"edtqtde", Qt::Key_F10, "", 0, nada},
        {"edtqtde", Qt::Key_F12, "", 0, nada},
        {"edtqtde", Qt::Key_Escape, "", 0, {"foco dbgrid"}},
        {"edtqtde", Qt::Key_Up, "", 0, {"foco edtdescricao"}},
        // The grid.
        {"dbgrid", Qt::Key_F2, "12345678901", 0, joana},
        {"dbgrid", Qt::Key_F5, "", 0, {"fechamento", "foco edtref"}},
        {"dbgrid", Qt::Key_F6, "", 0, {"dados"}},
        {"dbgrid", Qt::Key_F10, "", 0, nada},
        {"dbgrid", Qt::Key_F12, "ABC1234", 0,
         {"fechamento", "codigo=", "cliente PEDRO SOUZA", "vencimentos 0,00", "vendedor BETO GERENTE", "linhas 2",
          "foco edtref"}},
        {"dbgrid", Qt::Key_Escape, "X", 0, {"codigo=", "foco edtref"}},
        {"dbgrid", Qt::Key_Insert, "X", 0, {"codigo=", "foco edtref"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(QStringLiteral("%1 key %2 code '%3'").arg(c.zona).arg(c.tecla, 0, 16).arg(c.codigo).toStdString());
        dblocal().exec("DELETE FROM venda");
        linha(1);
        abre(c.balanca);
        campo("edtref")->setText(c.codigo);
        venda_->digitaCodigo(c.codigo);
        QWidget* alvo = tela_->findChild<QWidget*>(c.zona);
        ASSERT_TRUE(alvo);
        alvo->setFocus();
        if (alvo == tela_->grade()) tela_->grade()->selectRow(0);
        QApplication::processEvents();
        for (const QString& e : c.esperado)
            if (e.startsWith("alerta: ")) prompt_.esperaAlerta(e.mid(8));
        EXPECT_EQ(tecla(alvo, c.tecla), c.esperado);
        prompt_.verify();
    }
}

// F5 refused: lines without a product only, and a sale below its minimum
// that the operator does not release.
TEST_P(ComandosDaTela, F5Refusals) {
    linha(0);
    linha(0);
    abre();
    prompt_.esperaAlerta("Não foi selecionado produto para venda !");
    EXPECT_EQ(tecla(campo("edtref"), Qt::Key_F5), (QStringList{"alerta: Não foi selecionado produto para venda !", "linhas 0"}));

    linha(1, 2, 3.5);  // 7,00 against a minimum of 8,00
    abre();
    prompt_.esperaAlerta("Valor abaixo do mínimo, liberar venda ?", false).esperaAlerta("A venda não foi realizada !");
    EXPECT_EQ(tecla(campo("edtref"), Qt::Key_F5), QStringList{"alerta: A venda não foi realizada !"});
    EXPECT_EQ(linhas(), 1);
}

TEST_P(ComandosDaTela, LimparByCtrlL) {
    for (int i = 0; i < 3; ++i) linha(1, i + 1);
    abre();
    ASSERT_EQ(linhas(), 3);

    // The shop's database refuses: the operator is told, the sale stays.
    db().exec("ALTER TABLE pdv2 RENAME TO pdv2_fora");
    prompt_.esperaAlerta("Todos os ítens selecionados serão excluídos ?!", true)
        .esperaAlerta("Não foi possível limpar a venda !");
    EXPECT_EQ(tecla(campo("edtref"), Qt::Key_L, Qt::ControlModifier),
              QStringList{"alerta: Todos os ítens selecionados serão excluídos ?!"} +
                  QStringList{"alerta: Não foi possível limpar a venda !"});
    EXPECT_EQ(linhas(), 3);
    db().exec("ALTER TABLE pdv2_fora RENAME TO pdv2");

    campo("edtref")->setFocus();
    prompt_.esperaAlerta("Todos os ítens selecionados serão excluídos ?!", true);
    tecla(campo("edtref"), Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(linhas(), 0);
    EXPECT_EQ(conta("pdv2"), 3);
    EXPECT_EQ(campo("edtpgto")->text().trimmed(), "0,00");
    QFile f(log_->arquivoDoDia(QDate(2026, 12, 14)));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(f.readAll()).contains("REINICIADA A VENDA - LIMPEZA DOS ÍTENS DA TELA DO WQ"));
}

// A database failing under a command's key is told to the operator and the
// sale stays: F6's dialog, and Limpar when the local emptying fails after the
// shop's database took the removed items.
TEST_P(ComandosDaTela, ADatabaseFailureUnderACommandIsTold) {
    linha(1);
    linha(1);
    abre();
    tela_->abreDados = [] { throw data::DatabaseError("the sale-data dialog could not read the sale"); };
    prompt_.esperaAlerta("Não foi possível concluir a operação !");
    EXPECT_EQ(tecla(campo("edtref"), Qt::Key_F6), QStringList{"alerta: Não foi possível concluir a operação !"});
    prompt_.verify();

    dblocal().exec("ALTER TABLE venda1 RENAME TO venda1_fora");
    prompt_.esperaAlerta("Todos os ítens selecionados serão excluídos ?!", true)
        .esperaAlerta("Não foi possível concluir a operação !");
    EXPECT_EQ(tecla(campo("edtref"), Qt::Key_L, Qt::ControlModifier),
              (QStringList{"alerta: Todos os ítens selecionados serão excluídos ?!",
                           "alerta: Não foi possível concluir a operação !"}));
    prompt_.verify();
    dblocal().exec("ALTER TABLE venda1_fora RENAME TO venda1");
    EXPECT_EQ(linhas(), 2);
    EXPECT_EQ(dblocal().scalar("SELECT count(*) FROM venda").toInt(), 2);
}

// The shop's database or the local one lost under the main keys: Enter in
// the code field, the item added from the discount field, the drawer key.
// Each time the operator is told, the screen stays, the sale is as it was,
// and the same key works once the database is back.
TEST_P(ComandosDaTela, ADatabaseLostUnderTheMainKeysIsToldAndTheScreenStays) {
    abre();
    // The drawer checks access 215 in the shop's database, as the terminal's does.
    tela_->abreGaveta = [this] {
        data::Acesso(db(), prompt_, op_).temacesso(215);
        feito_ << "gaveta";
    };
    const QString falha = "Não foi possível concluir a operação !";
    auto perde = [](data::Database& d, const char* tabela) {
        d.exec(QStringLiteral("ALTER TABLE %1 RENAME TO %1_fora").arg(tabela));
    };
    auto volta = [](data::Database& d, const char* tabela) {
        d.exec(QStringLiteral("ALTER TABLE %1_fora RENAME TO %1").arg(tabela));
    };

    // Enter in the code field: the typed code stays for another try.
    perde(db(), "produtos");
    QTest::keyClicks(campo("edtref"), "CAFE01");
    prompt_.esperaAlerta(falha);
    EXPECT_EQ(tecla(campo("edtref"), Qt::Key_Return), QStringList{"alerta: " + falha});
    prompt_.verify();
    EXPECT_TRUE(tela_->isVisible());
    EXPECT_EQ(campo("edtref")->text(), "CAFE01");
    volta(db(), "produtos");
    EXPECT_EQ(tecla(campo("edtref"), Qt::Key_Return), (QStringList{"foco edtqtde"}));
    EXPECT_EQ(campo("edtdescricao")->text(), "CAFE TORRADO 500G");

    // The item added with the local sale table away: nothing written, the
    // item still in its fields; back, the same Enter adds it once.
    tecla(campo("edtqtde"), Qt::Key_Return);
    tecla(campo("edtvalor"), Qt::Key_Return);
    ASSERT_EQ(foco(), "edtdescontop");
    perde(dblocal(), "venda");
    prompt_.esperaAlerta(falha);
    tecla(campo("edtdescontop"), Qt::Key_Return);
    prompt_.verify();
    EXPECT_TRUE(tela_->isVisible());
    EXPECT_EQ(campo("edtdescricao")->text(), "CAFE TORRADO 500G");
    volta(dblocal(), "venda");
    EXPECT_EQ(dblocal().scalar("SELECT count(*) FROM venda").toInt(), 0);
    campo("edtdescontop")->setFocus();
    tecla(campo("edtdescontop"), Qt::Key_Return);
    EXPECT_EQ(dblocal().scalar("SELECT count(*) FROM venda").toInt(), 1);
    EXPECT_EQ(linhas(), 1);
    EXPECT_EQ(campo("edtpgto")->text().trimmed(), "4,00");
    EXPECT_TRUE(campo("edtdescricao")->text().isEmpty());

    // The drawer key.
    perde(db(), "acessos");
    prompt_.esperaAlerta(falha);
    EXPECT_EQ(tecla(campo("edtref"), Qt::Key_F3), QStringList{"alerta: " + falha});
    prompt_.verify();
    EXPECT_TRUE(tela_->isVisible());
    EXPECT_EQ(linhas(), 1);
    volta(db(), "acessos");
    EXPECT_EQ(tecla(campo("edtref"), Qt::Key_F3), QStringList{"gaveta"});
}

// Ctrl+L asks a question that only a click confirms: Enter, pressed out of
// habit, does not empty the sale.
TEST_P(ComandosDaTela, LimparIsNotConfirmedByEnter) {
    linha(1);
    linha(1);
    ui::QtPrompt real;
    abre(0, &real);
    for (const bool clica : {false, true}) {
        SCOPED_TRACE(clica ? "clicked" : "Enter");
        testsupport::QuandoAbrir<ui::Tfrmalerta> responde([clica](ui::Tfrmalerta& d) {
            EXPECT_EQ(d.findChild<QLabel*>("lblinha1")->text(), "Todos os ítens selecionados serão excluídos ?!");
            QTest::keyClick(testsupport::foco(d), Qt::Key_Return);
            EXPECT_TRUE(d.isVisible()) << "Enter answered the question";
            if (clica)
                QTest::mouseClick(d.findChild<QPushButton*>("btok"), Qt::LeftButton);
            else
                QTest::keyClick(testsupport::foco(d), Qt::Key_Escape);
        });
        QTest::keyClick(campo("edtref"), Qt::Key_L, Qt::ControlModifier);
        QApplication::processEvents();
        EXPECT_EQ(responde.vezes(), 1);
        EXPECT_EQ(linhas(), clica ? 0 : 2);
    }
}

// Closing the window with a sale on the screen asks first; the terminal's
// own ending and an empty sale do not.
TEST_P(ComandosDaTela, ClosingTheWindowMidSaleAsks) {
    const QString pergunta = "Há uma venda em andamento. Deseja encerrar o módulo ?!";
    linha(1);
    abre();
    int saidas = 0;
    tela_->aoFechar = [&saidas] { ++saidas; };
    prompt_.esperaAlerta(pergunta, false);
    EXPECT_FALSE(tela_->close());
    prompt_.verify();
    EXPECT_TRUE(tela_->isVisible());
    EXPECT_EQ(saidas, 0);
    prompt_.esperaAlerta(pergunta, true);
    EXPECT_TRUE(tela_->close());
    prompt_.verify();
    EXPECT_EQ(saidas, 1);
    EXPECT_EQ(dblocal().scalar("SELECT count(*) FROM venda").toInt(), 1);  // kept for the next start

    abre();
    tela_->encerra();
    EXPECT_FALSE(tela_->isVisible());

    dblocal().exec("DELETE FROM venda");
    abre();
    EXPECT_TRUE(tela_->close());
    prompt_.verify();
}

BALCORA_ON_BOTH_BACKENDS(ComandosDaTela);

}  // namespace
