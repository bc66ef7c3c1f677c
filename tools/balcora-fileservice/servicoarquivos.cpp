#include "servicoarquivos.h"

#include <httplib.h>
#include <sys/socket.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <mutex>

#include "data/arquivos.h"
#include "link/protocolo.h"
#include "link/transporte.h"

namespace balcora::fileservice {

namespace {

using link::valorxml;

// Requests carry whole files (NFC-e XML, pictures): generous, but bounded.
constexpr size_t kLimiteCorpo = 64 * 1024 * 1024;

const QRegularExpression& separadores() {
    static const QRegularExpression r(QStringLiteral("[/\\\\]"));
    return r;
}

// A request's value as logged: one line, bounded.
QString paralog(const QString& t) {
    QString r = t.left(300);
    for (QChar& c : r)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) c = u'?';
    return r;
}

QString semseparadorfinal(QString t) {
    while (t.size() > 1 && (t.endsWith(u'/') || t.endsWith(u'\\'))) t.chop(1);
    return t;
}

// Only SO_REUSEADDR: no other process may share the port (SO_REUSEPORT).
void opcoessocket(socket_t s) {
    int sim = 1;
    setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &sim, sizeof sim);
}

// What a request did, for the log and the reply.
struct Resultado {
    QString status = QStringLiteral("ERRO");
    QString motivo;      // for ERRO: sent as <msg> and logged
    QString elementos;   // further reply elements
    QByteArray arquivo;  // DOWNLOAD: the file itself
    bool ehdownload = false;
    qint64 tamanho = -1;  // bytes written or read, for the log

    static Resultado erro(const QString& m) {
        Resultado r;
        r.motivo = m;
        return r;
    }
    static Resultado ok() {
        Resultado r;
        r.status = QStringLiteral("OK");
        return r;
    }
};

}  // namespace

struct ServicoArquivos::Interno {
    ConfiguracaoServico cfg;
    Registro registro;
    QString raiz;  // canonical served folder
    httplib::Server servidor;
    std::mutex mregistro;

    void registra(const QString& linha) {
        std::lock_guard t(mregistro);
        registro(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss ")) +
                 linha);
    }

    // `caminho` (existing, or whose folder exists) lies inside the served
    // folder once links are followed.
    bool dentro(const QString& caminho) const {
        QFileInfo fi(caminho);
        QString real =
            fi.exists() ? fi.canonicalFilePath() : QFileInfo(fi.path()).canonicalFilePath();
        return !real.isEmpty() && (real == raiz || real.startsWith(raiz + u'/'));
    }

    QString mapeia(const QString& pasta) const {
        if (!link::pastavalida(pasta)) return {};
        const QString nome = semseparadorfinal(cfg.nome);
        const QString p = semseparadorfinal(pasta);
        QString resto;
        if (p == nome) {
            resto.clear();
        } else if (p.startsWith(nome) &&
                   (p.at(nome.size()) == u'/' || p.at(nome.size()) == u'\\')) {
            resto = p.mid(nome.size() + 1);
        } else {
            return {};
        }
        QStringList partes = resto.split(separadores(), Qt::SkipEmptyParts);
        partes.removeAll(QStringLiteral("."));
        const QString caminho = partes.isEmpty() ? raiz : raiz + u'/' + partes.join(u'/');
        return dentro(caminho) ? caminho : QString();
    }

    // The folder and file of a request, checked: empty file path when refused.
    QString arquivode(const QString& texto, QString& motivo) const {
        const QString pasta = valorxml(texto, QStringLiteral("pasta"));
        const QString arquivo = valorxml(texto, QStringLiteral("arquivo"));
        const QString local = mapeia(pasta);
        if (local.isEmpty()) {
            motivo = QStringLiteral("pasta fora da pasta de dados");
            return {};
        }
        if (!QFileInfo(local).isDir()) {
            motivo = QStringLiteral("pasta inexistente");
            return {};
        }
        if (!link::arquivovalido(arquivo)) {
            motivo = QStringLiteral("nome de arquivo recusado");
            return {};
        }
        const QString caminho = local + u'/' + arquivo;
        if (!dentro(caminho)) {
            motivo = QStringLiteral("arquivo fora da pasta de dados");
            return {};
        }
        return caminho;
    }

