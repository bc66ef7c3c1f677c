/*
 * Holds the logic of the e-mail screen. The constructor looks up the sale's customer to propose an
 * address. enviar() checks the typed address, builds the message for the request's type and passes
 * it to the injected sender, then may save the address on the customer. Type 1 needs `nota` set
 * and type 3 uses the opener's subject, body and files. Any other case ends in an error alert
 * without sending. Both the failure alerts and the success notice go through the operator prompt.
 */
#include "email/envioemail.h"

#include "data/transaction.h"

namespace balcora::email {

EnvioEmail::EnvioEmail(data::Database& banco, data::OperatorPrompt& prompt, PedidoEmail pedido, int cliente,
                       ConfigSmtp config, Enviador envia)
    : banco_(banco), prompt_(prompt), pedido_(std::move(pedido)), config_(std::move(config)), envia_(std::move(envia)) {
    // With customer 0, or a code that is not found, the code, names and address stay empty, and
    // that empty code is what makes the panel visible.
    if (cliente > 0) {
        if (const auto c = banco_.selectOne("SELECT codigo, nome, fantasia, email, email_nfe FROM cliente WHERE codigo=?",
                                            {cliente})) {
            codigo_ = c->value("codigo").toString();
            nome_ = c->value("nome").toString();
            fantasia_ = c->value("fantasia").toString();
            const QString nfe = c->value("email_nfe").toString().trimmed();
            // The NF-e address wins; the general `email` is used only when `email_nfe` is blank.
            endereco_ = nfe.isEmpty() ? c->value("email").toString().trimmed() : nfe;
        }
    }
    // A fixed address from the opener replaces the customer's even when it is empty, so the
    // manager's empty one blanks the proposal.
    if (pedido_.endereco) endereco_ = *pedido_.endereco;
    endereco_ = endereco_.toLower();
}

QString EnvioEmail::titulo() const {
    switch (pedido_.tipo_de_email) {
        case 1: return QStringLiteral("Envio de Email para destinatario de NFC-e");
        case 2: return QStringLiteral("Envio de Email para destinatario de NF-e");
        default: return QStringLiteral("Envio de Email");
    }
}

void EnvioEmail::avisa(const QString& linha1, const QString& linha2) {
    prompt_.beep();
    prompt_.alerta(linha1, data::Mensagem, linha2);
}

Mensagem EnvioEmail::mensagemNfce(const QString& para) const {
    const auto loja = banco_.selectOne("SELECT razao, fantasia, telefone FROM sistema");
    // Reads columns by index (0 razao, 1 fantasia, 2 telefone); with no `sistema` row each one is
    // empty.
    const auto s = [&](int i) { return loja ? loja->at(i).toString() : QString(); };
    Mensagem m;
    m.para = QStringList{para};
    m.assunto = QStringLiteral("NFCe - XML - ") + s(1);
    if (nota) {
        // nNF is padded with zeros to six digits: 123 gives "NFC-e Nr.000123 Chave NFe" followed
        // by the key, then the QR-code text on its own line.
        m.corpo << QStringLiteral("NFC-e Nr.") + QStringLiteral("%1").arg(nota->nNF, 6, 10, QChar(u'0')) +
                       QStringLiteral(" Chave NFe") + nota->chave
                << nota->qrCode;
        m.anexos << nota->arquivoXml;
    }
    // The shop's company name, trade name and phone close the body, after the note lines when
    // there is a note.
    m.corpo << s(0) << s(1) << s(2);
    return m;
}

bool EnvioEmail::enviar(const QString& texto, bool salvar) {
    const QString endereco = texto.trimmed().toLower();
    if (endereco.isEmpty()) {
        avisa(QStringLiteral("Não foi informado email do destinatário !!"));
        return false;
    }
    QString erro;
    // Type 1 without a note falls to the last branch, as do type 2 and any other value.
    if (pedido_.tipo_de_email == 1 && nota) {
        prompt_.progresso(QStringLiteral("TRANSMITINDO EMAIL... ") + endereco + QStringLiteral(" Aguarde !!"));
        erro = envia_(config_, mensagemNfce(endereco));
    } else if (pedido_.tipo_de_email == 3) {
        prompt_.progresso(QStringLiteral("TRANSMITINDO EMAIL... ") + endereco + QStringLiteral(" Aguarde !!"));
        erro = envia_(config_, Mensagem{{endereco}, pedido_.assunto, pedido_.corpo, pedido_.arquivo_anexo});
    } else {
        erro = QStringLiteral("Documento fiscal não disponível para envio");
    }
    // Clears the progress text whatever the outcome, before any alert is shown.
    prompt_.progresso({});
    if (!erro.isEmpty()) {
        avisa(QStringLiteral("Não foi possível enviar o email !!!"), erro);
        return false;
    }
    // No saving without a customer or for customer code 1. Both updates run in one transaction:
    // `email` is filled only when it is blank, while `email_nfe` is always overwritten.
    if (salvar && !codigo_.isEmpty() && codigo_ != QStringLiteral("1")) {
        data::Transaction tx(banco_);
        banco_.exec("UPDATE cliente SET email=? WHERE codigo=? AND (email IS NULL OR email='')",
                    {endereco, codigo_.toInt()});
        banco_.exec("UPDATE cliente SET email_nfe=? WHERE codigo=?", {endereco, codigo_.toInt()});
        tx.commit();
    }
    prompt_.alerta(QStringLiteral("Email enviado com sucesso !"), data::Mensagem, QStringLiteral("* * *"));
    return true;
}

}  // namespace balcora::email
