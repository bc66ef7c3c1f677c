#include "fiscal/xmlcomum.h"

#include <libxml/parser.h>
#include <xmlsec/base64.h>
#include <xmlsec/crypto.h>
#include <xmlsec/errors.h>
#include <xmlsec/xmlsec.h>
#include <xmlsec/xmltree.h>

#include <QList>
#include <functional>
#include <mutex>

namespace balcora::fiscal::xml {

namespace {

thread_local QString ultimoErro;

// xmlsec reports every failure through this callback (by default to stderr).
// The first message of a failure is usually the most telling; keep it.
void registraErro(const char* /*file*/, int /*line*/, const char* /*func*/, const char* objeto,
                  const char* assunto, int /*reason*/, const char* msg) {
    if (!ultimoErro.isEmpty()) return;
    ultimoErro = QString::fromUtf8(msg ? msg : "");
    if (assunto && *assunto) ultimoErro = QString::fromUtf8(assunto) + QStringLiteral(": ") + ultimoErro;
    if (objeto && *objeto) ultimoErro = QString::fromUtf8(objeto) + QStringLiteral(": ") + ultimoErro;
}

}  // namespace

bool inicia() {
    static std::once_flag once;
    static bool pronto = false;
    std::call_once(once, [] {
        xmlInitParser();
        if (xmlSecInit() < 0 || xmlSecCheckVersion() != 1) return;
        if (xmlSecCryptoAppInit(nullptr) < 0 || xmlSecCryptoInit() < 0) return;
        xmlSecErrorsSetCallback(registraErro);
        // Base64 in one line (xmlsec wants a positive width, so a width no
        // certificate reaches) and no line feeds between the signature's
        // nodes: the authority wants no formatting characters in the note.
        xmlSecBase64SetDefaultLineSize(1 << 20);
        xmlSecSetDefaultLineFeed(BAD_CAST "");
        pronto = true;
    });
    ultimoErro.clear();
    return pronto;
}

QString ultimoErroXmlsec() {
    QString e = ultimoErro.trimmed();
    ultimoErro.clear();
    return e;
}

Doc le(const QByteArray& xml, bool semBrancos, QString* erro, const char* codificacao) {
    xmlParserCtxt* ctx = xmlNewParserCtxt();
    if (!ctx) {
        if (erro) *erro = QStringLiteral("sem memória para ler o XML");
        return {};
    }
    int opcoes = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    if (semBrancos) opcoes |= XML_PARSE_NOBLANKS;
    Doc doc(xmlCtxtReadMemory(ctx, xml.constData(), static_cast<int>(xml.size()), nullptr,
                              codificacao, opcoes));
    if (!doc && erro) {
        const xmlError* e = xmlCtxtGetLastError(ctx);
        *erro = e ? QStringLiteral("XML mal formado, linha %1: %2")
                        .arg(e->line)
                        .arg(QString::fromUtf8(e->message).trimmed())
                  : QStringLiteral("XML mal formado");
    }
    xmlFreeParserCtxt(ctx);
    return doc;
}

QByteArray grava(xmlDoc* doc) {
    xmlChar* buf = nullptr;
    int n = 0;
    xmlDocDumpMemoryEnc(doc, &buf, &n, "UTF-8");
    QByteArray saida(reinterpret_cast<const char*>(buf), n);
    xmlFree(buf);
    return saida;
}

bool eh(const xmlNode* no, const char* nome, const char* ns) {
    return no && no->type == XML_ELEMENT_NODE && xmlStrEqual(no->name, BAD_CAST nome) &&
           no->ns && xmlStrEqual(no->ns->href, BAD_CAST ns);
}

xmlNode* filho(xmlNode* pai, const char* nome, const char* ns) {
    for (xmlNode* c = pai ? pai->children : nullptr; c; c = c->next)
        if (eh(c, nome, ns)) return c;
    return nullptr;
}

xmlNode* procura(xmlNode* raiz, const char* nome, const char* ns) {
    if (!raiz) return nullptr;
    if (eh(raiz, nome, ns)) return raiz;
    for (xmlNode* c = raiz->children; c; c = c->next)
        if (xmlNode* achado = procura(c, nome, ns)) return achado;
    return nullptr;
}

xmlNode* procuraLocal(xmlNode* no, const char* nome) {
    for (xmlNode* n = no; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE) continue;
        if (xmlStrEqual(n->name, BAD_CAST nome)) return n;
        if (xmlNode* f = procuraLocal(n->children, nome)) return f;
    }
    return nullptr;
}

QString texto(const xmlNode* no) {
    if (!no) return {};
    xmlChar* t = xmlNodeGetContent(no);
    const QString s = QString::fromUtf8(reinterpret_cast<const char*>(t));
    xmlFree(t);
    return s;
}

QString atributo(const xmlNode* no, const char* nome) {
    if (!no) return {};
    xmlChar* t = xmlGetProp(no, BAD_CAST nome);
    const QString s = t ? QString::fromUtf8(reinterpret_cast<const char*>(t)) : QString();
    xmlFree(t);
    return s;
}

QByteArray isola(xmlNode* elemento) {
    // The namespaces in use under `elemento` that an ancestor declares.
    QList<xmlNs*> herdados;
    if (xmlNs** lista = elemento->parent && elemento->parent->type == XML_ELEMENT_NODE
                            ? xmlGetNsList(elemento->doc, elemento->parent)
                            : nullptr) {
        for (xmlNs** n = lista; *n; ++n) herdados << *n;
        xmlFree(lista);
    }
    QList<xmlNs*> usados;
    auto usa = [&](xmlNs* ns) {
        if (ns && herdados.contains(ns) && !usados.contains(ns)) usados << ns;
    };
    std::function<void(xmlNode*)> percorre = [&](xmlNode* n) {
        for (; n; n = n->next) {
            if (n->type != XML_ELEMENT_NODE) continue;
            usa(n->ns);
            for (xmlAttr* a = n->properties; a; a = a->next) usa(a->ns);
            percorre(n->children);
        }
    };
    usa(elemento->ns);
    for (xmlAttr* a = elemento->properties; a; a = a->next) usa(a->ns);
    percorre(elemento->children);
    // Declared on the element itself for the dump; a prefix it already
    // declares wins.
    for (xmlNs* ns : usados) {
        bool tem = false;
        for (xmlNs* d = elemento->nsDef; d; d = d->next)
            tem = tem || xmlStrEqual(d->prefix, ns->prefix);
        if (!tem) xmlNewNs(elemento, ns->href, ns->prefix);
    }
    xmlBuffer* buf = xmlBufferCreate();
    xmlNodeDump(buf, elemento->doc, elemento, 0, 0);
    QByteArray r(reinterpret_cast<const char*>(xmlBufferContent(buf)), xmlBufferLength(buf));
    xmlBufferFree(buf);
    return r;
}

}  // namespace balcora::fiscal::xml
