#pragma once
// Owning pointers for the C objects of libxml2, xmlsec and OpenSSL that the
// fiscal code makes: each object is held from the moment it exists, so no
// path, the error paths least of all, frees anything by hand. `Posse<T>` is
// a std::unique_ptr whose deleter knows every type below; xml::Doc
// (fiscal/xmlcomum.h) is one of them.
//
// Buffers these libraries hand out (a DER encoding, a hex or UTF-8 text) are
// copied into Qt types and freed at once by the `copia…` functions.

#include <openssl/types.h>

#include <QByteArray>
#include <QString>
#include <memory>

typedef struct PKCS12_st PKCS12;
struct stack_st_X509;
typedef struct _xmlDoc xmlDoc;
typedef unsigned char xmlChar;
struct _xmlSecKey;
struct _xmlSecKeyData;
struct _xmlSecDSigCtx;
struct _xmlSecKeysMngr;

namespace balcora::fiscal {

struct Libera {
    void operator()(xmlDoc* p) const;
    void operator()(_xmlSecKey* p) const;
    void operator()(_xmlSecKeyData* p) const;
    void operator()(_xmlSecDSigCtx* p) const;
    void operator()(_xmlSecKeysMngr* p) const;
    void operator()(EVP_PKEY* p) const;
    void operator()(EVP_MD_CTX* p) const;
    void operator()(X509* p) const;
    void operator()(stack_st_X509* p) const;  // with every certificate in it
    void operator()(PKCS12* p) const;
    void operator()(BIO* p) const;
    void operator()(BIGNUM* p) const;
};

template <class T>
using Posse = std::unique_ptr<T, Libera>;

// libxml2's text (xmlFree), as UTF-8; null gives a null QString.
QString copiaTextoXml(xmlChar* texto);
// OpenSSL's buffers (OPENSSL_free): `n` bytes, or a NUL-terminated text.
QByteArray copiaBytesOpenssl(unsigned char* bytes, int n);
QString copiaTextoOpenssl(char* texto);
// The certificate in DER; empty when it cannot be encoded.
QByteArray derDe(const X509* certificado);

}  // namespace balcora::fiscal
