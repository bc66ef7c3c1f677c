/*
 * Signs and checks XMLDSig enveloped signatures over an Id-bearing element of documents in the NFe
 * layout. Signing parses the input, finds the target element and its parent, registers the
 * target's Id so the Reference "#Id" can be resolved, and builds an xmlsec template. It then fills
 * DigestValue, X509Certificate and SignatureValue itself, from C14N output and the certificate's
 * key. Verification walks the whole tree and runs verificaUma on each parent that holds a signed
 * element, using an xmlsec context limited to same-document references and the expected
 * transforms. Each public entry calls xml::inicia first, and failures come back as operator text
 * in `erro`.
 */
#include "fiscal/assinatura.h"

#include <libxml/c14n.h>
#include <libxml/tree.h>
#include <libxml/valid.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <xmlsec/base64.h>
#include <xmlsec/crypto.h>
#include <xmlsec/keys.h>
#include <xmlsec/keysmngr.h>
#include <xmlsec/openssl/evp.h>
#include <xmlsec/openssl/x509.h>
#include <xmlsec/templates.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmltree.h>

#include <QCryptographicHash>
#include <functional>

#include "fiscal/certificado.h"
#include "fiscal/xmlcomum.h"

namespace balcora::fiscal {

namespace {

// xmlsec finds the Reference's target through the document's ID table;
// without a DTD nobody has told it that `Id` is an ID.
bool registraId(xmlDoc* doc, xmlNode* infNFe, QString* id) {
    // The attribute node itself is kept, not just its value, because xmlAddID binds the ID to that
    // node.
    xmlAttr* attr = xmlHasProp(infNFe, BAD_CAST "Id");
    if (!attr) return false;
    *id = copiaTextoXml(xmlNodeListGetString(doc, attr->children, 1));
    // An empty Id fails the same way as a missing one, since a Reference of "#" alone would name
    // nothing.
    if (id->isEmpty()) return false;
    const QByteArray valor = id->toUtf8();
    // Added only when absent, so a second call on the same tree leaves the ID table as it is.
    if (!xmlGetID(doc, BAD_CAST valor.constData()))
        xmlAddID(nullptr, doc, BAD_CAST valor.constData(), attr);
    return true;
}

// Two-pass EVP_DigestSign. The first call, with no buffer, puts the maximum signature length in
// `n`. The second writes the signature and sets `n` to the real length, which the resize applies.
// For a 2048-bit RSA key that length is 256 both times. Any failure returns an empty array, which
// callers read as "did not sign".
QByteArray assinaSha1(const QByteArray& dados, EVP_PKEY* chave) {
    const Posse<EVP_MD_CTX> md(EVP_MD_CTX_new());
    size_t n = 0;
    const auto* d = reinterpret_cast<const unsigned char*>(dados.constData());
    if (!md || EVP_DigestSignInit(md.get(), nullptr, EVP_sha1(), nullptr, chave) != 1 ||
        EVP_DigestSign(md.get(), nullptr, &n, d, size_t(dados.size())) != 1)
        return {};
    QByteArray valor(static_cast<qsizetype>(n), '\0');
    if (EVP_DigestSign(md.get(), reinterpret_cast<unsigned char*>(valor.data()), &n, d,
                       size_t(dados.size())) != 1)
        return {};
    valor.resize(static_cast<qsizetype>(n));
    return valor;
}

// Whether `no` (an element, attribute or, with `pai`, a namespace node) is
// `dados` or lies under it: the document subset a same-document Reference
// to that element selects.
int naSubarvore(void* dados, xmlNode* no, xmlNode* pai) {
    const auto* raiz = static_cast<const xmlNode*>(dados);
    // A namespace node has no parent link of its own, so the walk starts at `pai`, the element
    // carrying it. Any other node climbs its own ancestors until it meets `raiz` or runs out.
    for (const xmlNode* n = no && no->type != XML_NAMESPACE_DECL ? no : pai; n; n = n->parent)
        if (n == raiz) return 1;
    return 0;
}

// Inclusive C14N 1.0 (no comments) of `raiz` and what lies under it, with
// the namespaces it inherits. Null on failure.
QByteArray canonico(xmlDoc* doc, xmlNode* raiz) {
    // No encoder is attached, so the canonical UTF-8 bytes are kept as they are written.
    xmlOutputBuffer* saida = xmlAllocOutputBuffer(nullptr);
    if (!saida) return {};
    // `r` stays null, not merely empty, when canonicalisation fails; assinaDoc tests that with
    // isNull.
    QByteArray r;
    // No inclusive-prefix list and comments off. The callback keeps only `raiz`'s subtree, and the
    // namespaces in scope on `raiz` still appear on it, as inclusive C14N requires.
    if (xmlC14NExecute(doc, naSubarvore, raiz, XML_C14N_1_0, nullptr, 0, saida) >= 0)
        r = QByteArray(reinterpret_cast<const char*>(xmlOutputBufferGetContent(saida)),
                       static_cast<qsizetype>(xmlOutputBufferGetSize(saida)));
    xmlOutputBufferClose(saida);
    return r;
}

QString comDetalhe(const QString& texto) {
    // Appends xmlsec's last recorded error in parentheses when there is one, for example "Falha ao
    // montar a assinatura. (detail)".
    const QString detalhe = xml::ultimoErroXmlsec();
    return detalhe.isEmpty() ? texto : texto + QStringLiteral(" (") + detalhe + u')';
}

}  // namespace

namespace {

// Signs `elemento` (found first in document order); the Signature becomes
// the last child of the element's parent. `pai`, when given, is the name
// that parent must have.
// In place: `r.xml` is left empty.
void assinaDoc(xmlDoc* doc, const char* elemento, const char* pai,
               const CertificadoLoja& certificado, ResultadoAssinatura& r, bool provisoria = false) {
    xmlNode* alvo = xml::procura(xmlDocGetRootElement(doc), elemento, xml::kNsNFe);
    // The Signature goes into the target's parent, which must be an element and, when `pai` is
    // given, an element of that name.
    xmlNode* nfe = alvo ? alvo->parent : nullptr;
    QString id;
    if (!alvo || !nfe || nfe->type != XML_ELEMENT_NODE || (pai && !xml::eh(nfe, pai, xml::kNsNFe)) ||
        !registraId(doc, alvo, &id)) {
        r.erro = pai ? QStringLiteral("O XML não contém uma %1 com %2 identificada (Id).")
                           .arg(QString::fromLatin1(pai), QString::fromLatin1(elemento))
                     : QStringLiteral("O XML não contém %1 identificado (Id).")
                           .arg(QString::fromLatin1(elemento));
        return;
    }
    // Removes every Signature directly under the parent, so that re-signing leaves exactly one.
    while (xmlNode* antiga = xml::filho(nfe, "Signature", xml::kNsDsig)) {
        xmlUnlinkNode(antiga);
        xmlFreeNode(antiga);
    }

    // SignedInfo uses inclusive C14N and RSA-SHA1, and the Signature element gets no Id of its
    // own.
    xmlNode* sig = xmlSecTmplSignatureCreate(doc, xmlSecTransformInclC14NId,
                                             xmlSecTransformRsaSha1Id, nullptr);
    if (!sig) {
        r.erro = comDetalhe(QStringLiteral("Falha ao montar a assinatura."));
        return;
    }
    // Appended as the last child, after any sibling already there (infNFeSupl, for example).
    xmlAddChild(nfe, sig);
    // For Id "NFeX" the URI is "#NFeX".
    const QByteArray uri = (u'#' + id).toUtf8();
    xmlNode* ref = xmlSecTmplSignatureAddReference(sig, xmlSecTransformSha1Id, nullptr,
                                                   BAD_CAST uri.constData(), nullptr);
    xmlNode* keyInfo = xmlSecTmplSignatureEnsureKeyInfo(sig, nullptr);
    xmlNode* x509Data = keyInfo ? xmlSecTmplKeyInfoAddX509Data(keyInfo) : nullptr;
    // The Reference lists enveloped-signature and then C14N, in that order; these are the
    // transforms verificaUma enables. The empty X509Certificate slot is filled below.
    if (!ref || !xmlSecTmplReferenceAddTransform(ref, xmlSecTransformEnvelopedId) ||
        !xmlSecTmplReferenceAddTransform(ref, xmlSecTransformInclC14NId) || !x509Data ||
        !xmlSecTmplX509DataAddCertificate(x509Data)) {
        r.erro = comDetalhe(QStringLiteral("Falha ao montar a assinatura."));
        return;
    }

    // The template is filled here rather than by xmlsec's signing context:
    // the Reference is "#Id" of an element outside the Signature, so the
    // enveloped-signature transform removes nothing and the digest is that
    // of the element's inclusive C14N; SignedInfo is then canonicalised and
    // signed with the certificate's own key (a token's key signs the same
    // way, its private half staying on the token). xmlsec reaches the same
    // bytes through XPath node sets, at several times the cost for a long
    // note.
    xmlNode* signedInfo = xml::filho(sig, "SignedInfo", xml::kNsDsig);
    xmlNode* digestValue = xml::procura(ref, "DigestValue", xml::kNsDsig);
    xmlNode* signatureValue = xml::filho(sig, "SignatureValue", xml::kNsDsig);
    xmlNode* x509Certificate = xml::procura(x509Data, "X509Certificate", xml::kNsDsig);
    // The digest covers only `alvo`'s canonical form. The Signature is a sibling, not a
    // descendant, so it is not part of that subset.
    const QByteArray conteudo = canonico(doc, alvo);
    const QByteArray der = derDe(certificado.x509());
    // Checks every node the template should have produced before anything is written into it.
    if (!signedInfo || !digestValue || !signatureValue || !x509Certificate || conteudo.isNull() ||
        der.isEmpty()) {
        r.erro = comDetalhe(QStringLiteral("Falha ao montar a assinatura."));
        return;
    }
    // SHA-1 of the canonical bytes, in Base64: the 20 bytes become 28 characters.
    const QByteArray resumo =
        QCryptographicHash::hash(conteudo, QCryptographicHash::Sha1).toBase64();
    xmlNodeSetContent(digestValue, BAD_CAST resumo.constData());
    xmlNodeSetContent(x509Certificate, BAD_CAST der.toBase64().constData());
    // For RSA, EVP_PKEY_get_size is the signature's length in bytes, for example 256 for a
    // 2048-bit key. The provisional value therefore has the final length and the same Base64
    // length of 344 characters.
    const int bytesChave = certificado.chave() ? EVP_PKEY_get_size(certificado.chave()) : 0;
    // SignedInfo is canonicalised only at this point, after DigestValue is set, because the digest
    // is part of what gets signed.
    const QByteArray valor =
        provisoria ? QByteArray(bytesChave, '\0')
        : certificado.chave() ? assinaSha1(canonico(doc, signedInfo), certificado.chave())
                              : QByteArray();
    // An empty value covers a missing key, a failed signing, and a provisional request with no
    // key, whose length is zero.
    if (valor.isEmpty()) {
        r.erro = comDetalhe(pai ? QStringLiteral("Falha ao assinar a NFC-e.")
                                : QStringLiteral("Falha ao assinar o XML."));
        return;
    }
    xmlNodeSetContent(signatureValue, BAD_CAST valor.toBase64().constData());
    // Set only on success, so `digestValue` is empty whenever `erro` is not.
    r.digestValue = QString::fromLatin1(resumo);
}

ResultadoAssinatura assina(const QByteArray& entrada, const char* elemento, const char* pai,
                           const CertificadoLoja& certificado) {
    ResultadoAssinatura r;
    if (!xml::inicia()) {
        r.erro = QStringLiteral("A biblioteca de assinatura XML não pôde ser iniciada.");
        return r;
    }
    // `true` here and `false` in verifica follow the header's rule: indentation is dropped before
    // signing, while verification reads the document as it is.
    xml::Doc doc = xml::le(entrada, true, &r.erro);
    if (!doc) return r;
    assinaDoc(doc.get(), elemento, pai, certificado, r);
    // Serialised only on success; on error `xml` stays empty.
    if (r.ok()) r.xml = xml::grava(doc.get());
    return r;
}

}  // namespace

ResultadoAssinatura assinaNFe(const QByteArray& xml, const CertificadoLoja& certificado) {
    return assina(xml, "infNFe", "NFe", certificado);
}

// Tree variant: there is no parse or serialisation, and the caller's document is changed in place.
ResultadoAssinatura assinaNFe(xmlDoc* doc, const CertificadoLoja& certificado, bool provisoria) {
    ResultadoAssinatura r;
    if (!xml::inicia()) {
        r.erro = QStringLiteral("A biblioteca de assinatura XML não pôde ser iniciada.");
        return r;
    }
    assinaDoc(doc, "infNFe", "NFe", certificado, r, provisoria);
    return r;
}

ResultadoAssinatura assinaXml(const QByteArray& xml, const char* elemento,
                              const CertificadoLoja& certificado) {
    return assina(xml, elemento, nullptr, certificado);
}

namespace {

// Checks one parent element. It finds the `elemento` child and registers its Id, then requires a
// child Signature whose SignedInfo has exactly one Reference, pointing at that Id. It counts the
// KeyInfo certificates and lets xmlsec verify. It returns the error text, empty on success.
// `r->id` and `r->certificadoDer` are written as it goes, so in a batch they describe the element
// checked last.
QString verificaUma(xmlDoc* doc, xmlNode* nfe, const char* elemento, xmlSecKeysMngrPtr gerente,
                    bool confiaCadeia, ResultadoVerificacao* r) {
    xmlNode* infNFe = xml::filho(nfe, elemento, xml::kNsNFe);
    QString id;
    if (!infNFe || !registraId(doc, infNFe, &id))
        return QStringLiteral("%1 sem %2 identificada").arg(QString::fromUtf8(reinterpret_cast<const char*>(nfe->name)),
                                                          QString::fromLatin1(elemento));
    r->id = id;
    xmlNode* sig = xml::filho(nfe, "Signature", xml::kNsDsig);
    if (!sig) return QStringLiteral("%1 não está assinada").arg(id);

    // One Reference, and to this note's own infNFe: a signature over some
    // other element of the document proves nothing about this note.
    xmlNode* signedInfo = xml::filho(sig, "SignedInfo", xml::kNsDsig);
    int referencias = 0;
    for (xmlNode* c = signedInfo ? signedInfo->children : nullptr; c; c = c->next)
        if (xml::eh(c, "Reference", xml::kNsDsig)) ++referencias;
    xmlNode* ref = xml::filho(signedInfo, "Reference", xml::kNsDsig);
    // With exactly one Reference, `ref` is that Reference. Its URI must equal "#" plus the Id
    // exactly, so any other target fails.
    if (referencias != 1 || xml::atributo(ref, "URI") != u'#' + id)
        return QStringLiteral("a assinatura de %1 não se refere a ela").arg(id);

    // Counted only for the result; several certificates do not fail the check here.
    r->certificadosNaKeyInfo = 0;
    if (xmlNode* x509Data = xml::procura(xml::filho(sig, "KeyInfo", xml::kNsDsig), "X509Data",
                                         xml::kNsDsig))
        for (xmlNode* c = x509Data->children; c; c = c->next)
            if (xml::eh(c, "X509Certificate", xml::kNsDsig)) ++r->certificadosNaKeyInfo;

    const Posse<xmlSecDSigCtx> dono(xmlSecDSigCtxCreate(gerente));
    xmlSecDSigCtxPtr ctx = dono.get();
    if (!ctx) return comDetalhe(QStringLiteral("falha ao preparar a verificação"));
    // Without authorities the certificate's chain is not checked, but the key is still taken from
    // it and must verify the signature.
    if (!confiaCadeia) ctx->keyInfoReadCtx.flags |= XMLSEC_KEYINFO_FLAGS_X509DATA_DONT_VERIFY_CERTS;
    // Only "#..." references are followed.
    ctx->enabledReferenceUris = xmlSecTransformUriTypeSameDocument;
    // These are whitelists: any other transform or algorithm in the Signature makes verification
    // fail.
    xmlSecDSigCtxEnableSignatureTransform(ctx, xmlSecTransformInclC14NId);
    xmlSecDSigCtxEnableSignatureTransform(ctx, xmlSecTransformRsaSha1Id);
    xmlSecDSigCtxEnableReferenceTransform(ctx, xmlSecTransformEnvelopedId);
    xmlSecDSigCtxEnableReferenceTransform(ctx, xmlSecTransformInclC14NId);
    xmlSecDSigCtxEnableReferenceTransform(ctx, xmlSecTransformSha1Id);

    QString erro;
    // A negative return is a processing failure, such as a malformed Signature, a transform that
    // is not enabled, or an unusable key. A non-negative return with a status other than succeeded
    // is a mismatch, split below into digest and signature value.
    if (xmlSecDSigCtxVerify(ctx, sig) < 0) {
        erro = comDetalhe(QStringLiteral("a assinatura de %1 não pôde ser verificada").arg(id));
    } else if (ctx->status != xmlSecDSigStatusSucceeded) {
        // If every Reference verified, only SignatureValue can be wrong; any failed Reference
        // means the signed content changed.
        bool resumoConfere = true;
        for (xmlSecSize i = 0; i < xmlSecPtrListGetSize(&ctx->signedInfoReferences); ++i) {
            auto* refCtx = static_cast<xmlSecDSigReferenceCtxPtr>(
                xmlSecPtrListGetItem(&ctx->signedInfoReferences, i));
            if (refCtx && refCtx->status != xmlSecDSigStatusSucceeded) resumoConfere = false;
        }
        erro = resumoConfere
                   ? QStringLiteral("o valor da assinatura de %1 não confere").arg(id)
                   : QStringLiteral("o conteúdo de %1 mudou depois de assinado").arg(id);
    }
    // The certificate is recorded whether or not verification passed, so a diagnosis can show who
    // signed.
    if (ctx->signKey)
        if (xmlSecKeyDataPtr x509 = xmlSecKeyGetData(ctx->signKey, xmlSecOpenSSLKeyDataX509Id))
            if (X509* cert = xmlSecOpenSSLKeyDataX509GetKeyCert(x509))
                r->certificadoDer = derDe(cert);
    return erro;
}

// Every `elemento` of the document is checked against the Signature beside
// it; `pai` (when given) is the only parent where one is looked for.
ResultadoVerificacao verifica(const QByteArray& entrada, const char* elemento, const char* pai,
                              const QList<QByteArray>& autoridadesPem) {
    ResultadoVerificacao r;
    if (!xml::inicia()) {
        r.erro = QStringLiteral("A biblioteca de assinatura XML não pôde ser iniciada.");
        return r;
    }
    xml::Doc doc = xml::le(entrada, false, &r.erro);
    if (!doc) return r;

    const Posse<xmlSecKeysMngr> dono(xmlSecKeysMngrCreate());
    xmlSecKeysMngrPtr gerente = dono.get();
    if (!gerente || xmlSecCryptoAppDefaultKeysMngrInit(gerente) < 0) {
        r.erro = comDetalhe(QStringLiteral("falha ao preparar a verificação"));
        return r;
    }
    // Each PEM is added as a trusted certificate; one unreadable authority stops the whole check.
    for (const QByteArray& pem : autoridadesPem) {
        if (xmlSecCryptoAppKeysMngrCertLoadMemory(
                gerente, reinterpret_cast<const xmlSecByte*>(pem.constData()),
                static_cast<xmlSecSize>(pem.size()), xmlSecKeyDataFormatPem,
                xmlSecKeyDataTypeTrusted) < 0) {
            r.erro = comDetalhe(QStringLiteral("certificado de autoridade ilegível"));
            return r;
        }
    }

    int achados = 0;
    // Recursive walk over siblings and children. A node that matches is checked and not descended
    // into; other elements are searched below. The loop stops at the first error, so only the
    // first failure is reported.
    std::function<void(xmlNode*)> percorre = [&](xmlNode* no) {
        for (; no && r.erro.isEmpty(); no = no->next) {
            if (no->type != XML_ELEMENT_NODE) continue;
            // With `pai`, only elements of that name in the NFe namespace count. Without it, any
            // element that has `elemento` as a direct child is treated as that element's parent.
            const bool assinado = pai ? xml::eh(no, pai, xml::kNsNFe)
                                      : xml::filho(no, elemento, xml::kNsNFe) != nullptr;
            if (assinado) {
                ++achados;
                // A non-empty authority list turns chain checking on.
                r.erro = verificaUma(doc.get(), no, elemento, gerente, !autoridadesPem.isEmpty(), &r);
            } else {
                percorre(no->children);
            }
        }
    };
    percorre(xmlDocGetRootElement(doc.get()));
    // A document with no signed element fails instead of passing vacuously.
    if (r.erro.isEmpty() && achados == 0)
        r.erro = pai ? QStringLiteral("o XML não contém nenhuma %1").arg(QString::fromLatin1(pai))
                     : QStringLiteral("o XML não contém %1").arg(QString::fromLatin1(elemento));
    r.valida = r.erro.isEmpty();
    return r;
}

}  // namespace

ResultadoVerificacao verificaAssinatura(const QByteArray& xml,
                                        const QList<QByteArray>& autoridadesPem) {
    return verifica(xml, "infNFe", "NFe", autoridadesPem);
}

ResultadoVerificacao verificaAssinaturaDe(const QByteArray& xml, const char* elemento,
                                          const QList<QByteArray>& autoridadesPem) {
    return verifica(xml, elemento, nullptr, autoridadesPem);
}

// Signs the bytes exactly as given, with no canonicalisation, using the same RSA-SHA1 key path as
// the XML signature.
QString assinaTexto(const QByteArray& dados, const CertificadoLoja& certificado, QString* erro) {
    const QByteArray valor = certificado.chave() ? assinaSha1(dados, certificado.chave()) : QByteArray();
    if (valor.isEmpty()) {
        if (erro) *erro = QStringLiteral("A chave do certificado não assinou o QR Code.");
        return {};
    }
    return QString::fromLatin1(valor.toBase64());
}

}  // namespace balcora::fiscal
