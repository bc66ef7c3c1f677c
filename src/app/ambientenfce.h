#pragma once
// What an NFC-e operation of the running terminal works with: its
// databases, prompt, printer, link and folders (defined in terminal.cpp).

#include "app/startup.h"
#include "nfce/ui/emissaoterminal.h"

namespace balcora::app {

nfce::AmbienteTerminal ambienteNfce(Startup& inicio, platform::Ambiente& ambiente,
                                    data::OperatorPrompt& prompt, printing::Impressao& impressao,
                                    printing::SaidaImpressora& saida);

}  // namespace balcora::app
