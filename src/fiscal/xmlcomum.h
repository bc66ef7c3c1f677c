#pragma once
// The XML helpers of the fiscal layer and of the web services built on it:
// the one-time set-up of libxml2 and xmlsec, document ownership, parsing
// with a readable error, serialisation, element look-up by namespace (or by
// local name, for envelopes) and one element written out on its own.

#include <libxml/tree.h>

#include <QByteArray>
#include <QString>
#include <memory>

#include "fiscal/posse.h"

namespace balcora::fiscal::xml {

inline constexpr const char* kNsNFe = "http://www.portalfiscal.inf.br/nfe";
inline constexpr const char* kNsDsig = "http://www.w3.org/2000/09/xmldsig#";

// libxml2, xmlsec and its OpenSSL back end, once per process. False when
// xmlsec could not start (then nothing can be signed or verified).
bool inicia();

// The last error xmlsec reported on this thread, then cleared.
QString ultimoErroXmlsec();

using Doc = Posse<xmlDoc>;

// Parses without network access or entity expansion. `semBrancos` drops the
// indentation between elements. `codificacao`: the encoding assumed whatever
// the declaration says; null follows the declaration. On failure returns
// null and sets `erro`.
Doc le(const QByteArray& xml, bool semBrancos, QString* erro, const char* codificacao = "UTF-8");

// UTF-8 with its declaration, no added formatting.
QByteArray grava(xmlDoc* doc);

bool eh(const xmlNode* no, const char* nome, const char* ns);
// First element child of `pai` with that name and namespace.
xmlNode* filho(xmlNode* pai, const char* nome, const char* ns);
// First element with that name and namespace, in document order, at or under `raiz`.
xmlNode* procura(xmlNode* raiz, const char* nome, const char* ns);
// First element named `nome` in any namespace, in document order, at or
// under `no` or one of its following siblings.
xmlNode* procuraLocal(xmlNode* no, const char* nome);
QString texto(const xmlNode* no);
QString atributo(const xmlNode* no, const char* nome);

// One element of a parsed document written out as a document of its own:
// the namespaces it and its descendants use from declarations on its
// ancestors are declared on it (so the element is changed), and nothing else
// is added. A signed group taken out of an envelope this way keeps its
// canonical form (inclusive C14N sees the same namespaces), so its
// signature still verifies.
QByteArray isola(xmlNode* elemento);

}  // namespace balcora::fiscal::xml
