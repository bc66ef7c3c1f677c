#include "closing/estoque.h"

#include <algorithm>

#include "data/transaction.h"

namespace balcora::closing {

namespace {

using Afetados = std::vector<std::pair<int, double>>;

// The codes and quantities whose stock a movement of `qtde` of a product
// whose composition rows are `comp` changes: its components when its first
// composition row names one, else the product itself.
Afetados afetados(const data::Rows& comp, int codigo, double qtde) {
    if (comp.empty() || comp.front().value("codigo").isNull()) return {{codigo, qtde}};
    Afetados r;
    for (const data::Row& c : comp)
        if (!c.value("codigo").isNull())
            r.emplace_back(c.value("codigo").toInt(), qtde * c.value("qtde").toDouble());
    return r;
}

Afetados afetados(data::Database& banco, int codigo, double qtde) {
    return afetados(banco.select("SELECT codigo, qtde FROM prod1 WHERE produto=?", {codigo}), codigo, qtde);
}

// One statement per code: a null stock counts as 0, so a sale leaves −q
// rather than null.
void instrucoes(const Afetados& codigos, int tipo, const QDate& dia, int modo, data::StatementBatch& lote) {
    for (const auto& [c, q] : codigos) {
        switch (tipo) {
            case SubtraiEstoque:
                if (modo == ModoVenda)
                    lote.add("update produtos set qtde=coalesce(qtde,0)-?,data_ultima_venda=? where codigo=?",
                             {q, dia, c});
                else
                    lote.add("update produtos set qtde=coalesce(qtde,0)-? where codigo=?", {q, c});
                break;
            case SomaEstoque:
                if (modo == ModoCompra)
                    lote.add("update produtos set qtde=coalesce(qtde,0)+?,data_ultima_compra=? where codigo=?",
                             {q, dia, c});
                else
                    lote.add("update produtos set qtde=coalesce(qtde,0)+? where codigo=?", {q, c});
                break;
            case DefineEstoque:
            case DefineEstoque3:
                lote.add("update produtos set qtde=?,data_ultima_atualizacao=? where codigo=?",
                         {q, dia, c});
                break;
            default:
                lote.add("update produtos set qtde=0 where codigo=? and qtde is null", {c});
                break;
        }
    }
}

}  // namespace

Composicoes::Composicoes(data::Database& banco, const std::vector<int>& codigos) {
    std::vector<int> unicos = codigos;
    std::sort(unicos.begin(), unicos.end());
    unicos.erase(std::unique(unicos.begin(), unicos.end()), unicos.end());
    for (int c : unicos) linhas_[c];
    // In slices, so that the list of values stays within what any server takes.
    constexpr std::size_t kFatia = 500;
    for (std::size_t i = 0; i < unicos.size(); i += kFatia) {
        const std::size_t fim = std::min(unicos.size(), i + kFatia);
        QStringList marcas;
        QVariantList valores;
        for (std::size_t k = i; k < fim; ++k) {
            marcas << QStringLiteral("?");
            valores << unicos[k];
        }
        // Per product, rows come in the order a lookup of that product alone
        // gives (its index, then the table's order), so its first row is the same.
        for (const data::Row& r : banco.select(
                 "SELECT produto, codigo, qtde FROM prod1 WHERE produto IN (" + marcas.join(',') + ")", valores))
            linhas_[r.at(0).toInt()].push_back(r);
    }
}

bool Composicoes::conhece(int codigo) const { return linhas_.count(codigo) != 0; }

void atualizaestoquevenda(data::Database& banco, const Composicoes& composicoes, int codigo, int tipo,
                          data::StatementBatch& lote, const QDate& data, double qtde, int modo) {
    const auto it = composicoes.linhas_.find(codigo);
    instrucoes(it != composicoes.linhas_.end() ? afetados(it->second, codigo, qtde) : afetados(banco, codigo, qtde),
               tipo, data, modo, lote);
}

void atualizaestoquevenda(data::Database& banco, int codigo, int /*filial*/, int tipo,
                          data::StatementBatch& lote, const QDate& data, double qtde, int modo) {
    instrucoes(afetados(banco, codigo, qtde), tipo, data, modo, lote);
}

void atualizaestoque(data::Database& banco, int codigo, int /*filial*/, int tipo, const QDate& dia,
                     double qtde, int modo) {
    data::StatementBatch lote;
    instrucoes(afetados(banco, codigo, qtde), tipo, dia, modo, lote);
    lote.run(banco);
}

}  // namespace balcora::closing
