// Closing the shift: what reaches the cash book in each mode, and a failure
// that leaves the shift open with nothing carried.
#include "cash/fechamentoturno.h"
#include "closing/vendagravada.h"
#include "data/schemabuilder.h"
#include "data/schemacatalog.h"
#include "support/testdb.h"

namespace balcora::closingtest {
namespace {

using namespace balcora::cash;

// Runs on both backends against `banco` with the standard schema and shift 41 of CAIXA01 open.
class Fechaturno : public testsupport::BothBackends {
protected:
    void SetUp() override {
        BothBackends::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        data::applySchema(db(), data::SchemaCatalog::standard(), "banco");
        // Movement starts at 699; `contasangria` 4 and `ccvenda` 5 reappear as `caixa` and `cc` on
        // each detailed cash-book line.
        db().insert("sistema", {{"codigo", 1}, {"movimento", 699}, {"contasangria", 4}, {"ccvenda", 5}});
        for (auto [d, e] : {std::pair{"DINHEIRO", 0}, {"CHEQUE", 0}, {"CARTAO", 2}, {"CREDIARIO", 1}})
            db().insert("formas", {{"descricao", d}, {"evento", e}});
        db().insert("pdv", {{"numero", 41}, {"terminal", "CAIXA01"}, {"fechou", false}});
        // Sale 5, JOANA's, recorded in an earlier shift (it takes movement 700).
        db().insert("cliente", {{"codigo", 7}, {"nome", "JOANA SILVA"}});
        testsupport::VendaParaGravar venda;
        venda.numero = 5;
        venda.quando = QDateTime(QDate(2024, 3, 4), QTime(17, 0));
        venda.dados.Venda_Codigo_Cliente = 7;
        venda.dados.turno_numero = 40;
        venda.itens = {{1, 1.0, 10.0}};
        venda.pagamentos = {{"DINHEIRO", 0, 10.0}};
        // Recording the earlier sale takes one movement, 699 to 700, which the closing then
        // continues from.
        ASSERT_EQ(testsupport::gravaVenda(db(), venda), 5);
        ASSERT_EQ(db().scalar("SELECT movimento FROM sistema").toInt(), 700);
        // Its `movimentocaixa` 650 matches the movement of the received-title line below, whose
        // detailed cash-book line is expected to carry this title's name.
        db().insert("cr", {{"nro", 9}, {"nome", "PEDRO SOUZA"}, {"movimentocaixa", 650.0}});
        // A shift with a cash sale, a card sale (its line has event 0, as
        // sales write card lines), an instalment, a received title, a
        // cheque, and a change line that counts nowhere.
        linha(1, 5, 0, 600, 50, 0, "DINHEIRO", "VENDA");
        linha(1, 6, 0, 610, 30, 0, "CARTAO", "");
        linha(30, 6, 1, 610, 70, 0, "CREDIARIO", "");
        linha(2, 0, 0, 650, 20, 0, "DINHEIRO", "RECEBIMENTO");
        linha(1, 7, 0, 660, 15, 0, "CHEQUE", "");
        linha(20, 0, 0, 670, 0, 5, "DINHEIRO", "");
    }
    // Writes one pdv1 line for shift 41 from status, sale, event, movement, in, out, form and
    // description; each call is one minute later from 08:01, so ordering by `hora` follows the
    // order of the calls.
    void linha(int status, int cupom, int evento, double mov, double e, double s, const char* forma,
               const char* descricao) {
        const QDateTime quando(QDate(2024, 3, 5), QTime(8, 0).addSecs(60 * ++n_));
        lancapdv1(db(), caixa, quando, {status, cupom, evento, mov, e, s, forma, "", descricao}, 1);
    }
    int conta(const QString& sql) { return db().scalar(sql).toInt(); }
    static qint64 centavos(const QVariant& v) { return qRound64(v.toDouble() * 100); }

