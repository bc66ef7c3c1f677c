#include "fiscal/assinatura.h"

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

#include <functional>

#include "fiscal/certificado.h"
#include "fiscal/xmlcomum.h"

namespace balcora::fiscal {

namespace {

// xmlsec finds the Reference's target through the document's ID table;
// without a DTD nobody has told it that `Id` is an ID.
bool registraId(xmlDoc* doc, xmlNode* infNFe, QString* id) {
    xmlAttr* attr = xmlHasProp(infNFe, BAD_CAST "Id");
    if (!attr) return false;
    *id = copiaTextoXml(xmlNodeListGetString(doc, attr->children, 1));
    if (id->isEmpty()) return false;
    const QByteArray valor = id->toUtf8();
    if (!xmlGetID(doc, BAD_CAST valor.constData()))
        xmlAddID(nullptr, doc, BAD_CAST valor.constData(), attr);
    return true;
}

// `par` with `certificado` as the key's own certificate, and it alone in
// the list KeyInfo is written from.
Posse<xmlSecKey> chaveXmlsec(EVP_PKEY* par, X509* certificado) {
    EVP_PKEY_up_ref(par);
    Posse<EVP_PKEY> propria(par);
    Posse<xmlSecKeyData> valor(xmlSecOpenSSLEvpKeyAdopt(propria.get()));
    if (!valor) return nullptr;
    propria.release();  // adopted by `valor`
    Posse<xmlSecKey> chave(xmlSecKeyCreate());
    if (!chave || xmlSecKeySetValue(chave.get(), valor.get()) < 0) return nullptr;
    valor.release();  // adopted by the key
    xmlSecKeyDataPtr x509 = xmlSecKeyEnsureData(chave.get(), xmlSecOpenSSLKeyDataX509Id);
    Posse<X509> daChave(X509_dup(certificado));
    Posse<X509> daLista(X509_dup(certificado));
    if (!x509 || xmlSecOpenSSLKeyDataX509AdoptKeyCert(x509, daChave.get()) < 0) return nullptr;
    daChave.release();  // adopted by the key's data
    if (xmlSecOpenSSLKeyDataX509AdoptCert(x509, daLista.get()) < 0) return nullptr;
    daLista.release();
    return chave;
}

// A key on a token keeps its private half there, and xmlsec (which judges
// an RSA key private by whether it can read "d") takes it for a public key
// and will not sign with it. For such a key xmlsec signs with this stand-in
// instead, which fills the template, and the SignatureValue is then made
// again over the same canonical SignedInfo with the real key.
EVP_PKEY* chaveSubstituta() {
    static EVP_PKEY* const chave = EVP_RSA_gen(2048);
    return chave;
}

// SignatureValue over the canonical SignedInfo xmlsec kept in `ctx`,
// with `chave` (RSA PKCS#1 v1.5, SHA-1), in xmlsec's Base64 form.
bool reassina(xmlSecDSigCtxPtr ctx, EVP_PKEY* chave) {
    xmlSecBufferPtr signedInfo = xmlSecDSigCtxGetPreSignBuffer(ctx);
    if (!signedInfo || !ctx->signValueNode) return false;
    const Posse<EVP_MD_CTX> md(EVP_MD_CTX_new());
    size_t n = 0;
    QByteArray valor;
    bool ok = md && EVP_DigestSignInit(md.get(), nullptr, EVP_sha1(), nullptr, chave) == 1 &&
              EVP_DigestSign(md.get(), nullptr, &n, xmlSecBufferGetData(signedInfo),
                             xmlSecBufferGetSize(signedInfo)) == 1;
    if (ok) {
        valor.resize(static_cast<qsizetype>(n));
        ok = EVP_DigestSign(md.get(), reinterpret_cast<unsigned char*>(valor.data()), &n,
                            xmlSecBufferGetData(signedInfo), xmlSecBufferGetSize(signedInfo)) == 1;
    }
    if (!ok) return false;
    const QString base64 = copiaTextoXml(
        xmlSecBase64Encode(reinterpret_cast<const xmlSecByte*>(valor.constData()),
                           static_cast<xmlSecSize>(n), xmlSecBase64GetDefaultLineSize()));
    if (base64.isNull()) return false;
    xmlNodeSetContent(ctx->signValueNode, BAD_CAST base64.toUtf8().constData());
    return true;
}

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

QString comDetalhe(const QString& texto) {
    const QString detalhe = xml::ultimoErroXmlsec();
    return detalhe.isEmpty() ? texto : texto + QStringLiteral(" (") + detalhe + u')';
}

}  // namespace

namespace {

// Signs `elemento` (found first in document order); the Signature becomes
// the last child of the element's parent. `pai`, when given, is the name
// that parent must have.
ResultadoAssinatura assina(const QByteArray& entrada, const char* elemento, const char* pai,
                           const CertificadoLoja& certificado) {
    ResultadoAssinatura r;
    if (!xml::inicia()) {
        r.erro = QStringLiteral("A biblioteca de assinatura XML não pôde ser iniciada.");
        return r;
    }
    xml::Doc doc = xml::le(entrada, true, &r.erro);
    if (!doc) return r;
    xmlNode* alvo = xml::procura(xmlDocGetRootElement(doc.get()), elemento, xml::kNsNFe);
    xmlNode* nfe = alvo ? alvo->parent : nullptr;
    QString id;
    if (!alvo || !nfe || nfe->type != XML_ELEMENT_NODE || (pai && !xml::eh(nfe, pai, xml::kNsNFe)) ||
        !registraId(doc.get(), alvo, &id)) {
        r.erro = pai ? QStringLiteral("O XML não contém uma %1 com %2 identificada (Id).")
                           .arg(QString::fromLatin1(pai), QString::fromLatin1(elemento))
                     : QStringLiteral("O XML não contém %1 identificado (Id).")
                           .arg(QString::fromLatin1(elemento));
        return r;
    }
    while (xmlNode* antiga = xml::filho(nfe, "Signature", xml::kNsDsig)) {
        xmlUnlinkNode(antiga);
        xmlFreeNode(antiga);
    }

    xmlNode* sig = xmlSecTmplSignatureCreate(doc.get(), xmlSecTransformInclC14NId,
                                             xmlSecTransformRsaSha1Id, nullptr);
    if (!sig) {
        r.erro = comDetalhe(QStringLiteral("Falha ao montar a assinatura."));
        return r;
    }
    xmlAddChild(nfe, sig);
    const QByteArray uri = (u'#' + id).toUtf8();
    xmlNode* ref = xmlSecTmplSignatureAddReference(sig, xmlSecTransformSha1Id, nullptr,
                                                   BAD_CAST uri.constData(), nullptr);
    xmlNode* keyInfo = xmlSecTmplSignatureEnsureKeyInfo(sig, nullptr);
    xmlNode* x509Data = keyInfo ? xmlSecTmplKeyInfoAddX509Data(keyInfo) : nullptr;
    if (!ref || !xmlSecTmplReferenceAddTransform(ref, xmlSecTransformEnvelopedId) ||
        !xmlSecTmplReferenceAddTransform(ref, xmlSecTransformInclC14NId) || !x509Data ||
        !xmlSecTmplX509DataAddCertificate(x509Data)) {
        r.erro = comDetalhe(QStringLiteral("Falha ao montar a assinatura."));
        return r;
    }

    Posse<xmlSecKey> chave = chaveXmlsec(certificado.chave(), certificado.x509());
    const bool substituta =
        chave && (xmlSecKeyGetType(chave.get()) & xmlSecKeyDataTypePrivate) == 0;
    if (substituta)
        chave = chaveSubstituta() ? chaveXmlsec(chaveSubstituta(), certificado.x509()) : nullptr;
    if (!chave) {
        r.erro = comDetalhe(QStringLiteral("A chave do certificado não pôde ser usada."));
        return r;
    }
    const Posse<xmlSecDSigCtx> ctx(xmlSecDSigCtxCreate(nullptr));
    if (!ctx) {
        r.erro = comDetalhe(QStringLiteral("Falha ao montar a assinatura."));
        return r;
    }
    ctx->signKey = chave.release();  // owned by the context from here on
    if (substituta) ctx->flags |= XMLSEC_DSIG_FLAGS_STORE_SIGNATURE;
    const bool assinou = xmlSecDSigCtxSign(ctx.get(), sig) >= 0 &&
                         (!substituta || reassina(ctx.get(), certificado.chave()));
    if (!assinou) {
        r.erro = comDetalhe(pai ? QStringLiteral("Falha ao assinar a NFC-e.")
                                : QStringLiteral("Falha ao assinar o XML."));
        return r;
    }
    r.digestValue = xml::texto(xml::procura(sig, "DigestValue", xml::kNsDsig)).trimmed();
    r.xml = xml::grava(doc.get());
    return r;
}

}  // namespace

ResultadoAssinatura assinaNFe(const QByteArray& xml, const CertificadoLoja& certificado) {
    return assina(xml, "infNFe", "NFe", certificado);
}

ResultadoAssinatura assinaXml(const QByteArray& xml, const char* elemento,
                              const CertificadoLoja& certificado) {
    return assina(xml, elemento, nullptr, certificado);
}

namespace {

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
    if (referencias != 1 || xml::atributo(ref, "URI") != u'#' + id)
        return QStringLiteral("a assinatura de %1 não se refere a ela").arg(id);

