// The agreement account: a sale charged to it, an item returned, the
// statement, its settlement through the closing screen's hook, the date a
// payment takes, the balance entry, discounts, deletions, hand entries, the
// debtors; the cheques of another issuer taken on it.
#include <gtest/gtest.h>

#include "closing/vendagravada.h"
#include "convenio/cheque.h"
#include "convenio/ficha.h"
#include "convenio/recibo.h"
#include "data/statementbatch.h"
#include "support/ambienteteste.h"
#include "support/loja.h"
#include "support/scriptedprompt.h"

namespace balcora::convenio {
namespace {

using testsupport::ScriptedPrompt;

class Convenio : public testsupport::LojaFixture {
protected:
    void SetUp() override {
        LojaFixture::SetUp();
        // A skipped or fatally failed base setup leaves no store to fill, so the setup stops
        // there.
        if (IsSkipped() || HasFatalFailure()) return;
        // The movement counter starts at 1000, which the cheque tests check is untouched after a
        // refusal. Customer 7's limit of 500,00 is what the debtors' balance is taken from: 500,00
        // less 70,00 owed gives the 43000 cents expected later.
        loja().sistema({{"filial", 1}, {"movimento", 1000}, {"fantasia", "LOJA TESTE"}})
            .forma("DINHEIRO", 0)
            .forma("CONVENIO", 7)
            .forma("CHEQUE", 0)
            .cliente(7, "JOANA SILVA", {{"limite", 500.0}, {"limitar", true}})
            .cliente(8, "PEDRO SOUZA")
            .funcionario(1, "CAIXA");
        // Ten of each product in stock. The sale takes 3 socks (10 to 7), a return from the
        // account takes 3 again (7 to 4), and deleting that return gives them back (4 to 7).
        loja().produto({{"codigo", 101}, {"descricao", "CAMISA"}, {"un", "UN"}, {"venda", 70.0}, {"qtde", 10.0}});
        loja().produto({{"codigo", 102}, {"descricao", "MEIA"}, {"un", "PR"}, {"venda", 10.0}, {"qtde", 10.0}});
        // With passwords off no access prompt is scripted; the settling test turns this on to
        // reach the refusal by password.
        op.pedirsenha = false;
    }

    // A sale of 100,00 to customer 7 on the agreement: a shirt of 70,00
    // and three pairs of socks of 10,00.
    int vendaNoConvenio() {
        // Worked total: 1 × 70 + 3 × 10 = 100,00, paid wholly by one CONVENIO line of the same
        // 100,00, so the account sees 10000 cents bought and nothing paid.
        testsupport::VendaParaGravar v;
        v.numero = 51;
        v.quando = agora;
        v.dados.Venda_Codigo_Cliente = 7;
        v.dados.Venda_Nome_Cliente = "JOANA SILVA";
        v.dados.Venda_Vendedor_Codigo = 1;
        v.dados.Venda_Atendente_Codigo = 1;
        v.itens = {{101, 1, 70}, {102, 3, 10}};
        v.pagamentos = {{"CONVENIO", 7, 100}};
        return testsupport::gravaVenda(db(), v);
    }

    FichaFinanceira ficha(data::OperatorPrompt& p) { return FichaFinanceira(db(), p, op, amb); }
    FiltroFicha doCliente(int codigo = 7) {
        FiltroFicha f;
        f.codigo = codigo;
        return f;
    }
    // Fetches the one account row matching a WHERE fragment; an unmatched fragment is named in the
    // failure message.
    data::Row entrada(const QString& onde, const QVariantList& v = {}) {
        const auto r = db().selectOne("SELECT * FROM ficha WHERE " + onde, v);
        EXPECT_TRUE(r.has_value()) << onde.toStdString();
        return *r;
    }
    double estoque(int codigo) { return db().scalar("SELECT qtde FROM produtos WHERE codigo=?", {codigo}).toDouble(); }
    // Money is compared as whole cents, rounded, so that sums such as 100 − 30 need no
    // floating-point tolerance.
    qint64 cents(double v) { return qRound64(v * 100); }

