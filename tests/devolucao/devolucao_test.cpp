// Goods coming back: chosen from the sale they came from, finished on the
// returns screen (voucher, refund, agreement credit) or inside a sale
// (exchange), and goods going back to a supplier from a recorded purchase.
// Every sale is recorded by the terminal's own recording.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>

#include "cash/movimento.h"
#include "closing/fechacupom.h"
#include "data/sqltext.h"
#include "devolucao/compras.h"
#include "devolucao/devolucao.h"
#include "devolucao/vendidos.h"
#include "sale/comandos.h"
#include "sale/vendaatual.h"
#include "support/ambienteteste.h"
#include "support/loja.h"
#include "support/scriptedprompt.h"

namespace balcora::devolucaotest {
namespace {

using namespace balcora::devolucao;
using testsupport::ScriptedPrompt;

// Sets up a shop with cashier 1 and customers 1 (the consumer), 7 and 50, plus cash, voucher and
// agreement payment forms. It adds a sale in progress and a sale recording that writes to the
// temporary folder.
class Devolucoes : public testsupport::LojaFixture {
protected:
    void SetUp() override {
        LojaFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        loja().funcionario(1, "ANA CAIXA", {{"codenome", "ANA"}, {"senha", "1234"}}, {211, 212, 238})
            .sistema({{"filial", 3}, {"ccvenda", 5}, {"movimento", 1000}, {"CUPOM_Numero_sequencial", 0},
                      {"CR_Numero_sequencial", 500}, {"tolerancia", 0}});
        loja().cliente(1, "CONSUMIDOR").cliente(7, "JOANA SILVA").cliente(50, "DISTRIBUIDORA XYZ");
        for (auto [d, e] : {std::pair{"DINHEIRO", 0}, {"VALE", 5}, {"CONVENIO", 7}}) loja().forma(d, e);
        // Local settings naming the form used for exchanged goods and the one used for change.
        dblocal().insert("path", {{"WQ_formatroca", "TROCA"}, {"WQ_formatroco", "DINHEIRO"}});
        operador.Venda_Atendente_Codigo = 1;
        operador.quem = operador.quemfez = 1;
        venda = std::make_unique<sale::VendaAtual>(dblocal(), db(), prompt, operador, sale::ConfigVenda{}, amb);
        venda->Venda_Atendente_Codigo = venda->Venda_Vendedor_Codigo = 1;
        venda->Venda_Atendente_Nome = venda->Venda_Vendedor_Nome = "ANA CAIXA";
        venda->turno_numero = 41;
        gravacao = std::make_unique<closing::GravacaoVenda>(db(), dblocal(), "CAIXA01", "10.0.0.5", pasta.path(), amb);
    }

    int produto(double preco, double estoque) {
        // Product codes start at 101 because `proximo` starts at 100; the agreement test expects
        // "PRODUTO 101" for its first product.
        const int c = ++proximo;
        loja().produto({{"codigo", c}, {"ref", QString("R%1").arg(c)}, {"descricao", QString("PRODUTO %1").arg(c)},
                        {"un", "UN"}, {"venda", preco}, {"custo", 4.0}, {"qtde", estoque}});
        return c;
    }

    // The operator's item entry: the product found, the quantity typed, Enter.
    void vende(int codigo, double qtde) {
        const auto p = db().selectOne("SELECT * FROM produtos WHERE codigo=?", {codigo});
        ASSERT_TRUE(p);
        venda->tomaProduto(*p);
        venda->digitaQuantidade(QString::number(qtde));
        venda->saiCampo(sale::Campo::Quantidade);
        ASSERT_EQ(venda->adicionaItem(), sale::Adicao::Gravada);
    }

    // "Troca / Devolução" on `codigo`: the line of sale `numero` is picked
    // and `qtde` of it confirmed.
    void devolve(int codigo, int numero, double qtde, const QString& destino = "0") {
        const auto p = db().selectOne("SELECT * FROM produtos WHERE codigo=?", {codigo});
        venda->tomaProduto(*p);
        // The chooser stands in for the operator's pick. It returns the sold line of sale
        // `numero`, or nothing when that sale has no line for the filter.
        const auto r = trocaDevolucao(*venda, [&](const FiltroVendidos& f) -> std::optional<data::Row> {
            for (const auto& l : produtosVendidos(db(), f))
                if (l.value("numero").toInt() == numero) return l;
            return std::nullopt;
        });
        ASSERT_EQ(r, ResultadoTroca::Escolhido);
        // The destination decides where the goods go: "0" back to stock, "1" to losses, "2" to
        // warranty (see ExchangedGoodsByDestination).
        venda->item().Venda_Produto_Destino_Dev = destino;
        venda->digitaQuantidade(QString::number(qtde));
        venda->saiCampo(sale::Campo::Quantidade);
        ASSERT_EQ(venda->adicionaItem(), sale::Adicao::Gravada);
    }

