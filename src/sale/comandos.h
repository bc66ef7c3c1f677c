#pragma once
// Commands of the sale screen that work on the whole sale in progress:
// "Limpar" (Ctrl+L), "Repete a última venda identificada" (toolbar, F12 in
// the grid) and the seller of the sale (F12 in the code field).
//
// Thread: user-interface thread. The sale (with its databases and prompt)
// and the activity log must outlive the calls.

#include <QString>

namespace balcora::link {
class RegistroAtividades;
}

namespace balcora::sale {

class VendaAtual;

enum class ResultadoLimpar {
    Desistiu,  // the operator said no: nothing changed
    Limpa,     // lines gone, sale-level values cleared, totals recomputed (focus: code field)
    Falhou,    // `banco` refused: the operator was told and the sale is as it was
};

// "Limpar": asks "Todos os ítens selecionados serão excluídos ?!"; on yes,
// in one transaction of `banco`, writes one `pdv2` row per product line
// and, when a pre-sale is loaded (`prevendaCarregada`, its `numero`), puts
// its status back to "A". Only after that commit are `venda` and `venda1`
// emptied, the sale-level values (customer, recipient, identification,
// delivery address, service) and the item cleared with the return and
// price-check modes, the totals recomputed and "REINICIADA A VENDA -
// LIMPEZA DOS ÍTENS DA TELA DO WQ" logged. The screen then clears what it
// holds itself (pre-sale number and conference state, "Vencimentos R$",
// the description caption, the stock panel).
ResultadoLimpar limpar(VendaAtual& venda, link::RegistroAtividades& log, int prevendaCarregada = 0);

enum class ResultadoRepete {
    SemIdentificacao,  // no text in the code field and no Venda_ID1: nothing done
    NaoEncontrada,     // no recorded sale has that first identification (Venda_ID1 kept)
    Repetida,          // lines appended and totals recomputed: the screen starts F5
};

// "Repete a última venda identificada": a text in the code field
// (`textoCodigo`) becomes `Venda_ID1`; the latest recorded sale (highest
// number) whose first identification is `Venda_ID1` gives the sale its
// customer, its seller (code and name of that one employee), its four
// identification texts and one line per item, in one local transaction.
// The code field is emptied when a sale was found.
ResultadoRepete repeteultimavenda(VendaAtual& venda, const QString& textoCodigo);

// The employee `codigo` becomes the seller of the sale; false when the
// employee is not registered (nothing changes).
bool defineVendedor(VendaAtual& venda, int codigo);

}  // namespace balcora::sale