    // Terminal CAIXA01 on shift 41, the shift both the summary and the closing act on.
    Caixa caixa{"CAIXA01", "10.0.0.5", 41};
    QDateTime agora{QDate(2024, 3, 5), QTime(18, 0, 30)};
    int n_ = 0;
};

TEST_P(Fechaturno, TotalsCarryTheCashBookFormsAsClosingWithdrawals) {
    // Summary mode (false) with operator 2. Entries are 50 + 30 + 70 + 20 + 15 = 185,00 and the
    // change line's 5,00 out is not taken off, so the saldo is also 185,00.
    FechamentoTurno f{resumoturno(db(), 41), false, 2, 1};
    EXPECT_EQ(centavos(f.resumo.entradas), 18500);
    EXPECT_EQ(centavos(f.resumo.saldo), 18500);
    fechaturno(db(), caixa, agora, f);
    // N0 = 701 for the document, 702 and 703 for the two forms.
    EXPECT_EQ(conta("SELECT movimento FROM sistema"), 703);
    // Status 21 marks the closing withdrawals; ordering by form puts CHEQUE first.
    const auto s = db().select("SELECT * FROM pdv1 WHERE status=21 ORDER BY forma");
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0].value("forma").toString(), "CHEQUE");
    EXPECT_EQ(centavos(s[0].value("saida")), 1500);
    EXPECT_EQ(s[1].value("forma").toString(), "DINHEIRO");
    // 70,00 is the 50,00 cash sale plus the 20,00 title; the card, the instalment and the change
    // line add nothing.
    EXPECT_EQ(centavos(s[1].value("saida")), 7000);
    for (const auto& l : s) {
        // The document number 701, padded to six digits.
        EXPECT_EQ(l.value("coo").toString(), "000701");
        EXPECT_EQ(l.value("operador").toInt(), 2);
    }
    const auto c = db().select("SELECT * FROM caixa ORDER BY forma");
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c[1].value("descricao").toString(), "SANGRIA FECHAMENTO DE CAIXA");
    EXPECT_EQ(c[1].value("id").toInt(), 81);
    EXPECT_EQ(c[1].value("caixa").toInt(), 1);
    EXPECT_EQ(c[1].value("status").toString(), "INCLUSÃO");
    // The cash-book row and its pdv1 withdrawal share one movement.
    EXPECT_EQ(c[1].value("movimento").toDouble(), s[1].value("movimento").toDouble());
    const auto pdv = db().selectOne("SELECT * FROM pdv WHERE numero=41");
    EXPECT_TRUE(pdv->value("fechou").toBool());
    EXPECT_EQ(pdv->value("dtf").toDate(), agora.date());
    EXPECT_EQ(pdv->value("hf").toTime(), QTime(18, 0, 30));
    EXPECT_EQ(centavos(pdv->value("saldo")), 18500);
}

TEST_P(Fechaturno, DetailedCarriesEachCashBookLineAndNeverCardMoney) {
    // Detailed mode writes no withdrawal lines: pdv1 keeps its six lines and no movement is taken.
    fechaturno(db(), caixa, agora, {resumoturno(db(), 41), true, 2, 1});
    EXPECT_EQ(conta("SELECT count(*) FROM pdv1 WHERE numero=41"), 6);
    EXPECT_EQ(conta("SELECT movimento FROM sistema"), 700);
    const auto c = db().select("SELECT * FROM caixa ORDER BY hora");
    ASSERT_EQ(c.size(), 4u);  // cash sale, title, cheque, change; not the card nor the instalment
    EXPECT_EQ(c[0].value("descricao").toString(), "VENDA JOANA SILVA");
    // The number of the sale the cash line belongs to.
    EXPECT_EQ(c[0].value("documento").toString(), "5");
    EXPECT_EQ(c[1].value("descricao").toString(), "RECEBIMENTO PEDRO SOUZA");
    EXPECT_EQ(c[2].value("forma").toString(), "CHEQUE");
    for (const auto& l : c) {
        // Every detailed line carries these fields, whatever line it came from.
        EXPECT_EQ(l.value("id").toInt(), 99);
        EXPECT_EQ(l.value("caixa").toInt(), 4);
        EXPECT_EQ(l.value("cc").toInt(), 5);
        EXPECT_EQ(l.value("origem").toString(), "WQ");
    }
    EXPECT_TRUE(db().scalar("SELECT fechou FROM pdv WHERE numero=41").toBool());
}

TEST_P(Fechaturno, AFailureLeavesTheShiftOpenWithNothingCarried) {
    // Each mode in turn; `caixa` is emptied and given one row, so its count shows whether the
    // failed close added anything.
    for (bool detalhado : {false, true}) {
        SCOPED_TRACE(detalhado);
        db().exec("DELETE FROM caixa");
        db().exec("INSERT INTO caixa (nro) VALUES (NULL)");
        // On SQLite the trigger is dropped at the end of each round; on PostgreSQL it is created
        // only in the first round and stays, so the function is never created twice.
        if (backend() == data::Backend::SQLite)
            db().exec("CREATE TRIGGER recusa BEFORE UPDATE ON pdv BEGIN SELECT RAISE(ABORT, 'recusado'); END");
        else if (!detalhado) {
            db().exec("CREATE FUNCTION recusa() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'recusado'; END $$ LANGUAGE plpgsql");
            db().exec("CREATE TRIGGER recusa BEFORE UPDATE ON pdv FOR EACH ROW EXECUTE FUNCTION recusa()");
        }
        // The refused update on `pdv` makes the close throw.
        EXPECT_THROW(fechaturno(db(), caixa, agora, {resumoturno(db(), 41), detalhado, 2, 1}),
                     data::DatabaseError);
        // Nothing from the failed close remains: still the one row, six shift lines, and the shift
        // open.
        EXPECT_EQ(conta("SELECT count(*) FROM caixa"), 1);
        EXPECT_EQ(conta("SELECT count(*) FROM pdv1 WHERE numero=41"), 6);
        EXPECT_FALSE(db().scalar("SELECT fechou FROM pdv WHERE numero=41").toBool());
        if (backend() == data::Backend::SQLite) db().exec("DROP TRIGGER recusa");
    }
}

BALCORA_ON_BOTH_BACKENDS(Fechaturno);

}  // namespace
}  // namespace balcora::closingtest
