#pragma once
// A stand-in for the maker's central service (PART, CADPART, CEP) on a free
// loopback port, answering from canned data, and a recording HTTP peer for
// the transport's own tests (headers, redirects, multipart posts).
//
// It checks the request token the way the real service does: Base64 of
// nine time digits, the agreed constant and eight date digits. A request
// with a wrong token gets status "CHAVE".
//
// Runs on its own threads from construction to destruction; every method
// may be called from the test's thread while requests are answered.

#include <httplib.h>

#include <QByteArray>
#include <QMap>
#include <QString>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace balcora::testes {

struct PedidoGravado {
    QString metodo;
    QString alvo;  // path and query as sent
    httplib::Headers cabecalhos;
    QByteArray corpo;  // as it came
    QString texto;     // the request text: form body or query, decoded
    httplib::MultipartFormDataMap partes;

    QString cabecalho(const char* nome) const;
};

class CentralFalsa {
  public:
    using Tratador = std::function<void(const httplib::Request&, httplib::Response&)>;

    explicit CentralFalsa(QString constante = QStringLiteral("BLC19"));
    ~CentralFalsa();

    int porta() const { return porta_; }
    QString url(const QString& caminho = QStringLiteral("/")) const;

    // Canned data: the reply elements after <status>OK</status>.
    void participante(const QString& cnpj, const QString& elementos);
    void endereco(const QString& cep, const QString& elementos);
    // Takes over every answer (redirects, errors, uploads).
    void trata(Tratador t);

    std::vector<PedidoGravado> pedidos() const;

  private:
    void atende(const httplib::Request& req, httplib::Response& res);
    QString resposta(const QString& texto);

    QString constante_;
    httplib::Server servidor_;
    std::thread linha_;
    int porta_ = 0;
    mutable std::mutex m_;
    QMap<QString, QString> participantes_;
    QMap<QString, QString> enderecos_;
    int proximocodigo_ = 1001;
    Tratador tratador_;
    std::vector<PedidoGravado> pedidos_;
};

}  // namespace balcora::testes
