#include "fixture.h"

namespace balcora::testprinting {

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
    dblocal.exec("delete from path");
    dblocal.insert("path", {{"WQ_Nome_Impressora_80mm", impressora},
                            {"WQ_Impressora_modelo", modelo},
                            {"idpdv1", "PEDIDO"},
                            {"idpdv2", "OBRA"}});
}

void insereLoja(data::Database& banco) {
    banco.insert("sistema", {{"codigo", 1},
                             {"fantasia", QString::fromUtf8("ARMAZÉM DO BAIRRO")},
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
    banco.insert("formas", {{"descricao", descricao},
                            {"evento", evento},
                            {"imprimeadicional", imprimeadicional},
                            {"imprimirtermo", imprimirtermo}});
}

void insereVenda(data::Database& banco, double desconto, const std::vector<Pagamento>& pagamentos) {
    banco.insert("produtos", {{"codigo", 7}, {"ref", "CAF500"}, {"descricao", QString::fromUtf8("CAFÉ TORRADO 500G")},
                              {"un", "UN"}, {"barra", "7891234567895"}, {"marca", "PILAO"}});
    banco.insert("produtos", {{"codigo", 8}, {"ref", "ACU1K"}, {"descricao", QString::fromUtf8("AÇÚCAR CRISTAL 1KG")},
                              {"un", "KG"}, {"barra", "7890000000017"}, {"marca", "UNIAO"}});
    banco.insert("cupom", {{"numero", 42},
                           {"data", QDate(2026, 3, 9)},
                           {"hora", QTime(14, 5, 30)},
                           {"codigo", 15},
                           {"nome_cliente", "MARIA SILVA"},
                           {"endereco", "AV BRASIL"},
                           {"numerocli", "55"},
                           {"cidade", "PELOTAS"},
                           {"uf", "RS"},
                           {"cnpj", "123.456.789-09"},
                           {"produtos", 30.0},
                           {"desconto", desconto},
                           {"total", 30.0 - desconto},
                           {"vendedor", 3},
                           {"nomevendedor", "JOAO"},
                           {"terminal", "CAIXA01"}});
    // 2 x 10,00 at 10% off = 18,00; 1,5 kg x 8,00 = 12,00.
    banco.insert("cupom1", {{"numero", 42}, {"item", 1}, {"codigo", 7}, {"qtde", 2.0}, {"valor", 10.0}, {"desconto", 10.0}});
    banco.insert("cupom1", {{"numero", 42}, {"item", 2}, {"codigo", 8}, {"qtde", 1.5}, {"valor", 8.0}, {"desconto", 0.0}});
    for (const Pagamento& p : pagamentos)
        banco.insert("cupom2", {{"numero", 42}, {"forma", p.forma}, {"evento", p.evento}, {"valor", p.valor},
                                {"dup", p.dup}, {"venc", p.venc.isValid() ? QVariant(p.venc) : QVariant()}});
}

}  // namespace balcora::testprinting
