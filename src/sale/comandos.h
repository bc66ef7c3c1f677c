#pragma once
// Commands of the sale screen that work on the whole sale in progress:
// "Limpar" (Ctrl+L), "Repete a última venda identificada" (toolbar, F12 in
// the grid), the seller of the sale (F12 in the code field) and finishing
// the sale (F5), with the terminal settings they read.
//
// Thread: user-interface thread. The sale (with its databases and prompt)
// and the activity log must outlive the calls.

#include <QString>
#include <functional>

namespace balcora::data {
class Database;
}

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
// `prevendaCarregada` 0: the sale's own loaded record. `reabre`, when set,
// reopens the record inside that transaction instead of the plain status
// change (the pre-sales also take back the goods they hold).
ResultadoLimpar limpar(VendaAtual& venda, link::RegistroAtividades& log, int prevendaCarregada = 0,
                       const std::function<void(data::Database& banco, int numero)>& reabre = {});

enum class ResultadoRepete {
    SemIdentificacao,  // no text in the code field and no Venda_ID1: nothing done
    NaoEncontrada,     // no recorded sale has that first identification (Venda_ID1 kept)
    Repetida,          // lines appended and totals recomputed: the screen starts F5
    Recusada,          // an item or its product holds a value that is no amount: the
                       // operator was told which; nothing appended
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

// The terminal's settings the sale screen's commands read (local `path`).
struct ConfigComandos {
    int Balanca_Checkout_modelo = 0;                 // 0 or less: no checkout scale
    bool WQ_Nao_Controlar_Limite_vl_minimo = false;  // F5 lets a sale below its minimum through
    bool WQ_prevenda = false;                        // the closing saves pre-sales
    // The settings of the `path` row of `dblocal` (defaults when it has none).
    static ConfigComandos doPath(data::Database& dblocal);
};

// What finishing the sale opens; an empty hook opens nothing.
struct GanchosFinalizar {
    // The closing screen on the sale in progress: the service order whose
    // lines are in the sale (-1 for none) and, in pre-sale mode, the code
    // field's text as the pre-sale identifier (empty otherwise).
    std::function<void(int numero_os_carregada, const QString& id)> fechamento;
    // Only returned goods are left: the returns screen.
    std::function<void()> devolucoes;
};

enum class ResultadoFinaliza {
    Fechamento,    // the closing screen was opened; totals recomputed with soma(true)
    Devolucoes,    // only returned goods: the returns screen was opened
    SemAcesso,     // access 238 refused: told, item cleared
    AbaixoMinimo,  // below the minimum and not released: "A venda não foi realizada !"
    SemProduto,    // nothing to sell: "Não foi selecionado produto para venda !", item cleared
};

struct Finalizacao {
    ResultadoFinaliza resultado = ResultadoFinaliza::SemProduto;
    int numero_os_carregada = -1;  // service order whose lines are in the sale, -1 for none
};

// F5, "F5 - Finalizar operação" (`btvistaClick`), in this order: the lines
// typed without a product (code 0) go and the loaded service order is read
// from the lines; access 238; when the lines that are not returns are worth
// more than 0, the minimum check (unless WQ_Nao_Controlar_Limite_vl_minimo):
// below it, the list of amounts under "Valor abaixo do mínimo, liberar venda
// ?" must be confirmed and access 241 granted; then the closing screen and
// soma(true). Lines that are only returned goods, with "Total R$" not 0, go
// to the returns screen; anything else is "Não foi selecionado produto para
// venda !". `textoCodigo`: the code field's text.
Finalizacao finalizaVenda(VendaAtual& venda, const ConfigComandos& config, const QString& textoCodigo,
                          const GanchosFinalizar& ganchos);

}  // namespace balcora::sale
