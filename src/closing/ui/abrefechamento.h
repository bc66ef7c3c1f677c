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

}  // namespace balcora::closing::ui
