/*
 * Validates fiscal XML with libxml2 XSD schemas, compiled once per path and kept in a process-wide
 * cache behind a mutex. Each entry point resolves the schema file against the folder and fetches
 * or compiles it. It then runs a fresh validation context over either parsed bytes or a tree
 * already in memory. Errors from compiling and validating are gathered through coleta as readable
 * lines, and a failure with none gets a generic message.
 */
#include "fiscal/esquemas.h"

#include <libxml/parser.h>
#include <libxml/xmlschemas.h>

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <mutex>

#include "fiscal/xmlcomum.h"

namespace balcora::fiscal {

namespace {

// libxml2 messages name elements as "{namespace}name"; the operator needs the name.
QString legivel(const xmlError* e) {
    // Strips the NFe and signature namespaces in braces, so "{ns}cNF" reads "cNF"; the line prefix
    // appears only when libxml2 reports a line.
    QString m = QString::fromUtf8(e->message ? e->message : "").trimmed();
    m.remove(QStringLiteral("{%1}").arg(QLatin1String(xml::kNsNFe)));
    m.remove(QStringLiteral("{%1}").arg(QLatin1String(xml::kNsDsig)));
    return e->line > 0 ? QStringLiteral("linha %1: %2").arg(e->line).arg(m) : m;
}

void coleta(void* lista, xmlError* e) {
    // Warnings fall below XML_ERR_ERROR and are dropped; `lista` is the QStringList given when the
    // handler was set.
    if (e && e->level >= XML_ERR_ERROR) static_cast<QStringList*>(lista)->append(legivel(e));
}

struct Compilado {
    xmlSchemaPtr esquema = nullptr;
    QStringList erros;
};

std::mutex mutexCache;
QHash<QString, Compilado>& cache() {
    static QHash<QString, Compilado> c;
    return c;
}

Compilado compila(const QString& caminho) {
    // The lock covers lookup and parse, so two threads asking for the same uncached file compile
    // it once.
    std::lock_guard trava(mutexCache);
    auto it = cache().constFind(caminho);
    if (it != cache().constEnd()) return *it;
    Compilado c;
    if (!QFileInfo::exists(caminho)) {
        c.erros << QStringLiteral("Esquema não encontrado: %1").arg(caminho);
        return c;  // not cached: the folder may be filled later
    }
    xmlSchemaParserCtxtPtr pctx = xmlSchemaNewParserCtxt(QFile::encodeName(caminho).constData());
    xmlSchemaSetParserStructuredErrors(pctx, coleta, &c.erros);
    c.esquema = xmlSchemaParse(pctx);
    xmlSchemaFreeParserCtxt(pctx);
    if (!c.esquema && c.erros.isEmpty()) c.erros << QStringLiteral("Esquema inválido: %1").arg(caminho);
    // Only a successfully parsed schema is cached; a parse failure is tried again on the next
    // call.
    if (c.esquema) cache().insert(caminho, c);
    return c;
}

// A compiled schema is read-only once built: each validation has its own context.
ResultadoValidacao valida(const Compilado& c, xmlDoc* doc) {
    ResultadoValidacao r;
    xmlSchemaValidCtxtPtr vctx = xmlSchemaNewValidCtxt(c.esquema);
    xmlSchemaSetValidStructuredErrors(vctx, coleta, &r.erros);
    // Zero means valid, positive a schema violation, negative an internal failure; both non-zero
    // cases count as invalid.
    const int resultado = xmlSchemaValidateDoc(vctx, doc);
    xmlSchemaFreeValidCtxt(vctx);
    r.valido = resultado == 0;
    if (!r.valido && r.erros.isEmpty()) r.erros << QStringLiteral("O XML não segue o esquema.");
    return r;
}

}  // namespace

QString arquivoEsquema(DocumentoFiscal tipo) {
    return tipo == DocumentoFiscal::Lote ? QStringLiteral("enviNFe_v4.00.xsd")
                                         : QStringLiteral("nfe_v4.00.xsd");
}

ResultadoValidacao validaEsquema(const QByteArray& entrada, const QString& pastaEsquemas,
                                 DocumentoFiscal tipo) {
    return validaEsquemaArquivo(entrada, pastaEsquemas, arquivoEsquema(tipo));
}

ResultadoValidacao validaEsquemaArquivo(const QByteArray& entrada, const QString& pastaEsquemas,
                                        const QString& arquivo) {
    ResultadoValidacao r;
    xml::inicia();
    // The cleaned absolute path is the cache key, so different spellings of one folder share a
    // compiled schema.
    const QString caminho = QDir::cleanPath(QDir(pastaEsquemas).absoluteFilePath(arquivo));
    const Compilado c = compila(caminho);
    if (!c.esquema) {
        r.erros = c.erros;
        return r;
    }
    QString erro;
    xml::Doc doc = xml::le(entrada, false, &erro);
    if (!doc) {
        r.erros << erro;
        return r;
    }
    return valida(c, doc.get());
}

// Validates the caller's tree directly, with no serialise-and-reparse step.
ResultadoValidacao validaEsquema(xmlDoc* doc, const QString& pastaEsquemas, DocumentoFiscal tipo) {
    ResultadoValidacao r;
    xml::inicia();
    const Compilado c = compila(
        QDir::cleanPath(QDir(pastaEsquemas).absoluteFilePath(arquivoEsquema(tipo))));
    if (!c.esquema) {
        r.erros = c.erros;
        return r;
    }
    return valida(c, doc);
}

}  // namespace balcora::fiscal
