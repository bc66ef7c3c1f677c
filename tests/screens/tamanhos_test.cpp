// Every screen of the terminal fits the smallest screen it runs on
// (1024×700), with the room a window manager takes around a window; and
// the grids and lists show their figures and names whole.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "closing/fechamento.h"
#include "closing/fimvenda.h"
#include "closing/ui/telasfechamentoqt.h"
#include "closing/ui/tfrmbuscaforma.h"
#include "closing/ui/tfrmdadosvenda.h"
#include "closing/ui/tfrmdetalhes.h"
#include "closing/ui/tfrmentrada.h"
#include "closing/ui/tfrmfimg.h"
#include "closing/ui/tfrmfimvenda.h"
#include "closing/ui/tfrmlistacadastro.h"
#include "closing/ui/tfrmpgtovale.h"
#include "closing/ui/tfrmtaxa.h"
#include "data/schemabuilder.h"
#include "data/schemacatalog.h"
#include "data/senha.h"
#include "printing/fixture.h"
#include "sale/localizaproduto.h"
#include "sale/ui/tfrmbuscacli.h"
#include "sale/ui/tfrmbuscaprod.h"
#include "sale/ui/tfrmconsultapreco.h"
#include "sale/ui/tfrmfiltro.h"
#include "sale/ui/tfrmfuncionarios.h"
#include "sale/ui/tfrmprinc.h"
#include "sale/ui/tfrmsimilares.h"
#include "sale/vendaatual.h"
#include "support/scriptedprompt.h"
#include "support/telasroteiro.h"
#include "support/loja.h"
#include "support/testdb.h"
#include "ui/tela.h"
#include "ui/tfrmalerta.h"
#include "ui/tfrmsenha.h"

using namespace balcora;

namespace {

// Printer output that sends nothing and returns a default ResultadoEnvio, so Impressao can be
// built with no printer attached.
struct SemImpressora : printing::SaidaImpressora {
    printing::ResultadoEnvio envia(const QString&, const QString&, const QByteArray&) override { return {}; }
};

// The minimum-price list of F5, the longest list the sale screen shows.
const QStringList kListaMinimo = {
    QString(),
    QString(),
    "   Este movimento está definido com valores abaixo do mínimo permitido.",
    "   Observe as informações abaixo para confirmar ou cancelar.",
    QString(),
    QString(),
    QString(),
    "         Valor original     -> R$ 1.234,56",
    "         Mínimo             -> R$ 1.200,00",
    "         Líquido            -> R$ 1.100,00",
    "         Desconto concedido -> R$ 134,56",
    "         Desconto máximo    -> R$ 34,56",
};

// SetUp fills a shop with the longest texts the screens must show: a customer with a long name and
// a trade name, a product with a long description, fifteen long quick-plan names and one local
// sale line of 2 × 8,99 = 17,98; then it builds the sale, the product lookup, the recording and
// the printing over them.
class Tamanhos : public testsupport::LojaFixture {
protected:
    void SetUp() override {
        LojaFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        loja().sistema({{"filial", 1}, {"movimento", 100}, {"juro", 0.0}});
        loja().funcionario(1, "ANA CAIXA");
        loja().cliente(1, "CONSUMIDOR");
        // This name is the long text SearchGridsShowTitlesAndLongTextsWhole wants whole in the
        // customer grid.
        db().insert("cliente", {{"codigo", 7}, {"nome", "MARIA APARECIDA DOS SANTOS OLIVEIRA"},
                                {"fantasia", "MERCADINHO SANTOS"}, {"fone", "5332221000"},
                                {"cnpj", "123.456.789-01"}});
        // Its description is the long text checked in the product grid.
        loja().produto({{"codigo", 1}, {"ref", "FEIJ01"}, {"descricao", "FEIJAO PRETO TIPO 1 CAMIL 1KG"},
                        {"marca", "CAMIL"}, {"similar", "000001"}, {"un", "PC"}, {"venda", 8.99},
                        {"qtde", 10.0}, {"produto", "FEIJ01 FEIJAO PRETO"}});
        loja().forma("DINHEIRO", 0, {{"atalho", "D"}});
        loja().forma("CREDIARIO", 1, {{"atalho", "C"}});
        // Fifteen quick plans with the longest descriptions a shop gives them.
        for (int i = 1; i <= 15; ++i)
            db().insert("desdobra", {{"codigo", i}, {"descricao", QStringLiteral("%1X SEM JUROS CARTAO LOJA").arg(i)},
                                     {"parcelas", i}, {"forma", "CREDIARIO"}, {"tipo", 1}, {"vencimento_dia", 10}});
        dblocal().insert("path", {{"WQ_formatroco", "DINHEIRO"}, {"idpdv1", "PLACA"}});
        // liquido and bruto are 2 × 8,99 = 17,98, so the closing screen opens over a sale with a
        // total.
        dblocal().insert("venda", {{"codigo", 1}, {"ref", "FEIJ01"}, {"descricao", "FEIJAO PRETO TIPO 1 CAMIL 1KG"},
                                     {"qtde", 2.0}, {"valor", 8.99}, {"liquidou", 8.99}, {"liquido", 17.98},
                                     {"preco", 8.99}, {"minimo", 8.99}, {"bruto", 17.98}, {"tipo", 0}});
        testprinting::insereModelo(dblocal(), 1, 40);
        testprinting::insereConfiguracao(dblocal(), "BALCAO80", 1);
        testprinting::insereLoja(db());
        // The operator's pedirsenha flag is cleared before VendaAtual takes the operator.
        op_.pedirsenha = false;
        venda_ = std::make_unique<sale::VendaAtual>(dblocal(), db(), prompt_, op_, sale::ConfigVenda{});
        venda_->soma();
        localiza_ = std::make_unique<sale::LocalizaProduto>(*venda_, telas_);
        gravacao_ = std::make_unique<closing::GravacaoVenda>(db(), dblocal(), "CAIXA01", "10.0.0.5", pasta_.path());
        impressao_ = std::make_unique<printing::Impressao>(dblocal(), db(), prompt_, saida_);
    }
    // Members are released in reverse order of building, each before the databases LojaFixture
    // closes.
    void TearDown() override {
        impressao_.reset();
        gravacao_.reset();
        localiza_.reset();
        venda_.reset();
        LojaFixture::TearDown();
    }

