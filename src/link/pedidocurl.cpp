/*
 * Runs one HTTP request through a libcurl easy handle. The handle is either new or reused and
 * reset; prepara then points libcurl at the URL, the error buffer and the reply collector coleta_.
 * The caller adds header lines and may set a stall limit; executa attaches the header list and
 * performs the transfer. status and erro then report the outcome. libcurl keeps the addresses of
 * coleta_ and erro_, and the callbacks write into them while executa runs.
 */
#include "link/pedidocurl.h"

#include <limits>
#include <mutex>

namespace balcora::link {

namespace {

void iniciacurl() {
    static std::once_flag uma;
    // curl_global_init must run once per process; call_once guards that even when several threads
    // build requests.
    std::call_once(uma, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// libcurl calls this at least once a second while a transfer lasts.
int progresso(void* contexto, curl_off_t, curl_off_t recebidos, curl_off_t, curl_off_t enviados) {
    // Any change in either byte count restarts the silence clock. Only when neither count has
    // moved for silenciomaximo does the function return nonzero, which makes libcurl abort.
    // esgotou then tells a stall apart from other failures.
    auto* c = static_cast<PedidoCurl::Coleta*>(contexto);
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
    auto* c = static_cast<PedidoCurl::Coleta*>(contexto);
    const size_t total = tamanho * n;
    // The limit is checked before anything is appended. With limite 1000, 900 bytes held and a
    // 200-byte chunk, nothing is added, and returning 0 makes libcurl end with a write error that
    // estourou explains.
    if (c->corpo.size() + qint64(total) > c->limite) {
        c->estourou = true;
        return 0;  // aborts the transfer
    }
    c->corpo.append(dados, qsizetype(total));
    return total;
}

}  // namespace

PedidoCurl::PedidoCurl(const QByteArray& url) : url_(url) {
    iniciacurl();
    curl_.reset(curl_easy_init());
    prepara();
}

PedidoCurl::PedidoCurl(const QByteArray& url, CURL* reaproveitado)
    : url_(url), curl_(reaproveitado, LiberaCurl{false}) {
    iniciacurl();
    // The reset clears the options left by the previous request. libcurl keeps the handle's open
    // connections and caches, so a reused handle can skip a new connection.
    if (curl_) curl_easy_reset(curl_.get());
    prepara();
}

void PedidoCurl::prepara() {
    // prepara resets the size limit to the maximum, so a limit has to be set after construction.
    coleta_.limite = std::numeric_limits<qint64>::max();
    erro_[0] = '\0';
    if (!curl_) return;
    CURL* c = curl_.get();
    curl_easy_setopt(c, CURLOPT_URL, url_.constData());
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, erro_);
    // Stops libcurl from using signals, which would disturb other threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &recebe);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &coleta_);
    cabecalho("Expect:");  // no "100-continue" round trip before a body
}

void PedidoCurl::cabecalho(const char* linha) {
    // The list head can change with each append, so executa hands libcurl the current head only
    // just before the transfer.
    cabecalhos_.reset(curl_slist_append(cabecalhos_.release(), linha));
}

void PedidoCurl::limiteSilencio(std::chrono::milliseconds limite) {
    coleta_.silenciomaximo = limite;
    if (!curl_) return;
    // Progress callbacks are off by default; without this line progresso is never called.
    curl_easy_setopt(curl_.get(), CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl_.get(), CURLOPT_XFERINFOFUNCTION, &progresso);
    curl_easy_setopt(curl_.get(), CURLOPT_XFERINFODATA, &coleta_);
}

CURLcode PedidoCurl::executa() {
    if (!curl_) return CURLE_FAILED_INIT;
    curl_easy_setopt(curl_.get(), CURLOPT_HTTPHEADER, cabecalhos_.get());
    return curl_easy_perform(curl_.get());
}

long PedidoCurl::status() const {
    long http = 0;
    // Stays 0 when there is no handle or no response was received.
    if (curl_) curl_easy_getinfo(curl_.get(), CURLINFO_RESPONSE_CODE, &http);
    return http;
}

QString PedidoCurl::erro(CURLcode codigo) const {
    const QString detalhe = QString::fromUtf8(erro_).trimmed();
    // libcurl's detailed message is preferred. prepara clears the buffer, so a message left from
    // an earlier request on a reused handle is not shown.
    return detalhe.isEmpty() ? QString::fromUtf8(curl_easy_strerror(codigo)) : detalhe;
}

}  // namespace balcora::link
