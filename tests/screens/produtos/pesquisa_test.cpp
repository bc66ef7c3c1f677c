// The product search screen driven with keys, as an operator would, on both
// backends.
#include <gtest/gtest.h>

#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <algorithm>
#include <optional>
#include <map>

#include "data/sqltext.h"
#include "data/transaction.h"
#include "busca/gradepaginada.h"
#include "sale/ui/telasprodutoqt.h"
#include "sale/ui/tfrmbuscaprod.h"
#include "sale/ui/tfrmimagem.h"
#include "screens/produtos/produtos.h"

using namespace balcora;
using sale::FiltroProdutos;
using GradeProdutos = busca::GradePaginada;
using sale::Tfrmbuscaprod;
using testsupport::enquantoAberto;
using testsupport::ProdutoTeste;

namespace {

// Finds a grid by object name; the main product grid by default.
QTableView* grade(QWidget& tela, const char* nome = "gridprodutos") {
    return tela.findChild<QTableView*>(nome);
}

// The descriptions in the grid, in order.
QStringList descricoes(QTableView* g) {
    // Lists the descricao of every row the model holds, which can be more or less than what is
    // visible.
    auto* m = qobject_cast<busca::TabelaLinhas*>(g->model());
    QStringList d;
    for (const data::Row& r : m->rows()) d << r.value("descricao").toString();
    return d;
}

QString descricaoAtual(QTableView* g) {
    const QModelIndex i = g->currentIndex();
    // With no current row the result is empty, which the tests use to mean no product is current.
    if (!i.isValid()) return {};
    return qobject_cast<busca::TabelaLinhas*>(g->model())
        ->rows()
        .at(i.row())
        .value("descricao")
        .toString();
}

// Eight products, all priced 10 with 4 in stock. Similar code 000010 groups the two screws and
// 000020 groups the adapter and the socket. Some brands and similar codes are NULL so the
// orderings have empty values.
class Pesquisa : public testsupport::ProdutosFixture {
  protected:
    void SetUp() override {
        ProdutosFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        auto p = [this](const char* descricao, const char* ref, QVariant marca, QVariant similar) {
            // Keeps each description's generated code, so tests compare with codes without knowing
            // how the database numbers them.
            codigos_[descricao] = ProdutoTeste(descricao)
                                      .ref(ref)
                                      .campo("marca", marca)
                                      .campo("similar", similar)
                                      .venda(10)
                                      .qtde(4)
                                      .grava(db());
        };
        const QVariant nulo;
        p("PARAFUSO SEXTAVADO 3/8", "PS38", "GERDAU", "000010");
        p("PARAFUSO FENDA 1/4", "PF14", "CISER", "000010");
        p("CABO HDMI 2 METROS", "CH2", "MULTILASER", nulo);
        p("ADAPTADOR CABO USB-C", "AU1", nulo, "000020");
        p("KIT USB COM CABO", "K1", "MULTILASER", nulo);
        p("ABC PORCA", "ABC1", "CISER", nulo);
        p("ABC ARRUELA", "ABC2", nulo, nulo);
        p("TOMADA 10A", "ABX", "TRAMONTINA", "000020");
    }

    sale::TelasProdutoQt& telas() {
        // Built on first use with the current cfg_, so a test can change cfg_ and reset telas_
        // before searching. The same object remembers the last ordering between searches.
        if (!telas_) telas_ = std::make_unique<sale::TelasProdutoQt>(db(), prompt_, cfg_);
        return *telas_;
    }
    // Opens the search on `filtro` and `atual`, runs `acao` on it and gives
    // what the caller got back.
    int pesquisa(const std::function<void(Tfrmbuscaprod&)>& acao, const FiltroProdutos& filtro = {},
                 int atual = 0) {
        // -1 stays if the search never returned; 0 is what Esc gives back.
        int escolhido = -1;
        enquantoAberto<Tfrmbuscaprod>([&] { escolhido = telas().pesquisa(filtro, atual); }, acao);
        return escolhido;
    }

