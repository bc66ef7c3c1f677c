#pragma once
// The cash drawer hangs off the receipt printer and opens on the model's
// drawer code, sent alone. No printed document carries that code: the
// drawer opens once when a sale with cash is recorded, and on the sale
// screen's "open the drawer" command.

#include "data/acesso.h"
#include "link/registralog.h"
#include "printing/impressao.h"

namespace balcora::printing {

inline constexpr int kAcessoGaveta = 215;

// Asks for access 215; when granted, sends the drawer code of the
// terminal's printer model (nothing when the model has none) and logs
// "ABERTURA DA GAVETA MANUALMENTE". False when access was refused.
bool abregaveta(data::Acesso& acesso, Impressao& impressao, link::RegistroAtividades& log);

// The drawer of a sale just recorded with cash: the model's drawer code,
// when it has one. True when a code was sent.
bool abregavetavenda(Impressao& impressao);

}  // namespace balcora::printing
