#pragma once
// The records a layout prints, with every text put through semComandos
// (comandos.h): what the database, a settings row or a file holds reaches
// the printer as text, never as a command. The layouts take their records
// through these at the start, so each text is cleaned once, where it enters.

#include "printing/layouts.h"
#include "printing/registros.h"
#include "printing/vendagravada.h"

namespace balcora::printing {

VendaGravada limpo(VendaGravada v);
OpcoesComprovante limpo(OpcoesComprovante o);  // the term's lines keep nothing but text
ValeCompras limpo(ValeCompras v);
TituloPago limpo(TituloPago t);
DevolucaoGravada limpo(DevolucaoGravada d);

}  // namespace balcora::printing
