#pragma once
// "D - Lançar perdas": the products of the sale in progress are written off
// as losses. For every product line of the local `venda` the stock leaves
// by the line's quantity and a `perdas` row keeps what was lost, its cost
// and the stock before and after; then the sale in progress is emptied.
// All the rows are written in one transaction, so a failure writes nothing
// off and leaves the sale as it was.
//
// User-interface thread.

#include <QDateTime>
#include <functional>
#include <vector>

#include "data/acesso.h"
#include "data/database.h"
#include "data/prompt.h"
#include "data/sqltext.h"

namespace balcora::cash {

inline constexpr int kAcessoPerdas = 213;

// The statements that take `qtde` of product `codigo` out of the stock at
// once, without a date stamp (the stock writer of the sale recording).
using BaixaEstoque = std::function<std::vector<data::BoundStatement>(int codigo, double qtde)>;

struct Perdas {
    data::Database& banco;
    data::Database& dblocal;
    data::OperatorPrompt& prompt;
    data::Acesso& acesso;
    data::Operador& operador;
    BaixaEstoque baixa;
};

// True when the losses were written and the local sale emptied (the sale
// screen then clears its own state); false when refused (a sale loaded from
// a service order, access 213) or failed, with the operator told.
bool lancaperdas(const Perdas& p, int numero_os_carregada, const QDateTime& agora);

}  // namespace balcora::cash