    QDateTime agora{QDate(2024, 3, 5), QTime(10, 30, 15)};
    // The environment gets the address of the fixture's clock.
    testsupport::AmbienteTeste amb{&agora};
    data::Operador op;
};

TEST_P(Convenio, ASaleOnTheAccountLessAReturnedItemIsSettledByTheEntriesShown) {
    vendaNoConvenio();
    ScriptedPrompt p;
    FichaFinanceira f = ficha(p);
    EXPECT_EQ(cents(f.soma(doCliente()).compras), 10000);
    EXPECT_EQ(cents(f.soma(doCliente()).liquido), 10000);

    // The socks come back: the account is credited with their 30,00.
    p.esperaAlerta("Ítem devolvido !!");
    // Returning the socks line writes a DEVOLUCAO credit of 3 × 10 = 30,00 with no entry kind and
    // one `devolve` row.
    ASSERT_TRUE(f.devolveItem(entrada("produto=102")));
    const data::Row credito = entrada("descricao LIKE 'DEVOLUCAO%'");
    EXPECT_EQ(cents(credito.value("credito").toDouble()), 3000);
    EXPECT_TRUE(credito.value("tipo_lancamento").isNull());
    EXPECT_EQ(db().scalar("SELECT count(*) FROM devolve WHERE numero=?", {credito.value("devolucao")}).toInt(), 1);
    // The returns of this screen take the quantity off the stock again.
    EXPECT_EQ(estoque(102), 4.0);

    // After the return: bought 100,00, credited 30,00, net 70,00. The per-row net of the grid,
    // summed over the shown entries, must give the same 7000 cents, and the debtors list shows the
    // one customer owing it.
    const Totais t = f.soma(doCliente());
    EXPECT_EQ(cents(t.compras), 10000);
    EXPECT_EQ(cents(t.pagamentos), 3000);
    EXPECT_EQ(cents(t.liquido), 7000);
    double colunas = 0;
    const data::Rows mostrados = f.lancamentos(doCliente());
    for (const data::Row& r : mostrados) colunas += liquidoLancamento(r);
    EXPECT_EQ(cents(colunas), 7000);
    const Devedores d = f.devedores();
    ASSERT_EQ(d.linhas.size(), 1u);
    EXPECT_EQ(cents(d.linhas[0].liquido), 7000);
    EXPECT_EQ(cents(d.saldo), 50000 - 7000);

    // Another customer's entry and one of the same customer outside the
    // period are not settled.
    f.gravaLancamento(8, {QDate(2024, 3, 1), "AJUSTE", "", 5, 0, 0, "", 0}, std::nullopt);
    f.gravaLancamento(7, {QDate(2024, 4, 1), "FUTURO", "", 9, 0, 0, "", 0}, std::nullopt);
    FiltroFicha periodo = doCliente();
    periodo.fim = QDate(2024, 3, 31);
    std::optional<PagamentoConvenio> pago;
    // The hook stands in for the closing screen: it keeps what it was handed and reports the
    // payment as done.
    f.recebe = [&pago](const PagamentoConvenio& pg) {
        pago = pg;
        return true;
    };
    const data::Rows doPeriodo = f.lancamentos(periodo);
    ASSERT_EQ(doPeriodo.size(), 3u);
    // Closing the account hands over kind 1 with the net 70,00 and the ids of exactly the listed
    // entries, in the listed order.
    EXPECT_EQ(f.fecharConta(periodo, f.soma(periodo), doPeriodo), Foco::Nenhum);
    ASSERT_TRUE(pago);
    EXPECT_EQ(pago->cliente, 7);
    EXPECT_EQ(pago->tipo, 1);
    EXPECT_EQ(cents(pago->valor), 7000);
    EXPECT_EQ(pago->data, "");  // the period ends after today: paid today
    std::vector<qint64> esperados;
    for (const data::Row& r : doPeriodo) esperados.push_back(r.value("ID_Lcto").toLongLong());
    EXPECT_EQ(pago->lancamentos, esperados);

    // An abatement settles nothing.
    pago.reset();
    // The abatement goes through the same hook as kind 2 and carries no entry ids.
    EXPECT_EQ(f.abater(periodo, f.soma(periodo)), Foco::Nenhum);
    ASSERT_TRUE(pago);
    EXPECT_EQ(pago->tipo, 2);
    EXPECT_TRUE(pago->lancamentos.empty());
}

TEST_P(Convenio, APaymentIsDatedOnTheEndOfAPastPeriodElseToday) {
    ScriptedPrompt p;
    FichaFinanceira f = ficha(p);
    // One open 50,00 entry is enough for every case, since the hook only records what it is
    // handed.
    f.gravaLancamento(7, {QDate(2024, 2, 20), "COMPRA", "", 50, 0, 0, "", 0}, std::nullopt);
    std::optional<PagamentoConvenio> pago;
    f.recebe = [&pago](const PagamentoConvenio& pg) {
        pago = pg;
        return false;
    };
    // A period ending today or later gives an empty date, meaning the payment is dated today (5
    // March). A period ending on 1 March, before today, dates it on that day.
    const struct {
        QDate fim;
        QString data;
    } casos[] = {{QDate(2099, 12, 31), ""}, {QDate(2024, 3, 5), ""}, {QDate(2024, 3, 6), ""},
                 {QDate(2024, 3, 1), "01/03/2024"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.fim.toString().toStdString());
        FiltroFicha filtro = doCliente();
        filtro.fim = c.fim;
        // Both ways of settling must date the payment the same way.
        for (bool abate : {false, true}) {
            pago.reset();
            if (abate)
                f.abater(filtro, f.soma(filtro));
            else
                f.fecharConta(filtro, f.soma(filtro), f.lancamentos(filtro));
            ASSERT_TRUE(pago);
            EXPECT_EQ(pago->data, c.data);
            // `dataLancamento` turns the empty date into the given day, 5 March here, and
            // otherwise parses the text, 01/03/2024.
            EXPECT_EQ(pago->dataLancamento(agora.date()),
                      c.data.isEmpty() ? agora.date() : QDate(2024, 3, 1));
        }
    }
}

TEST_P(Convenio, SettlingIsRefusedOutsideAnOpenSelectionOfOneCustomer) {
    ScriptedPrompt p;
    FichaFinanceira f = ficha(p);
    f.gravaLancamento(7, {QDate(2024, 3, 1), "COMPRA", "", 50, 0, 0, "A1", 0}, std::nullopt);
    bool chamado = false;
    // The assignment's value is true, so the hook reports success and marks that it ran.
    f.recebe = [&chamado](const PagamentoConvenio&) { return chamado = true; };
    // Four selections: one narrowed by id, one taking all situations, one with no customer, and
    // customer 8 with no entries.
    FiltroFicha comId = doCliente(), tudo = doCliente(), semCliente = doCliente(0), nada = doCliente(8);
    comId.id = "A1";
    tudo.situacao = Situacao::Tudo;
    const struct {
        FiltroFicha filtro;
        const char* mensagem;
        Foco foco;
    } casos[] = {{comId, "Não é possível efetuar a operação nesta seleção !", Foco::Id},
                 {tudo, "Não é possível efetuar a operação nesta seleção !", Foco::Id},
                 {semCliente, "Não há pendências ou cliente não selecionado !", Foco::Codigo},
                 {nada, "Não há pendências ou cliente não selecionado !", Foco::Codigo}};
    for (const auto& c : casos) {
        p.esperaAlerta(c.mensagem);
        EXPECT_EQ(f.fecharConta(c.filtro, f.soma(c.filtro), f.lancamentos(c.filtro)), c.foco);
    }
    // Without access 175 nothing goes to the closing screen.
    op.pedirsenha = true;
    p.esperaSenha(kAcessoPagamento, {testsupport::Tentativa::cancela()});
    p.esperaAlerta("Usuário não autorizado a realizar a operação !!");
    EXPECT_EQ(f.abater(doCliente(), f.soma(doCliente())), Foco::Grade);
    EXPECT_FALSE(chamado);
}

TEST_P(Convenio, ANegativeBalanceFoldsIntoOneOpenCreditOfKindFive) {
    vendaNoConvenio();
    ScriptedPrompt p;
    FichaFinanceira f = ficha(p);
    // A payment of 130,00 against 100,00 bought leaves the customer 30,00 in credit (−3000 cents
    // net).
    f.gravaLancamento(7, {QDate(2024, 3, 5), "PAGAMENTO", "", 0, 0, 130, "", 4}, std::nullopt);
    EXPECT_EQ(cents(f.soma(doCliente()).liquido), -3000);
    p.esperaAlerta("Os lançamentos serão resumidos em um único saldo final ?!", true);
    // Folding replaces the three open entries with one "SALDO ANTERIOR" credit of 30,00 of kind 5.
    // The net stays −30,00 and the three old entries now read as settled.
    ASSERT_TRUE(f.resumir(doCliente()));
    const data::Rows abertos = f.lancamentos(doCliente());
    ASSERT_EQ(abertos.size(), 1u);
    EXPECT_EQ(abertos[0].value("descricao").toString(), "SALDO ANTERIOR");
    EXPECT_EQ(cents(abertos[0].value("credito").toDouble()), 3000);
    EXPECT_EQ(cents(abertos[0].value("debito").toDouble()), 0);
    EXPECT_EQ(abertos[0].value("tipo_lancamento").toInt(), 5);
    EXPECT_EQ(cents(f.soma(doCliente()).liquido), -3000);
    FiltroFicha quitados = doCliente();
    quitados.situacao = Situacao::Quitado;
    EXPECT_EQ(f.lancamentos(quitados).size(), 3u);
    // Folding a selection with settled entries is refused.
    p.esperaAlerta("Não é possível efetuar essa operação nessa forma de seleção !");
    EXPECT_FALSE(f.resumir(quitados));
}

TEST_P(Convenio, ADiscountTouchesTheSoldItemsOnly) {
    vendaNoConvenio();
    ScriptedPrompt p;
    FichaFinanceira f = ficha(p);
    // A 20,00 payment is open beside the sale, to show that the discount leaves money entries
    // alone.
    f.gravaLancamento(7, {QDate(2024, 3, 5), "PAGAMENTO", "", 0, 0, 20, "", 4}, std::nullopt);
    ASSERT_TRUE(f.podeAplicarDesconto(doCliente()));
    p.esperaAlerta("Os ítens procedentes de venda serão reajustados com o desconto informado ?!", true);
    // A discount of 10 on the shirt's 70,00 leaves 63,00 net (70 × 0,9). Over the items it takes
    // 10,00 off 100,00, so the net is 100 − 10 − 20 = 70,00.
    ASSERT_TRUE(f.aplicaDesconto(doCliente(), 10));
    const data::Row camisa = entrada("produto=101");
    EXPECT_EQ(camisa.value("desconto").toDouble(), 10.0);
    EXPECT_EQ(cents(camisa.value("debito_liquido").toDouble()), 6300);
    const data::Row pagamento = entrada("descricao='PAGAMENTO'");
    EXPECT_EQ(pagamento.value("desconto").toDouble(), 0.0);
    EXPECT_EQ(cents(pagamento.value("credito_liquido").toDouble()), 2000);
    const Totais t = f.soma(doCliente());
    EXPECT_EQ(cents(t.desconto), 1000);
    EXPECT_EQ(cents(t.liquido), 10000 - 1000 - 2000);
}

TEST_P(Convenio, DeletingAReturnGivesTheStockBackAndRemovesTheReturn) {
    vendaNoConvenio();
    ScriptedPrompt p;
    FichaFinanceira f = ficha(p);
    p.esperaAlerta("Ítem devolvido !!");
    // `debito>0` picks the socks' sale line rather than any credit for the same product.
    ASSERT_TRUE(f.devolveItem(entrada("produto=102 AND debito>0")));
    EXPECT_EQ(estoque(102), 4.0);
    p.esperaAlerta("O lançamento de selecionado será excluído ?!", true);
    // Deleting the return entry puts the 3 pairs back (4 to 7) and removes both the `devolve` row
    // and its credit.
    ASSERT_TRUE(f.apaga(doCliente(), entrada("descricao LIKE 'DEVOLUCAO%'")));
    EXPECT_EQ(estoque(102), 7.0);
    EXPECT_EQ(db().scalar("SELECT count(*) FROM devolve").toInt(), 0);
    EXPECT_EQ(db().scalar("SELECT count(*) FROM ficha WHERE descricao LIKE 'DEVOLUCAO%'").toInt(), 0);

    // A money entry cannot be returned; a sale entry goes only when confirmed.
    f.gravaLancamento(7, {QDate(2024, 3, 5), "PAGAMENTO", "", 0, 0, 20, "", 4}, std::nullopt);
    p.esperaAlerta("Este ítem não é passivo de devolução !");
    EXPECT_FALSE(f.devolveItem(entrada("descricao='PAGAMENTO'")));
    p.esperaAlerta("O lançamento é de vendas. Estoque e financeiro não serão restaurados. Continuar ?!", false);
    // Declining the warning on a sale entry leaves it in place.
    EXPECT_FALSE(f.apaga(doCliente(), entrada("produto=101")));
    // A sale no longer recorded.
    db().exec("DELETE FROM cupom");
    p.esperaAlerta("Venda não encontrada. O ítem não foi devolvido !!");
    EXPECT_FALSE(f.devolveItem(entrada("produto=101")));
    EXPECT_EQ(db().scalar("SELECT count(*) FROM ficha").toInt(), 3);
}

TEST_P(Convenio, AHandEntryKeepsItsOwnNumberAndIsChangedByIt) {
    ScriptedPrompt p;
    FichaFinanceira f = ficha(p);
    // The hand entry's movement number comes from this counter: 5000 gives 5001. Its row id is a
    // separate number and is not 5001.
    db().exec("update sistema set movimento=5000");
    f.gravaLancamento(7, {QDate(2024, 3, 2), "CHEQUE DEVOLVIDO", "123", 40, 0, 0, "", 1}, std::nullopt);
    const data::Row r = entrada("codigo=7");
    EXPECT_EQ(r.value("movimento").toDouble(), 5001.0);
    EXPECT_NE(r.value("ID_Lcto").toLongLong(), 5001);
    EXPECT_TRUE(r.value("lctomanual").toBool());
    // Passing the row id changes that row instead of adding one. The new 45,00 with 10 off is 45 ×
    // 0,9 = 40,50.
    f.gravaLancamento(7, {QDate(2024, 3, 3), "CHEQUE DEVOLVIDO", "123", 45, 10, 0, "B2", 1},
                      r.value("ID_Lcto").toLongLong());
    const data::Row alterada = entrada("codigo=7");
    EXPECT_EQ(alterada.value("data").toDate(), QDate(2024, 3, 3));
    EXPECT_EQ(cents(alterada.value("debito_liquido").toDouble()), 4050);
    EXPECT_EQ(alterada.value("idconvenio").toString(), "B2");
    EXPECT_EQ(db().scalar("SELECT count(*) FROM ficha").toInt(), 1);
    // A returned cheque is owed again, and the grid's column says so; the
    // total's formula takes it off the net.
    EXPECT_EQ(cents(liquidoLancamento(alterada)), 4050);
    EXPECT_EQ(cents(f.soma(doCliente()).estornos), 4050);
    EXPECT_EQ(cents(f.soma(doCliente()).liquido), -4050);
}

// ---- cheques --------------------------------------------------------------

class Cheques : public Convenio {
protected:
    CadastroCheque cadastro(data::OperatorPrompt& p) {
        // The cheque is taken for customer 7.
        return CadastroCheque(db(), p, amb, {"CAIXA01", "10.0.0.5", 41}, 7, 1);
    }
    Cheque cheque() {
        Cheque c;
        c.forma = "CHEQUE";
        c.cnpj = "123.456.789-09";
        c.nome = "MARIA EMITENTE";
        c.cidade = "SAO PAULO";
        c.fone = "1133334444";
        // Dated 10 March with its due date on 10 April, while the clock reads 5 March.
        c.data = QDate(2024, 3, 10);
        c.documento = "000123";
        c.valor = 150;
        c.vencimento = QDate(2024, 4, 10);
        c.codigobanco = "341";
        c.banco = "ITAU";
        c.retardo = true;
        return c;
    }
    // The three tables one cheque writes to, counted together: a complete save adds exactly one
    // row to each.
    int gravados() {
        int n = 0;
        for (const char* t : {"cheque", "ficha", "pdv1"}) n += db().scalar(QString("SELECT count(*) FROM ") + t).toInt();
        return n;
    }
};

TEST_P(Cheques, ACheckIsFiledCreditedAndPutInTheDrawerTogether) {
    ScriptedPrompt p;
    CadastroCheque c = cadastro(p);
    const auto n = c.grava(cheque());
    ASSERT_TRUE(n);
    const auto ch = db().selectOne("SELECT * FROM cheque");
    ASSERT_TRUE(ch);
    // The number `grava` returns is the movement shared by the cheque, its account credit and its
    // drawer row. The bank code "341" reads back as the integer 341.
    EXPECT_EQ(ch->value("codigo").toInt(), 7);
    EXPECT_EQ(ch->value("movimento").toDouble(), *n);
    EXPECT_EQ(ch->value("codigobanco").toInt(), 341);
    EXPECT_TRUE(ch->value("bom").toBool());
    const data::Row e = entrada("movimento=?", {*n});
    // The account entry is dated 9 March, a day before the cheque's date, while the drawer row
    // takes today.
    EXPECT_EQ(e.value("data").toDate(), QDate(2024, 3, 9));
    EXPECT_EQ(cents(e.value("credito").toDouble()), 15000);
    EXPECT_EQ(cents(e.value("credito_liquido").toDouble()), 15000);
    EXPECT_EQ(e.value("tipo_lancamento").toInt(), 4);
    EXPECT_FALSE(e.value("baixado").toBool());
    const auto pdv = db().selectOne("SELECT * FROM pdv1 WHERE movimento=?", {*n});
    ASSERT_TRUE(pdv);
    EXPECT_EQ(pdv->value("status").toInt(), 7);
    EXPECT_EQ(cents(pdv->value("entrada").toDouble()), 15000);
    EXPECT_EQ(pdv->value("forma").toString(), "CHEQUE");
    EXPECT_EQ(pdv->value("data").toDate(), agora.date());
    // The payment lowers the account's net.
    ScriptedPrompt q;
    EXPECT_EQ(cents(ficha(q).soma(doCliente()).pagamentos), 15000);
    // The issuer's next cheque fills itself.
    const auto emitente = c.emitente("123.456.789-09");
    ASSERT_TRUE(emitente);
    EXPECT_EQ(emitente->nome, "MARIA EMITENTE");
    EXPECT_EQ(emitente->fone, "1133334444");
    EXPECT_FALSE(c.emitente("999"));
}

TEST_P(Cheques, AFailureAtAnyStatementWritesNothing) {
    ScriptedPrompt p;
    CadastroCheque c = cadastro(p);
    // Puts a failing statement at each position of the batch in turn, from the first through the
    // one after the last. Every attempt must throw and leave the three tables empty. The batch's
    // size is read before the insertion, so the loop ends once `n` has reached the append
    // position.
    for (std::size_t n = 0;; ++n) {
        SCOPED_TRACE(n);
        std::size_t tamanho = 0;
        c.antesDeGravar = [&](data::StatementBatch& lote) {
            tamanho = lote.size();
            lote.insertAt(n, {"INSERT INTO tabela_que_nao_existe (x) VALUES (1)", {}});
        };
        EXPECT_THROW(c.grava(cheque()), data::DatabaseError);
        EXPECT_EQ(gravados(), 0);
        if (n >= tamanho) break;
    }
    // Without the hook the same cheque saves in full: one row in each table.
    c.antesDeGravar = nullptr;
    EXPECT_TRUE(c.grava(cheque()));
    EXPECT_EQ(gravados(), 3);
}

TEST_P(Cheques, AnEmptyValueOrAPhoneTooLongIsRefusedWithNothingWritten) {
    ScriptedPrompt p;
    CadastroCheque c = cadastro(p);
    Cheque semValor = cheque(), foneLongo = cheque();
    semValor.valor = 0;
    // Fourteen characters, over the limit of 10 that the alert names.
    foneLongo.fone = "(11) 3333-4444";
    p.esperaAlerta("Falta dados para realizar o lançamento !");
    EXPECT_FALSE(c.grava(semValor));
    p.esperaAlerta("O telefone do emitente tem mais de 10 caracteres !");
    EXPECT_FALSE(c.grava(foneLongo));
    EXPECT_EQ(gravados(), 0);
    // The counter still at 1000 shows that a refused cheque takes no movement number.
    EXPECT_EQ(db().scalar("SELECT movimento FROM sistema").toDouble(), 1000.0);
}

TEST_P(Cheques, TheReceiptOfAPaymentIsReadBackFromItsMovement) {
    ScriptedPrompt p;
    FichaFinanceira f = ficha(p);
    const double n = 777;
    // Two payments written under one movement number: 50,00 + 20,50 = 70,50 on the receipt. They
    // come back in the order written, and another movement number finds nothing.
    for (const auto& [forma, valor] : {std::pair<const char*, double>{"DINHEIRO", 50}, {"CARTAO", 20.5}})
        db().insert("ficha", {{"codigo", 7}, {"data", agora.date()}, {"descricao", QString("RECEBIMENTO ") + forma},
                              {"credito", valor}, {"credito_liquido", valor}, {"movimento", n},
                              {"tipo_lancamento", 4}});
    const auto r = reciboDoMovimento(db(), n, 1);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->nome, "JOANA SILVA");
    ASSERT_EQ(r->pagamentos.size(), 2u);
    EXPECT_EQ(r->pagamentos[1].forma, "CARTAO");
    EXPECT_EQ(cents(r->total), 7050);
    const QStringList t = textoRecibo(*r, agora);
    EXPECT_EQ(t.first(), "       R E C I B O   D E   Q U I T A C A O      ");
    EXPECT_TRUE(t.contains("             Total R$ 70,50"));
    EXPECT_FALSE(reciboDoMovimento(db(), 778, 1));
}

// Covers singular and plural, "cem" against "cento", the "mil e" join, millions with "de reais",
// cents alone, and zero.
TEST(Extenso, AmountsInWords) {
    const struct {
        double valor;
        const char* texto;
    } casos[] = {{1, "um real"},
                 {0.01, "um centavo"},
                 {100, "cem reais"},
                 {101.5, "cento e um reais e cinquenta centavos"},
                 {1100, "mil e cem reais"},
                 {2345.67, "dois mil trezentos e quarenta e cinco reais e sessenta e sete centavos"},
                 {1000000, "um milhão de reais"},
                 {0, "zero real"}};
    for (const auto& c : casos) EXPECT_EQ(extenso(c.valor), QString::fromUtf8(c.texto)) << c.valor;
}

// Each fixture's parameterized tests are run through this macro, once per backend that its name
// gives.
BALCORA_ON_BOTH_BACKENDS(Convenio);
BALCORA_ON_BOTH_BACKENDS(Cheques);

}  // namespace
}  // namespace balcora::convenio
