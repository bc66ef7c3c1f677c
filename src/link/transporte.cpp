#include "link/transporte.h"

#include <curl/curl.h>

#include <chrono>
#include <memory>
#include <mutex>

namespace balcora::link {

namespace {

// The headers the services have always seen from the terminal.
constexpr char kAceita[] = "Accept: text/html, */*";
constexpr char kTipoFormulario[] = "Content-Type: application/x-www-form-urlencoded";
constexpr char kAgente[] =
    "Mozilla/5.0 (Windows NT 6.1; WOW64; rv:12.0) Gecko/20100101 Firefox/12.0";

void iniciacurl() {
    static std::once_flag uma;
    std::call_once(uma, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Coleta {
    QByteArray corpo;
    qint64 limite = 0;
    bool estourou = false;
    // Silence: the last moment a byte went either way.
    std::chrono::milliseconds silenciomaximo{0};
    std::chrono::steady_clock::time_point ultimo = std::chrono::steady_clock::now();
    curl_off_t recebidos = 0, enviados = 0;
    bool esgotou = false;
};

// libcurl calls this at least once a second while a transfer lasts.
int progresso(void* contexto, curl_off_t, curl_off_t recebidos, curl_off_t, curl_off_t enviados) {
    auto* c = static_cast<Coleta*>(contexto);
    const auto agora = std::chrono::steady_clock::now();
    if (recebidos != c->recebidos || enviados != c->enviados) {
        c->recebidos = recebidos;
        c->enviados = enviados;
        c->ultimo = agora;
        return 0;
    }
    if (agora - c->ultimo < c->silenciomaximo) return 0;
    c->esgotou = true;
    return 1;  // aborts the transfer
}

size_t recebe(char* dados, size_t tamanho, size_t n, void* contexto) {
    auto* c = static_cast<Coleta*>(contexto);
    const size_t total = tamanho * n;
    if (c->corpo.size() + qint64(total) > c->limite) {
        c->estourou = true;
        return 0;  // aborts the transfer
    }
    c->corpo.append(dados, qsizetype(total));
    return total;
}

struct LiberaCurl {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct LiberaLista {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
struct LiberaMime {
    void operator()(curl_mime* m) const { curl_mime_free(m); }
};

// One request from set-up to clean-up.
class Pedido {
  public:
    Pedido(const QString& url, int tempolimitems, qint64 limitecorpo) {
        iniciacurl();
        coleta_.limite = limitecorpo;
        url_ = url.toUtf8();
        curl_ = std::unique_ptr<CURL, LiberaCurl>(curl_easy_init());
        if (!curl_) return;
        CURL* c = curl_.get();
        erro_[0] = '\0';
        curl_easy_setopt(c, CURLOPT_URL, url_.constData());
        curl_easy_setopt(c, CURLOPT_ERRORBUFFER, erro_);
        curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
        curl_easy_setopt(c, CURLOPT_PROXY, "");
        curl_easy_setopt(c, CURLOPT_USERAGENT, kAgente);
        curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(tempolimitems));
        // A peer silent for the time limit is given up (checked about once
        // a second): the connection's own rate limits would count the
        // request's upload as activity for several seconds more.
        coleta_.silenciomaximo = std::chrono::milliseconds(tempolimitems);
        curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &progresso);
        curl_easy_setopt(c, CURLOPT_XFERINFODATA, &coleta_);
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &recebe);
        curl_easy_setopt(c, CURLOPT_WRITEDATA, &coleta_);
        cabecalho(kAceita);
        cabecalho("Expect:");  // no "100-continue" round trip before a body
    }

    CURL* curl() const { return curl_.get(); }
    void cabecalho(const char* linha) {
        cabecalhos_.reset(curl_slist_append(cabecalhos_.release(), linha));
    }

    RespostaHttp executa() {
        RespostaHttp r;
        if (!curl_) {
            r.erro = QStringLiteral("libcurl não iniciou");
            return r;
        }
        curl_easy_setopt(curl_.get(), CURLOPT_HTTPHEADER, cabecalhos_.get());
        const CURLcode codigo = curl_easy_perform(curl_.get());
        curl_easy_getinfo(curl_.get(), CURLINFO_RESPONSE_CODE, &r.status);
        if (codigo != CURLE_OK) {
            r.erro = coleta_.estourou  ? QStringLiteral("resposta acima do limite")
                     : coleta_.esgotou ? QStringLiteral("tempo esgotado sem resposta")
                     : erro_[0]        ? QString::fromUtf8(erro_)
                                       : QString::fromUtf8(curl_easy_strerror(codigo));
            return r;
        }
        r.chegou = true;
        r.corpo = std::move(coleta_.corpo);
        const char* tipo = nullptr;
        if (curl_easy_getinfo(curl_.get(), CURLINFO_CONTENT_TYPE, &tipo) == CURLE_OK && tipo)
            r.tipo = QByteArray(tipo);
        return r;
    }

  private:
    QByteArray url_;
    Coleta coleta_;
    char erro_[CURL_ERROR_SIZE];
    std::unique_ptr<CURL, LiberaCurl> curl_;
    std::unique_ptr<curl_slist, LiberaLista> cabecalhos_;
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
        curl_easy_setopt(p.curl(), CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(corpo.size()));
    }
    return p.executa();
}

RespostaHttp TransporteCurl::busca(const QString& url, const Cabecalhos& extras) {
    Pedido p(url, tempolimitems_, limitecorpo_);
    if (p.curl()) {
        curl_easy_setopt(p.curl(), CURLOPT_HTTPGET, 1L);
        for (const QByteArray& c : extras) p.cabecalho(c.constData());
    }
    return p.executa();
}

RespostaHttp TransporteCurl::postaarquivo(const QString& url, const QString& campo,
                                          const QString& tipo, const QString& caminho) {
    Pedido p(url, tempolimitems_, limitecorpo_);
    std::unique_ptr<curl_mime, LiberaMime> mime;
    if (p.curl()) {
        mime.reset(curl_mime_init(p.curl()));
        curl_mimepart* parte = curl_mime_addpart(mime.get());
        curl_mime_name(parte, campo.toUtf8().constData());
        if (curl_mime_filedata(parte, caminho.toLocal8Bit().constData()) != CURLE_OK) {
            RespostaHttp r;
            r.erro = QStringLiteral("arquivo ilegível: ") + caminho;
            return r;
        }
        curl_mime_type(parte, tipo.toUtf8().constData());
        curl_easy_setopt(p.curl(), CURLOPT_MIMEPOST, mime.get());
    }
    return p.executa();
}

}  // namespace balcora::link
