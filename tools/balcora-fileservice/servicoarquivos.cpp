#include "servicoarquivos.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTemporaryFile>
#include <mutex>
#include <optional>

#include "link/assinatura.h"
#include "link/protocolo.h"
#include "link/transporte.h"

namespace balcora::fileservice {

namespace {

// Requests carry whole files (NFC-e XML, pictures): generous, but bounded.
constexpr qint64 kLimiteCorpo = 64 * 1024 * 1024;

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

qint64 agora() { return QDateTime::currentSecsSinceEpoch(); }

// A file descriptor that closes itself.
class Descritor {
  public:
    Descritor() = default;
    explicit Descritor(int fd) : fd_(fd) {}
    Descritor(Descritor&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
    Descritor& operator=(Descritor&& o) noexcept {
        if (this != &o) {
            if (fd_ >= 0) ::close(fd_);
            fd_ = std::exchange(o.fd_, -1);
        }
        return *this;
    }
    ~Descritor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int fd() const { return fd_; }
    int solta() { return std::exchange(fd_, -1); }
    bool valido() const { return fd_ >= 0; }

  private:
    int fd_ = -1;
};

// The form encoding undone piece by piece ("+" is a blank, "%XX" a byte);
// a "%" cut at the end of one piece waits for the next.
class Decodificador {
  public:
    QByteArray passa(QByteArrayView pedaco, bool fim) {
        QByteArray entrada = pendente_ + pedaco.toByteArray();
        pendente_.clear();
        QByteArray saida;
        saida.reserve(entrada.size());
        for (qsizetype i = 0; i < entrada.size(); ++i) {
            const char c = entrada[i];
            if (c == '+') {
                saida += ' ';
            } else if (c != '%') {
                saida += c;
            } else if (!fim && entrada.size() - i < 3) {
                pendente_ = entrada.mid(i);
                break;
            } else if (i + 2 < entrada.size() && hex(entrada[i + 1]) >= 0 &&
                       hex(entrada[i + 2]) >= 0) {
                saida += char(hex(entrada[i + 1]) * 16 + hex(entrada[i + 2]));
                i += 2;
            } else {
                saida += c;
            }
        }
        return saida;
    }

  private:
    static int hex(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }
    QByteArray pendente_;
};

// A request's text (the query and the body, decoded), in UTF-8. A body is
// decoded into a temporary file and mapped, so a large ENVIO costs no
// memory of its own.
class TextoPedido {
  public:
    bool monta(const PedidoHttp& p) {
        const qsizetype q = p.alvo.indexOf('?');
        const QByteArray consulta =
            q < 0 ? QByteArray() : Decodificador().passa(QByteArrayView(p.alvo).sliced(q + 1), true);
        if (p.tamanhocorpo == 0) {
            memoria_ = consulta;
            texto_ = memoria_;
            return true;
        }
        QFile corpo(p.arquivocorpo);
        arquivo_.setFileTemplate(QDir::tempPath() + QStringLiteral("/balcora-fileservice-XXXXXX"));
        if (!corpo.open(QIODevice::ReadOnly) || !arquivo_.open()) return false;
        if (arquivo_.write(consulta) != consulta.size()) return false;
        Decodificador d;
        QByteArray bloco;
        while (!(bloco = corpo.read(256 * 1024)).isEmpty()) {
            const QByteArray parte = d.passa(bloco, false);
            if (arquivo_.write(parte) != parte.size()) return false;
        }
        const QByteArray resto = d.passa({}, true);
        if (arquivo_.write(resto) != resto.size() || !arquivo_.flush()) return false;
        if (arquivo_.size() == 0) return true;
        uchar* mapa = arquivo_.map(0, arquivo_.size());
        if (!mapa) return false;
        texto_ = QByteArrayView(reinterpret_cast<const char*>(mapa), arquivo_.size());
        return true;
    }
    QByteArrayView texto() const { return texto_; }

