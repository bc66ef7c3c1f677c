#pragma once
// A receipt-printer model: one row of the terminal's local table `iescpos`,
// its commands ready to be placed in document lines (see comandos.h).
//
// A model number of 0 or less, or one with no row, is "no model": every
// code empty, both widths 40, no paper feed. Such a printer gets plain text.

#include <QString>

#include "data/database.h"

namespace balcora::printing {

struct ModeloImpressora {
    int numero = 0;
    int largura = 40;             // W: columns in normal print
    int larguraComprimido = 40;   // Wc: columns in condensed print
    int avanco = 0;               // blank lines before the cut
    QString inicializar, guilhotina, gaveta, barras, beep;
    QString negritoLiga, negritoDesliga;          // N+ N-
    QString comprimidoLiga, comprimidoDesliga;    // C+ C-
    QString expandidoLiga, expandidoDesliga;      // E+ E-

    // The bar-code command of `texto`: the model's prefix, the first 12
    // characters and a NUL byte (the printer adds the EAN-13 check digit).
    QString codigoDeBarras(const QString& texto) const;

    // Model `numero` of the local database. Raises DatabaseError.
    static ModeloImpressora carrega(data::Database& dblocal, int numero);
};

}  // namespace balcora::printing
