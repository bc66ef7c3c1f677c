/*
 * Sends one message over SMTP with libcurl and loads the shop's SMTP settings from the database.
 * carrega() reads `confignf` and `sistema`. envia() checks the settings, the recipients and the
 * attachment files before touching libcurl. It then builds the envelope, the headers and a MIME
 * body (a quoted-printable text part plus one base64 part per file) and runs the transfer in one
 * blocking call. Each libcurl handle, list and MIME tree is held by a unique_ptr with its own
 * freeing deleter, so early returns leave nothing allocated.
 */
#include "email/smtp.h"

#include <QFileInfo>
#include <curl/curl.h>
#include <memory>

#include "data/sqltext.h"

namespace balcora::email {

namespace {

// "Name <address>" with the name as an RFC 2047 word when it is not ASCII.
QByteArray endereco(const QString& nome, const QString& email) {
    // Any non-blank name is sent as a base64 UTF-8 encoded word, ASCII or not; a blank name leaves
    // only the address in angle brackets.
    const QByteArray addr = "<" + email.trimmed().toUtf8() + ">";
    if (nome.trimmed().isEmpty()) return addr;
    return "=?UTF-8?B?" + nome.trimmed().toUtf8().toBase64() + "?= " + addr;
}

QByteArray cabecalhoAssunto(const QString& assunto) {
    // The subject is always encoded: "NFCe" becomes =?UTF-8?B?TkZDZQ==?=.
    return "Subject: =?UTF-8?B?" + assunto.toUtf8().toBase64() + "?=";
}

struct LiberaCurl {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct LiberaMime {
    void operator()(curl_mime* m) const { curl_mime_free(m); }
};
struct LiberaLista {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

void acrescenta(std::unique_ptr<curl_slist, LiberaLista>& lista, const QByteArray& texto) {
    // Once the list is non-empty, curl_slist_append returns the same head pointer. Releasing first
    // stops reset() from freeing that head. A null result means the append failed: the list stays
    // as it was and this entry is dropped.
    curl_slist* nova = curl_slist_append(lista.get(), texto.constData());
    if (nova) {
        (void)lista.release();
        lista.reset(nova);
    }
}

}  // namespace

ConfigSmtp ConfigSmtp::carrega(data::Database& banco) {
    ConfigSmtp c;
    const auto r = banco.selectOne("SELECT smtp_host, smtp_porta, smtp_user, smtp_senha, smtp_cc, " +
                                   data::isTrue("smtp_ssl") + ", " + data::isTrue("smtp_tls") + " FROM confignf");
    if (r) {
        c.host = r->at(0).toString().trimmed();
        c.porta = r->at(1).toInt();
        c.usuario = r->at(2).toString().trimmed();
        c.senha = r->at(3).toString();
        c.copia = r->at(4).toString().trimmed();
        c.ssl = r->at(5).toBool();
        c.tls = r->at(6).toBool();
    }
    // The sender's display name is read from `sistema` even when there is no `confignf` row.
    c.remetente = banco.scalar("SELECT fantasia FROM sistema").toString().trimmed();
    return c;
}

QString envia(const ConfigSmtp& c, const Mensagem& m) {
    // The checks run in this order and return before libcurl is set up: host, then at least one
    // non-blank recipient, then every attachment path being an existing file.
    if (!c.configurado()) return QStringLiteral("O servidor de email não está configurado");
    QStringList para;
    for (const QString& p : m.para)
        if (!p.trimmed().isEmpty()) para << p.trimmed();
    if (para.isEmpty()) return QStringLiteral("Não foi informado email do destinatário");
    for (const QString& a : m.anexos)
        if (!QFileInfo(a).isFile()) return QStringLiteral("Anexo não encontrado: ") + a;

    std::unique_ptr<CURL, LiberaCurl> curl(curl_easy_init());
    if (!curl) return QStringLiteral("Falha ao preparar o envio do email");
    CURL* h = curl.get();
    const int porta = c.porta > 0 ? c.porta : (c.ssl ? 465 : 25);
    const QByteArray url =
        (c.ssl ? "smtps://" : "smtp://") + c.host.toUtf8() + ":" + QByteArray::number(porta);
    curl_easy_setopt(h, CURLOPT_URL, url.constData());
    const QByteArray usuario = c.usuario.toUtf8(), senha = c.senha.toUtf8();
    if (!usuario.isEmpty()) {
        curl_easy_setopt(h, CURLOPT_USERNAME, usuario.constData());
        curl_easy_setopt(h, CURLOPT_PASSWORD, senha.constData());
    }
    // STARTTLS is demanded only on a plain connection; with ssl the link is encrypted from the
    // start and the tls flag is ignored.
    if (c.tls && !c.ssl) curl_easy_setopt(h, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    // The envelope sender is the login user; with no user it is the empty path <>.
    const QByteArray de = "<" + usuario + ">";
    curl_easy_setopt(h, CURLOPT_MAIL_FROM, de.constData());
    std::unique_ptr<curl_slist, LiberaLista> rcpt;
    QStringList destinos = para;
    // The copy address goes into the envelope recipients and a Cc header, but not into To.
    if (!c.copia.isEmpty()) destinos << c.copia;
    for (const QString& p : destinos) acrescenta(rcpt, "<" + p.toUtf8() + ">");
    curl_easy_setopt(h, CURLOPT_MAIL_RCPT, rcpt.get());
    // tempoLimite bounds the whole exchange, while connecting alone gets 20 seconds. NOSIGNAL
    // keeps libcurl's timeouts off signals, so the call can run on any thread.
    curl_easy_setopt(h, CURLOPT_TIMEOUT, static_cast<long>(c.tempoLimite));
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, 20L);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);