    // The closing screen over the sale: with or without quick plans, with
    // the access key of a purchase being returned.
    void fechamento(bool planos, bool chave, const std::function<void(QWidget&)>& mede) {
        // Without planos every plan is moved to tipo 2 for this screen only; the last line puts
        // tipo 1 back for the next call.
        if (!planos) db().exec("UPDATE desdobra SET tipo = 2");
        // The clock handed to the closing screens reads the real current time.
        closing::ui::TelasFechamentoQt telas(db(), dblocal(), prompt_, [] { return QDateTime::currentDateTime(); },
                                             nullptr);
        closing::ConfigFechamento config = closing::ConfigFechamento::doPath(dblocal());
        // terminal_consumidor is set to 1, the code of the CONSUMIDOR customer SetUp stores.
        config.terminal_consumidor = 1;
        closing::Fechamento f(*venda_, *gravacao_, nullptr, config, telas, {});
        closing::EntradaFechamento entrada = closing::EntradaFechamento::daVenda(*venda_, -1);
        // With chave the entry carries a purchase's access key, the third layout the fit test
        // measures.
        if (chave) entrada.chave = "43241212345678000199550010000012341000012345";
        closing::ui::Tfrmfimg tela(f, entrada);
        // telas gets the closing screen as parent for the screens it opens.
        telas.definePai(&tela);
        mede(tela);
        // Removing the venda1 rows and restoring the plans leaves the data as SetUp left it for
        // the next call.
        dblocal().exec("DELETE FROM venda1");
        db().exec("UPDATE desdobra SET tipo = 1");
    }