    std::map<QString, int> codigos_;
    // The configuration works in the test's working folder, where the layout files in
    // ColumnLayoutsAreSavedOnClosingAndLoadedOnOpening are written.
    sale::ConfiguracaoPesquisa cfg_{trabalho_.path()};
    std::unique_ptr<sale::TelasProdutoQt> telas_;
};

TEST_P(Pesquisa, OpensOnTheFirstProductWithItsCaptionsAndTitles) {
    // With no filter and no current product the screen opens on the first product in description
    // order. The grid has the focus, and the column and tab captions are checked.
    pesquisa([](Tfrmbuscaprod& t) {
        EXPECT_EQ(t.windowTitle(), "Pesquisa de produtos");
        EXPECT_EQ(testsupport::foco(t), grade(t));
        EXPECT_EQ(descricaoAtual(grade(t)), "ABC ARRUELA");
        EXPECT_TRUE(t.findChild<QRadioButton*>("rbdescricao")->isChecked());
        QStringList titulos;
        for (int c = 0; c < grade(t)->model()->columnCount(); ++c)
            titulos << grade(t)->model()->headerData(c, Qt::Horizontal).toString();
        EXPECT_EQ(titulos.mid(0, 8),
                  QStringList({"Qtde", "Referência", "Descrição da aplicação do produto",
                               "Preço R$", "Prateleira", "Box", "Cod. Barras", "Tipo de Produto"}));
        EXPECT_EQ(titulos.mid(12), QStringList({"Cor", "Tamanho"}));
        auto* tabs = t.findChild<QTabWidget*>("pgpaginas");
        EXPECT_EQ(tabs->tabText(0), "Produtos similares");
        EXPECT_EQ(tabs->tabText(1), "Estoques");
    });
}

// Each change of the search text locates the first product whose ordering
// column begins with it; when none does, the grid keeps the products that
// have a word beginning with each typed word.
TEST_P(Pesquisa, TypingLocatesOrFiltersByWords) {
    // All eight descriptions in description order, the full list when the typed text begins a
    // description.
    const QStringList todos = {
        "ABC ARRUELA",      "ABC PORCA",          "ADAPTADOR CABO USB-C",   "CABO HDMI 2 METROS",
        "KIT USB COM CABO", "PARAFUSO FENDA 1/4", "PARAFUSO SEXTAVADO 3/8", "TOMADA 10A"};
    struct Caso {
        const char* digitado;
        QString atual;
        QStringList linhas;
    };
    // "par" is upper-cased and begins two descriptions; FENDA comes before SEXTAVADO, so FENDA is
    // current and the list stays whole. "CABO USB" begins no description, so the list shrinks to
    // descriptions where each typed word begins some word. "PARAFUSO 3" keeps only the screw with
    // "3/8", and "XYZ" leaves nothing current.
    const Caso casos[] = {
        {"par", "PARAFUSO FENDA 1/4", todos},
        {"PARAFUSO S", "PARAFUSO SEXTAVADO 3/8", todos},
        {"CABO USB", "ADAPTADOR CABO USB-C", {"ADAPTADOR CABO USB-C", "KIT USB COM CABO"}},
        {"HDMI CAB", "CABO HDMI 2 METROS", {"CABO HDMI 2 METROS"}},
        {"PARAFUSO 3", "PARAFUSO SEXTAVADO 3/8", {"PARAFUSO SEXTAVADO 3/8"}},
        {"sextavado", "PARAFUSO SEXTAVADO 3/8", {"PARAFUSO SEXTAVADO 3/8"}},
        {"XYZ", "", {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.digitado);
        pesquisa([&](Tfrmbuscaprod& t) {
            // Keys typed on the grid go into the search field upper-cased.
            QTest::keyClicks(grade(t), c.digitado);
            EXPECT_EQ(t.findChild<QLineEdit*>("edtbusca")->text(), QString(c.digitado).toUpper());
            EXPECT_EQ(descricoes(grade(t)), c.linhas);
            EXPECT_EQ(descricaoAtual(grade(t)), c.atual);
        });
    }
}

TEST_P(Pesquisa, BackspaceAndF12EditTheSearchTextFromTheGrid) {
    pesquisa([](Tfrmbuscaprod& t) {
        auto* edt = t.findChild<QLineEdit*>("edtbusca");
        QTest::keyClicks(grade(t), "USB");
        EXPECT_EQ(descricoes(grade(t)).size(), 2);
        // Backspace on the grid removes the last character of the search text. F12 clears it, and
        // the list falls back to all eight products.
        QTest::keyClick(grade(t), Qt::Key_Backspace);
        EXPECT_EQ(edt->text(), "US");
        QTest::keyClick(grade(t), Qt::Key_F12);
        EXPECT_EQ(edt->text(), "");
        EXPECT_EQ(descricoes(grade(t)).size(), 8);  // the base filter again
        // Typed into the field itself: upper case, and the arrows move the grid.
        QTest::keyClicks(edt, "abc");
        EXPECT_EQ(edt->text(), "ABC");
        EXPECT_EQ(descricaoAtual(grade(t)), "ABC ARRUELA");
        QTest::keyClick(edt, Qt::Key_Down);
        EXPECT_EQ(descricaoAtual(grade(t)), "ABC PORCA");
    });
}

// F7, F9, F6 and F8 order by reference, brand, similar code and description;
// empty (NULL) values come first on both databases, ties by code. The
// current product stays current, and the next search opens in the last
// ordering.
TEST_P(Pesquisa, FunctionKeysChangeTheOrder) {
    // Each key is paired with its ordering column and the radio button that must show it.
    struct Caso {
        Qt::Key tecla;
        const char* coluna;
        const char* radio;
    };
    const Caso casos[] = {{Qt::Key_F7, "ref", "rbreferencia"},
                          {Qt::Key_F9, "marca", "rbmarca"},
                          {Qt::Key_F6, "similar", "rbsimilar"},
                          {Qt::Key_F8, "descricao", "rbdescricao"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.coluna);
        // A fresh screens object opens in the description order, so each case starts from the same
        // ordering.
        telas_.reset();  // opens in the description order
        // The expected order, worked out here.
        std::vector<std::tuple<bool, QString, int>> chaves;
        // The same expected order as in GradePaginada: NULLs first, then text, then code.
        for (const data::Row& r : db().select(
                 QString("SELECT codigo, %1 AS v FROM produtos").arg(data::sqlName(c.coluna))))
            chaves.emplace_back(!r.value("v").isNull(), r.value("v").toString(),
                                r.value("codigo").toInt());
        std::sort(chaves.begin(), chaves.end());
        std::vector<int> esperado;
        for (const auto& k : chaves) esperado.push_back(std::get<2>(k));

        pesquisa([&](Tfrmbuscaprod& t) {
            // "KIT" makes KIT USB COM CABO current before the key, so the check shows the current
            // product surviving the reordering.
            QTest::keyClicks(grade(t), "KIT");
            QTest::keyClick(grade(t), c.tecla);
            auto* m = qobject_cast<GradeProdutos*>(grade(t)->model());
            std::vector<int> ordem;
            for (int i = 0; i < m->rowCount(); ++i) ordem.push_back(m->codigo(i));
            EXPECT_EQ(ordem, esperado);
            EXPECT_EQ(descricaoAtual(grade(t)), "KIT USB COM CABO");
            EXPECT_TRUE(t.findChild<QRadioButton*>(c.radio)->isChecked());
        });
        // A second search on the same screens object opens with the new ordering already chosen.
        pesquisa([&](Tfrmbuscaprod& t) {
            EXPECT_TRUE(t.findChild<QRadioButton*>(c.radio)->isChecked());
        });
    }
}

TEST_P(Pesquisa, EnterOrDoubleClickChoosesEscLeavesWithNothing) {
    enum Gesto { Enter, EnterNumerico, DuploClique, Esc };
    // Enter, keypad Enter and a double click all choose the current product, found by "TOM". Esc
    // closes with 0, and no gesture shows a prompt.
    for (Gesto g : {Enter, EnterNumerico, DuploClique, Esc}) {
        SCOPED_TRACE(int(g));
        const int escolhido = pesquisa([&](Tfrmbuscaprod& t) {
            QTest::keyClicks(grade(t), "TOM");
            switch (g) {
                case Enter:
                    QTest::keyClick(grade(t), Qt::Key_Return);
                    break;
                case EnterNumerico:
                    QTest::keyClick(grade(t), Qt::Key_Enter, Qt::KeypadModifier);
                    break;
                case DuploClique: {
                    // A double click is a click, then the second press.
                    const QPoint p = grade(t)->visualRect(grade(t)->currentIndex()).center();
                    QTest::mouseClick(grade(t)->viewport(), Qt::LeftButton, {}, p);
                    QTest::mouseDClick(grade(t)->viewport(), Qt::LeftButton, {}, p);
                    break;
                }
                case Esc:
                    QTest::keyClick(grade(t), Qt::Key_Escape);
                    break;
            }
            EXPECT_FALSE(t.isVisible());
        });
        EXPECT_EQ(escolhido, g == Esc ? 0 : codigos_["TOMADA 10A"]);
    }
    EXPECT_TRUE(prompt_.mostrados().isEmpty());
}

TEST_P(Pesquisa, EnterWithoutACurrentProductAlertsAndStays) {
    // The alert text is matched exactly as the screen shows it. With nothing matching, Enter
    // alerts and beeps once and the screen stays open; Esc then gives 0.
    prompt_.esperaAlerta("Não foi selecionado propduto !");
    const int escolhido = pesquisa([](Tfrmbuscaprod& t) {
        QTest::keyClicks(grade(t), "NADA ASSIM");
        QTest::keyClick(grade(t), Qt::Key_Return);
        EXPECT_TRUE(t.isVisible());
        QTest::keyClick(grade(t), Qt::Key_Escape);
    });
    EXPECT_EQ(escolhido, 0);
    EXPECT_EQ(prompt_.beeps(), 1);
}

// A database that fails under the open screen is told; the screen stays.
TEST_P(Pesquisa, ADatabaseFailureIsToldAndTheScreenStays) {
    prompt_.esperaAlerta("Não foi possível ler os produtos !");
    const int escolhido = pesquisa([&](Tfrmbuscaprod& t) {
        // Renaming the table makes the next read under the open screen fail. It is renamed back
        // before Esc, so the remaining steps and tests find it again.
        db().exec("ALTER TABLE produtos RENAME TO produtos_fora");
        QTest::keyClicks(grade(t), "X");
        EXPECT_TRUE(t.isVisible());
        db().exec("ALTER TABLE produtos_fora RENAME TO produtos");
        QTest::keyClick(grade(t), Qt::Key_Escape);
    });
    EXPECT_EQ(escolhido, 0);
}

// The lookup opens the screen on the products it found (references that
// begin with ABC); typing searches within them only.
TEST_P(Pesquisa, TheBaseFilterLimitsEveryList) {
    // Only references beginning with ABC pass the base filter, which leaves the two ABC products.
    // Typing never brings back anything outside it: "TOMADA" gives an empty list. "ABC P" begins a
    // description, so it only moves to ABC PORCA and the list stays whole.
    const FiltroProdutos abc{"ref LIKE ?", {"ABC%"}};
    struct Caso {
        const char* digitado;
        QStringList linhas;
    };
    const Caso casos[] = {{"", {"ABC ARRUELA", "ABC PORCA"}},
                          {"POR", {"ABC PORCA"}},
                          {"TOMADA", {}},
                          {"ABC P", {"ABC ARRUELA", "ABC PORCA"}}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.digitado);
        pesquisa(
            [&](Tfrmbuscaprod& t) {
                QTest::keyClicks(grade(t), c.digitado);
                EXPECT_EQ(descricoes(grade(t)), c.linhas);
            },
            abc);
    }
    // Positioned on the item's product when it is one of them.
    pesquisa([&](Tfrmbuscaprod& t) { EXPECT_EQ(descricaoAtual(grade(t)), "ABC PORCA"); }, abc,
             codigos_["ABC PORCA"]);
    pesquisa([&](Tfrmbuscaprod& t) { EXPECT_EQ(descricaoAtual(grade(t)), "ABC ARRUELA"); }, abc,
             codigos_["TOMADA 10A"]);
}

TEST_P(Pesquisa, PagesShowTheSimilarGroupAndTheStockPerBranch) {
    const int ps38 = codigos_["PARAFUSO SEXTAVADO 3/8"];
    // Branch 2 gets a name through integra. Branch 3 has none, so its name cell is empty, and
    // quantities show three decimals with a comma.
    db().insert("integra", {{"codigo", 1}, {"nome", "FILIAL NORTE"}, {"filial", 2}});
    for (auto [filial, qtde] : {std::pair{1, 5.0}, {2, 7.5}, {3, 1.0}})
        db().insert("prod2", {{"codigo", ps38}, {"codigo_filial", filial}, {"qtde", qtde}});

    // The search opens on the hex screw, whose group 000010 lists both screws. KIT has no group
    // and no per-branch stock, so both pages empty. F12 clears the text, F5 moves the focus to the
    // similar products, and Down and Enter there choose the other screw.
    const int escolhido = pesquisa(
        [&](Tfrmbuscaprod& t) {
            QTableView* similares = grade(t, "gridsimilares");
            EXPECT_EQ(descricoes(similares),
                      QStringList({"PARAFUSO SEXTAVADO 3/8", "PARAFUSO FENDA 1/4"}));
            QTableView* estoques = grade(t, "gridestoques");
            QStringList linhas;
            for (int i = 0; i < estoques->model()->rowCount(); ++i) {
                QStringList celulas;
                for (int c = 0; c < 3; ++c)
                    celulas << estoques->model()->index(i, c).data().toString();
                linhas << celulas.join('|');
            }
            EXPECT_EQ(linhas,
                      QStringList({"1|LOJA CENTRO|5,000", "2|FILIAL NORTE|7,500", "3||1,000"}));

            // A product without a group has no similar products.
            QTest::keyClicks(grade(t), "KIT");
            EXPECT_EQ(similares->model()->rowCount(), 0);
            EXPECT_EQ(estoques->model()->rowCount(), 0);

            // F5 goes to the similar products; Enter there chooses one.
            QTest::keyClick(grade(t), Qt::Key_F12);
            QTest::keyClicks(grade(t), "PARAFUSO S");
            QTest::keyClick(grade(t), Qt::Key_F5);
            EXPECT_EQ(testsupport::foco(t), similares);
            QTest::keyClick(similares, Qt::Key_Down);
            QTest::keyClick(similares, Qt::Key_Return);
        },
        {}, ps38);
    EXPECT_EQ(escolhido, codigos_["PARAFUSO FENDA 1/4"]);
}

// With the notes box on, each move of the product loads its notes file.
TEST_P(Pesquisa, NotesBoxFollowsTheProductWhenSwitchedOn) {
    // Switched on, the notes box is visible and each current product's notes file
    // obsprod_<code>.txt is read. Opening reads ABC ARRUELA's and Down reads ABC PORCA's. Switched
    // off, the box is hidden and no file is asked for.
    for (bool infos : {true, false}) {
        SCOPED_TRACE(infos);
        QStringList pedidos;
        cfg_.infosprod = infos;
        cfg_.arquivos.lenotas = [&](const QString& arquivo) {
            pedidos << arquivo;
            return "NOTAS " + arquivo;
        };
        telas_.reset();
        pesquisa([&](Tfrmbuscaprod& t) {
            auto* memo = t.findChild<QPlainTextEdit*>("memoobs");
            EXPECT_EQ(memo->isVisible(), infos);
            QTest::keyClick(grade(t), Qt::Key_Down);
            if (infos) {
                EXPECT_EQ(memo->toPlainText(),
                          QString("NOTAS obsprod_%1.txt").arg(codigos_["ABC PORCA"]));
            }
        });
        const QStringList esperado =
            infos ? QStringList{QString("obsprod_%1.txt").arg(codigos_["ABC ARRUELA"]),
                                QString("obsprod_%1.txt").arg(codigos_["ABC PORCA"])}
                  : QStringList{};
        EXPECT_EQ(pedidos, esperado);
    }
}

// F2, F3 and Ctrl+E/I/J hand the current product to the screens that come
// later; F3 with the stock's whole units, or an alert without a product.
TEST_P(Pesquisa, HooksGetTheCurrentProduct) {
    db().exec("UPDATE produtos SET qtde = 7.8 WHERE codigo = ?", {codigos_["TOMADA 10A"]});
    QStringList chamados;
    cfg_.ganchos.editaobservacoes = [&](int c) { chamados << QString("obs %1").arg(c); };
    cfg_.ganchos.etiquetas = [&](int c, int q, const balcora::busca::Filtro&, const QString&) {
        chamados << QString("etiquetas %1 %2").arg(c).arg(q);
    };
    cfg_.ganchos.historico = [&](int c) { chamados << QString("historico %1").arg(c); };
    const int tomada = codigos_["TOMADA 10A"];
    pesquisa([&](Tfrmbuscaprod& t) {
        QTest::keyClicks(grade(t), "TOM");
        QTest::keyClick(grade(t), Qt::Key_F2);
        QTest::keyClick(grade(t), Qt::Key_F3);
        for (Qt::Key k : {Qt::Key_E, Qt::Key_I, Qt::Key_J})
            QTest::keyClick(grade(t), k, Qt::ControlModifier);
        EXPECT_EQ(t.findChild<QLineEdit*>("edtbusca")->text(), "TOM");  // not typed
    });
    EXPECT_EQ(chamados,
              QStringList({QString("obs %1").arg(tomada), QString("etiquetas %1 7").arg(tomada),
                           QString("historico %1").arg(tomada), QString("historico %1").arg(tomada),
                           QString("historico %1").arg(tomada)}));

    chamados.clear();
    // With no current product the one alert expected is the label one, and no hook is called.
    prompt_.esperaAlerta("Produto não selecionado para impressão da etiqueta !");
    pesquisa([](Tfrmbuscaprod& t) {
        QTest::keyClicks(grade(t), "NADA ASSIM");
        QTest::keyClick(grade(t), Qt::Key_F3);
        QTest::keyClick(grade(t), Qt::Key_F2);
    });
    EXPECT_TRUE(chamados.isEmpty());
}

// "Imagem do Produto": the picture row gives a file name (its last part
// only), the file is fetched, shown under "description file" and deleted.
TEST_P(Pesquisa, ProductPictureIsFetchedShownAndDeleted) {
    const int tomada = codigos_["TOMADA 10A"];
    // The download hook writes here; after every case the file must be gone, whether the picture
    // was shown, corrupt or never arrived.
    const QString local = arquivo("temp/baixada.img");
    QDir().mkpath(arquivo("temp"));
    enum Baixa { NaoChega, Lixo, Png };
    struct Caso {
        QVariant arquivo;  // prod4.arquivo; invalid: no picture row
        Baixa baixa;
        QString pedido;  // the name asked for; empty: nothing asked
        QString alerta;  // empty: the viewer opens
    };
    // No picture row or an empty name alerts without asking for a download. Other names are cut to
    // their last part before the download. An empty return means the image was not found, and an
    // unreadable file is corrupt. A real PNG opens the viewer titled with the picture's
    // description and file name.
    const Caso casos[] = {
        {QVariant(), NaoChega, "", "Não existe imagem para visualizar !"},
        {"", NaoChega, "", "Não existe imagem para visualizar !"},
        {"..\\..\\imagens\\prod_12.jpg", NaoChega, "prod_12.jpg",
         "A imagem prod_12.jpg não foi encontrada !"},
        {"prod_12.jpg", Lixo, "prod_12.jpg", "Foto inexistente ou corrompida !"},
        {"../prod_12.png", Png, "prod_12.png", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.arquivo.toString().toStdString());
        db().exec("DELETE FROM prod4");
        if (c.arquivo.isValid())
            db().insert("prod4",
                        {{"codigo", tomada}, {"descricao", "FRENTE"}, {"arquivo", c.arquivo}});
        QStringList pedidos;
        // Records each name asked for. It gives back an empty path when the file does not arrive,
        // or the local path after writing a PNG or bytes that are not a picture.
        cfg_.arquivos.baixaimagem = [&](const QString& nome) {
            pedidos << nome;
            if (c.baixa == NaoChega) return QString();
            if (c.baixa == Png) {
                QImage img(8, 8, QImage::Format_RGB32);
                img.fill(Qt::red);
                img.save(local, "PNG");
            } else {
                QFile f(local);
                f.open(QIODevice::WriteOnly);
                f.write("not a picture");
            }
            return local;
        };
        telas_.reset();
        if (!c.alerta.isEmpty()) prompt_.esperaAlerta(c.alerta);
        QString titulo;
        pesquisa([&](Tfrmbuscaprod& t) {
            QTest::keyClicks(grade(t), "TOM");
            // The viewer is scripted only where it opens; elsewhere the alert is.
            std::optional<testsupport::QuandoAbrir<sale::Tfrmimagem>> visor;
            if (c.alerta.isEmpty())
                visor.emplace([&](sale::Tfrmimagem& v) {
                    titulo = v.windowTitle();
                    QTest::keyClick(&v, Qt::Key_Escape);
                });
            t.findChild<QPushButton*>("btimagem")->click();
            if (visor) {
                EXPECT_EQ(visor->vezes(), 1);
            }
        });
        // Checks that the case's expected alert was shown before the next case queues its own.
        prompt_.verify();
        EXPECT_EQ(pedidos, c.pedido.isEmpty() ? QStringList{} : QStringList{c.pedido});
        EXPECT_EQ(titulo, c.alerta.isEmpty() ? "FRENTE prod_12.png" : "");
        EXPECT_FALSE(QFile::exists(local));
    }
}

// The operator's column order and widths come back the next time.
TEST_P(Pesquisa, ColumnLayoutsAreSavedOnClosingAndLoadedOnOpening) {
    pesquisa([](Tfrmbuscaprod& t) {
        QHeaderView* h = grade(t)->horizontalHeader();
        // Logical column 2, the description, is moved to the front and logical column 1 is widened
        // to 211. The similar grid's column 5 is moved to second place, and Esc closes the screen,
        // which writes both layout files.
        h->moveSection(h->visualIndex(2), 0);  // description first
        h->resizeSection(1, 211);              // reference
        QHeaderView* hs = grade(t, "gridsimilares")->horizontalHeader();
        hs->moveSection(hs->visualIndex(5), 1);
        QTest::keyClick(grade(t), Qt::Key_Escape);
    });
    ASSERT_TRUE(QFile::exists(arquivo("gridbuscaprodwq.cnf")));
    ASSERT_TRUE(QFile::exists(arquivo("gridbuscaprodsimilarwq.cnf")));
    pesquisa([](Tfrmbuscaprod& t) {
        QHeaderView* h = grade(t)->horizontalHeader();
        EXPECT_EQ(h->logicalIndex(0), 2);
        EXPECT_EQ(h->logicalIndex(1), 0);
        EXPECT_EQ(h->sectionSize(1), 211);
        EXPECT_EQ(grade(t, "gridsimilares")->horizontalHeader()->logicalIndex(1), 5);
    });
}

BALCORA_ON_BOTH_BACKENDS(Pesquisa);

// A catalogue of a few pages: the arrows and Ctrl+Home / Ctrl+End walk it
// whole, the grid reading the pages on the way.
class PesquisaLonga : public testsupport::ProdutosFixture {};

TEST_P(PesquisaLonga, ArrowsWalkPastTheRowsRead) {
    // Two full pages plus 30 rows, so walking the list makes the grid read pages beyond the first
    // window in both directions.
    const int n = 2 * GradeProdutos::kPagina + 30;
    std::vector<int> ordem;  // codes in description order
    {
        data::Transaction t(db());
        for (int i = 0; i < n; ++i) ordem.push_back(0);
        for (int i = 0; i < n; ++i) {
            // Inserts out of order. ordem[k] records the code of "ITEM k", so ordem follows the
            // description order.
            const int k = (i * 37) % n;  // inserted out of order
            ordem[k] = ProdutoTeste(QString("ITEM %1").arg(k, 4, 10, QChar('0'))).grava(db());
        }
        t.commit();
    }
    // A screens object of its own with a fresh configuration in the working folder; no other
    // test's ordering or layout is involved.
    sale::TelasProdutoQt telas(db(), prompt_, sale::ConfiguracaoPesquisa{trabalho_.path()});
    enquantoAberto<Tfrmbuscaprod>(
        [&] { telas.pesquisa({}, 0); },
        [&](Tfrmbuscaprod& t) {
            QTableView* g = grade(t);
            auto atual = [&] {
                return qobject_cast<GradeProdutos*>(g->model())->codigo(g->currentIndex().row());
            };
            // Going down past the first page makes the grid fetch more rows. Ctrl+End jumps to the
            // last product, and going up past a page from there makes it read earlier rows.
            // Ctrl+Home returns to the first.
            for (int i = 0; i < GradeProdutos::kPagina + 30; ++i) QTest::keyClick(g, Qt::Key_Down);
            EXPECT_EQ(atual(), ordem[GradeProdutos::kPagina + 30]);
            QTest::keyClick(g, Qt::Key_End, Qt::ControlModifier);
            EXPECT_EQ(atual(), ordem[n - 1]);
            for (int i = 0; i < GradeProdutos::kPagina + 60; ++i) QTest::keyClick(g, Qt::Key_Up);
            EXPECT_EQ(atual(), ordem[n - 1 - GradeProdutos::kPagina - 60]);
            QTest::keyClick(g, Qt::Key_Home, Qt::ControlModifier);
            EXPECT_EQ(atual(), ordem[0]);
        });
}

BALCORA_ON_BOTH_BACKENDS(PesquisaLonga);

}  // namespace
