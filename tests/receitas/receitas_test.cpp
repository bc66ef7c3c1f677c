// Recorded sales after the fact: the cancellation of a sale recorded by the
// terminal's own recording (stock back, receivables annulled, drawer lines
// 99, once only, also with two terminals at once), the seller change, the
// search's condition; and deliveries: dispatch and conclusion, twice
// refused, and the item scheduling.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>

#include "closing/fechacupom.h"
#include "data/sqltext.h"
#include "link/registralog.h"
#include "receitas/entregas.h"
#include "receitas/receitas.h"
#include "sale/vendaatual.h"
#include "support/ambienteteste.h"
#include "support/loja.h"
#include "support/scriptedprompt.h"

namespace balcora::receitastest {
namespace {

using namespace balcora::receitas;
using testsupport::ScriptedPrompt;

// A prompt that runs `acao` once when an alert with `texto` is shown: what
// another terminal does while this one waits for its operator.
class PromptComAcao : public data::OperatorPrompt {
public:
    // Keeps a reference to `base`, so the ScriptedPrompt must outlive this wrapper, while the text
    // and the action are moved in and owned here.
    PromptComAcao(ScriptedPrompt& base, QString texto, std::function<void()> acao)
        : base_(base), texto_(std::move(texto)), acao_(std::move(acao)) {}
    // The action runs before the base prompt answers, so whatever it writes is already in the
    // database when the code under test goes on after the question. std::exchange empties acao_
    // before the call, so a later alert with the same text only forwards, and the action cannot
    // trigger itself again. The match is a substring test on the first line only.
    bool alerta(const QString& l1, data::TipoAlerta tipo, const QString& l2) override {
        if (acao_ && l1.contains(texto_)) std::exchange(acao_, nullptr)();
        return base_.alerta(l1, tipo, l2);
    }
    // Every member other than alerta only forwards, so only an alert can start the action.
    bool alertalista(const QString& l1, const QString& l2, const QStringList* lista, bool fixa,
                     data::TipoAlerta tipo) override {
        return base_.alertalista(l1, l2, lista, fixa, tipo);
    }
    data::Assinatura senha(data::SenhaLogica& logica) override { return base_.senha(logica); }
    void beep() override { base_.beep(); }
    void progresso(const QString& texto) override { base_.progresso(texto); }

private:
    // Not owned; it is the fixture's or the test's prompt, and it receives every expectation.
    ScriptedPrompt& base_;
    QString texto_;
    // Empty after its one run; an empty function from the start makes alerta a plain forwarder.
    std::function<void()> acao_;
};

// Sales are recorded as terminal CAIXA01 (gravacao), while the log and every Receitas work as
// CAIXA02. This split lets the cancellation test check which terminal's data each drawer line
// keeps.
class Receitas_ : public testsupport::LojaFixture {
protected:
    void SetUp() override {
        LojaFixture::SetUp();
        // Returns before touching loja() or db() when the base fixture skipped this backend or
        // failed.
        if (IsSkipped() || HasFatalFailure()) return;
        loja().funcionario(1, "ANA CAIXA", {{"codenome", "ANA"}, {"senha", "1234"}}, {211, 200, 219})
            .funcionario(2, "BETO VENDAS", {{"codenome", "BETO"}, {"senha", "2222"}})
            .sistema({{"filial", 3}, {"ccvenda", 5}, {"movimento", 1000}, {"CUPOM_Numero_sequencial", 40},
                      {"CR_Numero_sequencial", 500}, {"tolerancia", 0}});
        loja().cliente(1, "CONSUMIDOR").cliente(7, "JOANA SILVA", {{"endereco", "RUA A"}, {"cidade", "SANTOS"}});
        loja().forma("DINHEIRO", 0).forma("CREDIARIO", 1);
        // The change form in the local path table is DINHEIRO, the same form name that paga uses
        // for cash lines.
        dblocal().insert("path", {{"WQ_formatroco", "DINHEIRO"}});
        operador.Venda_Atendente_Codigo = 1;
        operador.quem = operador.quemfez = 1;
        // The sale shares `prompt` and `operador` with the Receitas built later, so alerts queued
        // on `prompt` may come from either of them.
        venda = std::make_unique<sale::VendaAtual>(dblocal(), db(), prompt, operador, sale::ConfigVenda{}, amb);
        venda->Venda_Atendente_Codigo = venda->Venda_Vendedor_Codigo = 1;
        venda->Venda_Atendente_Nome = venda->Venda_Vendedor_Nome = "ANA CAIXA";
        venda->turno_numero = 41;
        // The recording writes its files under `pasta`, and the log writes under the same folder,
        // so registro() reads what the code under test logged there.
        gravacao = std::make_unique<closing::GravacaoVenda>(db(), dblocal(), "CAIXA01", "10.0.0.5", pasta.path(), amb);
        log = std::make_unique<link::RegistroAtividades>(pasta.path(), "CAIXA02", operador, amb);
    }

