#pragma once
// The HTTP seam of the back-office link. `Transporte` is what the requests
// need from HTTP: a form post, a GET and a one-file multipart post. The
// product uses `TransporteCurl`; the tests put a recorder in its place to
// see the exact bytes without a network.
//
// A transport object serves one thread at a time; every call opens and
// closes its own connection, so no state survives between requests.

#include <QByteArray>
#include <QList>
#include <QString>

namespace balcora::link {

struct RespostaHttp {
    bool chegou = false;  // a whole HTTP answer arrived, whatever its status
    long status = 0;      // HTTP status of the last answer (after redirects)
    QByteArray corpo;
    QByteArray tipo;  // the answer's Content-Type
    QString erro;  // why nothing usable arrived (for diagnosis)

    bool ok() const { return chegou && status >= 200 && status < 300; }
};

class Transporte {
  public:
    // Further request header lines, "Name: value".
    using Cabecalhos = QList<QByteArray>;

    virtual ~Transporte() = default;
    // POST of `corpo` as application/x-www-form-urlencoded.
    virtual RespostaHttp postaformulario(const QString& url, const QByteArray& corpo,
                                         const Cabecalhos& extras) = 0;
    RespostaHttp postaformulario(const QString& url, const QByteArray& corpo) {
        return postaformulario(url, corpo, {});
    }
    // GET.
    virtual RespostaHttp busca(const QString& url, const Cabecalhos& extras) = 0;
    RespostaHttp busca(const QString& url) { return busca(url, {}); }
    // POST of one file as multipart/form-data in the field `campo`, with the
    // part's content type `tipo` and the file's own name.
    virtual RespostaHttp postaarquivo(const QString& url, const QString& campo, const QString& tipo,
                                      const QString& caminho) = 0;
};

// libcurl, plain HTTP (HTTPS where a URL asks for it). Every request carries
// the headers the back-office services have always received (Accept
// "text/html, */*", a browser user agent), follows up to five redirects
// (HTTP and HTTPS only), never goes through a proxy, and gives up when the
// connection does not open within the time limit or the peer stays silent
// for that long (checked once a second). Bodies above `limitecorpo` bytes
// are cut off and count as a failure.
class TransporteCurl : public Transporte {
  public:
    static constexpr int kTempoLimitePadraoMs = 5000;
    static constexpr qint64 kLimiteCorpoPadrao = 64 * 1024 * 1024;

    explicit TransporteCurl(int tempolimitems = kTempoLimitePadraoMs,
                            qint64 limitecorpo = kLimiteCorpoPadrao);

    using Transporte::busca;
    using Transporte::postaformulario;
    RespostaHttp postaformulario(const QString& url, const QByteArray& corpo,
                                 const Cabecalhos& extras) override;
    RespostaHttp busca(const QString& url, const Cabecalhos& extras) override;
    RespostaHttp postaarquivo(const QString& url, const QString& campo, const QString& tipo,
                              const QString& caminho) override;

  private:
    int tempolimitems_;
    qint64 limitecorpo_;
};

}  // namespace balcora::link
