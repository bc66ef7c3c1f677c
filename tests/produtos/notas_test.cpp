// The product notes: the search text rebuilt with the notes, a notes file
// that could not be read never overwritten, a file store that fails after
// the commit told.

#include "produtos/notas.h"
#include "produtosfixture.h"

namespace balcora::produtostest {
namespace {

using namespace balcora::produtos;

class Notas : public ProdutosFixture {
  protected:
    void SetUp() override {
        ProdutosFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        produto({.codigo = 51, .ref = "FT-1", .descricao = "FILTRO, OLEO", .venda = 30, .barra = "789",
                 .ref1 = "W/712", .marca = "MANN"});
    }
    ArquivosNotas arquivos() {
        return {[this](const QString& arquivo) -> std::optional<QString> {
                    lidos << arquivo;
                    if (!servidor) return std::nullopt;
                    return guardados.value(arquivo);
                },
                [this](const QString& texto, const QString& arquivo) {
                    if (!servidor) return false;
                    guardados[arquivo] = texto;
                    return true;
                }};
    }
    QString busca() { return db().scalar("SELECT produto FROM produtos WHERE codigo=51").toString(); }

    bool servidor = true;
    QMap<QString, QString> guardados;
    QStringList lidos;
};

TEST_P(Notas, SavingRebuildsTheSearchTextAndStoresTheFile) {
    guardados["obsprod_51.txt"] = "ANTIGA";
    NotasProduto n(db(), prompt, arquivos());
    EXPECT_EQ(n.abre(51), "ANTIGA");
    EXPECT_EQ(lidos, QStringList{"obsprod_51.txt"});
    const QString texto = "Serve no \"motor\" 1.6\nVer </texto> no manual, C:\\docs";
    ASSERT_TRUE(n.salva(texto));
    EXPECT_EQ(guardados["obsprod_51.txt"], texto);
    EXPECT_EQ(busca(), "FT-1 FILTRO  OLEO 789 MANN  W 712    Serve no  motor  1.6\nVer < texto> no manual  C: docs");
}

TEST_P(Notas, NotesThatCouldNotBeReadAreNeverOverwritten) {
    guardados["obsprod_51.txt"] = "NAO PERDER";
    servidor = false;
    NotasProduto n(db(), prompt, arquivos());
    prompt.esperaAlerta("Não foi possível ler as observações do produto !");
    EXPECT_EQ(n.abre(51), "");
    EXPECT_FALSE(n.podeSalvar());
    servidor = true;  // the service is back, but what was typed replaced nothing read
    prompt.esperaAlerta("As observações não foram lidas do servidor !");
    EXPECT_FALSE(n.salva("NOVA"));
    EXPECT_EQ(guardados["obsprod_51.txt"], "NAO PERDER");
    EXPECT_EQ(busca(), "FT-1 FILTRO, OLEO 789 MANN W/712");
}

TEST_P(Notas, AFileStoreThatFailsAfterTheCommitIsTold) {
    NotasProduto n(db(), prompt, arquivos());
    EXPECT_EQ(n.abre(51), "");  // no file yet: empty notes, and they may be saved
    servidor = false;
    prompt.esperaAlerta("As observações não foram enviadas ao servidor de arquivos !");
    EXPECT_FALSE(n.salva("NOVA"));
    EXPECT_TRUE(busca().endsWith("NOVA"));  // the search text was committed
    servidor = true;
    EXPECT_TRUE(n.salva("NOVA"));  // saving again stores the file
    EXPECT_EQ(guardados["obsprod_51.txt"], "NOVA");
}

BALCORA_ON_BOTH_BACKENDS(Notas);

}  // namespace
}  // namespace balcora::produtostest
