/*
 * Signs shop requests with an HMAC-SHA256 and checks those signatures on the receiving side.
 * assinapedido draws a nonce, joins the time, nonce, method, target, body digest and envio text
 * with newlines (textoassinado), and returns "seconds nonce hmac" as the header value.
 * VerificadorAssinatura first checks the header alone (previa), then recomputes the HMAC with its
 * own key over the same joined text and compares the two. Each accepted signature is remembered
 * under the mutex until its time window ends, so a second copy is refused. AnuncioEnvio writes and
 * reads the "bytes digest type" text of an upload.
 */
#include "link/assinatura.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <QCryptographicHash>
#include <QList>
#include <QRandomGenerator>

namespace balcora::link {

namespace {

// Returns the lower-case hex of the HMAC, 64 digits for SHA-256, or an empty array when OpenSSL
// fails.
QByteArray hmachex(const QByteArray& chave, const QByteArray& texto) {
    unsigned char saida[EVP_MAX_MD_SIZE];
    unsigned int tamanho = 0;
    if (!HMAC(EVP_sha256(), chave.constData(), int(chave.size()),
              reinterpret_cast<const unsigned char*>(texto.constData()), size_t(texto.size()),
              saida, &tamanho))
        return {};
    return QByteArray(reinterpret_cast<const char*>(saida), int(tamanho)).toHex();
}

// Both sides must build these bytes in exactly this order. The extra 80 bytes reserved cover the
// 64-digit body digest and the five newlines.
QByteArray textoassinado(QByteArrayView instante, QByteArrayView nonce, QByteArrayView metodo,
                         QByteArrayView alvo, const QByteArray& resumocorpo,
                         QByteArrayView envio) {
    QByteArray t;
    t.reserve(instante.size() + nonce.size() + metodo.size() + alvo.size() + 80 + envio.size());
    t.append(instante).append('\n').append(nonce).append('\n').append(metodo).append('\n');
    t.append(alvo).append('\n').append(resumocorpo).append('\n').append(envio);
    return t;
}

// Only lower-case hex passes, so an upper-case HMAC makes the header Malformada. An empty view
// returns true, which is why separa checks for empty parts separately.
bool ehhex(QByteArrayView t) {
    for (char c : t)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

struct Partes {
    QByteArray instante, nonce, hmac;
    qint64 segundos = 0;
};

// The header is split on single blanks after trimming, so two blanks in a row leave an empty part
// and more than three parts, and the header is refused. A valid header such as "1000
// a1b2c3d4e5f60718 <64 hex>" gives segundos 1000. Any nonce of 1 to 64 hex digits is accepted, not
// only the 16 that assinapedido makes.
std::optional<Partes> separa(QByteArrayView cabecalho) {
    const QList<QByteArray> p = cabecalho.trimmed().toByteArray().split(' ');
    if (p.size() != 3) return std::nullopt;
    Partes r{p[0], p[1], p[2]};
    bool ok = false;
    r.segundos = r.instante.toLongLong(&ok);
    if (!ok || r.instante.isEmpty() || r.nonce.isEmpty() || r.nonce.size() > 64 ||
        !ehhex(r.nonce) || r.hmac.size() != 64 || !ehhex(r.hmac))
        return std::nullopt;
    return r;
}

}  // namespace

QByteArray normalizachave(const QString& chave) { return chave.trimmed().toUtf8(); }

// Eight 32-bit words are 32 bytes, which become 64 hex digits.
QString novachave() {
    quint32 sorteio[8];
    QRandomGenerator::system()->fillRange(sorteio);
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(sorteio), sizeof sorteio).toHex());
}

