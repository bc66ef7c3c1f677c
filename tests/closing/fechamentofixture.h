/*
 * Extends the shop fixture so each test can build a sale in the terminal's local tables and record
 * it. SetUp seeds settings, payment forms, customers and the local path row, then builds one
 * GravacaoVenda whose clock reads `agora` through `this`. A test calls `produto` for stock, then
 * `item` and `paga` for the local `venda` and `venda1` rows, then `grava`, which hands `dados` to
 * `fechacupom`. Within this fixture `item` is the only helper that adds to the totals in `dados`,
 * so lines inserted another way leave those totals behind the rows. `conta`, `linhas`, `estoque`
 * and `centavos` read the outcome back.
 */
#pragma once
// A shop for the recording tests: `banco` on the backend under test, the
// terminal's `dblocal` as a SQLite file, a fixed clock, and builders for the
// sale in progress ("a sale with two items and a card payment").
//
// Payment forms: DINHEIRO (cash), CARTAO (TEF), CREDIARIO (instalments),
// FINANCEIRA (instalments collected by customer 50), VALE, CONVENIO.
// Customers: 7 JOANA SILVA, 50 FINANCEIRA XYZ.

#include <gtest/gtest.h>

#include <QDir>
#include <memory>

#include "closing/fechacupom.h"
#include "data/sqltext.h"
#include "sale/vendaatual.h"
#include "support/loja.h"

namespace balcora::closingtest {

using namespace balcora::closing;

// One line of the sale in progress.
struct Item {
    int codigo = 0;
    double qtde = 1;
    double valor = 10;
    // Percent off each unit; `item` derives the per-unit `desconto` and the net from it, e.g. 2 ×
    // 10,00 at 10 gives gross 20,00 and net 18,00.
    double descontop = 0;
    // Only LinhaDespesas also adds the line's gross to `Venda_Total_MO`.
    int tipo = sale::LinhaVenda;
    QString serie = {};
    QString descricao_alternativa = {};
    // Zero is written as a null `osnro`.
    int osnro = 0;
    // Written as `produto_nao_entregue`.
    bool entregar = false;
    int codigo_vendedor = 1;
    int codigo_atendente = 1;
};

// One payment line; `saldo` < 0 means the whole value.
struct Pagamento {
    QString forma = "DINHEIRO";
    int evento = 0;
    double valor = 0;
    double saldo = -1;
    bool pgto = true;
    QString numero = {};
    // An invalid date is written as the date of `agora`.
    QDate venc = {};
};

class FechamentoFixture : public testsupport::LojaFixture {
protected:
    void SetUp() override {
        LojaFixture::SetUp();
        // Stops when the base fixture skipped or failed, so nothing is seeded into a shop that is
        // not there.
        if (IsSkipped() || HasFatalFailure()) return;
        loja().sistema({{"filial", 3}, {"ccvenda", 5}, {"mora", 2.0}, {"multa", 1.0},
                        {"tolerancia", 0}, {"movimento", 1000}, {"CUPOM_Numero_sequencial", 0},
                        {"CR_Numero_sequencial", 500}});
        // Each form is a description, an event and the customer stored as `codigo_cliente`; only
        // FINANCEIRA has one, customer 50.
        struct F { const char* d; int e; int cli; };
        for (F f : {F{"DINHEIRO", 0, 0}, F{"CARTAO", 2, 0}, F{"CREDIARIO", 1, 0},
                    F{"FINANCEIRA", 1, 50}, F{"VALE", 5, 0}, F{"CONVENIO", 7, 0}})
            loja().forma(f.d, f.e, {{"codigo_cliente", f.cli}});
        loja().cliente(7, "JOANA SILVA").cliente(50, "FINANCEIRA XYZ");
        dblocal().insert("path", {{"idpdv1", "PLACA"}, {"idpdv2", "KM"}, {"idpdv3", "FROTA"},
                                  {"idpdv4", "MOTORISTA"}, {"WQ_formatroco", "DINHEIRO"}});
        // The clock lambda reads `agora` on each call, so a test that changes `agora` before
        // `grava` changes the time recorded.
        gravacao = std::make_unique<GravacaoVenda>(db(), dblocal(), "CAIXA01", "10.0.0.5",
                                                   pasta.path(), [this] { return agora; });
    }

    int produto(double qtde = 10, QVariant estoque = {}) {
        // Codes count up from 101: the first call gives 101, the second 102.
        const int c = ++proximoProduto;
        loja().produto({{"codigo", c}, {"descricao", QString("PRODUTO %1").arg(c)},
                        {"un", "UN"}, {"venda", 10.0},
                        {"qtde", estoque.isValid() ? estoque : QVariant(qtde)}});
        return c;
    }

