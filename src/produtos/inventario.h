#pragma once
// The stock count ("1 - Inventário") without its windows. The operator
// types the counted products on the sale screen as item lines; the lines
// of one product add up to its count. For each counted product the count
// becomes its stock, a count row (`estoque`) keeps the stock before and
// the count, and the difference d = count − stock is written as
//   d < 0: a loss (`perdas`, qtde −d) and the count row's out quantity;
//   d > 0: a stock entry (`devolve`, motivo 1, qtde d), the count row's in
//          quantity and destination 1;
//   d = 0: no loss and no entry.
// With `terminal_atualizar_preco_inventario` the catalogue price becomes
// the price of the product's last line.
//
// Every statement of one count goes into one StatementBatch: written to
// "temp/inventa_<número>.txt" of the working folder, run in one
// transaction, the file deleted after the commit and kept after a failure;
// a failure writes nothing and leaves the list as it was.
//
// Thread: user-interface thread.

#include <QDateTime>
#include <optional>

#include "data/acesso.h"
#include "data/database.h"
#include "data/prompt.h"
#include "data/statementbatch.h"
#include "platform/ambiente.h"

namespace balcora::produtos {

inline constexpr int kAcessoInventario = 240;

struct ContextoInventario {
    data::Database& banco;
    data::Database& dblocal;  // the sale in progress (`venda`, `venda1`, `venda2`)
    data::OperatorPrompt& prompt;
    data::Acesso& acesso;
    platform::Ambiente& ambiente;
    QString pastatrabalho;  // "temp" inside holds the statement file
    bool atualizarpreco = false;  // terminal_atualizar_preco_inventario
    int atendente = 0;  // Venda_Atendente_Codigo
    int vendedor = 0;   // Venda_Vendedor_Codigo
};

// The checks before the count dialog: a list from a service order and an
// empty list are refused, the question is asked and access 240 required.
// The count number is drawn (and used up) before the empty-list check.
// The number when the dialog may open; nothing when stopped.
std::optional<int> iniciainventario(ContextoInventario& c, int numero_os_carregada);

// The statements of count `numero` with observations `obs` at `agora`.
data::StatementBatch montainventario(ContextoInventario& c, int numero, const QString& obs,
                                     const QDateTime& agora);

// `inventario`: builds and runs the count, then empties the list. True when
// recorded; false when it failed (the operator told, nothing written, the
// list and the statement file kept).
bool inventario(ContextoInventario& c, int numero, const QString& obs);

QString arquivoInventario(const QString& pastatrabalho, int numero);

}  // namespace balcora::produtos