    Resultado envio(const QString& texto) {
        QString motivo;
        const QString destino = arquivode(texto, motivo);
        if (destino.isEmpty()) return Resultado::erro(motivo);
        // The content runs to the last "</texto>", so a file that itself
        // holds that tag is stored whole.
        const QString abre = QStringLiteral("<texto>");
        const qsizetype i = texto.indexOf(abre);
        const qsizetype f = texto.lastIndexOf(QStringLiteral("</texto>"));
        if (i < 0 || f < i + abre.size()) return Resultado::erro(QStringLiteral("sem texto"));
        const QString conteudo = texto.mid(i + abre.size(), f - i - abre.size());
        if (!data::gravatexto(conteudo, destino))
            return Resultado::erro(QStringLiteral("falha ao gravar"));
        Resultado r = Resultado::ok();
        r.tamanho = conteudo.toUtf8().size();
        return r;
    }

    Resultado rectxt(const QString& texto) {
        QString motivo;
        const QString origem = arquivode(texto, motivo);
        if (origem.isEmpty()) return Resultado::erro(motivo);
        if (!QFileInfo(origem).isFile())
            return Resultado::erro(QStringLiteral("arquivo inexistente"));
        const QString conteudo = data::letexto(origem);
        Resultado r = Resultado::ok();
        r.elementos = QStringLiteral("<texto>") + conteudo + QStringLiteral("</texto>");
        r.tamanho = conteudo.toUtf8().size();
        return r;
    }

    Resultado download(const QString& texto) {
        QString motivo;
        const QString origem = arquivode(texto, motivo);
        Resultado r = Resultado::erro(motivo);
        r.ehdownload = true;
        if (origem.isEmpty()) return r;
        QFile f(origem);
        if (!QFileInfo(origem).isFile() || !f.open(QIODevice::ReadOnly)) {
            r.motivo = QStringLiteral("arquivo inexistente");
            return r;
        }
        r.status = QStringLiteral("OK");
        r.arquivo = f.readAll();
        r.tamanho = r.arquivo.size();
        return r;
    }

    // The file comes from the asking terminal's embedded service, which
    // serves it once, and only to this service's address.
    Resultado upload(const QString& texto, const QString& terminal) {
        QString motivo;
        const QString destino = arquivode(texto, motivo);
        if (destino.isEmpty()) return Resultado::erro(motivo);
        const QString origem = valorxml(texto, QStringLiteral("origem"));
        if (origem.isEmpty() || !link::pastavalida(origem))
            return Resultado::erro(QStringLiteral("origem recusada"));
        const qsizetype barra = std::max(origem.lastIndexOf(u'/'), origem.lastIndexOf(u'\\'));
        const QString host = terminal.contains(u':') ? u'[' + terminal + u']' : terminal;
        const QString url = QStringLiteral("http://%1:%2/?").arg(host).arg(cfg.portaterminal) +
                            QString::fromLatin1(link::codificaformulario(link::textodownload(
                                origem.left(std::max<qsizetype>(barra, 0)), origem)));
        link::TransporteCurl transporte(cfg.tempolimitems, qint64(kLimiteCorpo));
        const link::RespostaHttp resposta = transporte.busca(url);
        if (!resposta.chegou || resposta.status != 200 || resposta.corpo.isEmpty())
            return Resultado::erro(QStringLiteral("o terminal não entregou o arquivo"));
        if (!data::gravabytes(resposta.corpo, destino))
            return Resultado::erro(QStringLiteral("falha ao gravar"));
        Resultado r = Resultado::ok();
        r.tamanho = resposta.corpo.size();
        return r;
    }

    Resultado trata(const QString& texto, const QString& terminal) {
        if (!link::temmarcadores(texto))
            return Resultado::erro(QStringLiteral("pedido sem marcadores"));
        const QString tpreq = valorxml(texto, QStringLiteral("tpreq"));
        if (tpreq == QLatin1String("ATIVO")) return Resultado::ok();
        if (tpreq == QLatin1String("PATH")) {
            const QString local = mapeia(valorxml(texto, QStringLiteral("pasta")));
            return !local.isEmpty() && QFileInfo(local).isDir()
                       ? Resultado::ok()
                       : Resultado::erro(QStringLiteral("pasta inexistente"));
        }
        if (tpreq == QLatin1String("ENVIO")) return envio(texto);
        if (tpreq == QLatin1String("RECTXT")) return rectxt(texto);
        if (tpreq == QLatin1String("DOWNLOAD")) return download(texto);
        if (tpreq == QLatin1String("UPLOAD")) return upload(texto, terminal);
        return Resultado::erro(QStringLiteral("tpreq desconhecido"));
    }

