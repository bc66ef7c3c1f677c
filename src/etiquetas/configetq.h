#pragma once
// The workstation's label settings, "configetq.xml" in the working folder:
// the operating-system name of the label printer and the chosen model as
// its 1-based position in the model list. A real XML file of one record
// (docs/etiquetas.md):
//
//   <?xml version="1.0" encoding="UTF-8"?>
//   <configetq>
//     <etq_impressora_porta>ETIQUETAS</etq_impressora_porta>
//     <etq_impressora_modelo></etq_impressora_modelo>
//     <etq_etiqueta_modelo>2</etq_etiqueta_modelo>
//   </configetq>
//
// A missing file, or one that is not of this form, reads as the empty
// record. Written only by the label screen's two printing buttons.
//
// Thread: any, one call at a time per file.

#include <QString>
#include <optional>

#include "platform/ambiente.h"

namespace balcora::etiquetas {

struct ConfigEtq {
    QString etq_impressora_porta;
    std::optional<int> etq_impressora_modelo;  // kept as found; the terminal does not use it
    std::optional<int> etq_etiqueta_modelo;    // empty: the first model
};

QString arquivoConfigetq(const QString& pastaTrabalho);
ConfigEtq leconfigetq(platform::Ambiente& ambiente, const QString& pastaTrabalho);
// False (with `erro`) when the file could not be written; the old one stays.
bool gravaconfigetq(platform::Ambiente& ambiente, const QString& pastaTrabalho, const ConfigEtq& conf,
                    QString* erro = nullptr);

}  // namespace balcora::etiquetas
