// The label screen's rules and the label job on both backends: the default
// data fields, the model list and the settings file, the job written to
// "etq.txt" and sent raw, every product of the search's filter, the sheet
// of graphical labels, a printer that is not there.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "etiquetas/configetq.h"
#include "etiquetas/etiq2.h"
#include "etiquetas/etiquetadora.h"
#include "etiquetas/script.h"
#include "support/ambienteteste.h"
#include "support/loja.h"
#include "support/scriptedprompt.h"

using namespace balcora;
using namespace balcora::etiquetas;

namespace {

// A label printer that keeps every job; `conhecidas` are the printers the
// system has.
class SaidaGravada : public printing::SaidaImpressora {
  public:
    struct Trabalho {
        QString impressora, nome;
        QByteArray bytes;
    };
    QStringList conhecidas = {"ETIQUETAS"};
    std::vector<Trabalho> trabalhos;
    printing::ResultadoEnvio envia(const QString& impressora, const QString& trabalho,
                                   const QByteArray& bytes) override {
        if (!conhecidas.contains(impressora)) return {printing::ResultadoEnvio::NaoEncontrada, "?"};
        trabalhos.push_back({impressora, trabalho, bytes});
        return {};
    }
};

class Etiquetas : public testsupport::LojaFixture {
  protected:
    void SetUp() override {
        LojaFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(pasta_.isValid());
        loja().sistema({{"fantasia", "LOJA TESTE"}})
            .produto({{"codigo", 1}, {"ref", "PAR-10"}, {"descricao", "PARAFUSO 10MM"}, {"barra", "7891234567895"},
                      {"venda", 1.5}, {"qtde", 7.9}, {"marca", "GERDAU"}})
            .produto({{"codigo", 2}, {"ref", "PAR-12"}, {"descricao", "PARAFUSO 12MM"}, {"barra", "7891234567888"},
                      {"venda", 2.25}, {"qtde", 0.5}})
            .produto({{"codigo", 3}, {"ref", "PRE-10"}, {"descricao", "PREGO 10MM"}, {"venda", 0.1}, {"qtde", 40}});
        // The back office's designs: model 7 prints the description, model
        // 107 the reference and the bar code.
        db().insert("etiquetas", {{"codigo", 7}, {"descricao", "GONDOLA"}, {"ETQ_Impressao_por_Script", true},
                                  {"ETQ_Temperatura", 10}, {"ETQ_Unidade", 0}});
        db().insert("etiquetas", {{"codigo", 107}, {"descricao", "PRATELEIRA"}, {"ETQ_Impressao_por_Script", false},
                                  {"ETQ_Modelo", 3}, {"ETQ_Unidade", 2}});
        garanteetiq2(db());
        elemento(7, {{"operacao", 0}, {"Horizontal", 10}, {"Vertical", 20}, {"fonte", "2"}, {"dado_fonte", 1},
                     {"dado_campo", 2}});
        elemento(107, {{"operacao", 0}, {"Horizontal", 10}, {"Vertical", 20}, {"fonte", "0"}, {"dado_fonte", 1},
                       {"dado_campo", 1}});
        elemento(107, {{"operacao", 1}, {"Horizontal", 10}, {"Vertical", 60}, {"TipoBarras", 0}, {"dado_fonte", 1},
                       {"dado_campo", 5}});
    }

    void elemento(int numero, data::Values valores) {
        valores.insert(valores.begin(), {"numero", numero});
        db().insert("etiq1", valores);
    }

    AmbienteEtiquetas ambiente() { return {db(), prompt_, amb_, saida_, pasta_.path(), 0}; }
    QString etq() const { return QDir(pasta_.path()).filePath("etq.txt"); }

