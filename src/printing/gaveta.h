#pragma once
// The sale screen's "open the drawer" command: the drawer hangs off the
// receipt printer and opens on the model's drawer code.

#include "data/acesso.h"
#include "link/registralog.h"
#include "printing/impressao.h"

namespace balcora::printing {

inline constexpr int kAcessoGaveta = 215;

// Asks for access 215; when granted, sends the drawer code of the
// terminal's printer model (nothing when the model has none) and logs
// "ABERTURA DA GAVETA MANUALMENTE". False when access was refused.
bool abregaveta(data::Acesso& acesso, Impressao& impressao, link::RegistroAtividades& log);

}  // namespace balcora::printing
