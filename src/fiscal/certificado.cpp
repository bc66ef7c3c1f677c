/*
 * Loads the store's signing certificate and its RSA private key, either from a PKCS#12 file or
 * buffer or from a PKCS#11 token. It also exposes the certificate's subject name, serial number,
 * validity dates and DER form. Both loaders return a CargaCertificado holding either a new
 * CertificadoLoja or a Falha code with an operator message; `falha` clears OpenSSL's error queue
 * so a later call never sees stale reasons. Token loads share one ModuloToken per module path
 * through a weak-pointer table kept under a mutex, and each token certificate keeps its module
 * alive. carregaProvedores runs before either parse so that older PKCS#12 ciphers can be used.
 */
#include "fiscal/certificado.h"

#include <openssl/asn1.h>
#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/x509.h>
#include <libp11.h>

#include <QFile>
#include <QFileInfo>
#include <QTimeZone>
#include <map>
#include <mutex>

namespace balcora::fiscal {

namespace {

// The legacy provider holds RC2, 3DES and friends used by older .pfx files.
// Loading any provider explicitly stops OpenSSL from loading the default one
// by itself, so both are loaded, once per process, and kept.
void carregaProvedores() {
    static std::once_flag once;
    std::call_once(once, [] {
        // The returned handles are not kept, so both providers stay loaded for the life of the
        // process. Any error left by a failed load is cleared so it does not show up as the reason
        // for a later failure.
        OSSL_PROVIDER_load(nullptr, "default");
        OSSL_PROVIDER_load(nullptr, "legacy");
        ERR_clear_error();
    });
}

// A null time or a failed conversion gives an invalid QDateTime. `tm_year` counts from 1900 and
// `tm_mon` from 0, hence the offsets.
QDateTime dataAsn1(const ASN1_TIME* t) {
    struct tm tm {};
    if (!t || ASN1_TIME_to_tm(t, &tm) != 1) return {};
    return QDateTime(QDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday),
                     QTime(tm.tm_hour, tm.tm_min, tm.tm_sec), Qt::UTC);
}

CargaCertificado falha(CargaCertificado::Falha f, const QString& erro) {
    ERR_clear_error();
    CargaCertificado c;
    c.falha = f;
    c.erro = erro;
    return c;
}

// A loaded PKCS#11 module and the slots it showed. Finalizing a module ends
// every session of the process in it, so one context per module is shared by
// all certificates taken from it and lives while any of them does.
struct ModuloToken {
    // Created with the struct and possibly null; carregaToken checks it before loading.
    PKCS11_CTX* ctx = PKCS11_CTX_new();
    PKCS11_SLOT* leitores = nullptr;
    unsigned int nslots = 0;
    // Set only after PKCS11_CTX_load succeeds, so the destructor unloads only a loaded module, and
    // it releases the slots before that.
    bool carregado = false;
    ~ModuloToken() {
        if (leitores) PKCS11_release_all_slots(ctx, leitores, nslots);
        if (carregado) PKCS11_CTX_unload(ctx);
        PKCS11_CTX_free(ctx);
    }
};

std::mutex mutexTokens;  // guards the table and every libp11 call of a load
// Keyed by module path and holding weak pointers. A module is finalized once the last certificate
// using it is gone, and an expired entry is replaced on the next load.
std::map<QString, std::weak_ptr<ModuloToken>>& modulosAbertos() {
    static std::map<QString, std::weak_ptr<ModuloToken>> m;
    return m;
}

// Serial numbers are compared as bare upper-case hex without leading zeros.
QString serieNormalizada(const QString& serie) {
    // For example, "00:1a:2B" becomes "1A2B". A lone "0" stays "0", and an empty string stays
    // empty.
    QString s = serie.toUpper();
    s.remove(u' ').remove(u':');
    while (s.size() > 1 && s.startsWith(u'0')) s.remove(0, 1);
    return s;
}

QString serieDe(X509* x509) {
    const Posse<BIGNUM> bn(ASN1_INTEGER_to_BN(X509_get0_serialNumber(x509), nullptr));
    // If the serial cannot be converted the result is empty; BN_bn2hex's hex is only compared
    // after serieNormalizada.
    return bn ? copiaTextoOpenssl(BN_bn2hex(bn.get())) : QString();
}

// CKR_PIN_LOCKED, the PKCS#11 return value libp11 leaves as its error's reason.
constexpr int kCkrPinLocked = 0xA4;

}  // namespace

