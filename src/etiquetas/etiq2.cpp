/*
 * Holds the built-in list of label fields and adds to the `etiq2` table the ones it lacks. Each
 * entry carries a code, a data source (1 product, 2 customer, 3 shop, as the list is grouped), the
 * caption, the column name and a DataType. garanteetiq2 reads the codes already present, batches
 * inserts for the missing ones only and runs them. On PostgreSQL it then moves the table's serial
 * sequence past the explicit codes.
 */
#include "etiquetas/etiq2.h"

#include <QSet>

#include "data/statementbatch.h"

namespace balcora::etiquetas {

const std::vector<CampoEtiqueta>& camposPadrao() {
    // Codes are explicit and not contiguous (10, 13, 24, 27-33 and 47 are absent). The same column
    // name appears under different sources, so rows are told apart by code, not by `dado`.
    static const std::vector<CampoEtiqueta> campos = {
        // Product
        {1, 1, "Referência", "ref", 0},
        {2, 1, "Descrição", "descricao", 0},
        {3, 1, "UN", "un", 0},
        {4, 1, "Marca / Fábricante", "marca", 0},
        {5, 1, "Cód.Barras", "barra", 0},
        {6, 1, "NCM", "ncm", 0},
        {7, 1, "Custo R$", "custo", 1},
        {8, 1, "Valor de venda R$", "venda", 1},
        {9, 1, "Estoque", "qtde", 1},
        {11, 1, "Código da Balança", "codigo_balanca", 2},
        {48, 1, "Código", "codigo", 1},
        {49, 1, "1º Referência", "ref1", 0},
        {50, 1, "2º Referência", "ref2", 0},
        {51, 1, "3º Referência", "ref3", 0},
        {52, 1, "4º Referência", "ref4", 0},
        {53, 1, "Prateleira", "prateleira", 0},
        {54, 1, "Box", "box", 0},
        {55, 1, "Comissão", "comissao", 2},
        {56, 1, "Cód.Similar", "similar", 0},
        {57, 1, "1º Complemento", "complemento1", 0},
        {58, 1, "2º Complemento", "complemento2", 0},
        {59, 1, "CEST", "cest", 0},
        // Customer
        {12, 2, "Código", "codigo", 2},
        {14, 2, "Nome do Cliente", "nome", 0},
        {15, 2, "Endereço", "endereco", 0},
        {16, 2, "Número do endereço", "numero", 0},
        {17, 2, "Complemento", "complemento", 0},
        {18, 2, "Bairro", "bairro", 0},
        {19, 2, "CEP", "cep", 0},
        {20, 2, "Cidade", "cidade", 0},
        {21, 2, "UF", "uf", 0},
        {22, 2, "Telefone", "fone", 0},
        {23, 2, "Email", "email", 0},
        {25, 2, "CNPJ / CPF", "cnpj", 0},
        {26, 2, "Insc.Estadual / RG", "ie", 0},
        {60, 2, "Identificador - ID", "id", 0},
        {61, 2, "Emailp/NFe", "email_nfe", 0},
        {62, 2, "Site de Internet", "pagina", 0},
        {63, 2, "Referência de Ender.", "referencia", 0},
        {64, 2, "Email do Financeiro", "email_financeiro", 0},
        {65, 2, "Classificação", "naturalidade", 0},
        {66, 2, "Limite cred. R$", "limite", 2},
        // Shop
        {34, 3, "Nome Fantasia", "fantasia", 0},
        {35, 3, "Razão Social", "nome", 0},
        {36, 3, "CNPJ", "cnpj", 0},
        {37, 3, "Insc. Estadual", "ie", 0},
        {38, 3, "Endereço", "endereco", 0},
        {39, 3, "Numero Endereço", "nro", 0},
        {40, 3, "Complemento", "complemento", 0},
        {41, 3, "Bairro", "bairro", 0},
        {42, 3, "Cidade", "cidade", 0},
        {43, 3, "UF", "uf", 0},
        {44, 3, "CEP", "cep", 0},
        {45, 3, "Telefone", "fone", 0},
        {46, 3, "Email", "email", 0},
    };
    return campos;
}

int garanteetiq2(data::Database& banco) {
    QSet<int> existentes;
    // Only the code identifies an existing row; its other columns are left as they are, even when
    // they differ from this list.
    for (const data::Row& r : banco.select(QStringLiteral("SELECT codigo FROM etiq2")))
        existentes.insert(r.value(QStringLiteral("codigo")).toInt());
    data::StatementBatch lote;
    for (const CampoEtiqueta& c : camposPadrao()) {
        // On an empty table all 55 entries are inserted; a second run inserts none and returns 0.
        if (existentes.contains(c.codigo)) continue;
        lote.insert(banco, QStringLiteral("etiq2"),
                    {{QStringLiteral("codigo"), c.codigo},
                     {QStringLiteral("dado_fonte"), c.dado_fonte},
                     {QStringLiteral("descricao"), QString::fromUtf8(c.descricao)},
                     {QStringLiteral("dado"), QString::fromUtf8(c.dado)},
                     {QStringLiteral("DataType"), c.DataType}});
    }
    // When nothing is missing, no statement runs and the sequence is left untouched.
    if (lote.empty()) return 0;
    lote.run(banco);
    // The inserts set codigo explicitly, which does not advance a PostgreSQL serial sequence.
    // setval places it at the highest code with is_called true, so the next generated code is
    // max+1 (67 after a full seed). On an empty table, greatest(...,1) with is_called false makes
    // 1 the next value.
    if (banco.backend() == data::Backend::PostgreSQL)
        banco.select(QStringLiteral("SELECT setval(pg_get_serial_sequence('etiq2', 'codigo'), "
                                    "greatest(coalesce(max(codigo), 0), 1), max(codigo) IS NOT NULL) FROM etiq2"));
    // Returns the number of rows added.
    return int(lote.size());
}

}  // namespace balcora::etiquetas