    void responde(const httplib::Request& req, httplib::Response& res, const QString& texto) {
        QString terminal = QString::fromStdString(req.remote_addr);
        if (terminal.startsWith(QLatin1String("::ffff:"))) terminal = terminal.mid(7);
        const Resultado r = trata(texto, terminal);
        const QString tpreq = valorxml(texto, QStringLiteral("tpreq"));
        QString linha = QStringLiteral("%1 %2 pasta=\"%3\" arquivo=\"%4\"")
                            .arg(terminal, tpreq.isEmpty() ? QStringLiteral("-") : paralog(tpreq),
                                 paralog(valorxml(texto, QStringLiteral("pasta"))),
                                 paralog(valorxml(texto, QStringLiteral("arquivo"))));
        if (tpreq == QLatin1String("UPLOAD"))
            linha += QStringLiteral(" origem=\"%1\"")
                         .arg(paralog(valorxml(texto, QStringLiteral("origem"))));
        linha += u' ' + r.status;
        if (r.tamanho >= 0) linha += QStringLiteral(" %1 bytes").arg(r.tamanho);
        if (!r.motivo.isEmpty()) linha += QStringLiteral(" (%1)").arg(r.motivo);
        registra(linha);

        if (r.ehdownload) {
            // A DOWNLOAD answers with the file itself, or with nothing.
            if (r.status == QLatin1String("OK")) {
                res.status = 200;
                res.set_content(r.arquivo.toStdString(), "application/octet-stream");
            } else {
                res.status = 404;
            }
            return;
        }
        QString elementos = r.elementos;
        if (!r.motivo.isEmpty())
            elementos += QStringLiteral("<msg>") + r.motivo + QStringLiteral("</msg>");
        res.status = 200;
        res.set_content(link::textoresposta(r.status, elementos).toUtf8().toStdString(),
                        "text/xml; charset=UTF-8");
    }

    QString consulta(const httplib::Request& req) const {
        const size_t q = req.target.find('?');
        if (q == std::string::npos) return {};
        return link::decodificaformulario(QByteArray::fromStdString(req.target.substr(q + 1)));
    }
};

ServicoArquivos::ServicoArquivos(ConfiguracaoServico configuracao, Registro registro)
    : i_(std::make_unique<Interno>()) {
    i_->cfg = std::move(configuracao);
    i_->registro = std::move(registro);
    i_->raiz = QFileInfo(i_->cfg.pastadados).canonicalFilePath();
    if (i_->cfg.nome.isEmpty()) i_->cfg.nome = QFileInfo(i_->cfg.pastadados).absoluteFilePath();

    httplib::Server& s = i_->servidor;
    const time_t segundos = std::max(1, (i_->cfg.tempolimitems + 999) / 1000);
    s.set_socket_options(&opcoessocket);
    s.set_read_timeout(segundos, 0);
    s.set_write_timeout(segundos, 0);
    s.set_payload_max_length(kLimiteCorpo);
    Interno* in = i_.get();
    s.Get(".*", [in](const httplib::Request& req, httplib::Response& res) {
        in->responde(req, res, in->consulta(req));
    });
    // Read through the content reader: the library's own form reading stops
    // at 8 KiB, far below an NFC-e file.
    s.Post(".*", [in](const httplib::Request& req, httplib::Response& res,
                      const httplib::ContentReader& leitor) {
        QByteArray corpo;
        bool excedeu = false;
        leitor([&](const char* dados, size_t n) {
            if (size_t(corpo.size()) + n > kLimiteCorpo) {
                excedeu = true;
                return false;
            }
            corpo.append(dados, qsizetype(n));
            return true;
        });
        if (excedeu) {
            res.status = 413;
            return;
        }
        in->responde(req, res, in->consulta(req) + link::decodificaformulario(corpo));
    });
}

ServicoArquivos::~ServicoArquivos() { para(); }

int ServicoArquivos::inicia() {
    if (i_->raiz.isEmpty()) return -1;
    const std::string host = i_->cfg.endereco.toStdString();
    if (i_->cfg.porta == 0) {
        const int p = i_->servidor.bind_to_any_port(host);
        return p > 0 ? p : -1;
    }
    return i_->servidor.bind_to_port(host, i_->cfg.porta) ? i_->cfg.porta : -1;
}

void ServicoArquivos::executa() { i_->servidor.listen_after_bind(); }

void ServicoArquivos::para() { i_->servidor.stop(); }

QString ServicoArquivos::mapeia(const QString& pasta) const { return i_->mapeia(pasta); }

}  // namespace balcora::fileservice