CargaCertificado CertificadoLoja::carregaToken(const QString& modulo, const QString& numeroSerie,
                                            const QByteArray& pin) {
    carregaProvedores();
    ERR_clear_error();
    // Normalised once here and compared against each certificate on the tokens.
    const QString procurada = serieNormalizada(numeroSerie.trimmed());
    if (modulo.isEmpty() || !QFileInfo(modulo).isFile())
        return falha(CargaCertificado::ModuloAusente,
                     QStringLiteral("Módulo PKCS#11 do token não encontrado: %1").arg(modulo));

    // Held until the function returns: the table lookup, module load, slot update, enumeration,
    // login and key lookup all run under it.
    std::lock_guard<std::mutex> trava(mutexTokens);
    // operator[] inserts an empty weak pointer for a new path. lock() yields null for that entry
    // or for an expired module, and then a fresh module is loaded.
    std::shared_ptr<ModuloToken> m = modulosAbertos()[modulo].lock();
    if (!m) {
        m = std::make_shared<ModuloToken>();
        // On failure the new ModuloToken never enters the table; `carregado` is still false, so
        // its destructor only frees the context.
        if (!m->ctx || PKCS11_CTX_load(m->ctx, modulo.toLocal8Bit().constData()) != 0)
            return falha(CargaCertificado::ModuloAusente,
                         QStringLiteral("Não foi possível carregar o módulo PKCS#11 %1.").arg(modulo));
        m->carregado = true;
        modulosAbertos()[modulo] = m;
    }
    // Tokens plugged in since the last load are seen too.
    if (PKCS11_update_slots(m->ctx, &m->leitores, &m->nslots) != 0)
        return falha(CargaCertificado::SemToken,
                     QStringLiteral("Não foi possível ler os leitores do módulo PKCS#11 %1.")
                         .arg(modulo));

    // Certificates are public objects: the token is found before any login,
    // so the PIN is tried on that one token alone and never spends the
    // attempts of another.
    bool algumToken = false;
    PKCS11_SLOT* slotAchado = nullptr;
    PKCS11_CERT* certAchado = nullptr;
    // Stops at the first certificate whose normalised serial matches, taking slots in the order
    // the module lists them. Slots without an initialised token are skipped, and a token whose
    // certificates cannot be listed is passed over.
    for (unsigned int i = 0; i < m->nslots && !certAchado; ++i) {
        PKCS11_SLOT* slot = m->leitores + i;
        if (!slot->token || !slot->token->initialized) continue;
        algumToken = true;
        PKCS11_CERT* certs = nullptr;
        unsigned int ncerts = 0;
        if (PKCS11_enumerate_certs(slot->token, &certs, &ncerts) != 0) continue;
        for (unsigned int j = 0; j < ncerts; ++j) {
            if (certs[j].x509 && serieNormalizada(serieDe(certs[j].x509)) == procurada) {
                slotAchado = slot;
                certAchado = certs + j;
                break;
            }
        }
    }
    // "No usable token at all" is reported before "serial not found on any token".
    if (!algumToken)
        return falha(CargaCertificado::SemToken,
                     QStringLiteral("Nenhum token ou cartão com certificado foi encontrado."));
    // An empty `procurada` is rejected too, because a certificate whose serial could not be read
    // also normalises to empty and would otherwise match a blank setting.
    if (!certAchado || procurada.isEmpty())
        return falha(CargaCertificado::CertificadoAusente,
                     QStringLiteral("O certificado de número de série %1 não foi encontrado no "
                                    "token.")
                         .arg(numeroSerie.trimmed()));

    int logado = 0;
    // A session already logged in, for example by an earlier load sharing this module, is reused
    // without sending the PIN again. A failed status query counts as not logged in.
    if (PKCS11_is_logged_in(slotAchado, 0, &logado) != 0 || !logado) {
        // An empty PIN is sent only to a token that does not require login.
        if (pin.isEmpty() && slotAchado->token->loginRequired)
            return falha(CargaCertificado::PinIncorreto,
                         QStringLiteral("O PIN do token não está configurado."));
        QByteArray copia = pin;  // a NUL-terminated buffer of our own
        ERR_clear_error();
        const int r = PKCS11_login(slotAchado, 0, copia.constData());
        // The copy is overwritten right after the login, so the PIN's bytes in this buffer do not
        // outlive the call.
        copia.fill('\0');
        if (r != 0) {
            // A locked PIN is told apart from a wrong one by the last error: its library must be
            // libp11's CKR code and its reason CKR_PIN_LOCKED.
            const unsigned long e = ERR_peek_last_error();
            const bool bloqueado = ERR_GET_LIB(e) == ERR_get_CKR_code() &&
                                   ERR_GET_REASON(e) == kCkrPinLocked;
            return falha(CargaCertificado::PinIncorreto,
                         bloqueado ? QStringLiteral("O PIN do token está bloqueado.")
                                   : QStringLiteral("PIN do token incorreto."));
        }
    }

    PKCS11_KEY* chaveToken = PKCS11_find_key(certAchado);
    // A key is taken only from a private-key object found for this certificate.
    Posse<EVP_PKEY> chave(chaveToken && chaveToken->isPrivate ? PKCS11_get_private_key(chaveToken)
                                                              : nullptr);
    if (!chave)
        return falha(CargaCertificado::SemChave,
                     QStringLiteral("O token não contém a chave privada do certificado de "
                                    "número de série %1.")
                         .arg(numeroSerie.trimmed()));
    // RSA is required because every signature this code makes is RSA-SHA1.
    if (!EVP_PKEY_is_a(chave.get(), "RSA"))
        return falha(CargaCertificado::ChaveNaoRsa,
                     QStringLiteral("A chave do certificado não é RSA."));
    // The extra reference gives the Posse its own hold, while the X509 inside `certAchado` stays
    // with libp11's enumeration.
    X509_up_ref(certAchado->x509);
    Posse<X509> x509(certAchado->x509);
    ERR_clear_error();
    CargaCertificado c;
    // `m` is stored with the certificate so the module outlives it.
    c.certificado.reset(new CertificadoLoja(std::move(chave), std::move(x509), m));
    return c;
}

