#include "sefaz/transporte.h"

#include <libxml/tree.h>
#include <openssl/ssl.h>

#include <QThread>
#include <algorithm>
#include <cstring>
#include <functional>

#include "fiscal/certificado.h"
#include "fiscal/xmlcomum.h"
#include "link/pedidocurl.h"

namespace balcora::sefaz {

namespace {

constexpr char kNsSoap12[] = "http://www.w3.org/2003/05/soap-envelope";

// A handshake the server refused shows up as a fatal TLS alert about the
// handshake or the certificates. With TLS 1.3 the client's certificate is
// judged after the client's side of the handshake is done, so that alert
// arrives while libcurl already believes the connection is up and has
// written the request; the server never took it all the same. The alerts
// read are noted by an OpenSSL info callback on the connection's context.
struct AlertasLidos {
    int recusa = 0;  // the description of a refusing alert, 0 when none
};

// What the connection's TLS context gets from this attempt: the shop's
// certificate and key, handed over as OpenSSL objects (so the private key
// is never written out, not even in memory), and where the alerts go.
struct Contexto {
    const fiscal::CertificadoLoja* certificado;
    AlertasLidos* lidos;
};

bool alertaDeRecusa(int descricao) {
    switch (descricao) {
    case SSL_AD_HANDSHAKE_FAILURE:
    case SSL_AD_BAD_CERTIFICATE:
    case SSL_AD_UNSUPPORTED_CERTIFICATE:
    case SSL_AD_CERTIFICATE_REVOKED:
    case SSL_AD_CERTIFICATE_EXPIRED:
    case SSL_AD_CERTIFICATE_UNKNOWN:
    case SSL_AD_UNKNOWN_CA:
    case SSL_AD_ACCESS_DENIED:
    case SSL_AD_PROTOCOL_VERSION:
    case SSL_AD_INSUFFICIENT_SECURITY:
    case SSL_AD_CERTIFICATE_REQUIRED:
        return true;
    default:
        return false;
    }
}

void aoEventoTls(const SSL* ssl, int onde, int valor) {
    if (!(onde & SSL_CB_READ_ALERT)) return;
    auto* lidos = static_cast<AlertasLidos*>(SSL_CTX_get_app_data(SSL_get_SSL_CTX(ssl)));
    const int descricao = valor & 0xff;
    if (lidos && (valor >> 8) == SSL3_AL_FATAL && alertaDeRecusa(descricao)) lidos->recusa = descricao;
}

CURLcode aoCriarContexto(CURL*, void* ctx, void* dados) {
    auto* tls = static_cast<SSL_CTX*>(ctx);
    const auto* c = static_cast<const Contexto*>(dados);
    if (SSL_CTX_use_certificate(tls, c->certificado->x509()) != 1 ||
        SSL_CTX_use_PrivateKey(tls, c->certificado->chave()) != 1 ||
        SSL_CTX_check_private_key(tls) != 1)
        return CURLE_SSL_CERTPROBLEM;
    SSL_CTX_set_app_data(tls, c->lidos);
    SSL_CTX_set_info_callback(tls, aoEventoTls);
    return CURLE_OK;
}

bool nuncaEnviada(CURLcode rc) {
    switch (rc) {
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CLIENTCERT:
        return true;
    default:
        return false;
    }
}

QString textoFalha(const QString& qual, const QString& detalhe) {
    return detalhe.isEmpty() ? qual : qual + QStringLiteral(": ") + detalhe;
}

}  // namespace

bool servicoRepetivel(Servico servico) {
    return servico == Servico::RetAutorizacao || servico == Servico::ConsultaProtocolo ||
           servico == Servico::StatusServico;
}

QByteArray tipoConteudo(const EnderecoServico& e) {
    return "application/soap+xml; charset=utf-8; action=\"" + e.acao().toUtf8() + '"';
}

QByteArray envelopeSoap(const EnderecoServico& e, const QByteArray& mensagem) {
    QByteArray m = mensagem.trimmed();
    if (m.startsWith("\xEF\xBB\xBF")) m.remove(0, 3);
    if (m.startsWith("<?xml")) {
        const qsizetype fim = m.indexOf("?>");
        if (fim >= 0) m = m.mid(fim + 2).trimmed();
    }
    return QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                      "<soap12:Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                      "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:soap12=\"") +
           kNsSoap12 + "\"><soap12:Body><nfeDadosMsg xmlns=\"" + e.espacoNomes().toUtf8() + "\">" +
           m + "</nfeDadosMsg></soap12:Body></soap12:Envelope>";
}