QByteArray resumohex(QByteArrayView bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

QByteArray assinapedido(const QByteArray& chave, qint64 agora, QByteArrayView metodo,
                        QByteArrayView alvo, const QByteArray& resumocorpo,
                        QByteArrayView envio) {
    // Two 32-bit words are 8 bytes, which become the 16-digit nonce.
    quint32 sorteio[2];
    QRandomGenerator::system()->fillRange(sorteio);
    const QByteArray nonce =
        QByteArray(reinterpret_cast<const char*>(sorteio), sizeof sorteio).toHex();
    // The signed time is the same decimal text that goes into the header, so the verifier hashes
    // exactly the bytes it reads.
    const QByteArray instante = QByteArray::number(agora);
    return instante + ' ' + nonce + ' ' +
           hmachex(chave, textoassinado(instante, nonce, metodo, alvo, resumocorpo, envio));
}

QByteArray AnuncioEnvio::texto() const {
    return QByteArray::number(tamanho) + ' ' + resumo + ' ' + tipo;
}

// A size of zero is accepted and a negative one is refused. A content type that contains a blank,
// such as one with "; charset=", splits into more than three parts and is refused.
std::optional<AnuncioEnvio> AnuncioEnvio::le(QByteArrayView texto) {
    const QList<QByteArray> p = texto.trimmed().toByteArray().split(' ');
    if (p.size() != 3) return std::nullopt;
    AnuncioEnvio a;
    bool ok = false;
    a.tamanho = p[0].toLongLong(&ok);
    if (!ok || a.tamanho < 0 || p[1].size() != 64 || !ehhex(p[1]) || p[2].isEmpty())
        return std::nullopt;
    a.resumo = p[1];
    a.tipo = p[2];
    return a;
}

VerificadorAssinatura::VerificadorAssinatura(QByteArray chave) : chave_(std::move(chave)) {}

// The checks run in order: absent, malformed, then time. The window includes its edges, so with
// agora 1000 a header is accepted when its seconds fall between 700 and 1300.
VerificadorAssinatura::Resultado VerificadorAssinatura::previa(QByteArrayView cabecalho,
                                                               qint64 agora) const {
    if (cabecalho.trimmed().isEmpty()) return Resultado::Ausente;
    const auto p = separa(cabecalho);
    if (!p) return Resultado::Malformada;
    if (p->segundos < agora - kJanelaAssinaturaS || p->segundos > agora + kJanelaAssinaturaS)
        return Resultado::ForaDoPrazo;
    return Resultado::Valida;
}

VerificadorAssinatura::Resultado VerificadorAssinatura::confere(
    QByteArrayView cabecalho, QByteArrayView metodo, QByteArrayView alvo,
    const QByteArray& resumocorpo, QByteArrayView envio, qint64 agora) {
    const Resultado r = previa(cabecalho, agora);
    if (r != Resultado::Valida) return r;
    // previa has just parsed this header, so dereferencing the result cannot fail here.
    const Partes p = *separa(cabecalho);
    const QByteArray esperado =
        hmachex(chave_, textoassinado(p.instante, p.nonce, metodo, alvo, resumocorpo, envio));
    // The length check comes first because CRYPTO_memcmp compares a fixed count of bytes, and
    // hmachex returns an empty array on failure. CRYPTO_memcmp takes the same time wherever the
    // first difference is.
    if (esperado.size() != p.hmac.size() ||
        CRYPTO_memcmp(esperado.constData(), p.hmac.constData(), size_t(esperado.size())) != 0)
        return Resultado::Invalida;
    // Only the memory of seen signatures is locked. The HMAC above is computed without the lock.
    std::lock_guard trava(m_);
    // Signatures older than the window are refused by their time anyway.
    for (auto i = vistas_.begin(); i != vistas_.end();)
        i = i->second < agora ? vistas_.erase(i) : std::next(i);
    const QByteArray& assinatura = p.hmac;
    if (vistas_.count(assinatura)) return Resultado::Repetida;
    // Each entry is kept until the last second in which previa would still accept it. For example,
    // segundos 1000 is kept while agora is 1300 or less, and erased at 1301, when the time check
    // already refuses it.
    vistas_[assinatura] = p.segundos + kJanelaAssinaturaS;
    return Resultado::Valida;
}

QString VerificadorAssinatura::descricao(Resultado r) {
    switch (r) {
        case Resultado::Valida: return QStringLiteral("assinatura válida");
        case Resultado::Ausente: return QStringLiteral("pedido sem assinatura");
        case Resultado::Malformada: return QStringLiteral("assinatura malformada");
        case Resultado::ForaDoPrazo: return QStringLiteral("assinatura fora do prazo (relógio?)");
        case Resultado::Invalida: return QStringLiteral("assinatura inválida (chave da loja?)");
        case Resultado::Repetida: return QStringLiteral("assinatura repetida");
    }
    // Reached only for a value outside the enumerators.
    return {};
}

}  // namespace balcora::link