  private:
    QByteArray memoria_;
    QTemporaryFile arquivo_;
    QByteArrayView texto_;
};

// The rule of link::valorxml on UTF-8 bytes.
QByteArrayView valorbytes(QByteArrayView texto, QByteArrayView elemento) {
    const QByteArray abre = '<' + elemento.toByteArray() + '>';
    const QByteArray fecha = "</" + elemento.toByteArray() + '>';
    const qsizetype i = texto.indexOf(abre);
    const qsizetype f = texto.indexOf(fecha);
    if (i < 0 || f < 0 || f < i + abre.size()) return {};
    return texto.sliced(i + abre.size(), f - i - abre.size());
}

QString valor(QByteArrayView texto, const char* elemento) {
    return QString::fromUtf8(valorbytes(texto, elemento));
}

bool temmarcadores(QByteArrayView t) {
    return t.contains("<qov>") && t.contains("</qov>") && t.contains("<req>") &&
           t.contains("</req>");
}

// What a request did, for the log and the reply.
struct Resultado {
    QString status = QStringLiteral("ERRO");
    QString motivo;      // for ERRO: sent as <msg> and logged
    QByteArray elementos;  // further reply elements, UTF-8
    bool ehdownload = false;
    Descritor arquivo;   // DOWNLOAD: the file itself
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

QByteArray respostaxml(const QString& status, const QByteArray& elementos) {
    return "<qov><resp><status>" + status.toUtf8() + "</status>" + elementos + "</resp></qov>";
}

}  // namespace

QString ServicoArquivos::problema(const ConfiguracaoServico& c) {
    if (!c.chave.trimmed().isEmpty() &&
        link::normalizachave(c.chave).size() < link::kTamanhoMinimoChave)
        return QStringLiteral("a chave da loja tem menos de %1 caracteres")
            .arg(link::kTamanhoMinimoChave);
    for (const QString& p : c.permitidos) {
        const bool rede = p.contains(u'/');
        if ((rede && QHostAddress::parseSubnet(p).second < 0) ||
            (!rede && QHostAddress(p).isNull()))
            return QStringLiteral("endereço permitido inválido: \"%1\"").arg(p);
    }
    return {};
}

struct ServicoArquivos::Interno {
    ConfiguracaoServico cfg;
    Registro registro;
    QString raiz;  // canonical served folder
    Descritor raizfd;
    std::unique_ptr<link::VerificadorAssinatura> verificador;
    QList<QPair<QHostAddress, int>> redes;
    std::unique_ptr<ServidorHttp> servidor;
    std::mutex mregistro;

    void registra(const QString& linha) {
        std::lock_guard t(mregistro);
        registro(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss ")) +
                 linha);
    }

    bool permitido(const QHostAddress& a) const {
        if (redes.isEmpty()) return true;
        for (const auto& [rede, prefixo] : redes)
            if (a.isInSubnet(rede, prefixo)) return true;
        return false;
    }

    // The parts of a request's `pasta` below the served folder; none when
    // it does not name the served folder or a folder below it.
    std::optional<QStringList> partesde(const QString& pasta) const {
        if (!link::pastavalida(pasta)) return std::nullopt;
        const QString nome = semseparadorfinal(cfg.nome);
        const QString p = semseparadorfinal(pasta);
        QString resto;
        if (p == nome) {
            resto.clear();
        } else if (p.startsWith(nome) &&
                   (p.at(nome.size()) == u'/' || p.at(nome.size()) == u'\\')) {
            resto = p.mid(nome.size() + 1);
        } else {
            return std::nullopt;
        }
        QStringList partes = resto.split(separadores(), Qt::SkipEmptyParts);
        partes.removeAll(QStringLiteral("."));
        return partes;
    }

