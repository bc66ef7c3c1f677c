/*
 * A local HTTP server stands in for the central service. It records every GET and POST, decodes
 * the form fields from the query string or from a form-encoded body, and answers from the
 * participant and address tables that the test fills, unless trata has set a handler that takes
 * the request instead. The constructor starts the server thread and waits until it runs, and the
 * destructor stops and joins it. One mutex guards the tables, the handler, the code counter and
 * the recorded requests, because requests arrive on the server thread while the test reads and
 * changes them.
 */
#include "fakes/centralfalsa.h"

#include <QRegularExpression>
#include <chrono>

#include "link/protocolo.h"

namespace balcora::testes {

QString PedidoGravado::cabecalho(const char* nome) const {
    const auto i = cabecalhos.find(nome);
    return i == cabecalhos.end() ? QString() : QString::fromStdString(i->second);
}

CentralFalsa::CentralFalsa(QString constante) : constante_(std::move(constante)) {
    const auto tudo = [this](const httplib::Request& q, httplib::Response& r) { atende(q, r); };
    servidor_.Get(".*", tudo);
    servidor_.Post(".*", tudo);
    // Binds to any free loopback port; url() builds addresses from it.
    porta_ = servidor_.bind_to_any_port("127.0.0.1");
    // Listens on a thread of its own. The loop that follows blocks until the server runs, so the
    // first request a test sends is not refused.
    linha_ = std::thread([this] { servidor_.listen_after_bind(); });
    while (!servidor_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

CentralFalsa::~CentralFalsa() {
    // Stop comes first: while the server keeps listening, the thread never ends and join would
    // block.
    servidor_.stop();
    linha_.join();
}

QString CentralFalsa::url(const QString& caminho) const {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(porta_).arg(caminho);
}

void CentralFalsa::participante(const QString& cnpj, const QString& elementos) {
    std::lock_guard t(m_);
    participantes_[cnpj] = elementos;
}

void CentralFalsa::endereco(const QString& cep, const QString& elementos) {
    std::lock_guard t(m_);
    enderecos_[cep] = elementos;
}

void CentralFalsa::trata(Tratador t) {
    std::lock_guard trava(m_);
    tratador_ = std::move(t);
}

std::vector<PedidoGravado> CentralFalsa::pedidos() const {
    std::lock_guard t(m_);
    return pedidos_;
}

void CentralFalsa::atende(const httplib::Request& req, httplib::Response& res) {
    PedidoGravado p;
    p.metodo = QString::fromStdString(req.method);
    p.alvo = QString::fromStdString(req.target);
    p.cabecalhos = req.headers;
    p.corpo = QByteArray::fromStdString(req.body);
    p.partes = req.files;
    const size_t q = req.target.find('?');
    if (req.method == "GET" && q != std::string::npos)
        p.texto = link::decodificaformulario(QByteArray::fromStdString(req.target.substr(q + 1)));
    else if (req.get_header_value("Content-Type") == "application/x-www-form-urlencoded")
        p.texto = link::decodificaformulario(p.corpo);
    // The handler is copied under the lock and called after it is released, so a handler can call
    // participante or pedidos without locking the mutex a second time.
    Tratador t;
    {
        std::lock_guard trava(m_);
        pedidos_.push_back(p);
        t = tratador_;
    }
    // A custom handler replaces the built-in answer completely.
    if (t) return t(req, res);
    res.set_content(resposta(p.texto).toStdString(), "text/xml");
}

QString CentralFalsa::resposta(const QString& texto) {
    const auto v = [&texto](const char* e) {
        return link::valorxml(texto, QString::fromLatin1(e));
    };
    // The key is Base64-decoded and must be nine digits, five characters, then eight digits, with
    // the five in the middle equal to constante_. Any other key gets "CHAVE".
    const QString chave = QString::fromLatin1(QByteArray::fromBase64(v("chave").toLatin1()));
    static const QRegularExpression forma(QStringLiteral("^\\d{9}(.{5})\\d{8}$"));
    const auto m = forma.match(chave);
    if (!m.hasMatch() || m.captured(1) != constante_)
        return link::textoresposta(QStringLiteral("CHAVE"));

    // Held while the tables and the code counter are used.
    std::lock_guard t(m_);
    const QString tpreq = v("tpreq");
    if (tpreq == QLatin1String("PART") && participantes_.contains(v("cnpj")))
        return link::textoresposta(QStringLiteral("OK"), participantes_[v("cnpj")]);
    if (tpreq == QLatin1String("CEP") && enderecos_.contains(v("cep")))
        return link::textoresposta(QStringLiteral("OK"), enderecos_[v("cep")]);
    if (tpreq == QLatin1String("CADPART") && !v("cnpj").isEmpty())
        return link::textoresposta(QStringLiteral("OK"),
                                   QStringLiteral("<codigo>%1</codigo>").arg(proximocodigo_++));
    return link::textoresposta(QStringLiteral("NAOENCONTRADO"));
}

}  // namespace balcora::testes