    void paga(const QString& forma, int evento, double valor, const QString& numero = {}) {
        // One payment line in the local sale tables. The open balance equals the value, and every
        // event except 1 is marked as paid.
        dblocal().insert("venda1", {{"venc", agora.date()}, {"valor", valor}, {"saldo", valor}, {"forma", forma},
                                    {"evento", evento}, {"pgto", evento != 1}, {"numero", numero},
                                    {"imprimeadicional", false}, {"imprimecarne", false}});
    }

    // F12 of the closing: the sale as the sale screen holds it.
    closing::VendaGravada fecha(const QString& chave = {}) {
        venda->soma();
        closing::DadosFechamento d = closing::DadosFechamento::daVenda(*venda);
        d.chave = chave;
        // Each closing gets a new identifier, so several closings in one test never share one.
        d.identificador = ++identificador;
        d.turno_numero = 41;
        d.turno_quemabriu = 1;
        const closing::VendaGravada v = gravacao->fechacupom(d);
        // After recording, the sale is cleared and the seller set again, so the next sale in the
        // same test starts from the same seller.
        venda->limpaDadosVenda();
        venda->Venda_Vendedor_Codigo = 1;
        venda->Venda_Vendedor_Nome = "ANA CAIXA";
        venda->soma();
        return v;
    }

    // A sale of `qtde` of `codigo` to customer `cliente`, paid in `forma`.
    int vendaGravada(int codigo, double qtde, int cliente = 7, const QString& forma = "DINHEIRO", int evento = 0) {
        venda->Venda_Codigo_Cliente = cliente;
        venda->Venda_Nome_Cliente = db().scalar("SELECT nome FROM cliente WHERE codigo=?", {cliente}).toString();
        vende(codigo, qtde);
        venda->soma();
        // Pays exactly the sale total, so the closing never needs change or leaves a balance.
        paga(forma, evento, venda->totais().total);
        return fecha().numero;
    }

    // F5 on a sale of returned goods only: the returns screen.
    std::unique_ptr<Devolucao> telaDevolucao(GanchosDevolucao g = {}) {
        sale::GanchosFinalizar f;
        bool aberta = false;
        // The lambda is only called inside finalizaVenda, while `aberta` is still alive.
        // Finalising a sale that holds only returned goods must route to the returns hook rather
        // than close.
        f.devolucoes = [&] { aberta = true; };
        EXPECT_EQ(sale::finalizaVenda(*venda, {}, {}, f).resultado, sale::ResultadoFinaliza::Devolucoes);
        EXPECT_TRUE(aberta);
        auto d = std::make_unique<Devolucao>(*venda, amb, pasta.path(), cash::Caixa{"CAIXA01", "10.0.0.5", 41}, 1,
                                             printing::ModeloImpressora{}, std::move(g));
        d->ativa();
        return d;
    }

    double estoque(int codigo) { return db().scalar("SELECT qtde FROM produtos WHERE codigo=?", {codigo}).toDouble(); }
    double devolvida(int numero) {
        return db().scalar("SELECT sum(qtde_devolvida) FROM cupom14 WHERE numero=?", {numero}).toDouble();
    }
    // Money is compared in whole cents to avoid floating-point noise: for example 29.999999
    // becomes 3000.
    qint64 centavos(const QVariant& v) { return qRound64(v.toDouble() * 100); }
    double saldoConvenio(int cliente) {
        // Agreement balance of a customer: what the ledger debits minus what it credits.
        return db().scalar("SELECT coalesce(sum(debito_liquido),0)-coalesce(sum(credito_liquido),0) FROM ficha "
                           "WHERE codigo=?",
                           {cliente})
            .toDouble();
    }
    int linhasDaVenda() { return dblocal().scalar("SELECT count(*) FROM venda").toInt(); }
    int conta(const QString& tabela) { return db().scalar("SELECT count(*) FROM " + tabela).toInt(); }
    // What a failed recording must leave as it was.
    QList<int> retrato() {
        QList<int> r;
        for (const char* t : {"devolve", "cupom14", "cupom5", "cp", "ficha", "pdv1", "perdas", "garantia", "cupom",
                              "cupom1", "caixa"})
            r << conta(t);
        r << qRound64(db().scalar("SELECT sum(qtde) FROM produtos").toDouble() * 1000);
        r << qRound64(db().scalar("SELECT sum(qtde_devolvida) FROM cupom14").toDouble() * 1000);
        r << db().scalar("SELECT count(*) FROM compra1 WHERE " + data::isTrue("devolvido")).toInt();
        return r;
    }

