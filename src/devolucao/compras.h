#pragma once
// Returns to a supplier from a purchase recorded by the back office
// (`Tfrmcompra`, "Compras Lançadas"): the purchases of a period, their
// items, the items this terminal marks, and "OK", which turns the marked
// items into lines of the sale in progress marked as going back to the
// supplier (the sale's customer becomes the supplier). The closing records
// them: the goods leave the stock and the purchase items are marked
// returned.
//
// Marks are kept in the terminal's own `dblocal` (`compramarcas`), so two
// terminals never share them.
//
// Thread: user-interface thread. The sale (with its databases and prompt)
// outlives the calls.

#include <QDate>
#include <QString>
#include <functional>

#include "data/database.h"

namespace balcora::sale {
class VendaAtual;
}

namespace balcora::devolucao {

// "Buscar": the period (entry date), "Busca por número" (any part of the
// document number) and "Busca por Fornecedor" (0: any).
struct FiltroCompras {
    QDate inicio, fim;
    QString numero;
    int fornecedor = 0;
};

// The offered purchases (`status` "B") of the filter, by entry date and
// number, with the supplier's name (`fornecedor`). Raises DatabaseError.
data::Rows compras(data::Database& banco, const FiltroCompras& filtro);

class ComprasLancadas {
public:
    explicit ComprasLancadas(sale::VendaAtual& venda);

    // The items of purchase `numero` by item, with the product's `ref`,
    // `descricao` and `un`, `devolvido`, and this terminal's mark (`marca`).
    data::Rows itens(int numero);
    // "Espaçador - (Des)Marcar produto": flips the mark of an item. An item
    // already returned cannot be marked: beep, "Produto já devolvido ao
    // fornecedor !" and false.
    bool alterna(int numero, qint64 item);
    // "Marcar TODOS produtos": marks every item from `item` to the last
    // (those already returned are left out).
    void marcaDesde(int numero, qint64 item);
    // `marcados`: the items of the purchase this terminal has marked.
    int marcados(int numero);

    // "OK": with no item marked, "Nenhum produto selecionado para a
    // Movimentação!" and false. Otherwise the sale's customer becomes the
    // supplier, `numero_compra_devolvida` the purchase, and each marked
    // item (in item order) a line of `tipo` 3 at cost, marked returned and
    // going to the supplier, its mark cleared; `compra_estorna_financeiro`
    // := `estornaFinanceiro`; totals recomputed.
    bool ok(int numero, bool estornaFinanceiro);

private:
    void marca(int numero, qint64 item, bool marcado);
    bool devolvido(int numero, qint64 item);

    sale::VendaAtual& venda_;
};

// "Devolução de Compra (para fornecedor)": asks "Compra está carregada no
// sistema?"; yes opens "Compras Lançadas" (`abreCompras`), no switches the
// item into return-to-supplier mode, so the next items typed go back to a
// supplier. True when the mode was switched on.
bool devolucaoDeCompra(sale::VendaAtual& venda, const std::function<void()>& abreCompras);

}  // namespace balcora::devolucao
