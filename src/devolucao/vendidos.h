#pragma once
// Goods a customer brings back, chosen from the sale they came from:
// "Troca / Devolução" on the sale screen, and the list of the product's
// recorded sale lines ("Produtos vendidos") with what each still allows
// back (its balance: sold less returned so far) and the net unit value the
// customer actually paid. The chosen line becomes the item, in return mode.
//
// Thread: user-interface thread. The sale (with its databases and prompt)
// outlives the calls.

#include <QString>
#include <functional>
#include <optional>

#include "data/database.h"

namespace balcora::sale {
class VendaAtual;
}

namespace balcora::devolucao {

// The net unit value of a sold line (`liquido_unitario`): its price less
// its discount % and less its share of the sale's general discount
// (`arredondamento` over the gross products `produtos`), to the cent.
// A line sold at 10,00 with 10 % in a sale of 100,00 with 5,00 off: 8,50.
double liquido_unitario(double valor, double descontop, double qtde, double produtos,
                        double arredondamento);

// The filters of "Produtos vendidos": the product, the sale's customer (0:
// any), "F2 - Nro.Cupom" and "F3 - NFCe Nro." (digits; empty: any).
struct FiltroVendidos {
    int produto = 0;
    int cliente = 0;
    QString cupom;
    QString nfce;
};

// The product's recorded sale lines (cancelled sales left out), oldest
// first: `numero`, `item`, `codigo`, `qtde`, `valor`, `desconto`, `custo`,
// `data`, `hora`, `vendedor`, `nome_vendedor`, `produtos`,
// `arredondamento`, `cliente`, `nome_cliente`, `atendente`, `nfce_numero`,
// `ref`, `descricao`, `un`, `marca`, `preco` (catalogue price),
// `qtde_devolvida`, and the computed `saldo_venda`, `liquido_unitario` and
// `valor_total`. Raises DatabaseError.
data::Rows produtosVendidos(data::Database& banco, const FiltroVendidos& filtro);

// "ENTER - Ok" on a sold line: with a balance the line becomes the item
// (code, texts, the balance as quantity, the net unit as price, discount
// and minimum 0, the catalogue price, destination 0 back to stock, the
// seller, customer and number of that sale, return mode on; the sale
// screen then focuses the quantity). Without one: beep, "Produto já
// devolvido !" and false.
bool escolheVendido(sale::VendaAtual& venda, const data::Row& linha);

enum class ResultadoTroca {
    SemAcesso,   // access 212 refused: told, item kept
    SemProduto,  // no product in the item: told
    Escolhido,   // a sold line became the item (focus: quantity)
    Desistiu,    // nothing chosen: the item was cleared
};

// "Troca / Devolução" (`bttroca`): access 212, a product in the item, then
// `escolhe` (the "Produtos vendidos" screen) on the item's product and the
// sale's customer; it returns the chosen line, or nothing.
ResultadoTroca trocaDevolucao(
    sale::VendaAtual& venda,
    const std::function<std::optional<data::Row>(const FiltroVendidos&)>& escolhe);

}  // namespace balcora::devolucao
