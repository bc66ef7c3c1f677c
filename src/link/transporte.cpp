/*
 * Implements TransporteCurl on top of PedidoCurl. Each public call builds a fresh Pedido, which
 * applies the link's fixed settings, then adds the call's own method, headers and body before
 * `resposta` runs the transfer once. `resposta` turns libcurl's outcome into a RespostaHttp and
 * picks the error text by which limit tripped. When libcurl did not start, the setup steps are
 * skipped and `resposta` reports that instead, so each call still returns a RespostaHttp.
 */
#include "link/transporte.h"

#include <chrono>
#include <memory>

#include "link/pedidocurl.h"

namespace balcora::link {

namespace {

// The headers the services have always seen from the terminal.
constexpr char kAceita[] = "Accept: text/html, */*";
constexpr char kTipoFormulario[] = "Content-Type: application/x-www-form-urlencoded";
constexpr char kAgente[] =
    "Mozilla/5.0 (Windows NT 6.1; WOW64; rv:12.0) Gecko/20100101 Firefox/12.0";

// Deleter that frees the multipart body built by `postaarquivo` on every return, including the
// early one for an unreadable file.
struct LiberaMime {
    void operator()(curl_mime* m) const { curl_mime_free(m); }
};

// One request with the link's settings.
class Pedido : public PedidoCurl {
  public:
    Pedido(const QString& url, int tempolimitems, qint64 limitecorpo) : PedidoCurl(url.toUtf8()) {
        limiteCorpo(limitecorpo);
        CURL* c = curl();
        // Without a handle no option is set, and `resposta` then reports that libcurl did not
        // start.
        if (!c) return;
        curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
        // An empty proxy string makes libcurl ignore the proxy environment variables, so requests
        // go straight to the service.
        curl_easy_setopt(c, CURLOPT_PROXY, "");
        curl_easy_setopt(c, CURLOPT_USERAGENT, kAgente);
        curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(tempolimitems));
        // A peer silent for the time limit is given up (checked about once
        // a second): the connection's own rate limits would count the
        // request's upload as activity for several seconds more.
        limiteSilencio(std::chrono::milliseconds(tempolimitems));
        cabecalho(kAceita);
    }

    RespostaHttp resposta() {
        RespostaHttp r;
        if (!curl()) {
            r.erro = QStringLiteral("libcurl não iniciou");
            return r;
        }
        const CURLcode codigo = executa();
        r.status = status();
        if (codigo != CURLE_OK) {
            // The body limit is checked before the silence limit; only when neither tripped does
            // libcurl's own message for the code explain the failure.
            r.erro = estourou()  ? QStringLiteral("resposta acima do limite")
                     : esgotou() ? QStringLiteral("tempo esgotado sem resposta")
                                 : erro(codigo);
            return r;
        }
        // Set for any completed answer, including 4xx or 5xx; `ok()` is what judges the status.
        r.chegou = true;
        r.corpo = std::move(corpo());
        const char* tipo = nullptr;
        if (curl_easy_getinfo(curl(), CURLINFO_CONTENT_TYPE, &tipo) == CURLE_OK && tipo)
            r.tipo = QByteArray(tipo);
        return r;
    }
};

}  // namespace

TransporteCurl::TransporteCurl(int tempolimitems, qint64 limitecorpo)
    : tempolimitems_(tempolimitems), limitecorpo_(limitecorpo) {}

RespostaHttp TransporteCurl::postaformulario(const QString& url, const QByteArray& corpo,
                                             const Cabecalhos& extras) {
    Pedido p(url, tempolimitems_, limitecorpo_);
    if (p.curl()) {
        p.cabecalho(kTipoFormulario);
        for (const QByteArray& c : extras) p.cabecalho(c.constData());
        curl_easy_setopt(p.curl(), CURLOPT_POST, 1L);
        curl_easy_setopt(p.curl(), CURLOPT_POSTFIELDS, corpo.constData());
        // The explicit size sends exactly the bytes of `corpo`, even when it holds zero bytes,
        // without libcurl measuring it as a C string; `corpo` stays alive because the transfer
        // runs before this call returns.
        curl_easy_setopt(p.curl(), CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(corpo.size()));
    }
    return p.resposta();
}

RespostaHttp TransporteCurl::busca(const QString& url, const Cabecalhos& extras) {
    Pedido p(url, tempolimitems_, limitecorpo_);
    if (p.curl()) {
        curl_easy_setopt(p.curl(), CURLOPT_HTTPGET, 1L);
        for (const QByteArray& c : extras) p.cabecalho(c.constData());
    }
    return p.resposta();
}

RespostaHttp TransporteCurl::postaarquivo(const QString& url, const QString& campo,
                                          const QString& tipo, const QString& caminho) {
    Pedido p(url, tempolimitems_, limitecorpo_);
    std::unique_ptr<curl_mime, LiberaMime> mime;
    if (p.curl()) {
        mime.reset(curl_mime_init(p.curl()));
        curl_mimepart* parte = curl_mime_addpart(mime.get());
        curl_mime_name(parte, campo.toUtf8().constData());
        // When libcurl rejects the file, the call returns here and no request is sent.
        if (curl_mime_filedata(parte, caminho.toLocal8Bit().constData()) != CURLE_OK) {
            RespostaHttp r;
            r.erro = QStringLiteral("arquivo ilegível: ") + caminho;
            return r;
        }
        curl_mime_type(parte, tipo.toUtf8().constData());
        curl_easy_setopt(p.curl(), CURLOPT_MIMEPOST, mime.get());
    }
    return p.resposta();
}

}  // namespace balcora::link
