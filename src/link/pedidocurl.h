#pragma once
// One HTTP request on libcurl from set-up to clean-up: the one place that
// owns an easy handle, its header list, its error buffer and the body that
// comes back. The back-office link (link/transporte) and the tax
// authority's channel (sefaz/transporte) set their own options on `curl()`
// and read the outcome here.
//
// Set on every request: the URL, no signals (safe on any thread), no
// "Expect: 100-continue" round trip before a body, the answer's body
// collected in memory (cut off above `limiteCorpo`, which then fails the
// transfer). Optional: a silence limit, checked about once a second, that
// gives up a peer from which no byte has come nor gone for that long.
//
// One object per request and thread; a kept handle serves one thread at a
// time.

#include <curl/curl.h>

#include <QByteArray>
#include <QString>
#include <chrono>
#include <memory>

namespace balcora::link {

// Frees a handle PedidoCurl made; one the caller keeps is only reset: it
// forgets the request's buffers and callbacks, which die with the object,
// and its connections stay open.
struct LiberaCurl {
    bool dono = true;
    void operator()(CURL* c) const {
        if (dono)
            curl_easy_cleanup(c);
        else
            curl_easy_reset(c);
    }
};

class PedidoCurl {
public:
    explicit PedidoCurl(const QByteArray& url);
    // On `reaproveitado`, a handle the caller keeps from one request to the
    // next (reset here, not freed): its open connections, TLS sessions and
    // name cache stay, so a request to the same server goes out on the
    // connection the last one left open.
    PedidoCurl(const QByteArray& url, CURL* reaproveitado);
    PedidoCurl(const PedidoCurl&) = delete;
    PedidoCurl& operator=(const PedidoCurl&) = delete;

    // Null when libcurl could not make a handle; nothing else works then.
    CURL* curl() const { return curl_.get(); }

    // One more request header line, "Name: value" ("Name:" removes a header).
    void cabecalho(const char* linha);
    // Bodies above `bytes` fail the transfer (estourou()).
    void limiteCorpo(qint64 bytes) { coleta_.limite = bytes; }
    // A transfer silent for `limite` fails (esgotou()).
    void limiteSilencio(std::chrono::milliseconds limite);

    // Sends the request with its header lines and waits for the outcome.
    CURLcode executa();

    long status() const;                 // HTTP status of the last answer
    QByteArray& corpo() { return coleta_.corpo; }
    bool estourou() const { return coleta_.estourou; }
    bool esgotou() const { return coleta_.esgotou; }
    // libcurl's own words for a failure: its error buffer, else the code's text.
    QString erro(CURLcode codigo) const;

    struct Coleta {
        QByteArray corpo;
        qint64 limite = 0;
        bool estourou = false;
        std::chrono::milliseconds silenciomaximo{0};
        std::chrono::steady_clock::time_point ultimo = std::chrono::steady_clock::now();
        curl_off_t recebidos = 0, enviados = 0;
        bool esgotou = false;
    };

private:
    void prepara();
    struct LiberaLista {
        void operator()(curl_slist* l) const { curl_slist_free_all(l); }
    };

    QByteArray url_;
    Coleta coleta_;
    char erro_[CURL_ERROR_SIZE];
    std::unique_ptr<CURL, LiberaCurl> curl_;
    std::unique_ptr<curl_slist, LiberaLista> cabecalhos_;
};

}  // namespace balcora::link