    // The folder, opened one level at a time without following a link.
    Descritor abrepasta(const QStringList& partes, QString& motivo) const {
        Descritor atual(::fcntl(raizfd.fd(), F_DUPFD_CLOEXEC, 0));
        for (const QString& parte : partes) {
            const QByteArray n = QFile::encodeName(parte);
            Descritor proxima(
                ::openat(atual.fd(), n.constData(), O_DIRECTORY | O_NOFOLLOW | O_RDONLY | O_CLOEXEC));
            if (!proxima.valido()) {
                struct stat st;
                motivo = ::fstatat(atual.fd(), n.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                                 S_ISLNK(st.st_mode)
                             ? QStringLiteral("atalho recusado")
                             : QStringLiteral("pasta inexistente");
                return {};
            }
            atual = std::move(proxima);
        }
        return atual;
    }

    // The folder and file of a request, checked.
    bool alvode(QByteArrayView texto, Descritor& pasta, QString& arquivo, QString& motivo) const {
        const auto partes = partesde(valor(texto, "pasta"));
        if (!partes) {
            motivo = QStringLiteral("pasta fora da pasta de dados");
            return false;
        }
        arquivo = valor(texto, "arquivo");
        if (!link::arquivovalido(arquivo)) {
            motivo = QStringLiteral("nome de arquivo recusado");
            return false;
        }
        pasta = abrepasta(*partes, motivo);
        return pasta.valido();
    }

    // A regular file of the folder, for reading; never through a link.
    static Descritor abrearquivo(int pasta, const QString& nome, QString& motivo) {
        Descritor f(::openat(pasta, QFile::encodeName(nome).constData(),
                             O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat st;
        if (!f.valido()) {
            motivo = errno == ELOOP ? QStringLiteral("atalho recusado")
                                    : QStringLiteral("arquivo inexistente");
            return {};
        }
        if (::fstat(f.fd(), &st) != 0 || !S_ISREG(st.st_mode)) {
            motivo = QStringLiteral("arquivo inexistente");
            return {};
        }
        return f;
    }

    // Writes `bytes` beside the file and renames it over it. A link where
    // the file should be is refused, not replaced or followed.
    static bool grava(int pasta, const QString& nome, QByteArrayView bytes, QString& motivo) {
        const QByteArray n = QFile::encodeName(nome);
        struct stat st;
        bool existia = false;
        if (::fstatat(pasta, n.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
            if (S_ISLNK(st.st_mode)) {
                motivo = QStringLiteral("atalho recusado");
                return false;
            }
            if (!S_ISREG(st.st_mode)) {
                motivo = QStringLiteral("não é um arquivo");
                return false;
            }
            existia = true;
        } else if (errno != ENOENT) {
            motivo = QStringLiteral("falha ao gravar");
            return false;
        }
        quint32 sorteio[2];
        QRandomGenerator::system()->fillRange(sorteio);
        const QByteArray temp =
            ".balcora-" +
            QByteArray(reinterpret_cast<const char*>(sorteio), sizeof sorteio).toHex() + ".tmp";
        Descritor f(::openat(pasta, temp.constData(),
                             O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        motivo = QStringLiteral("falha ao gravar");
        if (!f.valido()) return false;
        const char* p = bytes.data();
        qsizetype falta = bytes.size();
        bool ok = true;
        while (ok && falta > 0) {
            const ssize_t k = ::write(f.fd(), p, size_t(std::min<qsizetype>(falta, 1 << 20)));
            if (k < 0 && errno == EINTR) continue;
            ok = k > 0;
            if (ok) {
                p += k;
                falta -= k;
            }
        }
        if (ok && existia) ::fchmod(f.fd(), st.st_mode & 07777);
        ok = ok && ::fsync(f.fd()) == 0;
        ok = ::close(f.solta()) == 0 && ok;
        ok = ok && ::renameat(pasta, temp.constData(), pasta, n.constData()) == 0;
        if (!ok) {
            ::unlinkat(pasta, temp.constData(), 0);
            return false;
        }
        motivo.clear();
        return true;
    }

    Resultado envio(QByteArrayView texto) {
        Descritor pasta;
        QString arquivo, motivo;
        if (!alvode(texto, pasta, arquivo, motivo)) return Resultado::erro(motivo);
        // The content runs to the last "</texto>", so a file that itself
        // holds that tag is stored whole.
        const QByteArrayView abre("<texto>");
        const qsizetype i = texto.indexOf(abre);
        const qsizetype f = texto.lastIndexOf(QByteArrayView("</texto>"));
        if (i < 0 || f < i + abre.size()) return Resultado::erro(QStringLiteral("sem texto"));
        const QByteArrayView conteudo = texto.sliced(i + abre.size(), f - i - abre.size());
        if (!grava(pasta.fd(), arquivo, conteudo, motivo)) return Resultado::erro(motivo);
        Resultado r = Resultado::ok();
        r.tamanho = conteudo.size();
        return r;
    }

    static QByteArray letudo(int fd) {
        QByteArray tudo;
        char bloco[65536];
        for (;;) {
            const ssize_t k = ::read(fd, bloco, sizeof bloco);
            if (k < 0 && errno == EINTR) continue;
            if (k <= 0) break;
            tudo.append(bloco, qsizetype(k));
        }
        return tudo;
    }

    Resultado rectxt(QByteArrayView texto) {
        Descritor pasta;
        QString arquivo, motivo;
        if (!alvode(texto, pasta, arquivo, motivo)) return Resultado::erro(motivo);
        Descritor f = abrearquivo(pasta.fd(), arquivo, motivo);
        if (!f.valido()) return Resultado::erro(motivo);
        QByteArray conteudo = letudo(f.fd());
        // Files written by the shop's older Windows programs are in Latin-1.
        QStringDecoder utf8(QStringDecoder::Utf8);
        (void)utf8.decode(conteudo);
        if (utf8.hasError()) conteudo = QString::fromLatin1(conteudo).toUtf8();
        Resultado r = Resultado::ok();
        r.elementos = "<texto>" + conteudo + "</texto>";
        r.tamanho = conteudo.size();
        return r;
    }

    Resultado download(QByteArrayView texto) {
        Descritor pasta;
        QString arquivo, motivo;
        Resultado r;
        r.ehdownload = true;
        if (alvode(texto, pasta, arquivo, motivo)) r.arquivo = abrearquivo(pasta.fd(), arquivo, motivo);
        if (!r.arquivo.valido()) {
            r.motivo = motivo;
            return r;
        }
        struct stat st;
        ::fstat(r.arquivo.fd(), &st);
        r.status = QStringLiteral("OK");
        r.tamanho = st.st_size;
        return r;
    }

    // The file comes from the asking terminal's embedded service, which
    // serves it once, and only to this service's address; only the file the
    // request announced is taken.
    Resultado upload(QByteArrayView texto, const QString& terminal, QByteArrayView envio) {
        Descritor pasta;
        QString arquivo, motivo;
        if (!alvode(texto, pasta, arquivo, motivo)) return Resultado::erro(motivo);
        const QString origem = valor(texto, "origem");
        if (origem.isEmpty() || !link::pastavalida(origem))
            return Resultado::erro(QStringLiteral("origem recusada"));
        const std::optional<link::AnuncioEnvio> anuncio =
            envio.isEmpty() ? std::nullopt : link::AnuncioEnvio::le(envio);
        if (!envio.isEmpty() && !anuncio)
            return Resultado::erro(QStringLiteral("anúncio do envio malformado"));
        if (verificador && !anuncio)
            return Resultado::erro(QStringLiteral("envio sem anúncio do arquivo"));
        if (anuncio && (anuncio->tamanho == 0 || anuncio->tamanho > kLimiteCorpo))
            return Resultado::erro(QStringLiteral("tamanho anunciado recusado"));
        const qsizetype barra = std::max(origem.lastIndexOf(u'/'), origem.lastIndexOf(u'\\'));
        const QString host = terminal.contains(u':') ? u'[' + terminal + u']' : terminal;
        const QString url = QStringLiteral("http://%1:%2/?").arg(host).arg(cfg.portaterminal) +
                            QString::fromLatin1(link::codificaformulario(link::textodownload(
                                origem.left(std::max<qsizetype>(barra, 0)), origem)));
        link::TransporteCurl transporte(cfg.tempolimitems,
                                        anuncio ? anuncio->tamanho : kLimiteCorpo);
        const link::RespostaHttp resposta = transporte.busca(url);
        if (!resposta.chegou || resposta.status != 200 || resposta.corpo.isEmpty())
            return Resultado::erro(QStringLiteral("o terminal não entregou o arquivo"));
        if (anuncio) {
            const QByteArray tipo = resposta.tipo.split(';').value(0).trimmed().toLower();
            if (resposta.corpo.size() != anuncio->tamanho || tipo != anuncio->tipo.toLower() ||
                link::resumohex(resposta.corpo) != anuncio->resumo)
                return Resultado::erro(
                    QStringLiteral("o terminal entregou um arquivo diferente do anunciado"));
        }
        if (!grava(pasta.fd(), arquivo, resposta.corpo, motivo)) return Resultado::erro(motivo);
        Resultado r = Resultado::ok();
        r.tamanho = resposta.corpo.size();
        return r;
    }

    Resultado trata(QByteArrayView texto, const QString& terminal, QByteArrayView anuncio) {
        if (!temmarcadores(texto)) return Resultado::erro(QStringLiteral("pedido sem marcadores"));
        const QByteArrayView tpreq = valorbytes(texto, "tpreq");
        if (tpreq == "ATIVO") return Resultado::ok();
        if (tpreq == "PATH") {
            QString motivo;
            const auto partes = partesde(valor(texto, "pasta"));
            if (!partes) return Resultado::erro(QStringLiteral("pasta fora da pasta de dados"));
            return abrepasta(*partes, motivo).valido() ? Resultado::ok()
                                                       : Resultado::erro(motivo);
        }
        if (tpreq == "ENVIO") return envio(texto);
        if (tpreq == "RECTXT") return rectxt(texto);
        if (tpreq == "DOWNLOAD") return download(texto);
        if (tpreq == "UPLOAD") return upload(texto, terminal, anuncio);
        return Resultado::erro(QStringLiteral("tpreq desconhecido"));
    }

    static void recusa(RespostaServidor& res, int status, const QString& motivo) {
        res.status = status;
        res.tipo = "text/xml; charset=UTF-8";
        res.corpo = respostaxml(QStringLiteral("ERRO"), "<msg>" + motivo.toUtf8() + "</msg>");
    }

    // Before the body: a request without a usable signature goes no further.
    bool porteiro(const PedidoHttp& p, RespostaServidor& res) {
        if (!verificador) return true;
        const auto r = verificador->previa(p.cabecalho(link::kCabecalhoAssinatura), agora());
        if (r == link::VerificadorAssinatura::Resultado::Valida) return true;
        const QString motivo = link::VerificadorAssinatura::descricao(r);
        registra(p.textoendereco() + QStringLiteral(" recusado (%1)").arg(motivo));
        recusa(res, 401, motivo);
        return false;
    }

    void responde(const PedidoHttp& p, RespostaServidor& res) {
        const QString terminal = p.textoendereco();
        const QByteArray envio = p.cabecalho(link::kCabecalhoEnvio);
        if (verificador) {
            const auto r =
                verificador->confere(p.cabecalho(link::kCabecalhoAssinatura), p.metodo, p.alvo,
                                     p.resumocorpo, envio, agora());
            if (r != link::VerificadorAssinatura::Resultado::Valida) {
                const QString motivo = link::VerificadorAssinatura::descricao(r);
                registra(terminal + QStringLiteral(" recusado (%1)").arg(motivo));
                recusa(res, 401, motivo);
                return;
            }
        }
        TextoPedido pedido;
        if (!pedido.monta(p)) {
            registra(terminal + QStringLiteral(" recusado (falha ao ler o pedido)"));
            recusa(res, 500, QStringLiteral("falha ao ler o pedido"));
            return;
        }
        const QByteArrayView texto = pedido.texto();
        Resultado r = trata(texto, terminal, envio);
        const QString tpreq = valor(texto, "tpreq");
        QString linha = QStringLiteral("%1 %2 pasta=\"%3\" arquivo=\"%4\"")
                            .arg(terminal, tpreq.isEmpty() ? QStringLiteral("-") : paralog(tpreq),
                                 paralog(valor(texto, "pasta")), paralog(valor(texto, "arquivo")));
        if (tpreq == QLatin1String("UPLOAD"))
            linha += QStringLiteral(" origem=\"%1\"").arg(paralog(valor(texto, "origem")));
        linha += u' ' + r.status;
        if (r.tamanho >= 0) linha += QStringLiteral(" %1 bytes").arg(r.tamanho);
        if (!r.motivo.isEmpty()) linha += QStringLiteral(" (%1)").arg(r.motivo);
        registra(linha);

        if (r.ehdownload) {
            // A DOWNLOAD answers with the file itself, or with nothing.
            if (r.status == QLatin1String("OK")) {
                res.status = 200;
                res.tipo = "application/octet-stream";
                res.tamanhoarquivo = r.tamanho;
                res.arquivo = r.arquivo.solta();
            } else {
                res.status = 404;
            }
            return;
        }
        QByteArray elementos = r.elementos;
        if (!r.motivo.isEmpty()) elementos += "<msg>" + r.motivo.toUtf8() + "</msg>";
        res.status = 200;
        res.tipo = "text/xml; charset=UTF-8";
        res.corpo = respostaxml(r.status, elementos);
    }
};

ServicoArquivos::ServicoArquivos(ConfiguracaoServico configuracao, Registro registro)
    : i_(std::make_unique<Interno>()) {
    Interno* in = i_.get();
    in->cfg = std::move(configuracao);
    in->registro = std::move(registro);
    in->raiz = QFileInfo(in->cfg.pastadados).canonicalFilePath();
    if (in->cfg.nome.isEmpty()) in->cfg.nome = QFileInfo(in->cfg.pastadados).absoluteFilePath();
    if (!in->raiz.isEmpty())
        in->raizfd = Descritor(::open(QFile::encodeName(in->raiz).constData(),
                                      O_DIRECTORY | O_RDONLY | O_CLOEXEC));
    const QByteArray chave = link::normalizachave(in->cfg.chave);
    if (!chave.isEmpty()) in->verificador = std::make_unique<link::VerificadorAssinatura>(chave);
    for (const QString& p : in->cfg.permitidos) {
        if (p.contains(u'/')) {
            const auto rede = QHostAddress::parseSubnet(p);
            if (rede.second >= 0) in->redes.append(rede);
        } else if (const QHostAddress a(p); !a.isNull()) {
            in->redes.append({a, a.protocol() == QAbstractSocket::IPv6Protocol ? 128 : 32});
        }
    }
    LimitesServidor limites = in->cfg.limites;
    limites.silenciems = in->cfg.tempolimitems;
    limites.corpo = std::min(limites.corpo, kLimiteCorpo);
    in->servidor = std::make_unique<ServidorHttp>(
        limites, [in](const QHostAddress& a) { return in->permitido(a); },
        [in](const PedidoHttp& p, RespostaServidor& r) { return in->porteiro(p, r); },
        [in](const PedidoHttp& p, RespostaServidor& r) { in->responde(p, r); },
        [in](const QString& linha) { in->registra(linha); });
}

ServicoArquivos::~ServicoArquivos() {
    para();
    i_->servidor.reset();  // waits for the connections still being served
}

int ServicoArquivos::inicia() {
    if (!i_->raizfd.valido() || !problema(i_->cfg).isEmpty()) return -1;
    return i_->servidor->inicia(i_->cfg.endereco, i_->cfg.porta);
}

void ServicoArquivos::executa() { i_->servidor->executa(); }

void ServicoArquivos::para() { i_->servidor->para(); }

}  // namespace balcora::fileservice
