#pragma once
// The default data fields of the label designs (`etiq2`): the product,
// customer and shop columns a label element can show. Every activation of
// the sale screen makes sure they exist (garanteetiq2); rows already there
// are never changed, so a shop's own names stay.
//
// Thread: the database's owner.

#include <QString>
#include <vector>

#include "data/database.h"

namespace balcora::etiquetas {

struct CampoEtiqueta {
    int codigo;
    int dado_fonte;  // 1 product, 2 customer, 3 shop
    const char* descricao;  // UTF-8
    const char* dado;
    int DataType;
};

// The default rows, by source and then as the designer lists them.
const std::vector<CampoEtiqueta>& camposPadrao();

// Inserts the default rows whose `codigo` is missing, in one transaction;
// how many were inserted. On PostgreSQL the key's sequence is lifted above
// them afterwards, so the back office's next field does not collide.
// Raises DatabaseError (nothing inserted) when the database fails.
int garanteetiq2(data::Database& banco);

}  // namespace balcora::etiquetas
