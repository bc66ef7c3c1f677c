#pragma once
// The receipt printer of the terminal: `imprimetexto` frames a text document
// (the model's reset, the shop's header, the closing "=" line, the paper
// feed and the cut) and sends it as one raw job; `enviacomando` sends a bare
// command, such as the drawer's (gaveta.h).
//
// Settings come from the local `path` row (`WQ_Nome_Impressora_80mm`,
// `WQ_Impressora_modelo`) and the printer models from the local `iescpos`;
// the shop's header from the shared `sistema`, read again for every document.
//
// User-interface thread: a printer that is missing or a job that fails is
// told to the operator through the prompt, and the caller carries on.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "data/database.h"
#include "data/prompt.h"
#include "printing/layouts.h"
#include "printing/modelo.h"
#include "printing/saida.h"

namespace balcora::printing {

// Job names of the print queue.
inline constexpr auto kTrabalhoDocumento = "Balcora";
inline constexpr auto kTrabalhoComando = "NFCe - Comando";

// The shop's header lines for a document `largura` columns wide, with the
// bold codes of the model around the names.
QStringList cabecalhoLoja(data::Database& banco, const ModeloImpressora& modelo);

// The whole job of a document, as the printer receives it: every line
// followed by CR LF.
QByteArray montaDocumento(const QStringList& linhas, const ModeloImpressora& modelo,
                          const QStringList& cabecalho);

class Impressao {
public:
    // REQUIRES: every reference outlives this object.
    Impressao(data::Database& dblocal, data::Database& banco, data::OperatorPrompt& prompt,
              SaidaImpressora& saida)
        : dblocal_(dblocal), banco_(banco), prompt_(prompt), saida_(saida) {}

    QString impressoraPadrao();  // WQ_Nome_Impressora_80mm
    int modeloPadrao();          // WQ_Impressora_modelo
    // The model named by `modelo` (a number as text), or the terminal's own
    // when it is empty.
    ModeloImpressora modelo(const QString& modelo = {});

    // The bytes `imprimetexto` would send.
    QByteArray documento(const QStringList& linhas, const QString& modelo = {}, bool cabecalho = true);

    // Prints `linhas` on `impressora` (empty: the terminal's receipt
    // printer) with model `modelo` (empty: the terminal's). True when the
    // job was handed over whole; otherwise the operator has been told why.
    bool imprimetexto(const QStringList& linhas, const QString& impressora = {},
                      const QString& modelo = {}, bool cabecalho = true);
    // Prints the documents of a layout in order, each as its own job, with
    // the terminal's printer and model. Stops at the first that fails.
    bool imprime(const Documentos& documentos);
    // Sends `texto` (command characters, see comandos.h) as it stands to
    // the terminal's receipt printer, in a job of its own.
    bool enviacomando(const QString& texto);

private:
    bool envia(const QString& impressora, const QString& trabalho, const QByteArray& bytes);
    QVariant configuracao(const char* coluna);

    data::Database& dblocal_;
    data::Database& banco_;
    data::OperatorPrompt& prompt_;
    SaidaImpressora& saida_;
};

}  // namespace balcora::printing