    QTemporaryDir pasta_;
    testsupport::ScriptedPrompt prompt_;
    data::Operador op_;
    testsupport::TelasProdutoRoteiro telas_;
    SemImpressora saida_;
    std::unique_ptr<sale::VendaAtual> venda_;
    std::unique_ptr<sale::LocalizaProduto> localiza_;
    std::unique_ptr<closing::GravacaoVenda> gravacao_;
    std::unique_ptr<printing::Impressao> impressao_;
};

// A window shown as it opens: no larger than the room it has, and every
// visible part of it inside it.
void confere(QWidget& janela, const QString& nome) {
    // Scoped so that every failure below names the screen it came from.
    SCOPED_TRACE(nome.toStdString());
    // Main windows are first sized to the whole usable area; other windows are measured at the
    // size they open with.
    if (qobject_cast<QMainWindow*>(&janela)) janela.resize(ui::kAreaUtil);
    janela.show();
    // Three rounds of events let the layouts settle before sizes are read.
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    const QSize tamanho = janela.size();  // kAreaUtil leaves room for the frame
    EXPECT_LE(tamanho.width(), ui::kAreaUtil.width());
    EXPECT_LE(tamanho.height(), ui::kAreaUtil.height());
    // The minimum size hint must fit as well, so the layout could shrink into the area.
    EXPECT_LE(janela.minimumSizeHint().width(), ui::kAreaUtil.width());
    EXPECT_LE(janela.minimumSizeHint().height(), ui::kAreaUtil.height());
    const QRect area = janela.rect();
    for (QWidget* w : janela.findChildren<QWidget*>()) {
        // Hidden children, separate windows and zero-size widgets take no room in the window and
        // are skipped.
        if (!w->isVisibleTo(&janela) || w->isWindow() || w->size().isEmpty()) continue;
        // Widgets placed directly by a scroll area, such as its viewport, are left out, and so are
        // widgets with no parent widget.
        if (!w->parentWidget() || w->parentWidget()->inherits("QAbstractScrollArea")) continue;
        // The child's rectangle in window coordinates: a 100×20 field at 950,10 in a window 1000
        // wide reaches x 1050 and fails.
        const QRect r(w->mapTo(&janela, QPoint(0, 0)), w->size());
        EXPECT_TRUE(area.contains(r)) << w->objectName().toStdString() << " " << w->metaObject()->className()
                                      << " at " << r.x() << "," << r.y() << " " << r.width() << "x" << r.height()
                                      << " outside " << area.width() << "x" << area.height();
    }
    // Hidden again so the next screen is measured alone.
    janela.hide();
}

// Each screen is measured once, and the closing screen three times: without plans, with plans and
// with a returned purchase's key.
TEST_P(Tamanhos, EveryScreenFitsTheSmallestScreen) {
    using Abre = std::function<void(const std::function<void(QWidget&)>&)>;
    // simples turns a factory into an Abre: it builds the widget, hands it to mede and destroys it
    // when w goes out of scope.
    const auto simples = [](auto cria) -> Abre {
        return [cria](const std::function<void(QWidget&)>& mede) {
            auto w = cria();
            mede(*w);
        };
    };
    // A three-instalment CREDIARIO plan with period and start of 30, for Tfrmentrada's fields.
    closing::Plano plano;
    plano.codigo = 3;
    plano.descricao = "3X MENSAL";
    plano.parcelas = 3;
    plano.forma = "CREDIARIO";
    plano.tipo = 2;
    plano.periodo = 30;
    plano.partida = 30;
    // Signature logic for access 211, used only to build Tfrmsenha here.
    data::SenhaLogica senha(db(), prompt_, 211);
    closing::FimVenda fim(db(), prompt_, *impressao_, 42, false, "CAIXA01",
                          closing::ConfigFimVenda::doPath(dblocal()));
    // Sale data for customer 1, the CONSUMIDOR.
    closing::DadosVenda dados(*venda_, closing::Consumidor{1, "CONSUMIDOR"}, {});

    // Each entry pairs the name used in the trace with a function that opens the screen and passes
    // it to mede.
    const std::vector<std::pair<QString, Abre>> telas = {
        {"Tfrmprinc", simples([this] {
             auto t = std::make_unique<sale::Tfrmprinc>();
             t->liga(*venda_, *localiza_);
             // The stock display is turned on so that its part of the main window is measured too.
             t->mostraEstoque(true);
             return t;
         })},
        {"Tfrmfimg", [this](auto mede) { fechamento(false, false, mede); }},
        {"Tfrmfimg with quick plans", [this](auto mede) { fechamento(true, false, mede); }},
        {"Tfrmfimg returning a purchase", [this](auto mede) { fechamento(true, true, mede); }},
        {"Tfrmdadosvenda", simples([&] { return std::make_unique<closing::Tfrmdadosvenda>(dados); })},
        {"Tfrmfimvenda", simples([&] {
             // The three figures are consistent: 1300 − 1234,56 = 65,44.
             return std::make_unique<closing::Tfrmfimvenda>(fim, closing::Tfrmfimvenda::Pagamento{1234.56, 1300, 65.44});
         })},
        {"Tfrmdetalhes", simples([] { return std::make_unique<closing::Tfrmdetalhes>(1234.56, 0, 0); })},
        {"Tfrmbuscaforma", simples([this] {
             return std::make_unique<closing::ui::Tfrmbuscaforma>(closing::Forma::todas(db()), prompt_);
         })},
        {"Tfrmentrada", simples([&] {
             return std::make_unique<closing::ui::Tfrmentrada>(plano, 1234.56, QDate(2026, 12, 14), 0, db(),
                                                               dblocal(), nullptr);
         })},
        {"Tfrmpgtovale",
         simples([this] { return std::make_unique<closing::ui::Tfrmpgtovale>("VALE", db(), prompt_); })},
        {"Tfrmtaxa", simples([this] { return std::make_unique<closing::ui::Tfrmtaxa>(100, 2.5, prompt_); })},
        {"Tfrmlistacadastro", simples([this] {
             return std::make_unique<closing::Tfrmlistacadastro>(
                 "Cadastro de Funcionários", db().select("SELECT codigo, nome FROM funcion"),
                 QList<busca::Coluna>{{"codigo", "Código", busca::Formato::Inteiro}, {"nome", "Nome"}});
         })},
        {"Tfrmbuscaprod", simples([this] {
             auto t = std::make_unique<sale::Tfrmbuscaprod>(db(), prompt_, sale::ConfiguracaoPesquisa{pasta_.path()});
             // Opened with no search text, ordered by description.
             t->abre({}, sale::Ordem::Descricao, 0);
             return t;
         })},
        {"Tfrmbuscaprod with notes", simples([this] {
             sale::ConfiguracaoPesquisa c{pasta_.path()};
             // infosprod turns on the notes variant of the product search.
             c.infosprod = true;
             auto t = std::make_unique<sale::Tfrmbuscaprod>(db(), prompt_, c);
             t->abre({}, sale::Ordem::Descricao, 0);
             return t;
         })},
        {"Tfrmbuscacli", simples([this] {
             auto t = std::make_unique<sale::Tfrmbuscacli>(db(), prompt_, op_, sale::ConfiguracaoBuscaCli{pasta_.path()});
             // Opened with no search text on customer 7, the one with the long name.
             t->abre({}, 7);
             return t;
         })},
        {"Tfrmsimilares", simples([this] { return std::make_unique<sale::Tfrmsimilares>(db(), 1, pasta_.path()); })},
        {"Tfrmconsultapreco", simples([this] { return std::make_unique<sale::Tfrmconsultapreco>(db(), 1); })},
        {"Tfrmfiltro", simples([] { return std::make_unique<sale::Tfrmfiltro>(); })},
        {"Tfrmfuncionarios", simples([this] { return std::make_unique<sale::Tfrmfuncionarios>(db(), prompt_); })},
        {"Tfrmsenha", simples([&] { return std::make_unique<ui::Tfrmsenha>(senha); })},
        {"Tfrmalerta", simples([] {
             return std::make_unique<ui::Tfrmalerta>(
                 "O limite de crédito será excedido em R$ 1.234.567,89. Liberar ?!", data::Pergunta, "* * *");
         })},
        {"Tfrmalerta with the minimum list", simples([] {
             return std::make_unique<ui::Tfrmalerta>("Valor abaixo do mínimo, liberar venda ?", "* * *",
                                                     &kListaMinimo, true, data::Pergunta);
         })},
    };
    // Every screen in the list is opened and checked by confere under its own name.
    for (const auto& [nome, abre] : telas) abre([&nome](QWidget& w) { confere(w, nome); });
}

// The closing screen's figures are drawn black, though the operator cannot
// type in them: "Total a pagar" and "Troco" above all.
TEST_P(Tamanhos, TheClosingFiguresAreBlack) {
    // The closing screen without quick plans; its four figure fields must be disabled, and each
    // one is then grabbed as an image.
    fechamento(false, false, [](QWidget& tela) {
        tela.show();
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
        for (const char* nome : {"edtvltotal", "edttroco", "edtpagamento", "edtvenda"}) {
            SCOPED_TRACE(nome);
            auto* e = tela.findChild<QLineEdit*>(nome);
            ASSERT_TRUE(e);
            EXPECT_FALSE(e->isEnabled());
            const QImage img = e->grab().toImage();
            // escuro keeps the darkest gray level among the field's pixels, starting from 255;
            // anything at 60 or above means no dark figure was drawn.
            int escuro = 255;
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x) escuro = std::min(escuro, qGray(img.pixel(x, y)));
            EXPECT_LT(escuro, 60) << "the figure is not drawn in black";
        }
        tela.hide();
    });
}

