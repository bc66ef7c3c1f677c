#include "closing/estoque.h"

#include "data/transaction.h"

namespace balcora::closing {

namespace {

// The codes and quantities whose stock a movement of `qtde` of `codigo`
// changes: its components when its first composition row names one.
std::vector<std::pair<int, double>> afetados(data::Database& banco, int codigo, double qtde) {
    const data::Rows comp =
        banco.select("SELECT codigo, qtde FROM prod1 WHERE produto=?", {codigo});
    if (comp.empty() || comp.front().value("codigo").isNull()) return {{codigo, qtde}};
    std::vector<std::pair<int, double>> r;
    for (const data::Row& c : comp)
        if (!c.value("codigo").isNull())
            r.emplace_back(c.value("codigo").toInt(), qtde * c.value("qtde").toDouble());
    return r;
}

void instrucoes(data::Database& banco, int codigo, int tipo, const QDate& dia, double qtde,
                int modo, data::StatementBatch& lote) {
    for (const auto& [c, q] : afetados(banco, codigo, qtde)) {
        lote.add("update produtos set qtde=0 where codigo=? and qtde is null", {c});
        switch (tipo) {
            case SubtraiEstoque:
                if (modo == ModoVenda)
                    lote.add("update produtos set qtde=qtde-?,data_ultima_venda=? where codigo=?",
                             {q, dia, c});
                else
                    lote.add("update produtos set qtde=qtde-? where codigo=?", {q, c});
                break;
            case SomaEstoque:
                if (modo == ModoCompra)
                    lote.add("update produtos set qtde=qtde+?,data_ultima_compra=? where codigo=?",
                             {q, dia, c});
                else
                    lote.add("update produtos set qtde=qtde+? where codigo=?", {q, c});
                break;
            case DefineEstoque:
            case DefineEstoque3:
                lote.add("update produtos set qtde=?,data_ultima_atualizacao=? where codigo=?",
                         {q, dia, c});
                break;
            default: break;
        }
    }
}

}  // namespace

void atualizaestoquevenda(data::Database& banco, int codigo, int /*filial*/, int tipo,
                          data::StatementBatch& lote, const QDate& data, double qtde, int modo) {
    instrucoes(banco, codigo, tipo, data, qtde, modo, lote);
}

void atualizaestoque(data::Database& banco, int codigo, int /*filial*/, int tipo, const QDate& dia,
                     double qtde, int modo) {
    data::StatementBatch lote;
    instrucoes(banco, codigo, tipo, dia, qtde, modo, lote);
    lote.run(banco, {});
}

}  // namespace balcora::closing