    // Codes start at 101 because `proximo` starts at 100 and is pre-incremented. Each product
    // costs 4,00 and gets the given price and stock, and the new code is returned.
    int produto(double preco, double estoque) {
        const int c = ++proximo;
        loja().produto({{"codigo", c}, {"ref", QString("R%1").arg(c)}, {"descricao", QString("PRODUTO %1").arg(c)},
                        {"un", "UN"}, {"marca", "ACME"}, {"venda", preco}, {"custo", 4.0}, {"qtde", estoque}});
        return c;
    }

    // Goes through the operator's own steps: take the product, type the quantity, leave the field,
    // add. The ASSERTs only return from this helper, so a failed add shows as a failure but the
    // calling test keeps running.
    void vende(int codigo, double qtde) {
        const auto p = db().selectOne("SELECT * FROM produtos WHERE codigo=?", {codigo});
        ASSERT_TRUE(p);
        venda->tomaProduto(*p);
        venda->digitaQuantidade(QString::number(qtde));
        venda->saiCampo(sale::Campo::Quantidade);
        ASSERT_EQ(venda->adicionaItem(), sale::Adicao::Gravada);
    }

    // Writes one payment line in the local venda1 table. Lines with evento 1 fall due 30 days
    // after `agora` and are written unpaid (pgto false); any other event falls due on `agora`'s
    // date and is written as paid.
    void paga(const QString& forma, int evento, double valor) {
        dblocal().insert("venda1", {{"venc", agora.date().addDays(evento == 1 ? 30 : 0)}, {"valor", valor},
                                    {"saldo", valor}, {"forma", forma}, {"evento", evento}, {"pgto", evento != 1},
                                    {"imprimeadicional", false}, {"imprimecarne", false}});
    }

    // A sale to JOANA recorded by F12: `itens` (product, quantity), paid
    // `vista` in cash and the rest on instalments; with `tele`, a delivery sale.
    int vendaGravada(std::initializer_list<std::pair<int, double>> itens, double vista, bool tele = false) {
        venda->Venda_Codigo_Cliente = 7;
        venda->Venda_Nome_Cliente = "JOANA SILVA";
        for (auto [c, q] : itens) vende(c, q);
        // The sum must run before totais() so that the total includes the items just added.
        venda->soma();
        const double total = venda->totais().total;
        // Cash is capped at the total, and only a remainder above 0,004 becomes an instalment
        // line. Items of 25,00 with `vista` 10 give 10,00 in cash and 15,00 on CREDIARIO; a 20,00
        // sale with `vista` 30 gives a single 20,00 cash line.
        paga("DINHEIRO", 0, std::min(vista, total));
        if (total - vista > 0.004) paga("CREDIARIO", 1, total - vista);
        closing::DadosFechamento d = closing::DadosFechamento::daVenda(*venda);
        // Each recorded sale in a test gets the next identifier: 1, 2, and so on.
        d.identificador = ++identificador;
        d.turno_numero = 41;
        d.turno_quemabriu = 1;
        d.tele_entrega = tele;
        const closing::VendaGravada v = gravacao->fechacupom(d);
        // Clears the sale so the next call starts empty, then sets employee 1 as seller again.
        venda->limpaDadosVenda();
        venda->Venda_Vendedor_Codigo = 1;
        venda->Venda_Vendedor_Nome = "ANA CAIXA";
        return v.numero;
    }

    // Only the database and the prompt vary, so two of these on different connections act as two
    // terminals. Both report cash number 77 and share the same log.
    std::unique_ptr<Receitas> receitas(data::Database& banco, data::OperatorPrompt& p) {
        return std::make_unique<Receitas>(banco, p, operador, log.get(), cash::Caixa{"CAIXA02", "10.0.0.6", 77}, amb);
    }

