#pragma once
// One element of a parsed document written out as a document of its own:
// the namespaces it and its descendants use from declarations on its
// ancestors are declared on it, and nothing else is added. A signed group
// taken out of an envelope this way keeps its canonical form (inclusive
// C14N sees the same namespaces), so its signature still verifies.

#include <QByteArray>

typedef struct _xmlNode xmlNode;

namespace balcora::sefaz {

QByteArray isolaElemento(xmlNode* elemento);

}  // namespace balcora::sefaz
