#include "link/transporte.h"

#include <curl/curl.h>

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
};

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
        // A peer that sends nothing for the time limit is given up; libcurl
        // checks the rate once a second, so the limit is taken in seconds.
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, long((tempolimitems + 999) / 1000));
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
            r.erro = coleta_.estourou ? QStringLiteral("resposta acima do limite")
                     : erro_[0]   ? QString::fromUtf8(erro_)
                                  : QString::fromUtf8(curl_easy_strerror(codigo));
            return r;
        }
        r.chegou = true;
        r.corpo = std::move(coleta_.corpo);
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

RespostaHttp TransporteCurl::postaformulario(const QString& url, const QByteArray& corpo) {
    Pedido p(url, tempolimitems_, limitecorpo_);
    if (p.curl()) {
        p.cabecalho(kTipoFormulario);
        curl_easy_setopt(p.curl(), CURLOPT_POST, 1L);
        curl_easy_setopt(p.curl(), CURLOPT_POSTFIELDS, corpo.constData());
        curl_easy_setopt(p.curl(), CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(corpo.size()));
    }
    return p.executa();
}

RespostaHttp TransporteCurl::busca(const QString& url) {
    Pedido p(url, tempolimitems_, limitecorpo_);
    if (p.curl()) curl_easy_setopt(p.curl(), CURLOPT_HTTPGET, 1L);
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
