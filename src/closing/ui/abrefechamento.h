#pragma once
// F5 of the sale screen: the sale in progress goes to the closing screen.
// Lines without a product code go first; a sale with nothing left is
// refused ("Não foi selecionado produto para venda !"); otherwise the
// closing screen opens on the sale and the totals are recomputed when it
// closes.
//
// User-interface thread.

#include <functional>
#include <optional>

#include "closing/fechamento.h"

class QWidget;

namespace balcora::closing::ui {

// What the closing of a sale needs from the terminal.
struct AmbienteFechamento {
    sale::VendaAtual& venda;
    GravacaoVenda& gravacao;
    link::RegistroAtividades* log = nullptr;
    ConfigFechamento config;
    GanchosFechamento ganchos;
    // Customer and employee searches ("..." and Enter on an empty field).
    std::function<std::optional<int>()> pesquisaCliente;
    std::function<std::optional<int>()> pesquisaFuncionario;
};

// Opens the closing screen on the sale in progress as it stands (the sale
// screen's F5 has already removed lines without a product and refused an
// empty sale). Returns the number of the sale recorded (0 when none was).
// `id`: the pre-sale identifier the closing starts with (pre-sale mode);
// `chave`: the access key of a purchase returned to its supplier.
int fechaVenda(AmbienteFechamento& ambiente, QWidget* pai, int numero_os_carregada = 0,
               const QString& id = {}, const QString& chave = {});

// A payment operation (agreement payment, receivable payment, service-order
// advance, abatement, settlement, payment on account): the closing screen
// opens titled by the operation's type with `valor` to pay; the sale in
// progress is not touched. The customer of the operation is the sale's
// (`venda.Venda_Codigo_Cliente`), which the caller sets. Returns what was
// recorded (numero 0 when the operator gave up or the recording failed);
// its receipt has already been offered.
VendaGravada abreOperacao(AmbienteFechamento& ambiente, QWidget* pai, double valor,
                          const OperacaoPagamento& operacao);

}  // namespace balcora::closing::ui
