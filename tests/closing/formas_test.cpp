// The payment kinds, one case a kind: a sale of 10,00 paid in a form of the
// kind, recorded by fechacupom, then read back as the shift, the receipt and
// the NFC-e see it.
#include "cash/formas.h"
#include "data/valores.h"
#include "fechamentofixture.h"
#include "nfce/geranfce.h"
#include "printing/layouts.h"
#include "printing/vendagravada.h"

namespace balcora::closingtest {
namespace {

// Each case records one sale and lists what to expect from it: digitosCoo is the width passed to
// zerosesquerda for the expected pdv1.coo, tPag is the expected NFC-e means code, and cardGroup
// says whether that payment carries a card group.
struct Caso {
    int evento;
    QString forma;      // `formas.descricao` (AVULSA is no form)
    QString receipt;    // the tag between form and value; empty: no receipt line
    int status0;        // pdv1.status of a sale
    int status4;        // … of a service order's sale
    int eventoPdv;      // pdv1.evento; −1: no movement line
    int digitosCoo;
    QString tPag;
    bool cardGroup;
    // Expected counts of rows in `cr` (by cupom) and in `ficha` (by venda) for the sale; usaVale
    // pays with a voucher issued just before by emiteVale.
    int cr = 0, ficha = 0;
    bool usaVale = false;
};

class FormasPagamento : public FechamentoFixture {
protected:
    void SetUp() override {
        FechamentoFixture::SetUp();
        // Stops when the backend is skipped or the base setup failed, so no inserts run against a
        // database that was never prepared.
        if (IsSkipped() || HasFatalFailure()) return;
        db().insert("formas", {{"descricao", "CARTAO POS"}, {"evento", 3}});
        db().insert("formas", {{"descricao", "CARTAO DIGITADO"}, {"evento", 4}});
        db().insert("formas", {{"descricao", "TROCA"}, {"evento", 6}});
        struct N { const char* forma; int nfe; };
        // These forma_nfe_nfce indices feed the tPag checked below; CREDIARIO gets −1, and by the
        // case table TROCA's index 9 comes out of the note as "99".
        for (N n : {N{"DINHEIRO", 0}, N{"CREDIARIO", -1}, N{"CARTAO", 2}, N{"CARTAO POS", 3},
                    N{"CARTAO DIGITADO", 2}, N{"VALE", 4}, N{"TROCA", 9}, N{"CONVENIO", 4}})
            db().exec("update formas set forma_nfe_nfce=? where descricao=?", {n.nfe, n.forma});
    }

    // An open voucher, issued as a sale's change.
    QString emiteVale() {
        item({.codigo = produto(), .valor = 5});
        paga({.valor = 15, .saldo = 5});
        // The change voucher is 10,00: 15,00 paid on a 5,00 item.
        dados.cbvale = true;
        dados.vlvale = 10;
        const int n = grava().numero;
        // A fresh dados keeps cbvale and vlvale from leaking into the next sale this fixture
        // records.
        dados = novosDados();
        return documentoVale(n);
    }

    // Records a 10,00 sale paid in the case's form and returns its number; tipo_operacao 0 is a
    // plain sale and 4 a service order's sale.
    int gravaCaso(const Caso& c, int tipo_operacao) {
        const QString vale = c.usaVale ? emiteVale() : QString();
        item({.codigo = produto(), .valor = 10});
        // The 30-day due date is the one the CREDIARIO receipt tag expects; for the voucher case
        // `numero` carries the voucher document so the payment spends it.
        paga({.forma = c.forma, .evento = c.evento, .valor = 10, .pgto = cash::pagoNaHora(c.evento),
              .numero = vale, .venc = agora.date().addDays(30)});
        dados.tipo_operacao = tipo_operacao;
        const int n = grava().numero;
        dados = novosDados();
        return n;
    }
};

TEST_P(FormasPagamento, EveryKindRecordedPrintedAndInTheNote) {
    const QString venc = agora.date().addDays(30).toString("dd/MM/yyyy");
    const std::vector<Caso> casos = {
        {0, "DINHEIRO", " *>PAGO<*  ", 1, 9, 0, 9, "01", false},
        {1, "CREDIARIO", "  " + venc + "  ", 30, 99, 1, 9, "99", false, 1},
        {2, "CARTAO", "*>CARTAO<* ", 1, 0, 0, 6, "03", true},
        {3, "CARTAO POS", "*>CARTAO<* ", 1, 0, 0, 6, "04", true},
        {4, "CARTAO DIGITADO", "*>CARTAO<* ", 1, 0, 0, 6, "03", true},
        {5, "VALE", " *>VALE<*  ", 1, 9, 5, 6, "05", false, 0, 0, true},
        {6, "TROCA", " *>TROCA<*  ", 6, 9, 6, 6, "99", false},  // index 9 (trade bill) is no NFC-e means
        {7, "CONVENIO", " >CONVENIO<", 30, 9, 1, 6, "05", false, 0, 1},
        {99, "DEVOLUCAO", ">DEVOLUCAO<", 6, 9, 6, 6, "99", false},
        {-1, "AVULSA", "", 0, 0, -1, 0, "99", false},
    };
    // One case per entry of cash::kEventos plus AVULSA (evento −1), so adding a kind fails here
    // until it gets a case.
    ASSERT_EQ(casos.size(), cash::kEventos.size() + 1) << "a case for every kind";
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.evento);
        const int n = gravaCaso(c, 0);

