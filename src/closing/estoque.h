#pragma once
// The stock writers. A product made of components (`prod1` rows) moves the
// stock of its components, each by the sold quantity times its own
// quantity, and never its own; any other product moves its own `qtde`.
// A null stock is first set to 0, so that a sale leaves −q rather than null.
//
// Thread: the database's owner.

#include <QDate>
#include <map>
#include <vector>

#include "data/statementbatch.h"
#include "data/database.h"

namespace balcora::closing {

// `tipo`: how the quantity moves the stock.
enum TipoEstoque : int { SubtraiEstoque = 0, SomaEstoque = 1, DefineEstoque = 2, DefineEstoque3 = 3 };
// `modo`: 0 stamps `data_ultima_venda` on a subtraction, 1 stamps
// `data_ultima_compra` on an addition; any other value stamps nothing.
enum ModoEstoque : int { ModoVenda = 0, ModoCompra = 1, ModoNenhum = -1 };

// Appends the stock statements of product `codigo` to `lote`, reading its
// composition from `banco` now. `filial` is accepted and not used: stock
// is one figure per product.
void atualizaestoquevenda(data::Database& banco, int codigo, int filial, int tipo,
                          data::StatementBatch& lote, const QDate& data, double qtde, int modo);

// The compositions (`prod1`) of many products read in one query, for a
// sale of many lines; the stock statements then need no query per line.
class Composicoes {
public:
    Composicoes(data::Database& banco, const std::vector<int>& codigos);
    bool conhece(int codigo) const;

private:
    friend void atualizaestoquevenda(data::Database&, const Composicoes&, int, int, data::StatementBatch&,
                                     const QDate&, double, int);
    std::map<int, data::Rows> linhas_;  // every code asked for, with its rows (maybe none)
};

// The same as above with the compositions read beforehand; a code not among
// them is read from `banco` now.
void atualizaestoquevenda(data::Database& banco, const Composicoes& composicoes, int codigo, int tipo,
                          data::StatementBatch& lote, const QDate& data, double qtde, int modo);

// The same statements run at once, in one transaction of their own.
// REQUIRES: no transaction open on `banco`.
void atualizaestoque(data::Database& banco, int codigo, int filial, int tipo, const QDate& data,
                     double qtde, int modo);

}  // namespace balcora::closing