    // Reads the shared database, where the recording moves stock, not the local one.
    double estoque(int codigo) { return db().scalar("SELECT qtde FROM produtos WHERE codigo=?", {codigo}).toDouble(); }
    int conta(const QString& sql, const QVariantList& p = {}) { return db().scalar(sql, p).toInt(); }
    // Reads the log file for `agora`'s date through `amb`; gives an empty string when that file
    // does not exist.
    QString registro() { return QString::fromUtf8(amb.le(log->arquivoDoDia(agora.date())).value_or(QByteArray())); }

    ScriptedPrompt prompt;
    data::Operador operador;
    // `amb` reads this clock through a pointer, so assigning to `agora` in a test moves the time
    // for the recording, the log and Receitas alike.
    QDateTime agora{QDate(2024, 3, 5), QTime(10, 0)};
    testsupport::AmbienteTeste amb{&agora};
    QTemporaryDir pasta;
    std::unique_ptr<sale::VendaAtual> venda;
    std::unique_ptr<closing::GravacaoVenda> gravacao;
    std::unique_ptr<link::RegistroAtividades> log;
    int proximo = 100;
    int identificador = 0;
};

TEST_P(Receitas_, CancellingASaleUndoesItOnce) {
    // Product a: price 10,00 and stock 7; product b: price 5,00 and stock 8.
    const int a = produto(10, 7), b = produto(5, 8);
    const int n = vendaGravada({{a, 2}, {b, 1}}, 10);  // 25,00: 10,00 cash, 15,00 on instalments
    ASSERT_GT(n, 0);
    // Stock after the sale: a = 7 − 2 = 5 and b = 8 − 1 = 7.
    ASSERT_EQ(estoque(a), 5);
    ASSERT_EQ(estoque(b), 7);
    // The sale's movement number links it to its single receivable in cr.
    const double M = db().scalar("SELECT movimento FROM cupom WHERE numero=?", {n}).toDouble();
    ASSERT_EQ(conta("SELECT count(*) FROM cr WHERE movimento=?", {M}), 1);

    // An hour passes, yet the log line below must still show 10:00:00, the time of the sale rather
    // than of the cancellation.
    agora = agora.addSecs(3600);
    prompt.esperaAlerta("A venda selecionada será cancelada ?!", true);
    auto r = receitas(db(), prompt);
    ASSERT_TRUE(r->estorna(n));

    EXPECT_EQ(estoque(a), 7);
    EXPECT_EQ(estoque(b), 8);
    // Each devolve row keeps the stock before the return and after it: a goes 5 → 7 and b goes 7 →
    // 8.
    const data::Rows dev =
        db().select("SELECT codigo, qtde, estoque, estoqueatual, cupom, nrvenda FROM devolve WHERE cupom=? ORDER BY codigo",
                    {n});
    ASSERT_EQ(dev.size(), 2u);
    EXPECT_EQ(dev[0].value("estoque").toDouble(), 5);
    EXPECT_EQ(dev[0].value("estoqueatual").toDouble(), 7);
    EXPECT_EQ(dev[1].value("estoque").toDouble(), 7);
    EXPECT_EQ(dev[1].value("estoqueatual").toDouble(), 8);
    // The receivable is kept and marked anulado, not deleted.
    EXPECT_EQ(conta("SELECT count(*) FROM cr WHERE movimento=? AND " + data::isTrue("anulado"), {M}), 1);
    // One line 99 per payment line, out of the drawer, in this terminal's shift.
    const data::Rows l = db().select(
        "SELECT forma, saida, evento, numero, terminal, coo, descricao FROM pdv1 WHERE status=99 ORDER BY forma");
    // Ordering by forma puts CREDIARIO (15,00, evento 1) before DINHEIRO (10,00). Amounts are
    // compared as rounded cents to avoid double equality.
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[0].value("forma").toString(), "CREDIARIO");
    EXPECT_EQ(qRound64(l[0].value("saida").toDouble() * 100), 1500);
    EXPECT_EQ(l[0].value("evento").toInt(), 1);
    EXPECT_EQ(l[1].value("forma").toString(), "DINHEIRO");
    EXPECT_EQ(qRound64(l[1].value("saida").toDouble() * 100), 1000);
    // The line carries the cancelling cash's number (77) but the selling terminal's name.
    EXPECT_EQ(l[1].value("numero").toInt(), 77);
    EXPECT_EQ(l[1].value("terminal").toString(), "CAIXA01");  // the terminal that made the sale
    EXPECT_EQ(l[1].value("descricao").toString(), "ESTORNO");
    EXPECT_TRUE(db().scalar("SELECT " + data::isTrue("estornado") + " FROM cupom WHERE numero=?", {n}).toBool());
    // The log line holds the sale's number, date, time, amount with a decimal comma, and the
    // client's code and name.
    EXPECT_TRUE(registro().contains("ESTORNO (CANCELAMENTO) DE MOVIMENTO : VENDA REALIZADA EM " + QString::number(n) +
                                    " 05/03/2024 10:00:00 R$ 25,00 CLIENTE :7 JOANA SILVA"));