        const auto pg = linhas("SELECT evento FROM cupom2 WHERE numero=?", {n});
        ASSERT_EQ(pg.size(), 1u);
        EXPECT_EQ(pg[0].value("evento").toInt(), c.evento);
        const auto mov = linhas("SELECT status, evento, coo FROM pdv1 WHERE cupom=?", {n});
        // Only AVULSA has eventoPdv −1, so it alone expects no pdv1 row.
        ASSERT_EQ(mov.size(), c.eventoPdv < 0 ? 0u : 1u);
        if (!mov.empty()) {
            EXPECT_EQ(mov[0].value("status").toInt(), c.status0);
            EXPECT_EQ(mov[0].value("evento").toInt(), c.eventoPdv);
            EXPECT_EQ(mov[0].value("coo").toString(), data::zerosesquerda(n, c.digitosCoo));
        }
        EXPECT_EQ(db().scalar("SELECT count(*) FROM cr WHERE cupom=?", {n}).toInt(), c.cr);
        EXPECT_EQ(db().scalar("SELECT count(*) FROM ficha WHERE venda=?", {n}).toInt(), c.ficha);
        // After the voucher is spent, no cp row of tipo 3 may still be unsettled.
        if (c.usaVale) {
            EXPECT_EQ(db().scalar("SELECT count(*) FROM cp WHERE tipo=3 AND " + data::isNotTrue("baixado"))
                          .toInt(),
                      0);
        }

        const auto gravada = printing::carregaVenda(db(), n);
        ASSERT_TRUE(gravada);
        const QStringList recibo =
            printing::cupom40(*gravada, printing::ModeloImpressora{}, {}).at(0).linhas;
        // The form name padded to 15 characters, then the tag, then the value; with an empty tag
        // (AVULSA) the same line must not appear.
        const QString linha = c.forma.leftJustified(15) + c.receipt + data::Valor2d(10);
        EXPECT_EQ(recibo.contains(linha), !c.receipt.isEmpty()) << linha.toStdString();

        nfce::GeradorNfce gerador(db(), amb);
        const nfce::ResultadoGeracao nota = gerador.geranfce(0, QString::number(n));
        ASSERT_TRUE(nota.ok()) << nota.erro.toStdString();
        ASSERT_EQ(nota.nota.pag.detPag.size(), 1);
        const fiscal::DetPag& dp = nota.nota.pag.detPag[0];
        EXPECT_EQ(dp.tPag, c.tPag);
        // xPag carries the form's description only when tPag is "99", the NFC-e "other" code.
        EXPECT_EQ(dp.xPag, c.tPag == "99" ? c.forma : QString());
        EXPECT_EQ(dp.card.has_value(), c.cardGroup);

        // The service-order variant is recorded only for kinds that write a movement line, since
        // only those have a pdv1 status to check.
        if (c.eventoPdv >= 0) {
            const int m = gravaCaso(c, 4);
            EXPECT_EQ(db().scalar("SELECT status FROM pdv1 WHERE cupom=?", {m}).toInt(), c.status4);
        }
    }
}

BALCORA_ON_BOTH_BACKENDS(FormasPagamento);

}  // namespace
}  // namespace balcora::closingtest
