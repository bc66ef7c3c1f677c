#pragma once
// Validation of fiscal XML against the official layout-4.00 schemas, kept in
// a folder (the working folder's "Schemas") with their original file names,
// so the includes between them resolve. A note is checked against
// nfe_v4.00.xsd, a batch against enviNFe_v4.00.xsd. The schema checks
// structure and formats only: not the key's check digit, the QR hash nor
// the signature.
//
// Compiled schemas are kept per file for the life of the process. Any thread.

#include <libxml/tree.h>

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace balcora::fiscal {

enum class DocumentoFiscal { Nota, Lote };

struct ResultadoValidacao {
    bool valido = false;
    QStringList erros;  // "linha 12: Element 'cNF': … ", one per problem
    QString texto() const { return erros.join(u'\n'); }
};

// The schema file for a document kind ("nfe_v4.00.xsd", "enviNFe_v4.00.xsd").
QString arquivoEsquema(DocumentoFiscal tipo);

ResultadoValidacao validaEsquema(const QByteArray& xml, const QString& pastaEsquemas,
                                 DocumentoFiscal tipo);

// A document already in memory (a tree being built), validated where it is.
ResultadoValidacao validaEsquema(xmlDoc* doc, const QString& pastaEsquemas, DocumentoFiscal tipo);

// The same against any schema file of the folder by name
// ("consSitNFe_v4.00.xsd", "retEnviNFe_v4.00.xsd"…): the web services'
// requests and the authority's answers.
ResultadoValidacao validaEsquemaArquivo(const QByteArray& xml, const QString& pastaEsquemas,
                                        const QString& arquivo);

}  // namespace balcora::fiscal