    r->certificadosNaKeyInfo = 0;
    if (xmlNode* x509Data = xml::procura(xml::filho(sig, "KeyInfo", xml::kNsDsig), "X509Data",
                                         xml::kNsDsig))
        for (xmlNode* c = x509Data->children; c; c = c->next)
            if (xml::eh(c, "X509Certificate", xml::kNsDsig)) ++r->certificadosNaKeyInfo;

    const Posse<xmlSecDSigCtx> dono(xmlSecDSigCtxCreate(gerente));
    xmlSecDSigCtxPtr ctx = dono.get();
    if (!ctx) return comDetalhe(QStringLiteral("falha ao preparar a verificação"));
    if (!confiaCadeia) ctx->keyInfoReadCtx.flags |= XMLSEC_KEYINFO_FLAGS_X509DATA_DONT_VERIFY_CERTS;
    ctx->enabledReferenceUris = xmlSecTransformUriTypeSameDocument;
    xmlSecDSigCtxEnableSignatureTransform(ctx, xmlSecTransformInclC14NId);
    xmlSecDSigCtxEnableSignatureTransform(ctx, xmlSecTransformRsaSha1Id);
    xmlSecDSigCtxEnableReferenceTransform(ctx, xmlSecTransformEnvelopedId);
    xmlSecDSigCtxEnableReferenceTransform(ctx, xmlSecTransformInclC14NId);
    xmlSecDSigCtxEnableReferenceTransform(ctx, xmlSecTransformSha1Id);

