// A recording that fails anywhere writes nothing and leaves the local sale as
// it was; a recording whose outcome was not seen (the terminal died after
// the commit) is found again and never written twice.
#include <QFile>

#include "fechamentofixture.h"
#include "support/scriptedprompt.h"

namespace balcora::closingtest {
namespace {

class FalhaNaGravacao : public FechamentoFixture {
protected:
    // A sale touching most tables: two items, cash, card and an instalment.
    std::pair<int, int> vendaCompleta() {
        const auto p = vendaDoisItensCartao();
        item({.codigo = produto(), .valor = 100});
        paga({.forma = "CREDIARIO", .evento = 1, .valor = 100, .pgto = false});
        return p;
    }
    int gravadas() {
        int n = 0;
        for (const char* t : {"cupom", "cupom1", "cupom2", "pdv1", "cr"}) n += conta(db(), t);
        return n;
    }
};

TEST_P(FalhaNaGravacao, AFailureAtAnyStatementWritesNothingAndARetryRecordsOnce) {
    const auto [a, b] = vendaCompleta();
    for (std::size_t n = 0;; ++n) {
        SCOPED_TRACE(n);
        std::size_t tamanho = 0;
        gravacao->antesDeGravar = [&](data::StatementBatch& lote) {
            tamanho = lote.size();
            lote.insertAt(n, {"INSERT INTO tabela_que_nao_existe (x) VALUES (1)", {}});
        };
        EXPECT_THROW(grava(), data::DatabaseError);
        EXPECT_EQ(gravadas(), 0);
        EXPECT_EQ(estoque(a), 10);
        EXPECT_EQ(estoque(b), 10);
        EXPECT_EQ(conta(dblocal(), "venda"), 3);
        EXPECT_EQ(conta(dblocal(), "venda1"), 3);
        // The statement file stays for diagnosis.
        const int numero = db().scalar("SELECT CUPOM_Numero_sequencial FROM sistema").toInt();
        QFile f(gravacao->arquivoVenda(numero));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray texto = f.readAll();
        EXPECT_TRUE(texto.contains("tabela_que_nao_existe"));
        EXPECT_TRUE(texto.startsWith(QStringLiteral("-- venda %1, identificador %2 ")
                                         .arg(numero).arg(qint64(dados.identificador)).toUtf8()))
            << texto.left(80).constData();
        if (n >= tamanho) break;
    }
    gravacao->antesDeGravar = nullptr;
    const VendaGravada v = grava();
    EXPECT_EQ(conta(db(), "cupom"), 1);
    EXPECT_EQ(conta(db(), "cupom1"), 3);
    EXPECT_EQ(conta(db(), "cr"), 1);
    EXPECT_EQ(estoque(a), 8);
    EXPECT_EQ(conta(dblocal(), "venda"), 0);
    EXPECT_FALSE(QFile::exists(gravacao->arquivoVenda(v.numero)));
}

TEST_P(FalhaNaGravacao, ATriggerRefusingAMovementLineRollsTheSaleBack) {
    if (backend() == data::Backend::SQLite) {
        db().exec("CREATE TRIGGER recusa BEFORE INSERT ON pdv1 BEGIN "
                  "SELECT RAISE(ABORT, 'gaveta travada'); END");
    } else {
        db().exec("CREATE FUNCTION recusa() RETURNS trigger AS $$ BEGIN "
                  "RAISE EXCEPTION 'gaveta travada'; END $$ LANGUAGE plpgsql");
        db().exec("CREATE TRIGGER recusa BEFORE INSERT ON pdv1 FOR EACH ROW EXECUTE FUNCTION recusa()");
    }
    const auto [a, b] = vendaCompleta();
    try {
        grava();
        ADD_FAILURE() << "recorded despite the trigger";
    } catch (const data::DatabaseError& e) {
        EXPECT_TRUE(e.message().contains("gaveta travada")) << e.what();
    }
    EXPECT_EQ(gravadas(), 0);
    EXPECT_EQ(estoque(a), 10);
    EXPECT_EQ(conta(dblocal(), "venda"), 3);
    db().exec(backend() == data::Backend::SQLite ? "DROP TRIGGER recusa" : "DROP TRIGGER recusa ON pdv1");
    grava();
    EXPECT_EQ(conta(db(), "cupom"), 1);
    EXPECT_EQ(estoque(a), 8);
}

// The terminal died after the commit and before the local sale was emptied:
// the sale is in `banco`, the local sale and the mark are still there.
TEST_P(FalhaNaGravacao, AMarkOfARecordedSaleEmptiesTheLocalSaleAndIsNeverRecordedAgain) {
    vendaCompleta();
    const VendaGravada v = grava();
    const double id = dados.identificador;
    auto morreuAntesDeLimpar = [&] {
        vendaCompleta();
        dblocal().insert("vendapendente", {{"identificador", id},
                                           {"movimento", v.movimento}, {"numero", v.numero}});
        // Killed before the statement file was removed, too.
        QFile f(gravacao->arquivoVenda(v.numero));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("-- venda gravada\n");
    };

    morreuAntesDeLimpar();
    testsupport::ScriptedPrompt prompt;
    prompt.esperaAlerta(QString("A venda %1 já estava gravada.").arg(v.numero));
    const Pendencia p = gravacao->resolvePendente(prompt);
    EXPECT_EQ(p.situacao, Pendencia::Gravada);
    EXPECT_EQ(p.numero, v.numero);
    for (const char* t : {"venda", "venda1", "vendapendente"}) EXPECT_EQ(conta(dblocal(), t), 0) << t;
    EXPECT_FALSE(QFile::exists(gravacao->arquivoVenda(v.numero)));

    // F12 pressed again on the same sale: nothing new is written.
    morreuAntesDeLimpar();
    const VendaGravada outra = gravacao->fechacupom(dados);
    EXPECT_TRUE(outra.jaGravada);
    EXPECT_EQ(outra.numero, v.numero);
    EXPECT_EQ(conta(db(), "cupom"), 1);
    EXPECT_EQ(conta(db(), "cr"), 1);
    EXPECT_EQ(conta(dblocal(), "venda"), 0);
}

TEST_P(FalhaNaGravacao, AMarkOfASaleNotRecordedKeepsTheLocalSale) {
    vendaCompleta();
    dblocal().insert("vendapendente", {{"identificador", 777.0}, {"movimento", 1500.0}, {"numero", 99}});
    EXPECT_EQ(gravacao->resolvePendente().situacao, Pendencia::NaoGravada);
    EXPECT_EQ(conta(dblocal(), "venda"), 3);
    EXPECT_EQ(conta(dblocal(), "venda1"), 3);
    EXPECT_EQ(conta(dblocal(), "vendapendente"), 0);
    EXPECT_EQ(gravacao->resolvePendente().situacao, Pendencia::Nenhuma);
    grava();
    EXPECT_EQ(conta(db(), "cupom"), 1);
}

BALCORA_ON_BOTH_BACKENDS(FalhaNaGravacao);

}  // namespace
}  // namespace balcora::closingtest
