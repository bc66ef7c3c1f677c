#pragma once
// The shop key: every request to the shop's file service carries, in the
// header X-Balcora-Assinatura, an HMAC-SHA256 made with the key the shop
// shares between its terminals and its file service. The request texts stay
// as they always were; a file service that does not know the header ignores
// it.
//
//   X-Balcora-Assinatura: <seconds since 1970 UTC> <nonce> <HMAC, 64 hex digits>
//
// The HMAC is taken over the lines
//   seconds "\n" nonce "\n" method "\n" target "\n" SHA-256 of the body (hex) "\n" envio
// where the target is the request line's path and query as sent ("/" for a
// form post, "/?%3Cqov..." for a DOWNLOAD) and `envio` the value of the header
// X-Balcora-Envio (empty without it). The nonce (random, 16 hex digits) makes
// two equal requests in the same second two different signatures.
//
// The file service accepts a signature only within five minutes of its own
// clock, and each signature once: a request heard on the network and sent
// again is refused.
//
// X-Balcora-Envio goes with an UPLOAD: "<bytes> <SHA-256 hex> <content type>"
// of the file the terminal's embedded service will hand over; the file
// service takes nothing else.

#include <QByteArray>
#include <QString>
#include <map>
#include <mutex>
#include <optional>

namespace balcora::link {

inline constexpr char kCabecalhoAssinatura[] = "X-Balcora-Assinatura";
inline constexpr char kCabecalhoEnvio[] = "X-Balcora-Envio";
inline constexpr qint64 kJanelaAssinaturaS = 300;
// A key shorter than this is a password typed by hand, not a generated key.
inline constexpr int kTamanhoMinimoChave = 16;

// The key as used: the text without surrounding blanks, in UTF-8.
QByteArray normalizachave(const QString& chave);
// A new key: 32 random bytes as 64 hex digits.
QString novachave();

// SHA-256 in lower-case hex.
QByteArray resumohex(QByteArrayView bytes);

// The header's value for a request; `agora` in seconds since 1970 UTC.
QByteArray assinapedido(const QByteArray& chave, qint64 agora, QByteArrayView metodo,
                        QByteArrayView alvo, const QByteArray& resumocorpo,
                        QByteArrayView envio = {});

// What an UPLOAD announces of its file.
struct AnuncioEnvio {
    qint64 tamanho = -1;
    QByteArray resumo;  // SHA-256, hex
    QByteArray tipo;    // content type

    QByteArray texto() const;
    static std::optional<AnuncioEnvio> le(QByteArrayView texto);
};

// The file service's check, with the memory of the signatures already seen.
// Thread-safe.
class VerificadorAssinatura {
  public:
    enum class Resultado { Valida, Ausente, Malformada, ForaDoPrazo, Invalida, Repetida };

    explicit VerificadorAssinatura(QByteArray chave);

    // What can be told from the header alone, before any body is read.
    Resultado previa(QByteArrayView cabecalho, qint64 agora) const;
    // The whole check; a valid signature is remembered and refused from then on.
    Resultado confere(QByteArrayView cabecalho, QByteArrayView metodo, QByteArrayView alvo,
                      const QByteArray& resumocorpo, QByteArrayView envio, qint64 agora);

    static QString descricao(Resultado r);

  private:
    QByteArray chave_;
    std::mutex m_;
    std::map<QByteArray, qint64> vistas_;  // signature -> when it can be forgotten
};

}  // namespace balcora::link