bool extraiResultado(const QByteArray& soap, QByteArray* conteudo, QString* erro) {
    // The answer's own declaration says its encoding.
    const fiscal::xml::Doc doc = fiscal::xml::le(soap, false, nullptr, nullptr);
    if (!doc) {
        *erro = QStringLiteral("A resposta não é XML");
        return false;
    }
    xmlNode* raiz = xmlDocGetRootElement(doc.get());
    xmlNode* resultado = fiscal::xml::procuraLocal(raiz, "nfeResultMsg");
    xmlNode* elemento = nullptr;
    if (resultado)
        for (xmlNode* n = resultado->children; n && !elemento; n = n->next)
            if (n->type == XML_ELEMENT_NODE) elemento = n;
    if (elemento) {
        *conteudo = fiscal::xml::isola(elemento);
        return true;
    }
    if (xmlNode* falha = fiscal::xml::procuraLocal(raiz, "Fault")) {
        xmlNode* motivo = fiscal::xml::procuraLocal(falha->children, "Reason");
        *erro = QStringLiteral("Falha SOAP: ") +
                fiscal::xml::texto(motivo ? motivo : falha).simplified();
    } else {
        *erro = QStringLiteral("A resposta não traz nfeResultMsg");
    }
    return false;
}

namespace {

// The request body handed to libcurl piece by piece. `repetivel` says
// whether libcurl may rewind it to send it again on a fresh connection.
struct Corpo {
    const QByteArray* dados = nullptr;
    qsizetype lido = 0;
    bool repetivel = false;
};

size_t leCorpo(char* destino, size_t tamanho, size_t n, void* contexto) {
    auto* c = static_cast<Corpo*>(contexto);
    const size_t resta = size_t(c->dados->size() - c->lido);
    const size_t k = std::min(resta, tamanho * n);
    std::memcpy(destino, c->dados->constData() + c->lido, k);
    c->lido += qsizetype(k);
    return k;
}

int rebobinaCorpo(void* contexto, curl_off_t posicao, int origem) {
    auto* c = static_cast<Corpo*>(contexto);
    if (!c->repetivel || origem != SEEK_SET || posicao < 0 || posicao > c->dados->size())
        return CURL_SEEKFUNC_CANTSEEK;
    c->lido = qsizetype(posicao);
    return CURL_SEEKFUNC_OK;
}

}  // namespace

struct TransporteSefaz::Conexao {
    AlertasLidos lidos;
    Contexto contexto{nullptr, &lidos};
    struct Libera {
        void operator()(CURL* c) const { curl_easy_cleanup(c); }
    };
    // Declared last: its connections, whose TLS contexts point at the
    // members above, close first.
    std::unique_ptr<CURL, Libera> curl;
};

TransporteSefaz::TransporteSefaz(ConfiguracaoTransporte c)
    : configuracao_(std::move(c)), conexao_(std::make_unique<Conexao>()) {
    if (configuracao_.tentativas < 1) configuracao_.tentativas = 1;
    espera_ = [](int ms) { QThread::msleep(static_cast<unsigned long>(ms)); };
    conexao_->contexto.certificado = configuracao_.certificado.get();
}

TransporteSefaz::~TransporteSefaz() = default;

Resposta TransporteSefaz::envia(Servico servico, const QByteArray& mensagem) {
    tentativasFeitas_ = 0;
    const EnderecoServico& endereco = configuracao_.enderecos.servico(servico);
    Resposta r;
    if (!configuracao_.certificado) {
        r.erro = QStringLiteral("Certificado digital não carregado");
        return r;
    }
    if (endereco.url.isEmpty()) {
        r.erro = QStringLiteral("Endereço do serviço %1 não configurado para %2")
                     .arg(nomeServico(servico), configuracao_.enderecos.uf);
        return r;
    }
    const QByteArray corpo = envelopeSoap(endereco, mensagem);
    for (int i = 1; i <= configuracao_.tentativas; ++i) {
        if (i > 1 && configuracao_.intervaloTentativasMs > 0)
            espera_(configuracao_.intervaloTentativasMs);
        tentativasFeitas_ = i;
        r = tentativa(servico, corpo);
        if (r.situacao == Resposta::Respondida) break;
        // After a failure the next attempt starts as a first one would: no
        // connection or TLS session of the failed one is taken up again.
        conexao_->curl.reset();
        if (r.situacao == Resposta::SemResposta && !servicoRepetivel(servico)) break;
    }
    if (!r.respondida() && tentativasFeitas_ > 1)
        r.erro += QStringLiteral(" (%1 tentativas)").arg(tentativasFeitas_);
    return r;
}