    QString erro;
    if (xmlSecDSigCtxVerify(ctx, sig) < 0) {
        erro = comDetalhe(QStringLiteral("a assinatura de %1 não pôde ser verificada").arg(id));
    } else if (ctx->status != xmlSecDSigStatusSucceeded) {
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
    std::function<void(xmlNode*)> percorre = [&](xmlNode* no) {
        for (; no && r.erro.isEmpty(); no = no->next) {
            if (no->type != XML_ELEMENT_NODE) continue;
            const bool assinado = pai ? xml::eh(no, pai, xml::kNsNFe)
                                      : xml::filho(no, elemento, xml::kNsNFe) != nullptr;
            if (assinado) {
                ++achados;
                r.erro = verificaUma(doc.get(), no, elemento, gerente, !autoridadesPem.isEmpty(), &r);
            } else {
                percorre(no->children);
            }
        }
    };
    percorre(xmlDocGetRootElement(doc.get()));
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

QString assinaTexto(const QByteArray& dados, const CertificadoLoja& certificado, QString* erro) {
    const QByteArray valor = certificado.chave() ? assinaSha1(dados, certificado.chave()) : QByteArray();
    if (valor.isEmpty()) {
        if (erro) *erro = QStringLiteral("A chave do certificado não assinou o QR Code.");
        return {};
    }
    return QString::fromLatin1(valor.toBase64());
}

}  // namespace balcora::fiscal
