#pragma once
// The page documents on the terminal's page printer, or in a preview from
// which the operator prints them (path.preview).
//
// User-interface thread.

#include <QString>
#include <vector>

#include "relatorios/bandas.h"

class QWidget;

namespace balcora::relatorios {

// Prints `paginas` (or previews them in the dialog "previarelatorio");
// what went wrong, empty when nothing did.
QString imprime(const std::vector<Relatorio>& paginas, bool previa, QWidget* pai);

}  // namespace balcora::relatorios