    ScriptedPrompt prompt;
    data::Operador operador;
    QDateTime agora{QDate(2024, 3, 5), QTime(10, 0)};
    testsupport::AmbienteTeste amb{&agora};
    QTemporaryDir pasta;
    std::unique_ptr<sale::VendaAtual> venda;
    std::unique_ptr<closing::GravacaoVenda> gravacao;
    int proximo = 100;
    int identificador = 0;
};

TEST(LiquidoUnitario, NetOfTheLineDiscountAndItsShareOfTheSaleDiscount) {
    // The last case shows the share and the rounding: a sale discount of 1 over products totalling
    // 29,97 takes 9,99 × 1 / 29,97 ≈ 0,333 off each 9,99 unit, giving 9,66 after rounding to
    // cents.
    EXPECT_DOUBLE_EQ(liquido_unitario(10, 10, 1, 100, 5), 8.5);
    EXPECT_DOUBLE_EQ(liquido_unitario(10, 0, 3, 0, 5), 10);    // no products total: no share
    EXPECT_DOUBLE_EQ(liquido_unitario(10, 0, 3, 60, 0), 10);
    EXPECT_DOUBLE_EQ(liquido_unitario(9.99, 0, 3, 29.97, 1), 9.66);
}

// Sell 3, return 1 for a voucher, spend the voucher on the next sale.
TEST_P(Devolucoes, ReturnForAVoucherThatPaysTheNextSale) {
    const int a = produto(10, 10);
    const int v1 = vendaGravada(a, 3);
    EXPECT_DOUBLE_EQ(estoque(a), 7);

    // One unit at 10,00 from the 3 sold, so the returned total is 10.
    devolve(a, v1, 1);
    ASSERT_EQ(venda->totais().Venda_Total_Devolucao, 10);
    auto tela = telaDevolucao();
    EXPECT_EQ(tela->total, "-10,00");
    EXPECT_EQ(tela->clienteCodigo, "7");
    prompt.esperaAlerta("Deseja executar a operação de devolução ?!", true).esperaAlerta("Imprimir comprovante ?!", false);
    ASSERT_TRUE(tela->finalizar());

    EXPECT_DOUBLE_EQ(estoque(a), 8);
    EXPECT_DOUBLE_EQ(devolvida(v1), 1);
    EXPECT_EQ(linhasDaVenda(), 0) << "the sale in progress is cleared";
    const auto cp = db().selectOne("SELECT * FROM cp WHERE tipo=3");
    ASSERT_TRUE(cp);
    // The voucher number follows the counter seeded at 500.
    EXPECT_EQ(cp->value("documento").toString(), closing::documentoVale(501));
    EXPECT_EQ(centavos(cp->value("valor")), 1000);
    EXPECT_EQ(cp->value("codigo").toInt(), 7);
    const auto dv = db().selectOne("SELECT * FROM devolve");
    EXPECT_EQ(dv->value("nrvenda").toInt(), v1);
    // The return row and the voucher payable share one movement, which ties them together.
    EXPECT_EQ(dv->value("movimento").toDouble(), cp->value("movimento").toDouble());

    // The next sale: 2 units paid with the voucher and 10,00 cash.
    venda->Venda_Codigo_Cliente = 7;
    vende(a, 2);
    // 2 × 10,00 = 20,00, paid with the 10,00 voucher plus 10,00 in cash.
    paga("VALE", 5, 10, tela->ultimoVale());
    paga("DINHEIRO", 0, 10);
    fecha();
    EXPECT_DOUBLE_EQ(estoque(a), 6);
    EXPECT_TRUE(db().scalar("SELECT " + data::isTrue("baixado") + " FROM cp WHERE tipo=3").toBool());
    // What is left to return of the first sale.
    const auto linhas = produtosVendidos(db(), {a, 7, QString::number(v1), {}});
    ASSERT_EQ(linhas.size(), 1u);
    // Sold 3, returned 1: 2 are left to return, and the voucher sale does not change that.
    EXPECT_DOUBLE_EQ(linhas[0].value("saldo_venda").toDouble(), 2);
}

// Sell 3 on the agreement account, return 1 as a credit on it, take 1 more
// on the account: the account owes 30,00.
TEST_P(Devolucoes, AgreementCreditIsSpentByTheNextAgreementSale) {
    const int a = produto(10, 10);
    const int v1 = vendaGravada(a, 3, 7, "CONVENIO", 7);
    // 3 × 10,00 on the account. The credit of 10 brings it to 20, and one more unit brings it back
    // to 30.
    EXPECT_DOUBLE_EQ(saldoConvenio(7), 30);

    devolve(a, v1, 1);
    auto tela = telaDevolucao();
    tela->opcao = Financeiro::CreditoConvenio;
    prompt.esperaAlerta("Deseja executar a operação de devolução ?!", true).esperaAlerta("Imprimir comprovante ?!", false);
    ASSERT_TRUE(tela->finalizar());
    EXPECT_DOUBLE_EQ(saldoConvenio(7), 20);
    const auto f = db().selectOne("SELECT * FROM ficha WHERE tipo_lancamento=2");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->value("descricao").toString(), "DEVOLUCAO - PRODUTO 101");
    EXPECT_EQ(f->value("funcion").toInt(), 1);

