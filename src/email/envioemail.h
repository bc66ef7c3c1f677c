#pragma once
// The e-mail screen "Envio de email da NFCe" without its window: the
// recipient's address proposed from the sale's customer, the message of
// each kind (the NFC-e's XML to its consumer, or a free message with files
// such as a sale's PDF), the sending and, when the operator asks, the
// address saved in the customer's register.
//
// Thread: user-interface thread. The database and prompt outlive the object.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "data/database.h"
#include "data/prompt.h"
#include "email/smtp.h"

namespace balcora::email {

// What the opener hands the screen.
struct PedidoEmail {
    int tipo_de_email = 3;       // 1 NFC-e, 2 NF-e, 3 free message
    QString assunto;             // type 3
    QStringList corpo;           // type 3: body lines
    QStringList arquivo_anexo;   // type 3: files to attach
    QString painel = QStringLiteral("ENVIO DE EMAIL");  // caption of the panel without a customer
    std::optional<QString> endereco;  // a fixed starting address (the manager's: empty)
};

// The note an NFC-e e-mail carries, as the fiscal layer read it back.
struct NotaEmail {
    qint64 nNF = 0;
    QString chave;       // 44 digits
    QString qrCode;      // the consumer's QR-code text
    QString arquivoXml;  // the authorised XML, a file to attach
};

using Enviador = std::function<QString(const ConfigSmtp&, const Mensagem&)>;

class EnvioEmail {
public:
    // `cliente`: the sale's customer code (0: none). `envia`: the SMTP
    // sender (tests put a loopback server's behind it).
    EnvioEmail(data::Database& banco, data::OperatorPrompt& prompt, PedidoEmail pedido, int cliente,
               ConfigSmtp config, Enviador envia = &email::envia);

    // The note of a type-1 message. REQUIRES: set before enviar() for type 1.
    std::optional<NotaEmail> nota;

    QString titulo() const;
    const PedidoEmail& pedido() const { return pedido_; }
    data::OperatorPrompt& prompt() const { return prompt_; }
    // The customer shown (read-only) and the address proposed.
    QString codigo() const { return codigo_; }
    QString nome() const { return nome_; }
    QString fantasia() const { return fantasia_; }
    QString enderecoInicial() const { return endereco_; }
    bool painelVisivel() const { return codigo_.isEmpty(); }

    // "&Enviar": sends to `endereco`; with `salvar` the address goes into the
    // customer's register (never for customer 1). True when the message was
    // sent and the screen closes.
    bool enviar(const QString& endereco, bool salvar);

    // The NFC-e message (type 1) to `para`; the mail of enviaemailnfce.
    Mensagem mensagemNfce(const QString& para) const;

private:
    void avisa(const QString& linha1, const QString& linha2 = QStringLiteral("* * *"));

    data::Database& banco_;
    data::OperatorPrompt& prompt_;
    PedidoEmail pedido_;
    ConfigSmtp config_;
    Enviador envia_;
    QString codigo_, nome_, fantasia_, endereco_;
};

}  // namespace balcora::email
