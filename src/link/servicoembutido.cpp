#include "link/servicoembutido.h"

#include <httplib.h>
#include <sys/socket.h>

#include <QFile>
#include <QLoggingCategory>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>

#include "link/protocolo.h"

Q_LOGGING_CATEGORY(lcEmbutido, "balcora.link.embutido")

namespace balcora::link {

namespace {

constexpr int kEsperaParadaMs = 2000;
constexpr size_t kLimiteCorpo = 64 * 1024;

// Only SO_REUSEADDR: the library's default sets SO_REUSEPORT on Linux, which
// would let another process of the same user share the port and take the
// file service's call.
void opcoessocket(socket_t s) {
    int sim = 1;
    setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &sim, sizeof sim);
}

QString enderecoremoto(const std::string& a) {
    QString e = QString::fromStdString(a);
    if (e.startsWith(QLatin1String("::ffff:"))) e = e.mid(7);  // IPv4 seen through IPv6
    return e;
}

}  // namespace

struct ServicoArquivosEmbutido::Estado {
    httplib::Server servidor;
    std::thread linha;
    std::future<void> fim;
    mutable std::mutex m;
    QString arquivo;
    QString permitido;
    std::string tipo;
    bool entregue = false;

    void atende(const httplib::Request& req, httplib::Response& res) {
        res.status = 200;  // everything but the one expected request: an empty answer
        const size_t q = req.target.find('?');
        QString texto =
            q == std::string::npos
                ? QString()
                : decodificaformulario(QByteArray::fromStdString(req.target.substr(q + 1)));
        if (req.get_header_value("Content-Type").find("application/x-www-form-urlencoded") == 0)
            texto += decodificaformulario(QByteArray::fromStdString(req.body));
        const QString de = enderecoremoto(req.remote_addr);
        if (!temmarcadores(texto)) {
            qCInfo(lcEmbutido) << "pedido sem marcadores de" << de;
            return;
        }
        // A peer that writes the path with Windows separators means the same file.
        const QString pedido = valorxml(texto, QStringLiteral("arquivo")).replace(u'\\', u'/');
        const QString tpreq = valorxml(texto, QStringLiteral("tpreq"));
        std::lock_guard trava(m);
        if (entregue || arquivo.isEmpty() || tpreq != QLatin1String("DOWNLOAD") ||
            de != permitido || pedido != arquivo) {
            qCInfo(lcEmbutido) << "pedido recusado de" << de << tpreq;
            return;
        }
        QFile f(arquivo);
        if (!f.open(QIODevice::ReadOnly)) return;
        res.set_content(f.readAll().toStdString(), tipo);
        entregue = true;
    }
};

ServicoArquivosEmbutido::ServicoArquivosEmbutido(int porta, QString endereco)
    : portapedida_(porta), endereco_(std::move(endereco)) {}

ServicoArquivosEmbutido::~ServicoArquivosEmbutido() { para(); }

bool ServicoArquivosEmbutido::inicia(const QString& arquivo, const QString& enderecopermitido,
                                     const QByteArray& tipo) {
    if (estado_) return false;
    entregue_ = false;
    auto e = std::make_shared<Estado>();
    e->arquivo = arquivo;
    e->permitido = enderecopermitido;
    e->tipo = tipo.isEmpty() ? std::string("application/octet-stream") : tipo.toStdString();
    httplib::Server& s = e->servidor;
    s.set_socket_options(&opcoessocket);
    s.set_keep_alive_max_count(1);
    s.set_read_timeout(5, 0);
    s.set_write_timeout(5, 0);
    s.set_payload_max_length(kLimiteCorpo);
    s.new_task_queue = [] { return new httplib::ThreadPool(2); };
    Estado* bruto = e.get();  // the server lives inside the state it calls back
    s.Get(".*", [bruto](const httplib::Request& q, httplib::Response& r) { bruto->atende(q, r); });
    s.Post(".*", [bruto](const httplib::Request& q, httplib::Response& r) { bruto->atende(q, r); });

    const std::string host = endereco_.toStdString();
    if (portapedida_ == 0) {
        porta_ = s.bind_to_any_port(host);
        if (porta_ <= 0) return false;
    } else {
        if (!s.bind_to_port(host, portapedida_)) return false;
        porta_ = portapedida_;
    }
    std::promise<void> terminou;
    e->fim = terminou.get_future();
    // The thread owns the state too, so a connection still open after
    // `para` gave up waiting finishes against live objects.
    e->linha = std::thread([e, t = std::move(terminou)]() mutable {
        e->servidor.listen_after_bind();
        t.set_value();
    });
    // `stop` only takes effect once the accept loop runs.
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!s.is_running() &&
           e->fim.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready &&
           std::chrono::steady_clock::now() < limite) {
    }
    estado_ = e;
    return true;
}

void ServicoArquivosEmbutido::para() {
    if (!estado_) return;
    std::shared_ptr<Estado> e = std::move(estado_);
    e->servidor.stop();
    {
        std::lock_guard trava(e->m);
        e->arquivo.clear();  // a connection still open can no longer be served
        entregue_ = e->entregue;
    }
    if (e->fim.wait_for(std::chrono::milliseconds(kEsperaParadaMs)) == std::future_status::ready) {
        e->linha.join();
    } else {
        qCWarning(lcEmbutido) << "conexão ainda aberta ao parar o serviço embutido";
        e->linha.detach();
    }
}

bool ServicoArquivosEmbutido::ativo() const { return estado_ && estado_->servidor.is_running(); }

bool ServicoArquivosEmbutido::entregue() const {
    if (!estado_) return entregue_;
    std::lock_guard trava(estado_->m);
    return estado_->entregue;
}

int ServicoArquivosEmbutido::porta() const { return porta_; }

}  // namespace balcora::link
