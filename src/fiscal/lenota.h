#pragma once
// Reads a stored or authorised note back into a `Nota`: the note as it was
// sent (`NFe`), or the note with the authority's answer (`nfeProc`, whose
// `protNFe/infProt` fills `Nota::prot`). `infNFeSupl` gives the QR code text
// and the consult address. Reprinting a DANFCe and consulting a note start
// here.
//
// Every value the note model holds is read; elements the model has no place
// for (IM, CNAE, the signature…) are passed over. Texts are taken trimmed,
// so indented files read the same as the compact ones the terminal writes.
// Absent elements leave the model's defaults.
//
// Pure functions; any thread.

#include <QByteArray>
#include <QString>

#include "fiscal/nota.h"

namespace balcora::fiscal {

struct LeituraNota {
    Nota nota;
    QString erro;  // for the operator; empty when read
    bool ok() const { return erro.isEmpty(); }
};

// `xml` is a whole document whose root is `NFe` or `nfeProc` in the NF-e
// namespace. Anything else (a batch, an event, another namespace, text that
// is not XML) comes back with `erro` set.
LeituraNota leNota(const QByteArray& xml);

// The same, from a file.
LeituraNota leArquivoNota(const QString& caminho);

}  // namespace balcora::fiscal