CargaCertificado CertificadoLoja::carregaArquivo(const QString& caminho, const QByteArray& senha) {
    QFile arquivo(caminho);
    // A blank path and a file that cannot be opened both report ArquivoAusente.
    if (caminho.isEmpty() || !arquivo.open(QIODevice::ReadOnly))
        return falha(CargaCertificado::ArquivoAusente,
                     QStringLiteral("Arquivo do certificado não encontrado: %1").arg(caminho));
    return carregaDados(arquivo.readAll(), senha);
}

CargaCertificado CertificadoLoja::carregaDados(const QByteArray& pfx, const QByteArray& senha) {
    carregaProvedores();
    ERR_clear_error();
    const QString invalido = QStringLiteral("O arquivo não é um certificado A1 (PKCS#12) válido.");

    const Posse<PKCS12> guarda([&]() -> PKCS12* {
        // The BIO reads the buffer's memory in place and is freed when the lambda returns, after
        // d2i has built the PKCS12.
        const Posse<BIO> bio(BIO_new_mem_buf(pfx.constData(), static_cast<int>(pfx.size())));
        return bio ? d2i_PKCS12_bio(bio.get(), nullptr) : nullptr;
    }());
    PKCS12* p12 = guarda.get();
    if (!p12) return falha(CargaCertificado::ArquivoInvalido, invalido);

    // An empty password may have been written as "no password" or as "".
    QByteArray copia = senha;  // a NUL-terminated buffer of our own
    const char* pass = copia.constData();
    // Without a MAC the password is not checked here and goes straight to PKCS12_parse.
    if (PKCS12_mac_present(p12)) {
        // The given password is tried first. An empty one is retried as null, and if that matches,
        // the parse uses null. A non-empty wrong password fails at once.
        if (PKCS12_verify_mac(p12, pass, static_cast<int>(copia.size())) != 1) {
            if (!copia.isEmpty() || PKCS12_verify_mac(p12, nullptr, 0) != 1)
                return falha(CargaCertificado::SenhaIncorreta,
                             QStringLiteral("Senha do certificado incorreta."));
            pass = nullptr;
        }
    }

    EVP_PKEY* chaveLida = nullptr;
    X509* folhaLida = nullptr;
    STACK_OF(X509)* cadeiaLida = nullptr;
    const int parsed = PKCS12_parse(p12, pass, &chaveLida, &folhaLida, &cadeiaLida);
    Posse<EVP_PKEY> chave(chaveLida);
    Posse<X509> folha(folhaLida);
    const Posse<stack_st_X509> cadeia(cadeiaLida);
    // Zeroed once parsing is over, whether it succeeded or not.
    copia.fill('\0');
    if (parsed != 1) {
        const unsigned long e = ERR_peek_last_error();
        // Unsupported-algorithm and EVP errors are reported with OpenSSL's reason text, because
        // they point at a cipher the loaded providers lack. Anything else gets the generic
        // invalid-file message.
        const bool algoritmo = ERR_GET_REASON(e) == ERR_R_UNSUPPORTED ||
                               ERR_GET_LIB(e) == ERR_LIB_EVP;
        return falha(CargaCertificado::ArquivoInvalido,
                     algoritmo ? QStringLiteral("O certificado usa uma cifra que não pôde ser "
                                                "carregada (%1).")
                                     .arg(QString::fromLatin1(ERR_reason_error_string(e)))
                               : invalido);
    }
    if (!chave)
        return falha(CargaCertificado::SemChave,
                     QStringLiteral("O certificado não contém a chave privada."));
    // Some tools leave the leaf among the others; pick the one of the key.
    if (!folha && cadeia) {
        for (int i = 0; i < sk_X509_num(cadeia.get()); ++i) {
            X509* c = sk_X509_value(cadeia.get(), i);
            if (X509_check_private_key(c, chave.get()) == 1) {
                // X509_dup gives `folha` its own copy, since `cadeia` is freed on return.
                folha.reset(X509_dup(c));
                break;
            }
        }
    }
    if (!folha)
        return falha(CargaCertificado::SemChave,
                     QStringLiteral("O arquivo não contém o certificado da chave privada."));
    if (!EVP_PKEY_is_a(chave.get(), "RSA"))
        return falha(CargaCertificado::ChaveNaoRsa,
                     QStringLiteral("A chave do certificado não é RSA."));
    ERR_clear_error();
    CargaCertificado c;
    c.certificado.reset(new CertificadoLoja(std::move(chave), std::move(folha)));
    return c;
}

