#include "fiscal/posse.h"

#include <libxml/tree.h>
#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>
#include <xmlsec/keys.h>
#include <xmlsec/keysmngr.h>
#include <xmlsec/xmldsig.h>

namespace balcora::fiscal {

void Libera::operator()(xmlDoc* p) const { xmlFreeDoc(p); }
void Libera::operator()(_xmlSecKey* p) const { xmlSecKeyDestroy(p); }
void Libera::operator()(_xmlSecKeyData* p) const { xmlSecKeyDataDestroy(p); }
void Libera::operator()(_xmlSecDSigCtx* p) const { xmlSecDSigCtxDestroy(p); }
void Libera::operator()(_xmlSecKeysMngr* p) const { xmlSecKeysMngrDestroy(p); }
void Libera::operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
void Libera::operator()(EVP_MD_CTX* p) const { EVP_MD_CTX_free(p); }
void Libera::operator()(X509* p) const { X509_free(p); }
void Libera::operator()(stack_st_X509* p) const { sk_X509_pop_free(p, X509_free); }
void Libera::operator()(PKCS12* p) const { PKCS12_free(p); }
void Libera::operator()(BIO* p) const { BIO_free(p); }
void Libera::operator()(BIGNUM* p) const { BN_free(p); }

QString copiaTextoXml(xmlChar* texto) {
    if (!texto) return {};
    const QString s = QString::fromUtf8(reinterpret_cast<const char*>(texto));
    xmlFree(texto);
    return s;
}

QByteArray copiaBytesOpenssl(unsigned char* bytes, int n) {
    const QByteArray b = bytes && n > 0 ? QByteArray(reinterpret_cast<const char*>(bytes), n)
                                        : QByteArray();
    OPENSSL_free(bytes);
    return b;
}

QString copiaTextoOpenssl(char* texto) {
    const QString s = texto ? QString::fromLatin1(texto) : QString();
    OPENSSL_free(texto);
    return s;
}

QByteArray derDe(const X509* certificado) {
    unsigned char* buf = nullptr;
    const int n = certificado ? i2d_X509(certificado, &buf) : 0;
    return copiaBytesOpenssl(buf, n);
}

}  // namespace balcora::fiscal
