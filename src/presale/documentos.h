#pragma once
// The text documents of a pre-sale or quote for the receipt printer (lines
// for `imprimetexto`, the model's codes included): the pre-sale document
// with its identifier as a bar code, the ticket and the quote document.
//
// Thread: any; the record is read by carregaRegistro on the database's thread.

#include <QStringList>

#include "data/database.h"
#include "printing/modelo.h"

namespace balcora::presale {

// A stored record with everything its documents show.
struct RegistroPre {
    data::Row pre;
    data::Rows itens;       // `pre1`, each with the product's `similar` code
    data::Rows pagamentos;  // `pre2`
    QString nomeCliente, nomeVendedor, nomeAtendente;
    QString idpdv[4];       // captions of the identification fields
};

// Record `numero` of `banco`; nullopt when there is none.
std::optional<RegistroPre> carregaRegistro(data::Database& banco, int numero, const QString (&idpdv)[4]);

// Key 2 of the pre-sale document screen.
QStringList documentoPreVenda(const RegistroPre& r, const printing::ModeloImpressora& m);
// Key 5: the ticket.
QStringList ticketPreVenda(const RegistroPre& r, const printing::ModeloImpressora& m);
// Key 2 of the quote screen.
QStringList documentoOrcamento(const RegistroPre& r, const printing::ModeloImpressora& m);

}  // namespace balcora::presale