// The minimum-price list shows every line whole: no scrolling to read a figure.
TEST_P(Tamanhos, TheMinimumPriceListNeedsNoScrolling) {
    // The alert with the minimum list and the flag set, as F5 shows it.
    ui::Tfrmalerta dlg("Valor abaixo do mínimo, liberar venda ?", "* * *", &kListaMinimo, true, data::Pergunta);
    dlg.show();
    QApplication::processEvents();
    auto* memo = dlg.findChild<QPlainTextEdit*>("memo");
    ASSERT_TRUE(memo);
    // A scroll bar maximum of 0 means there is nothing to scroll in that direction.
    EXPECT_EQ(memo->horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(memo->verticalScrollBar()->maximum(), 0);
}

// Titles and the long texts of the search grids are not cut while the grid
// has room: the product's size and brand, the customer's whole name.
TEST_P(Tamanhos, SearchGridsShowTitlesAndLongTextsWhole) {
    // confereGrade checks three things: each column is at least as wide as its title, the main
    // column fits textoLongo plus 8 pixels, and the columns together cover the viewport.
    const auto confereGrade = [](QTableView* g, const QString& campoPrincipal, const QString& textoLongo) {
        ASSERT_TRUE(g);
        QHeaderView* h = g->horizontalHeader();
        const QAbstractItemModel* m = g->model();
        for (int c = 0; c < m->columnCount(); ++c) {
            const QString titulo = m->headerData(c, Qt::Horizontal).toString();
            // Each section's width is compared with the width the header font needs for its title.
            EXPECT_GE(h->sectionSize(c), h->fontMetrics().horizontalAdvance(titulo)) << titulo.toStdString();
        }
        int principal = -1;
        // The last column whose title equals campoPrincipal is taken; when none does, principal
        // stays -1 and the assertion fails.
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->headerData(c, Qt::Horizontal).toString() == campoPrincipal) principal = c;
        ASSERT_GE(principal, 0);
        EXPECT_GE(h->sectionSize(principal), g->fontMetrics().horizontalAdvance(textoLongo) + 8);
        // No empty band on the right while a text is cut.
        EXPECT_GE(h->length(), g->viewport()->width());
    };
    sale::Tfrmbuscaprod prod(db(), prompt_, sale::ConfiguracaoPesquisa{pasta_.path()});
    prod.abre({}, sale::Ordem::Descricao, 0);
    prod.show();
    QApplication::processEvents();
    // The product grid's main column must hold the fixture product's description.
    confereGrade(prod.findChild<QTableView*>("gridprodutos"), "Descrição da aplicação do produto",
                 "FEIJAO PRETO TIPO 1 CAMIL 1KG");

    sale::Tfrmbuscacli cli(db(), prompt_, op_, sale::ConfiguracaoBuscaCli{pasta_.path()});
    cli.abre({}, 7);
    cli.show();
    QApplication::processEvents();
    // The customer grid's main column must hold customer 7's full name.
    confereGrade(cli.findChild<QTableView*>("gridclientes"), "Nome do Cliente", "MARIA APARECIDA DOS SANTOS OLIVEIRA");
}

// Runs every Tamanhos test once on each database backend.
BALCORA_ON_BOTH_BACKENDS(Tamanhos);

}  // namespace