// carregaDados passes no token; carregaToken passes the shared ModuloToken.
CertificadoLoja::CertificadoLoja(Posse<EVP_PKEY> chave, Posse<X509> x509,
                                 std::shared_ptr<void> token)
    : token_(std::move(token)), chave_(std::move(chave)), x509_(std::move(x509)) {}

CertificadoLoja::~CertificadoLoja() = default;

QString CertificadoLoja::titular() const {
    // Uses the subject's first commonName entry, converted to UTF-8. A subject without one, or a
    // failed conversion, gives an empty string.
    X509_NAME* nome = X509_get_subject_name(x509_.get());
    const int i = X509_NAME_get_index_by_NID(nome, NID_commonName, -1);
    if (i < 0) return {};
    unsigned char* utf8 = nullptr;
    const int n = ASN1_STRING_to_UTF8(&utf8, X509_NAME_ENTRY_get_data(X509_NAME_get_entry(nome, i)));
    if (n < 0) return {};
    return QString::fromUtf8(copiaBytesOpenssl(utf8, n));
}

QString CertificadoLoja::numeroSerie() const { return serieDe(x509_.get()); }

// Both dates are returned in UTC and are invalid when unreadable.
QDateTime CertificadoLoja::validoDesde() const {
    return dataAsn1(X509_get0_notBefore(x509_.get()));
}
QDateTime CertificadoLoja::validoAte() const { return dataAsn1(X509_get0_notAfter(x509_.get())); }

QByteArray CertificadoLoja::der() const { return derDe(x509_.get()); }

}  // namespace balcora::fiscal