    QTemporaryDir pasta_;
    testsupport::AmbienteTeste amb_;
    testsupport::ScriptedPrompt prompt_;
    SaidaGravada saida_;
};

TEST_P(Etiquetas, DefaultDataFieldsAreEnsuredOnceAndNeverChanged) {
    // SetUp ensured them once already: a second time inserts nothing.
    EXPECT_EQ(garanteetiq2(db()), 0);
    EXPECT_EQ(db().scalar("SELECT count(*) FROM etiq2").toInt(), 55);
    const auto marca = db().selectOne("SELECT * FROM etiq2 WHERE codigo = 4");
    ASSERT_TRUE(marca);
    EXPECT_EQ(marca->value("dado_fonte").toInt(), 1);
    EXPECT_EQ(marca->value("descricao").toString(), QString::fromUtf8("Marca / Fábricante"));
    EXPECT_EQ(marca->value("dado").toString(), "marca");
    EXPECT_EQ(db().scalar("SELECT DataType FROM etiq2 WHERE codigo = 66").toInt(), 2);
    for (int ausente : {10, 13, 24, 27, 33, 47})
        EXPECT_FALSE(db().selectOne("SELECT codigo FROM etiq2 WHERE codigo = ?", {ausente})) << ausente;

    // A deleted default comes back; a shop's own name stays.
    db().exec("DELETE FROM etiq2 WHERE codigo = 8");
    db().exec("UPDATE etiq2 SET descricao = 'Preço' WHERE codigo = 2");
    EXPECT_EQ(garanteetiq2(db()), 1);
    EXPECT_EQ(db().scalar("SELECT descricao FROM etiq2 WHERE codigo = 8").toString(), "Valor de venda R$");
    EXPECT_EQ(db().scalar("SELECT descricao FROM etiq2 WHERE codigo = 2").toString(), QString::fromUtf8("Preço"));
    EXPECT_EQ(db().scalar("SELECT count(*) FROM etiq2").toInt(), 55);

    // The back office's next field takes a key of its own.
    db().insert("etiq2", {{"dado_fonte", 1}, {"descricao", "Novo"}, {"dado", "un"}, {"DataType", 0}});
    EXPECT_GT(db().scalar("SELECT max(codigo) FROM etiq2").toInt(), 66);
}

// The list shows the code's last two digits; the position chosen, not the
// code, decides the model, and the choice is kept in "configetq.xml".
TEST_P(Etiquetas, TheChosenPositionPrintsAndIsRemembered) {
    {
        Etiquetadora e(ambiente(), 1, {});
        EXPECT_EQ(e.lista(), QStringList({"07 GONDOLA", "07 PRATELEIRA"}));
        EXPECT_EQ(e.selecionado(), 0);
        EXPECT_EQ(e.impressora(), "");
        EXPECT_EQ(e.quantidade(), "7");  // stock 7,9
        EXPECT_TRUE(e.imprime(1, "ETIQUETAS", "3"));
    }
    ASSERT_EQ(saida_.trabalhos.size(), 1u);
    EXPECT_EQ(saida_.trabalhos[0].impressora, "ETIQUETAS");
    EXPECT_EQ(saida_.trabalhos[0].nome, "CADASTROS - Documento");
    const QByteArray zpl = saida_.trabalhos[0].bytes;
    EXPECT_TRUE(zpl.startsWith("^XA")) << zpl.toStdString();
    EXPECT_TRUE(zpl.contains("^FO10,20^A0N,10,10^FDPAR-10^FS")) << zpl.toStdString();
    EXPECT_TRUE(zpl.contains("^FD7891234567895^FS")) << zpl.toStdString();
    EXPECT_TRUE(zpl.contains("^PQ3")) << zpl.toStdString();
    EXPECT_EQ(amb_.le(etq()), zpl);  // the job stays in the working folder

    const ConfigEtq c = leconfigetq(amb_, pasta_.path());
    EXPECT_EQ(c.etq_impressora_porta, "ETIQUETAS");
    EXPECT_EQ(c.etq_etiqueta_modelo, 2);

    // Next time the screen opens on them; a stock below 1 starts at 1.
    Etiquetadora outra(ambiente(), 2, {});
    EXPECT_EQ(outra.selecionado(), 1);
    EXPECT_EQ(outra.impressora(), "ETIQUETAS");
    EXPECT_EQ(outra.quantidade(), "1");
}

TEST_P(Etiquetas, AScriptModelWritesItsScript) {
    Etiquetadora e(ambiente(), 2, {});
    ASSERT_TRUE(e.imprime(0, "ETIQUETAS", "2"));
    ASSERT_EQ(saida_.trabalhos.size(), 1u);
    EXPECT_EQ(saida_.trabalhos[0].bytes, QByteArray("\x02L\r\r\n\x02m\r\r\nH10\r\nD11\r\nH10\r\nD11\r\r\n"
                                                    "121100000200010PARAFUSO 12MM\r\r\n"
                                                    "Q0002\r\r\nE\r\r\n\x02Q\r\r\n"));
}

TEST_P(Etiquetas, NothingIsPrintedWithoutAQuantityOrAPrinter) {
    Etiquetadora e(ambiente(), 1, {});
    prompt_.esperaAlerta("Informe a quantidade");
    EXPECT_FALSE(e.imprime(0, "ETIQUETAS", ""));
    EXPECT_FALSE(amb_.existe(etq()));

    // A printer the system does not know: told, and the job stays.
    prompt_.esperaAlerta("Impressora não encontrada");
    EXPECT_TRUE(e.imprime(0, "SUMIU", "1"));
    EXPECT_TRUE(saida_.trabalhos.empty());
    EXPECT_TRUE(amb_.existe(etq()));
    EXPECT_EQ(leconfigetq(amb_, pasta_.path()).etq_impressora_porta, "SUMIU");
}

// One label per product of the search's rows, each a job of its own, in
// the search's order; "no" prints nothing and keeps the screen.
TEST_P(Etiquetas, EveryProductOfTheSearchGetsOneLabel) {
    ProdutosDaBusca parafusos{{"descricao LIKE ?", {"PARAFUSO%"}}, "descricao"};
    Etiquetadora e(ambiente(), 1, parafusos);
    prompt_.esperaAlerta("Imprimir as etiquetas de todo o cadastro ?!", false);
    EXPECT_FALSE(e.imprimeTodoCadastro(0, "ETIQUETAS"));
    EXPECT_TRUE(saida_.trabalhos.empty());

    prompt_.esperaAlerta("Imprimir as etiquetas de todo o cadastro ?!", true);
    EXPECT_TRUE(e.imprimeTodoCadastro(0, "ETIQUETAS"));
    ASSERT_EQ(saida_.trabalhos.size(), 2u);
    EXPECT_TRUE(saida_.trabalhos[0].bytes.contains("PARAFUSO 10MM\r\r\nQ0001"));
    EXPECT_TRUE(saida_.trabalhos[1].bytes.contains("PARAFUSO 12MM\r\r\nQ0001"));

    // The graphical sheet takes the same rows; the settings are not saved.
    QFile::remove(arquivoConfigetq(pasta_.path()));
    const auto folhas = e.etiquetasGraficas();
    ASSERT_EQ(folhas.size(), 2u);
    EXPECT_EQ(folhas[0].descricao, "PARAFUSO 10MM");
    EXPECT_EQ(folhas[0].barra, "7891234567895");
    EXPECT_EQ(folhas[0].preco, "1,50");
    EXPECT_EQ(folhas[1].preco, "2,25");
    EXPECT_FALSE(QFile::exists(arquivoConfigetq(pasta_.path())));
}

// Walking a search larger than one page of its grid: every product once,
// in order.
TEST_P(Etiquetas, TheWalkOverTheSearchCrossesPages) {
    for (int i = 10; i < 400; ++i)
        loja().produto({{"codigo", i}, {"descricao", QString("ITEM %1").arg(i % 7)}, {"venda", 1}});
    QList<int> vistos;
    percorreProdutos(db(), {{"descricao LIKE ?", {"ITEM%"}}, "descricao"}, [&](const data::Row& p) {
        vistos << p.value("codigo").toInt();
        return true;
    });
    ASSERT_EQ(vistos.size(), 390);
    EXPECT_EQ(QSet<int>(vistos.begin(), vistos.end()).size(), 390);
    EXPECT_EQ(vistos.first(), 14);  // "ITEM 0", lowest code first
    EXPECT_EQ(vistos.last(), 398);  // "ITEM 6", highest code last
}

BALCORA_ON_BOTH_BACKENDS(Etiquetas);

}  // namespace