Resposta TransporteSefaz::tentativa(Servico servico, const QByteArray& corpo) {
    const EnderecoServico& endereco = configuracao_.enderecos.servico(servico);
    Resposta r;
    if (!conexao_->curl) conexao_->curl.reset(curl_easy_init());
    link::PedidoCurl pedido(endereco.url.toUtf8(), conexao_->curl.get());
    CURL* c = pedido.curl();
    if (!c) {
        r.erro = QStringLiteral("Falha ao iniciar a comunicação (libcurl)");
        return r;
    }
    const QByteArray tipo = "Content-Type: " + tipoConteudo(endereco);
    pedido.cabecalho(tipo.constData());
    const QByteArray autoridades = configuracao_.enderecos.autoridades.toLocal8Bit();

    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    Corpo leitura{&corpo, 0, servicoRepetivel(servico)};
    curl_easy_setopt(c, CURLOPT_READFUNCTION, leCorpo);
    curl_easy_setopt(c, CURLOPT_READDATA, &leitura);
    curl_easy_setopt(c, CURLOPT_SEEKFUNCTION, rebobinaCorpo);
    curl_easy_setopt(c, CURLOPT_SEEKDATA, &leitura);
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(corpo.size()));
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(configuracao_.timeOutMs));
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(configuracao_.timeOutMs));
    // TLS 1.2 is the floor whatever the workstation's setting says; newer
    // versions are agreed when both sides have them.
    curl_easy_setopt(c, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!autoridades.isEmpty()) curl_easy_setopt(c, CURLOPT_CAINFO, autoridades.constData());
    AlertasLidos& lidos = conexao_->lidos;
    lidos.recusa = 0;
    curl_easy_setopt(c, CURLOPT_SSL_CTX_FUNCTION, aoCriarContexto);
    curl_easy_setopt(c, CURLOPT_SSL_CTX_DATA, &conexao_->contexto);

    const CURLcode rc = pedido.executa();
    const long http = pedido.status();
    curl_off_t tls = 0;
    curl_easy_getinfo(c, CURLINFO_APPCONNECT_TIME_T, &tls);
    long enviados = 0;  // bytes of the request written, headers included
    curl_easy_getinfo(c, CURLINFO_REQUEST_SIZE, &enviados);
    // No new connection: the request went out on one already up (its
    // handshake, long done, shows no time).
    long novas = 0;
    curl_easy_getinfo(c, CURLINFO_NUM_CONNECTS, &novas);
    const bool conectada = tls > 0 || novas == 0;
    r.http = static_cast<int>(http);

    if (rc == CURLE_OK) {
        QString erro;
        if (extraiResultado(pedido.corpo(), &r.conteudo, &erro)) {
            r.situacao = Resposta::Respondida;
        } else {
            r.situacao = Resposta::SemResposta;
            r.erro = QStringLiteral("%1 (HTTP %2)").arg(erro).arg(http);
        }
        return r;
    }
    const QString texto = pedido.erro(rc);
    // Once libcurl has read the body it may have gone out, on this
    // connection or on one that died under it: only a refused handshake
    // still proves the authority got nothing.
    const bool corpoLido = leitura.lido > 0;
    if (lidos.recusa || (!corpoLido && (nuncaEnviada(rc) || !conectada || enviados == 0))) {
        r.situacao = Resposta::NaoEnviada;
        r.erro = textoFalha(QStringLiteral("Sem comunicação com a SEFAZ"),
                            lidos.recusa ? QStringLiteral("conexão recusada pelo servidor (%1)")
                                               .arg(QString::fromLatin1(SSL_alert_desc_string_long(
                                                   SSL3_AL_FATAL << 8 | lidos.recusa)))
                                         : texto);
    } else {
        r.situacao = Resposta::SemResposta;
        r.erro = textoFalha(rc == CURLE_OPERATION_TIMEDOUT
                                ? QStringLiteral("A SEFAZ não respondeu no tempo limite")
                                : QStringLiteral("Comunicação interrompida após o envio"),
                            texto);
    }
    return r;
}

}  // namespace balcora::sefaz