    vendaGravada(a, 1, 7, "CONVENIO", 7);
    EXPECT_DOUBLE_EQ(saldoConvenio(7), 30);
    EXPECT_DOUBLE_EQ(estoque(a), 7);
}

TEST_P(Devolucoes, AgreementCreditNeedsARealCustomer) {
    const int a = produto(10, 10);
    // Sold to customer 1, the consumer. The agreement credit is refused after confirmation, the
    // snapshot is unchanged, and the sale stays.
    const int v1 = vendaGravada(a, 3, 1);
    devolve(a, v1, 1);
    auto tela = telaDevolucao();
    tela->opcao = Financeiro::CreditoConvenio;
    const auto antes = retrato();
    prompt.esperaAlerta("Deseja executar a operação de devolução ?!", true)
        .esperaAlerta("Falta especificar o cliente para executar o processo !");
    EXPECT_FALSE(tela->finalizar());
    EXPECT_EQ(retrato(), antes);
    EXPECT_EQ(linhasDaVenda(), 1);
}

// A refund: the money leaves the drawer as movement line 98; without a
// customer the consumer takes it.
TEST_P(Devolucoes, RefundIsAMovementLineOut) {
    const int a = produto(15, 10);
    const int v1 = vendaGravada(a, 2, 7);
    venda->limpaDadosVenda();
    devolve(a, v1, 2);
    venda->Venda_Codigo_Cliente = 0;
    auto tela = telaDevolucao();
    // With no customer, the test expects the return row to fall back to customer 1.
    tela->clienteCodigo.clear();
    tela->opcao = Financeiro::DevolverValor;
    prompt.esperaAlerta("Deseja executar a operação de devolução ?!", true).esperaAlerta("Imprimir comprovante ?!", false);
    ASSERT_TRUE(tela->finalizar());
    const auto m = db().selectOne("SELECT * FROM pdv1 WHERE status=98");
    ASSERT_TRUE(m);
    // 2 × 15,00 leaves the drawer. Stock went 10 → 8 on the sale and back to 10 with the return.
    EXPECT_EQ(centavos(m->value("saida")), 3000);
    EXPECT_EQ(centavos(m->value("entrada")), 0);
    EXPECT_EQ(m->value("forma").toString(), "DINHEIRO");
    EXPECT_EQ(db().scalar("SELECT cliente FROM devolve").toInt(), 1);
    EXPECT_DOUBLE_EQ(estoque(a), 10);
}

// Returning more than was sold, or the same sold item twice beyond what it
// sold, writes nothing; a line with no balance cannot be picked.
TEST_P(Devolucoes, NeverMoreBackThanWasSold) {
    const int a = produto(10, 10);
    const int v1 = vendaGravada(a, 3);
    struct Caso {
        const char* nome;
        std::vector<double> linhas;
    };
    for (const Caso& c : {Caso{"more than sold", {4}}, Caso{"the same item twice", {2, 2}}}) {
        SCOPED_TRACE(c.nome);
        // The over-return cases fail: 4 > 3, and 2 + 2 > 3 on the same sold line.
        for (double q : c.linhas) devolve(a, v1, q);
        auto tela = telaDevolucao();
        const auto antes = retrato();
        prompt.esperaAlerta("Deseja executar a operação de devolução ?!", true)
            .esperaAlerta("A devolução não foi gravada !");
        EXPECT_FALSE(tela->finalizar());
        EXPECT_EQ(retrato(), antes);
        EXPECT_EQ(linhasDaVenda(), int(c.linhas.size())) << "the sale stays for the operator";
        // The failed return keeps its lines in the sale for the operator. They are deleted here so
        // the next case starts empty.
        dblocal().exec("DELETE FROM venda");
        venda->soma();
    }
    // In parts: 1, then 2, then nothing is left.
    for (double q : {1.0, 2.0}) {
        devolve(a, v1, q);
        auto tela = telaDevolucao();
        prompt.esperaAlerta("Deseja executar a operação de devolução ?!", true).esperaAlerta("Imprimir comprovante ?!");
        ASSERT_TRUE(tela->finalizar());
    }
    EXPECT_DOUBLE_EQ(devolvida(v1), 3);
    // Both partial returns build up on the one sold line, not as new rows.
    EXPECT_EQ(conta("cupom14"), 1);
    const auto p = db().selectOne("SELECT * FROM produtos WHERE codigo=?", {a});
    venda->tomaProduto(*p);
    prompt.esperaAlerta("Produto já devolvido !");
    // Nothing is left to return on that line, so picking it is refused with an alert, the operator
    // is treated as having given up, and the item is cleared.
    EXPECT_EQ(trocaDevolucao(*venda, [&](const FiltroVendidos& f) { return produtosVendidos(db(), f).at(0); }),
              ResultadoTroca::Desistiu);
    EXPECT_FALSE(venda->item().temProduto());
}

// A statement that fails anywhere in the return leaves nothing of it.
TEST_P(Devolucoes, AFailureAtAnyStatementWritesNothing) {
    const int a = produto(10, 10), b = produto(20, 10);
    const int v1 = vendaGravada(a, 3);
    for (Financeiro opcao : {Financeiro::ValeCompras, Financeiro::DevolverValor, Financeiro::CreditoConvenio}) {
        devolve(a, v1, 1);
        devolve(b, vendaGravada(b, 1), 1);
        std::size_t total = 0;
        // The first pass, with total still 0, runs with i = 0 and learns the batch size from the
        // hook. Later passes put the failing statement at each position up to total − 1, and each
        // one must fail whole. Because nothing is written, the same returns are retried with a new
        // screen.
        for (std::size_t i = 0;; ++i) {
            SCOPED_TRACE(QString("option %1, statement %2").arg(int(opcao)).arg(i).toStdString());
            auto tela = telaDevolucao();
            tela->opcao = opcao;
            tela->antesDeGravar = [&](data::StatementBatch& lote) {
                total = lote.size();
                lote.insertAt(i, {"UPDATE tabela_que_nao_existe SET x=1", {}});
            };
            if (i >= total && total > 0) break;
            const auto antes = retrato();
            prompt.esperaAlerta("Deseja executar a operação de devolução ?!", true)
                .esperaAlerta("A devolução não foi gravada !");
            EXPECT_FALSE(tela->finalizar());
            EXPECT_EQ(retrato(), antes);
        }
        // At least five statements make up a return. Afterwards, the return with no hook must
        // succeed.
        EXPECT_GE(total, 5u);
        auto tela = telaDevolucao();
        tela->opcao = opcao;
        prompt.esperaAlerta("Deseja executar a operação de devolução ?!", true).esperaAlerta("Imprimir comprovante ?!");
        ASSERT_TRUE(tela->finalizar());
    }
    // One unit of the first sale is returned per option, three options in all.
    EXPECT_DOUBLE_EQ(devolvida(v1), 3);
}

// An exchange: goods come back inside a sale. The agreement account is
// debited with what was sold less what came back (100 sold, 30 back: 70).
TEST_P(Devolucoes, ExchangeInsideASale) {
    const int a = produto(30, 10), b = produto(100, 10);
    const int v1 = vendaGravada(a, 1);
    EXPECT_DOUBLE_EQ(estoque(a), 9);
    vende(b, 1);
    devolve(a, v1, 1);
    venda->soma();
    // 100 sold minus 30 coming back is 70.
    EXPECT_DOUBLE_EQ(venda->totais().total, 70);
    // The exchange form (event 99) covers the 30 credit; the agreement pays the remaining 70.
    paga("TROCA", 99, 30);
    paga("CONVENIO", 7, 70);
    const int v2 = fecha().numero;

    EXPECT_DOUBLE_EQ(estoque(a), 10);
    EXPECT_DOUBLE_EQ(estoque(b), 9);
    EXPECT_DOUBLE_EQ(saldoConvenio(7), 70);
    // The returned product creates no agreement ledger row; only the net 70 is debited.
    EXPECT_EQ(db().scalar("SELECT count(*) FROM ficha WHERE produto=?", {a}).toInt(), 0);
    const auto c5 = db().selectOne("SELECT * FROM cupom5 WHERE numero=?", {v2});
    ASSERT_TRUE(c5);
    EXPECT_EQ(c5->value("venda_origem_numero").toInt(), v1);
    EXPECT_EQ(c5->value("venda_origem_cliente").toInt(), 7);
    // 3000 cents is the value that came back, and it is recorded with the origin sale and
    // customer.
    EXPECT_EQ(centavos(c5->value("total")), 3000);
    const auto dv = db().selectOne("SELECT * FROM devolve WHERE cupom=?", {v2});
    ASSERT_TRUE(dv);
    // Goods from a customer come in: the stock after is S + q.
    EXPECT_DOUBLE_EQ(dv->value("estoque").toDouble(), 9);
    EXPECT_DOUBLE_EQ(dv->value("estoqueatual").toDouble(), estoque(a));
    EXPECT_EQ(dv->value("nrvenda").toInt(), v1);
    EXPECT_DOUBLE_EQ(devolvida(v1), 1);
    EXPECT_EQ(db().scalar("SELECT count(*) FROM cupom1 WHERE numero=?", {v2}).toInt(), 1) << "only the sold item";
}

// Where exchanged goods go: back to stock, to the losses, to warranty.
TEST_P(Devolucoes, ExchangedGoodsByDestination) {
    const struct {
        const char* destino;
        double estoque;
        const char* tabela;
    } casos[] = {{"0", 7, "devolve"}, {"1", 5, "perdas"}, {"2", 5, "garantia"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.destino);
        const int a = produto(10, 7), b = produto(50, 10);
        const int v1 = vendaGravada(a, 2);
        vende(b, 1);
        devolve(a, v1, 2, c.destino);
        paga("TROCA", 99, 20);
        paga("DINHEIRO", 0, 30);
        fecha();
        EXPECT_DOUBLE_EQ(estoque(a), c.estoque);
        EXPECT_EQ(db().scalar(QString("SELECT count(*) FROM %1 WHERE codigo=?").arg(c.tabela), {a}).toInt(), 1);
    }
}

// An exchange whose recording fails at any statement leaves nothing.
TEST_P(Devolucoes, AFailedExchangeWritesNothing) {
    const int a = produto(30, 10), b = produto(100, 10);
    const int v1 = vendaGravada(a, 1);
    vende(b, 1);
    devolve(a, v1, 1);
    paga("TROCA", 99, 30);
    paga("DINHEIRO", 0, 70);
    std::size_t total = 0;
    // The same pattern as the returns screen, on the sale recording hook. Every position of the
    // failing statement must throw and leave the snapshot unchanged.
    for (std::size_t i = 0;; ++i) {
        gravacao->antesDeGravar = [&](data::StatementBatch& lote) {
            total = lote.size();
            lote.insertAt(i, {"UPDATE tabela_que_nao_existe SET x=1", {}});
        };
        if (i >= total && total > 0) break;
        const auto antes = retrato();
        EXPECT_THROW(fecha(), data::DatabaseError) << i;
        EXPECT_EQ(retrato(), antes) << i;
    }
    gravacao->antesDeGravar = {};
    venda->Venda_Codigo_Cliente = 7;
    fecha();
    EXPECT_DOUBLE_EQ(devolvida(v1), 1);
}

// A recorded purchase goes back to its supplier: the goods leave the stock
// (the stock after is S − q), the purchase items are marked returned, its
// payables and cash-book rows go when asked, and nothing else does.
class DevolucaoCompra : public Devolucoes {
protected:
    void SetUp() override {
        Devolucoes::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        a = produto(10, 10);
        b = produto(20, 10);
        c = produto(30, 10);
    }
    // Purchase items are numbered from numero × 10 + 1 (71, 72, 73 for purchase 7), with 5, 2 and
    // 1 units at cost 4. The payable of 32 = 5 × 4 + 2 × 4 + 1 × 4 and the cash-book row share the
    // purchase's movement.
    void compra(int numero, double movimento) {
        db().insert("compra", {{"numero", numero}, {"documento", "NF123456"}, {"chave", "3524" + QString(40, '1')},
                               {"codigo", 50}, {"status", "B"}, {"movimento", movimento},
                               {"data", agora.date().addDays(-3)}, {"devolvida_completa", false}});
        int item = numero * 10;
        for (auto [codigo, qtde] : {std::pair{a, 5.0}, {b, 2.0}, {c, 1.0}})
            db().insert("compra1", {{"numero", numero}, {"item", ++item}, {"codigo", codigo}, {"qtde", qtde},
                                    {"custo", 4.0}, {"devolvido", false}});
        db().insert("cp", {{"codigo", 50}, {"documento", "NF123456"}, {"valor", 32.0}, {"movimento", movimento},
                           {"tipo", 0}, {"baixado", false}});
        db().insert("caixa", {{"movimento", movimento}, {"saida", 32.0}});
    }
    // "OK" on the marked items, F5, "Devolução p/ Fornecedor" and the
    // closing's F12 (the goods' value as the returned-goods line).
    void devolveAoFornecedor(int numero, bool estorna) {
        ComprasLancadas tela(*venda);
        ASSERT_TRUE(tela.ok(numero, estorna));
        EXPECT_EQ(venda->Venda_Codigo_Cliente, 50);
        GanchosDevolucao g;
        g.fornecedor = [&](const QString& chave) {
            EXPECT_EQ(chave, "3524" + QString(40, '1'));
            paga("TROCA", 99, venda->totais().Venda_Total_Devolucao);
            fecha(chave);
        };
        auto r = telaDevolucao(std::move(g));
        r->opcao = Financeiro::Fornecedor;
        prompt.esperaAlerta("Deseja executar a operação de devolução ?!", true);
        ASSERT_TRUE(r->finalizar());
    }
    int a = 0, b = 0, c = 0;
};

TEST_P(DevolucaoCompra, MarkedItemsLeaveTheStockAndTheFinanceGoes) {
    compra(7, 555);
    // A payable of another supplier with movement −1. It must survive the reversal.
    db().insert("cp", {{"codigo", 9}, {"documento", "OUTRO"}, {"valor", 1.0}, {"movimento", -1.0}, {"tipo", 0}});
    ComprasLancadas tela(*venda);
    ASSERT_EQ(compras(db(), {agora.date().addDays(-30), agora.date(), "2345", 0}).size(), 1u);
    ASSERT_EQ(compras(db(), {agora.date().addDays(-30), agora.date(), "999", 0}).size(), 0u);
    EXPECT_TRUE(tela.alterna(7, 71));
    tela.marcaDesde(7, 72);
    EXPECT_EQ(tela.marcados(7), 3);
    // 71 was marked by alterna, and 72 and 73 by marcaDesde. Unmarking 73 leaves 71 and 72.
    EXPECT_TRUE(tela.alterna(7, 73));  // unmarked again
    EXPECT_EQ(tela.marcados(7), 2);

    devolveAoFornecedor(7, true);
    // a: 10 − 5 = 5; b: 10 − 2 = 8; c (unmarked) stays at 10.
    EXPECT_DOUBLE_EQ(estoque(a), 5);
    EXPECT_DOUBLE_EQ(estoque(b), 8);
    EXPECT_DOUBLE_EQ(estoque(c), 10);
    for (const auto& dv : db().select("SELECT * FROM devolve")) {
        EXPECT_DOUBLE_EQ(dv.value("estoqueatual").toDouble(), estoque(dv.value("codigo").toInt()));
        EXPECT_DOUBLE_EQ(dv.value("estoqueatual").toDouble(),
                         dv.value("estoque").toDouble() - dv.value("qtde").toDouble());
        EXPECT_EQ(dv.value("nro_compra").toInt(), 7);
        EXPECT_EQ(dv.value("cliente").toInt(), 50);
    }
    EXPECT_EQ(db().scalar("SELECT count(*) FROM compra1 WHERE " + data::isTrue("devolvido")).toInt(), 2);
    EXPECT_FALSE(db().scalar("SELECT " + data::isTrue("devolvida_completa") + " FROM compra").toBool())
        << "one item is still with the shop";
    // With `estorna`, only the rows of movement 555 go.
    EXPECT_EQ(db().scalar("SELECT count(*) FROM cp WHERE movimento=555").toInt(), 0);
    EXPECT_EQ(db().scalar("SELECT count(*) FROM caixa WHERE movimento=555").toInt(), 0);
    EXPECT_EQ(db().scalar("SELECT count(*) FROM cp WHERE movimento=-1").toInt(), 1);
    EXPECT_EQ(db().scalar("SELECT chave_compra FROM cupom").toString(), "3524" + QString(40, '1'));
    // The marks are cleared once the return is recorded.
    EXPECT_EQ(tela.marcados(7), 0);

    // The items already returned cannot be marked again; the last one can.
    prompt.esperaAlerta("Produto já devolvido ao fornecedor !");
    EXPECT_FALSE(tela.alterna(7, 71));
    EXPECT_TRUE(tela.alterna(7, 73));
    // The last item is returned without reversal, which completes the purchase.
    devolveAoFornecedor(7, false);
    EXPECT_TRUE(db().scalar("SELECT " + data::isTrue("devolvida_completa") + " FROM compra").toBool());
}

// A purchase without its own movement (−1, drawn from an empty counter)
// removes no payable of anyone else's.
TEST_P(DevolucaoCompra, APurchaseWithoutMovementRemovesNothing) {
    compra(8, -1);
    ComprasLancadas tela(*venda);
    tela.marcaDesde(8, 81);
    devolveAoFornecedor(8, true);
    // With movement −1, the reversal touches no payable or cash-book row; both seeded rows remain.
    EXPECT_EQ(conta("cp"), 1);
    EXPECT_EQ(conta("caixa"), 1);
    EXPECT_DOUBLE_EQ(estoque(a), 5);
}

TEST_P(DevolucaoCompra, MarksBelongToTheTerminalAndOkNeedsOne) {
    compra(7, 555);
    testsupport::TerminalLocal outro;
    sale::VendaAtual outraVenda(outro.db(), db(), prompt, operador, {}, amb);
    // The marks live in each terminal's local database, so the other terminal sees none. Its ok()
    // alerts and writes no sale lines.
    ComprasLancadas aqui(*venda), ali(outraVenda);
    aqui.marcaDesde(7, 71);
    EXPECT_EQ(aqui.marcados(7), 3);
    EXPECT_EQ(ali.marcados(7), 0);
    prompt.esperaAlerta("Nenhum produto selecionado para a Movimentação!");
    EXPECT_FALSE(ali.ok(7, false));
    EXPECT_EQ(outro.db().scalar("SELECT count(*) FROM venda").toInt(), 0);
}

// A purchase item returned by another terminal meanwhile makes the
// recording fail whole.
TEST_P(DevolucaoCompra, AnItemReturnedMeanwhileFailsTheReturn) {
    compra(7, 555);
    ComprasLancadas tela(*venda);
    tela.marcaDesde(7, 71);
    ASSERT_TRUE(tela.ok(7, true));
    // Another terminal marks item 72 returned after the items were taken into the sale. The
    // recording must throw and write nothing.
    db().exec("UPDATE compra1 SET devolvido=? WHERE item=72", {true});
    venda->soma();
    paga("TROCA", 99, venda->totais().Venda_Total_Devolucao);
    const auto antes = retrato();
    EXPECT_THROW(fecha(), data::UnexpectedRowCount);
    EXPECT_EQ(retrato(), antes);
    EXPECT_EQ(conta("cp"), 1) << "the purchase's payable stays";
}

// Instantiates each parameterised fixture once per database backend.
BALCORA_ON_BOTH_BACKENDS(Devolucoes);
BALCORA_ON_BOTH_BACKENDS(DevolucaoCompra);

}  // namespace
}  // namespace balcora::devolucaotest
