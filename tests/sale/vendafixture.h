#pragma once
// A shop for the sale tests: `banco` on the backend under test, the
// terminal's `dblocal` as a SQLite file, a scripted operator, scripted
// product screens, a fixed clock, and builders for products and titles.
//
// Employees: 1 ANA (the attendant; holds 211 only), 2 BETO (supervisor;
// holds 223, 227, 236 and 252). Customers: 1 CONSUMIDOR, 7 JOANA SILVA,
// 8 PEDRO SOUZA.

#include <gtest/gtest.h>

#include <deque>
#include <memory>

#include "data/textos.h"
#include "data/valores.h"
#include "sale/localizaproduto.h"
#include "sale/vendaatual.h"
#include "support/scriptedprompt.h"
#include "support/telasroteiro.h"
#include "support/loja.h"

namespace balcora::saletest {

using namespace balcora::sale;
using balcora::testsupport::ScriptedPrompt;
using balcora::testsupport::Tentativa;

inline QString ean(const QString& doze) { return doze + data::digitoEAN13(doze); }

using TelasRoteiro = testsupport::TelasProdutoRoteiro;

// A catalogue product; the search text is built from its parts as the
// back office does.
struct Produto {
    int codigo = 0;
    QString ref;
    QString descricao = "PRODUTO";
    double venda = 0;
    QString barra = {};
    QString ref1 = {};
    QString ref2 = {};
    QString marca = {};
    QString similar = {};
    int codigo_balanca = 0;
    double qtde = 10, minimo = 0, medio = 0, custo = 0;
};

class VendaFixture : public testsupport::LojaFixture {
protected:
    void SetUp() override {
        LojaFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        loja().funcionario(1, "ANA CAIXA", {{"codenome", "ANA"}, {"senha", "1234"}}, {211})
            .funcionario(2, "BETO GERENTE", {{"codenome", "BETO"}, {"senha", "9999"}},
                         {211, 223, 227, 236, 252})
            .sistema({{"tolerancia", 0}, {"balanca_mascara_leitura", "2CCCCC0TTTTTD"}});
        for (auto [codigo, nome] : {std::pair{1, "CONSUMIDOR"}, {7, "JOANA SILVA"}, {8, "PEDRO SOUZA"}})
            loja().cliente(codigo, nome, {{"id", ean(QString("5401%1").arg(codigo, 8, 10, QChar('0')))}});

        operador.Venda_Atendente_Codigo = 1;
        operador.quem = operador.quemfez = 1;
        abreVenda();
    }

    // A VendaAtual over the same two databases (as after a restart).
    void abreVenda() {
        localiza.reset();
        venda = std::make_unique<VendaAtual>(dblocal(), db(), prompt, operador, config,
                                             [this] { return agora; });
        venda->Venda_Atendente_Codigo = 1;
        venda->Venda_Atendente_Nome = "ANA CAIXA";
        venda->Venda_Vendedor_Codigo = 1;
        venda->Venda_Vendedor_Nome = "ANA CAIXA";
        venda->turno_numero = 41;
        localiza = std::make_unique<LocalizaProduto>(*venda, telas);
    }
    void modoRapido() {
        config.formaoperacao = 1;
        abreVenda();
    }

    int produto(Produto p) {
        static int proximo = 100;
        if (p.codigo == 0) p.codigo = ++proximo;
        const QString texto = QStringList{p.ref, p.descricao, p.barra, p.marca, p.ref1, p.ref2}.join(' ');
        loja().produto({{"codigo", p.codigo}, {"ref", p.ref}, {"descricao", p.descricao},
                        {"un", "UN"}, {"barra", p.barra}, {"ref1", p.ref1}, {"ref2", p.ref2},
                        {"marca", p.marca}, {"similar", p.similar}, {"venda", p.venda},
                        {"custo", p.custo}, {"qtde", p.qtde}, {"minimo", p.minimo},
                        {"medio", p.medio}, {"codigo_balanca", p.codigo_balanca},
                        {"produto", texto.simplified()}});
        return p.codigo;
    }

    // Finds and adds a product the way the operator does: code + Enter, and
    // item by item Enter in the discount field.
    ResultadoCodigo vende(const QString& codigo) {
        ResultadoCodigo r = localiza->edtrefEnter(codigo);
        if (!config.rapido() && r.tipo == ResultadoCodigo::Produto) {
            EXPECT_EQ(venda->adicionaItem(), Adicao::Gravada);
        }
        return r;
    }

    std::vector<data::Row> linhasVenda() { return dblocal().select("SELECT * FROM venda ORDER BY rowid"); }
    qint64 ultimaLinha() { return dblocal().scalar("SELECT max(rowid) FROM venda").toLongLong(); }
    static qint64 centavos(const QVariant& v) { return qRound64(v.toDouble() * 100); }
    static qint64 milesimos(const QVariant& v) { return qRound64(v.toDouble() * 1000); }

    ScriptedPrompt prompt;
    TelasRoteiro telas;
    data::Operador operador;
    ConfigVenda config;
    QDateTime agora{QDate(2024, 3, 5), QTime(10, 0)};
    std::unique_ptr<VendaAtual> venda;
    std::unique_ptr<LocalizaProduto> localiza;
};

}  // namespace balcora::saletest