    std::unique_ptr<curl_slist, LiberaLista> cabecalhos;
    acrescenta(cabecalhos, "From: " + endereco(c.remetente, c.usuario));
    QByteArrayList tos;
    for (const QString& p : para) tos << "<" + p.toUtf8() + ">";
    acrescenta(cabecalhos, "To: " + tos.join(", "));
    if (!c.copia.isEmpty()) acrescenta(cabecalhos, "Cc: <" + c.copia.toUtf8() + ">");
    acrescenta(cabecalhos, cabecalhoAssunto(m.assunto));
    // For SMTP, libcurl sends the CURLOPT_HTTPHEADER entries as the headers of the MIME message.
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, cabecalhos.get());

    std::unique_ptr<curl_mime, LiberaMime> mime(curl_mime_init(h));
    curl_mimepart* texto = curl_mime_addpart(mime.get());
    // Body lines are joined with CRLF and end with one; an empty body is a lone CRLF.
    const QByteArray corpo = m.corpo.join(QStringLiteral("\r\n")).toUtf8() + "\r\n";
    curl_mime_data(texto, corpo.constData(), static_cast<size_t>(corpo.size()));
    curl_mime_type(texto, "text/plain; charset=UTF-8");
    curl_mime_encoder(texto, "quoted-printable");
    for (const QString& a : m.anexos) {
        curl_mimepart* parte = curl_mime_addpart(mime.get());
        // libcurl reads the file at send time from the local 8-bit path; the recipient sees only
        // the bare UTF-8 file name.
        const QByteArray caminho = a.toLocal8Bit();
        curl_mime_filedata(parte, caminho.constData());
        const QByteArray nome = QFileInfo(a).fileName().toUtf8();
        curl_mime_filename(parte, nome.constData());
        const QString sufixo = QFileInfo(a).suffix().toLower();
        // The type comes from the lower-cased suffix: a.PDF is application/pdf, and any unlisted
        // suffix is application/octet-stream.
        curl_mime_type(parte, sufixo == "pdf"   ? "application/pdf"
                              : sufixo == "xml" ? "application/xml"
                              : sufixo == "zip" ? "application/zip"
                              : sufixo == "txt" ? "text/plain"
                                                : "application/octet-stream");
        curl_mime_encoder(parte, "base64");
    }
    curl_easy_setopt(h, CURLOPT_MIMEPOST, mime.get());
    char erro[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, erro);

    const CURLcode r = curl_easy_perform(h);
    if (r == CURLE_OK) return {};
    // libcurl's detail text in the buffer is preferred; when it is empty, the generic text for the
    // code is used.
    QString texto_erro = QString::fromUtf8(erro[0] ? erro : curl_easy_strerror(r));
    // libcurl never echoes the password, but a server's answer might.
    if (!c.senha.isEmpty()) texto_erro.replace(c.senha, QStringLiteral("***"));
    return texto_erro;
}

}  // namespace balcora::email
