#pragma once
// Shared by the fiscal XML units (not a public header): the one-time set-up
// of libxml2 and xmlsec, document ownership, parsing with a readable error,
// serialisation and element look-up by namespace.

#include <libxml/tree.h>

#include <QByteArray>
#include <QString>
#include <memory>

namespace balcora::fiscal::xml {

inline constexpr const char* kNsNFe = "http://www.portalfiscal.inf.br/nfe";
inline constexpr const char* kNsDsig = "http://www.w3.org/2000/09/xmldsig#";

// libxml2, xmlsec and its OpenSSL back end, once per process. False when
// xmlsec could not start (then nothing can be signed or verified).
bool inicia();

// The last error xmlsec reported on this thread, then cleared.
QString ultimoErroXmlsec();

struct LiberaDoc {
    void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
using Doc = std::unique_ptr<xmlDoc, LiberaDoc>;

// Parses without network access or entity expansion. `semBrancos` drops the
// indentation between elements. On failure returns null and sets `erro`.
Doc le(const QByteArray& xml, bool semBrancos, QString* erro);

// UTF-8 with its declaration, no added formatting.
QByteArray grava(xmlDoc* doc);

bool eh(const xmlNode* no, const char* nome, const char* ns);
// First element child of `pai` with that name and namespace.
xmlNode* filho(xmlNode* pai, const char* nome, const char* ns);
// First element with that name and namespace, in document order, at or under `raiz`.
xmlNode* procura(xmlNode* raiz, const char* nome, const char* ns);
QString texto(const xmlNode* no);
QString atributo(const xmlNode* no, const char* nome);

}  // namespace balcora::fiscal::xml