    void item(const Item& i) {
        // E.g. qtde 2, valor 10, descontop 10: bruto 20, liquido 18, desconto 1 per unit.
        const double bruto = i.qtde * i.valor;
        const double liquido = bruto * (1 - i.descontop / 100);
        dblocal().insert("venda", {{"codigo", i.codigo}, {"ref", QString("R%1").arg(i.codigo)},
                                   {"descricao", QString("PRODUTO %1").arg(i.codigo)},
                                   {"un", "UN"}, {"marca", "MARCA"}, {"serie", i.serie},
                                   {"descricao_alternativa", i.descricao_alternativa},
                                   {"qtde", i.qtde}, {"valor", i.valor}, {"descontop", i.descontop},
                                   {"desconto", i.valor * i.descontop / 100},
                                   {"bruto", bruto}, {"liquido", liquido}, {"liquidou", liquido},
                                   {"custo", 4.0}, {"tipo", i.tipo}, {"devolucao", false},
                                   {"osnro", i.osnro ? QVariant(i.osnro) : QVariant()},
                                   {"produto_nao_entregue", i.entregar},
                                   {"data_entrega", QDate(2024, 3, 9)},
                                   {"hora_entrega", QTime(14, 0)},
                                   {"codigo_vendedor", i.codigo_vendedor},
                                   {"codigo_atendente", i.codigo_atendente}});
        // Keeps `dados` in step with the row just written; the example adds 20 gross, 2 discount
        // and 18 to `vltotal`.
        dados.Venda_Total_Bruto += bruto;
        if (i.tipo == sale::LinhaDespesas) dados.Venda_Total_MO += bruto;
        dados.vldesconto_prod += bruto - liquido;
        dados.vltotal += liquido;
    }

    void paga(const Pagamento& p) {
        dblocal().insert("venda1", {{"venc", p.venc.isValid() ? p.venc : agora.date()},
                                    {"valor", p.valor},
                                    {"saldo", p.saldo < 0 ? p.valor : p.saldo},
                                    {"forma", p.forma}, {"evento", p.evento}, {"pgto", p.pgto},
                                    {"numero", p.numero}, {"imprimeadicional", false},
                                    {"imprimecarne", false}});
    }

    // A sale with two items (2 × 10,00 and 1 × 25,00) paid 30,00 in cash
    // and 15,00 by card.
    std::pair<int, int> vendaDoisItensCartao() {
        const int a = produto(), b = produto();
        item({.codigo = a, .qtde = 2, .valor = 10});
        item({.codigo = b, .qtde = 1, .valor = 25});
        // 30 + 15 = 45, the net of 2 × 10 and 1 × 25, so no change is due.
        paga({.valor = 30});
        paga({.forma = "CARTAO", .evento = 2, .valor = 15});
        return {a, b};
    }

    void proximaVenda(int numero) {
        // Writes the shop's sequence in `banco`, one below the number wanted.
        db().exec("update sistema set CUPOM_Numero_sequencial=?", {numero - 1});
    }

    int conta(data::Database& d, const QString& tabela) {
        // The table name is joined into the SQL text, so it must be a plain table name.
        return d.scalar("SELECT count(*) FROM " + tabela).toInt();
    }
    data::Rows linhas(const QString& sql, const QVariantList& p = {}) { return db().select(sql, p); }
    double estoque(int codigo) {
        return db().scalar("SELECT qtde FROM produtos WHERE codigo=?", {codigo}).toDouble();
    }
    // Rounds to whole cents so money compares exactly, e.g. 184.999 gives 18500.
    static qint64 centavos(const QVariant& v) { return qRound64(v.toDouble() * 100); }

    VendaGravada grava() {
        // Each call takes a new identifier from 9000 upward, the first being 9001, on shift 41
        // opened by user 1.
        dados.identificador = ++identificador;
        dados.turno_numero = 41;
        dados.turno_quemabriu = 1;
        return gravacao->fechacupom(dados);
    }

    QDateTime agora{QDate(2024, 3, 5), QTime(10, 30, 15)};
    // The working folder handed to GravacaoVenda; it goes away with the fixture.
    QTemporaryDir pasta;
    // A sale of customer 7 by seller 1.
    static DadosFechamento novosDados() {
        DadosFechamento d;
        d.Venda_Codigo_Cliente = 7;
        d.Venda_Nome_Cliente = "JOANA SILVA";
        d.Venda_Vendedor_Codigo = 1;
        return d;
    }
    // Each test starts from these fields and `item` adds to them.
    DadosFechamento dados = novosDados();
    std::unique_ptr<GravacaoVenda> gravacao;
    double identificador = 9000;
    int proximoProduto = 100;
};

}  // namespace balcora::closingtest
