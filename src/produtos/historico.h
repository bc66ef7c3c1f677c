#pragma once
// The product history ("Histórico de Produtos") without its window: the
// product's sales, purchases, counts, returns and losses gathered into the
// terminal's scratch table `histprod`, and the turnover figures worked out
// from it.
//
// The scope ("Tipo de histórico") says whose rows are taken:
// - Individual: the product's own rows;
// - Similares: the rows of every product of its similar group (`similar`
//   compared as text); a product without a group is taken alone, as
//   Individual, since an empty group would gather every product without one;
// - Composição: the sales of the product and of every kit that has it as a
//   component (the product's own sales always count: without a kit they are
//   all there is), and the purchases, returns, losses and counts of its
//   components, the product itself excluded (nothing without components).
//
// Every row comes from one bound query per source; names of customers,
// suppliers and staff are looked up once per code.
//
// Thread: user-interface thread; everything blocks.

#include <QDate>
#include <QString>
#include <vector>

#include "data/database.h"
#include "data/prompt.h"

namespace balcora::produtos {

enum class Escopo { Individual, Similares, Composicao };

// Kinds of operation (`histprod.tipo_operacao`).
enum TipoOperacao : int { OpVenda = 1, OpCompra = 2, OpDevolucao = 3, OpPerda = 4, OpInventario = 5 };
// "VENDAS", "COMPRA", "DEVOLUÇÃO", "PERDA", "INVENTÁRIO"; empty for another.
QString descricao_operacao(int tipo);

// The product snapshot.
struct TCadastro_prod {
    bool definido = false;  // the product was found
    int codigo = 0;
    QString barra, ref, descricao, un, marca, grupo, similar;
    double estoque = 0, custo = 0, venda = 0;
    QString ncm, cest;  // not filled here
};

// The snapshot of product `codigo` (definido false when it is not there).
TCadastro_prod cadastroproduto(data::Database& banco, int codigo);

// The history's rows, one list per kind, each row the values of every
// `histprod` column in the table's order (null where a kind fills none).
struct thistorico_produto {
    TCadastro_prod produto;
    std::vector<QVariantList> vendas, compras, devolucao, perdas, inventario;
};

// The figures of the screen.
struct FigurasHistorico {
    double estoque = 0, custo = 0, venda = 0;
    double comprado = 0, vendido = 0;
    int periodo = 0;  // days
    double mediadiaria = 0, autonomia = 0, mediamensal = 0;
};

class HistoricoProduto {
  public:
    // `banco` the shop's database, `dblocal` the terminal's (with `histprod`).
    // REQUIRES: both and the prompt outlive this object.
    HistoricoProduto(data::Database& banco, data::Database& dblocal, data::OperatorPrompt& prompt);

    // Builds the five lists of `produto` since `inicio` (sales only; the
    // other kinds are taken whole), showing the progress as it goes.
    thistorico_produto calcula(const TCadastro_prod& produto, Escopo escopo, const QDate& inicio);
    // Empties `histprod` and writes the lists in the order sales,
    // purchases, counts, returns, losses, in one local transaction.
    void grava(const thistorico_produto& h);
    // calcula + grava + figuras: the whole "&Recalcular".
    FigurasHistorico recalcula(int codigo, Escopo escopo, const QDate& inicio, const QDate& hoje);

    // The figures over the rows of `histprod` dated from `inicio`, in date
    // order; `hoje` closes the period when the product has stock.
    FigurasHistorico figuras(const TCadastro_prod& produto, const QDate& inicio, const QDate& hoje);

    // The rows shown: dated from `inicio` (tipo 0) or of kind `tipo`
    // (1 to 5, whatever their date), in date order.
    data::Rows linhas(int tipo, const QDate& inicio);

    // "delete from histprod".
    void limpa();

  private:
    data::Database& banco_;
    data::Database& dblocal_;
    data::OperatorPrompt& prompt_;
};

}  // namespace balcora::produtos