    // A second cancellation is refused and writes nothing.
    prompt.esperaAlerta("Nõ existe movimento para cancelar !");
    EXPECT_FALSE(r->estorna(n));
    EXPECT_EQ(estoque(a), 7);
    EXPECT_EQ(conta("SELECT count(*) FROM pdv1 WHERE status=99"), 2);
}

TEST_P(Receitas_, TwoTerminalsCancellingTheSameSaleOneWins) {
    const int a = produto(10, 7);
    const int n = vendaGravada({{a, 2}}, 20);
    // A second connection to the same scratch database stands in for the other terminal.
    auto outro = scratch().openAnother();
    ScriptedPrompt promptOutro;
    auto r2 = receitas(*outro, promptOutro);
    // The second terminal cancels the sale while the first one's operator
    // is still answering the question.
    promptOutro.esperaAlerta("A venda selecionada será cancelada ?!", true);
    // While r1's confirmation is on screen, r2 runs a whole cancellation. r1 must then find
    // nothing left to cancel.
    PromptComAcao p1(prompt, "A venda selecionada será cancelada ?!", [&] { EXPECT_TRUE(r2->estorna(n)); });
    auto r1 = receitas(db(), p1);
    // Both alerts reach `prompt` because p1 forwards to it: the confirmation, then the refusal.
    prompt.esperaAlerta("A venda selecionada será cancelada ?!", true)
        .esperaAlerta("Nõ existe movimento para cancelar !");
    EXPECT_FALSE(r1->estorna(n));
    EXPECT_EQ(estoque(a), 7);
    EXPECT_EQ(conta("SELECT count(*) FROM pdv1 WHERE status=99"), 1);
    EXPECT_EQ(conta("SELECT count(*) FROM devolve WHERE cupom=?", {n}), 1);
}

TEST_P(Receitas_, InstalmentsAlreadyReceivedStopTheCancellation) {
    const int a = produto(10, 7);
    // Sale of 20,00: 5,00 in cash and 15,00 on instalments. The update below then marks its
    // receivables as received.
    const int n = vendaGravada({{a, 2}}, 5);
    db().exec("UPDATE cr SET baixado=? WHERE cupom=?", {true, n});
    prompt.esperaAlerta("A venda selecionada será cancelada ?!", true).esperaAlerta("parcelas já recebidas");
    EXPECT_FALSE(receitas(db(), prompt)->estorna(n));
    EXPECT_EQ(estoque(a), 5);
    EXPECT_FALSE(db().scalar("SELECT " + data::isTrue("estornado") + " FROM cupom WHERE numero=?", {n}).toBool());
    EXPECT_EQ(conta("SELECT count(*) FROM pdv1 WHERE status=99"), 0);
}

TEST_P(Receitas_, SellerChangeOfACancelledSaleIsRefused) {
    const int a = produto(10, 7);
    const int n = vendaGravada({{a, 1}}, 10);
    auto r = receitas(db(), prompt);
    // Stands in for the employee picker and always returns employee 2.
    r->escolheFuncionario = [] { return std::optional<int>(2); };
    ASSERT_TRUE(r->trocaVendedorEntregador(n));
    EXPECT_EQ(db().scalar("SELECT vendedor FROM cupom WHERE numero=?", {n}).toInt(), 2);
    EXPECT_TRUE(registro().contains("TROCA DO VENDEDOR/ENTREGADOR NO TEM DA RECEITA NRo." + QString::number(n) +
                                    " ANTES:1 ANA CAIXA PARA :2 BETO VENDAS"));
    prompt.esperaAlerta("A venda selecionada será cancelada ?!", true);
    ASSERT_TRUE(r->estorna(n));
    prompt.esperaAlerta("A receita foi cancelada !");
    // Once the sale is cancelled, trocaVendedor refuses with the alert queued above.
    EXPECT_FALSE(r->trocaVendedor(n));
}

TEST_P(Receitas_, SearchByIdentifierPrefixAndShift) {
    // Stock of 70 leaves room for both one-unit sales.
    const int a = produto(10, 70);
    const int n1 = vendaGravada({{a, 1}}, 10), n2 = vendaGravada({{a, 1}}, 10);
    db().insert("cupom9", {{"numero", n1}, {"id1", "AB123"}});
    db().insert("cupom9", {{"numero", n2}, {"id1", "XAB"}});
    const auto numeros = [&](const FiltroReceitas& f) {
        // filtroReceitas gives a condition and its parameters, which are applied here straight to
        // cupom.
        const busca::Filtro c = filtroReceitas(db(), f, agora.date());
        QList<int> r;
        for (const auto& l : db().select("SELECT numero FROM cupom WHERE " + c.condicao + " ORDER BY numero", c.params))
            r << l.value("numero").toInt();
        return r;
    };
    FiltroReceitas f;
    f.turno = 41;
    EXPECT_EQ(numeros(f), (QList<int>{n1, n2}));
    // "AB" matches AB123 but not XAB, so it works as a prefix.
    f.id[0] = "AB";
    EXPECT_EQ(numeros(f), QList<int>{n1});
    // The "%" is taken literally, not as a wildcard, so nothing matches.
    f.id[0] = "A%";
    EXPECT_EQ(numeros(f), QList<int>{});
    f.id[0].clear();
    f.turno = 42;  // another shift's sales are not this terminal's
    EXPECT_EQ(numeros(f), QList<int>{});
    // With geral, the shift condition is dropped and both sales come back under turno 42.
    f.geral = true;
    EXPECT_EQ(numeros(f), (QList<int>{n1, n2}));
}

TEST_P(Receitas_, ScheduledItemDeliveryOncePerItem) {
    const int a = produto(10, 70);
    const int n = vendaGravada({{a, 1}}, 10);
    // The key of the sale's only item row.
    const qint64 item = db().scalar("SELECT item FROM cupom1 WHERE numero=?", {n}).toLongLong();
    auto r = receitas(db(), prompt);
    // Stands in for the scheduling dialog and moves the proposed date two days on. The expected
    // 07/03 shows that the proposal starts from `agora`'s date, 05/03.
    r->programa = [](const Programacao& p) {
        Programacao q = p;
        q.data = p.data.addDays(2);
        return std::optional<Programacao>(q);
    };
    prompt.esperaAlerta("O produto selecionado será programado para ser entregue ?!", true);
    ASSERT_TRUE(r->programaEntregaItem(n, item));
    EXPECT_EQ(db().scalar("SELECT data_para_entregar FROM cupom11 WHERE numero=?", {n}).toDate(), QDate(2024, 3, 7));
    // A second scheduling of the same item is refused and leaves a single cupom11 row.
    prompt.esperaAlerta("A entrega para este produto já foi programada !");
    EXPECT_FALSE(r->programaEntregaItem(n, item));
    EXPECT_EQ(conta("SELECT count(*) FROM cupom11 WHERE numero=?", {n}), 1);
    prompt.esperaAlerta("Deseja cancelar a programação da entrega ?!", true);
    EXPECT_TRUE(r->cancelaEntregaItem(n, item));
    // After the schedule is cancelled, a second cancellation finds nothing and returns false.
    prompt.esperaAlerta("Não existe entrega para cancelar !");
    EXPECT_FALSE(r->cancelaEntregaItem(n, item));
}

TEST_P(Receitas_, DeliveryDispatchedOnceThenConcluded) {
    const int a = produto(10, 70);
    // Two delivery sales of 10,00 each; `e` works on the shared connection.
    const int n1 = vendaGravada({{a, 1}}, 10, true), n2 = vendaGravada({{a, 1}}, 10, true);
    Entregas e(db(), prompt, amb);
    int impressos = 0;
    e.escolheFuncionario = [] { return std::optional<int>(2); };
    // Counts the tickets printed at dispatch instead of printing them.
    e.imprimeTicket = [&](int) { ++impressos; };

    // The ticket of the first sale, scanned: marked; scanned again: already marked.
    EXPECT_TRUE(e.marcaTicket(ticketEntrega(n1)));
    prompt.esperaAlerta("O pedido solicitado já foi marcado !");
    EXPECT_FALSE(e.marcaTicket(ticketEntrega(n1)));
    prompt.esperaAlerta("O pedido solicitado não foi encontrado");
    // A well-formed code with no matching order is refused.
    EXPECT_FALSE(e.marcaTicket("5200009999990"));

    // Concluding a pending order is refused.
    prompt.esperaAlerta("Os pedidos marcados serão concluídos ?!", true)
        .esperaAlerta("Existe um ou mais pedidos que não podem serem concluídos !");
    // n1 is marked but not yet dispatched, so conclusion fails after the confirmation is accepted.
    EXPECT_FALSE(e.conclui());

    // Dispatch prints one ticket and records status 1, deliverer 2 from the picker and the
    // departure time `agora`.
    ASSERT_TRUE(e.expede());
    EXPECT_EQ(impressos, 1);
    const auto p = db().selectOne("SELECT status, codigo_entregador, data_hora_saida FROM cupom12 WHERE numero=?", {n1});
    EXPECT_EQ(p->value("status").toInt(), 1);
    EXPECT_EQ(p->value("codigo_entregador").toInt(), 2);
    EXPECT_EQ(p->value("data_hora_saida").toDateTime(), agora);

    // A second terminal that had it marked too cannot dispatch it again,
    // not even together with a pending one.
    auto outro = scratch().openAnother();
    ScriptedPrompt promptOutro;
    Entregas e2(*outro, promptOutro, amb);
    e2.escolheFuncionario = [] { return std::optional<int>(1); };
    e2.inverteMarca(n2);
    promptOutro.esperaAlerta("Um ou mais pedidos já foram expedidos !");
    // The whole batch is refused: n2 stays undispatched (a null status reads as 0) and n1 keeps
    // deliverer 2, so nothing is half written.
    EXPECT_FALSE(e2.expede());
    EXPECT_EQ(db().scalar("SELECT coalesce(status,0) FROM cupom12 WHERE numero=?", {n2}).toInt(), 0);
    EXPECT_EQ(db().scalar("SELECT codigo_entregador FROM cupom12 WHERE numero=?", {n1}).toInt(), 2);

    // The dispatched one alone concludes.
    e.inverteMarca(n2);
    // Half an hour later, conclusion records status 2 and this new time as the delivery time.
    agora = agora.addSecs(1800);
    prompt.esperaAlerta("Os pedidos marcados serão concluídos ?!", true);
    ASSERT_TRUE(e.conclui());
    const auto q = db().selectOne("SELECT status, data_hora_entrega FROM cupom12 WHERE numero=?", {n1});
    EXPECT_EQ(q->value("status").toInt(), 2);
    EXPECT_EQ(q->value("data_hora_entrega").toDateTime(), agora);
    // Status 2 is shown as "Pronto".
    EXPECT_EQ(nomeStatusEntrega(q->value("status")), "Pronto");
}

TEST_P(Receitas_, DeliveryTicketNamesDelivererAndId) {
    const int a = produto(10, 70);
    // Two units at 10,00 with `vista` 30 give one 20,00 cash line and no instalment, because cash
    // is capped at the total.
    const int n = vendaGravada({{a, 2}}, 30, true);
    db().exec("UPDATE cupom12 SET codigo_entregador=2 WHERE numero=?", {n});
    // Only the first of the four identifier labels is set.
    const QString ids[4] = {"Placa", "", "", ""};
    const printing::Documentos d = documentoEntrega(db(), n, printing::ModeloImpressora{}, ids);
    ASSERT_EQ(d.size(), 1u);
    const QStringList& L = d[0].linhas;
    EXPECT_TRUE(L.contains("Entreg....:2 - BETO VENDAS"));
    EXPECT_TRUE(L.contains("Cliente...:7 JOANA SILVA"));
    EXPECT_TRUE(L.contains(" Total           ---> 20,00"));
    // QStringList::filter matches by substring, so this asks for exactly one line holding that
    // text.
    EXPECT_EQ(L.filter("*>PAGO<*   20,00").size(), 1);
    EXPECT_TRUE(L.contains("Entrega ID:" + ticketEntrega(n)));
}

BALCORA_ON_BOTH_BACKENDS(Receitas_);

}  // namespace
}  // namespace balcora::receitastest
