/*
 * Seeds the test databases with the printer setup, the shop and a recorded sale. insereModelo
 * writes a row of hash-notation command strings, and insereConfiguracao replaces the local path
 * row that names the printer and the model code. insereLoja, insereForma and insereCliente go
 * through testsupport::Loja on the given database. insereVenda registers two products, makes sure
 * customer 15 exists and records sale 42 through gravaVenda, the same recording path the terminal
 * uses.
 */
#include "fixture.h"

#include "closing/vendagravada.h"
#include "support/loja.h"

namespace balcora::testprinting {

// With comGaveta false the drawer code is empty, giving a model that cannot open a drawer. The
// condensed width is the normal width plus 16, e.g. 48 → 64.
void insereModelo(data::Database& dblocal, int codigo, int largura, bool comGaveta) {
    dblocal.insert("iescpos", {{"codigo", codigo},
                               {"descricao", QString("TESTE %1").arg(largura)},
                               {"gaveta", comGaveta ? "#27#112#0#25#250" : ""},
                               {"guilhotina", "#29#86#1"},
                               {"barras", "#29#107#2"},
                               {"avanco", 1},
                               {"ativa_negrito", "#27#69#1"},
                               {"desativa_negrito", "#27#69#0"},
                               {"ativa_comprimido", "#27#77#1"},
                               {"desativa_comprimido", "#27#77#0"},
                               {"ativa_expandido", "#29#33#17"},
                               {"desativa_expandido", "#29#33#0"},
                               {"largura", largura},
                               {"inicializar", "#27#64"},
                               {"largura_comprimido", largura + 16}});
}

void insereConfiguracao(data::Database& dblocal, const QString& impressora, int modelo) {
    // Deleting first keeps a single path row, so calling this again switches the printer or model
    // instead of adding a second row.
    dblocal.exec("delete from path");
    dblocal.insert("path", {{"WQ_Nome_Impressora_80mm", impressora},
                            {"WQ_Impressora_modelo", modelo},
                            {"idpdv1", "PEDIDO"},
                            {"idpdv2", "OBRA"}});
}

void insereLoja(data::Database& banco) {
    testsupport::Loja(banco, false).sistema({{"fantasia", QString::fromUtf8("ARMAZÉM DO BAIRRO")},
                                             {"razao", "ARMAZEM DO BAIRRO LTDA"},
                                             {"endereco", "RUA DAS FLORES"},
                                             {"nro", "120"},
                                             {"bairro", "CENTRO"},
                                             {"cidade", "PELOTAS"},
                                             {"uf", "RS"},
                                             {"telefone", "(53) 3222-1000"},
                                             {"cnpj", "12.345.678/0001-90"},
                                             {"ie", "0930001234"}});
}

void insereForma(data::Database& banco, const QString& descricao, int evento, bool imprimeadicional,
                 bool imprimirtermo) {
    testsupport::Loja(banco, false).forma(
        descricao, evento, {{"imprimeadicional", imprimeadicional}, {"imprimirtermo", imprimirtermo}});
}

void insereCliente(data::Database& banco, const data::Values& mais) {
    data::Values v = {{"endereco", "AV BRASIL"}, {"numero", "55"}, {"cidade", "PELOTAS"},
                      {"uf", "RS"}, {"cnpj", "123.456.789-09"}};
    v.insert(v.end(), mais.begin(), mais.end());
    testsupport::Loja(banco, false).cliente(15, "MARIA SILVA", v);
}

void insereVenda(data::Database& banco, double desconto, const std::vector<Pagamento>& pagamentos) {
    testsupport::Loja(banco, false)
        .produto({{"codigo", 7}, {"ref", "CAF500"}, {"descricao", QString::fromUtf8("CAFÉ TORRADO 500G")},
                  {"un", "UN"}, {"barra", "7891234567895"}, {"marca", "PILAO"}})
        .produto({{"codigo", 8}, {"ref", "ACU1K"}, {"descricao", QString::fromUtf8("AÇÚCAR CRISTAL 1KG")},
                  {"un", "KG"}, {"barra", "7890000000017"}, {"marca", "UNIAO"}});
    // The customer is inserted only when absent, so a test that called insereCliente with its own
    // columns keeps them.
    if (!banco.selectOne("select codigo from cliente where codigo=15")) insereCliente(banco);

    testsupport::VendaParaGravar v;
    v.numero = 42;
    v.quando = QDateTime(QDate(2026, 3, 9), QTime(14, 5, 30));
    v.terminal = "CAIXA01";
    closing::DadosFechamento& d = v.dados;
    d.Venda_Codigo_Cliente = 15;
    d.Venda_Nome_Cliente = "MARIA SILVA";
    d.Venda_Vendedor_Codigo = d.Venda_Atendente_Codigo = 3;
    d.Venda_Vendedor_Nome = d.Venda_Atendente_Nome = "JOAO";
    d.Venda_Total_Bruto = 30.0;
    d.vldesconto_prod = desconto;
    // Venda_Total_Bruto 30 is already net of the per-item discount (18 + 12). vltotal takes off
    // only the sale's discount, e.g. desconto 2,00 → 28,00.
    d.vltotal = 30.0 - desconto;
    // 2 x 10,00 at 10% off = 18,00; 1,5 kg x 8,00 = 12,00.
    v.itens = {{7, 2.0, 10.0, 10.0}, {8, 1.5, 8.0, 0.0}};
    // Each Pagamento is copied field by field into the sale, in the order given.
    for (const Pagamento& p : pagamentos) v.pagamentos.push_back({p.forma, p.evento, p.valor, p.venc});
    testsupport::gravaVenda(banco, v);
}

}  // namespace balcora::testprinting
