/*
 * Simulates the NF-e web services over mutual TLS for tests. It can generate a certificate
 * authority, a server leaf and client PKCS#12 bundles. Each POST to /ws/<name> has its SOAP 1.2
 * envelope checked, and the inner message goes to Impl::processa. Impl's handler for each service
 * checks schema, environment, signature and CNPJ, then applies any queued or per-key scenario,
 * under one mutex that also guards the stored notes, cancellations, disabled ranges and receipts.
 * The route then records counts and the last message and answer, and checks the answer against its
 * own schema. It then answers, stays silent or cuts the connection. Call inicia before use; para,
 * which the destructor also calls, stops the server, and inicia can start it again.
 */
#include "sefazfalsa.h"

#include <httplib.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>
#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/rand.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <atomic>
#include <thread>

#include "fiscal/assinatura.h"
#include "fiscal/chave.h"
#include "fiscal/esquemas.h"
#include "sefaz/enderecos.h"
#include "fiscal/xmlcomum.h"

namespace sefazfalsa {

using balcora::sefaz::kServicos;
using balcora::sefaz::nomeServico;

// ===========================================================================
// Certificates
namespace {

// Owns one EVP_PKEY and frees it on scope exit, so the generators below release every key they
// read or create on each return path.
struct Chave {
    EVP_PKEY* p = nullptr;
    ~Chave() { EVP_PKEY_free(p); }
};
// Owns one X509 and frees it on scope exit, the same way Chave does for keys.
struct Cert {
    X509* p = nullptr;
    ~Cert() { X509_free(p); }
};

// Writes into a memory BIO and copies the bytes out before BIO_free, because the pointer from
// BIO_get_mem_data belongs to the BIO and dies with it.
QByteArray pemCert(X509* x) {
    BIO* b = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(b, x);
    char* dados = nullptr;
    const long n = BIO_get_mem_data(b, &dados);
    QByteArray r(dados, static_cast<int>(n));
    BIO_free(b);
    return r;
}
QByteArray pemChave(EVP_PKEY* k) {
    BIO* b = BIO_new(BIO_s_mem());
    // Null cipher and null password: the key comes out as unencrypted PEM.
    PEM_write_bio_PrivateKey(b, k, nullptr, nullptr, 0, nullptr, nullptr);
    char* dados = nullptr;
    const long n = BIO_get_mem_data(b, &dados);
    QByteArray r(dados, static_cast<int>(n));
    BIO_free(b);
    return r;
}
// Returns an owned X509, or null when the PEM does not parse; the caller must free it.
X509* leCert(const QByteArray& pem) {
    BIO* b = BIO_new_mem_buf(pem.constData(), static_cast<int>(pem.size()));
    X509* x = PEM_read_bio_X509(b, nullptr, nullptr, nullptr);
    BIO_free(b);
    return x;
}
// Returns an owned private key, or null when the PEM does not parse; the caller must free it.
EVP_PKEY* leChave(const QByteArray& pem) {
    BIO* b = BIO_new_mem_buf(pem.constData(), static_cast<int>(pem.size()));
    EVP_PKEY* k = PEM_read_bio_PrivateKey(b, nullptr, nullptr, nullptr);
    BIO_free(b);
    return k;
}

// Builds one v3 extension from an OpenSSL config string. The context names the issuer so that
// "keyid" and "hash" can be computed. When the string is rejected, the extension is left out
// without any error.
void extensao(X509* x, X509* emissor, int nid, const char* valor) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, emissor, x, nullptr, nullptr, 0);
    X509_EXTENSION* e = X509V3_EXT_conf_nid(nullptr, &ctx, nid, valor);
    if (e) {
        X509_add_ext(x, e, -1);
        X509_EXTENSION_free(e);
    }
}

// A certificate for `chave` named `cn`, signed by `emissor` (itself when null).
X509* certificado(EVP_PKEY* chave, const QString& cn, X509* emissor, EVP_PKEY* chaveEmissor,
                  bool autoridade, const char* san) {
    X509* x = X509_new();
    // Version numbers are zero based, so 2 makes an X.509 v3 certificate, which the extensions
    // below require.
    X509_set_version(x, 2);
    unsigned char serie[8];
    RAND_bytes(serie, sizeof serie);
    // Clearing the top bit of the first byte keeps the DER serial number positive.
    serie[0] &= 0x7f;
    BIGNUM* bn = BN_bin2bn(serie, sizeof serie, nullptr);
    BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(x));
    BN_free(bn);
    // Valid from one hour in the past, which tolerates small clock differences, to 30 days ahead.
    X509_gmtime_adj(X509_getm_notBefore(x), -3600);
    X509_gmtime_adj(X509_getm_notAfter(x), 30L * 24 * 3600);
    X509_set_pubkey(x, chave);
    X509_NAME* nome = X509_get_subject_name(x);
    X509_NAME_add_entry_by_txt(nome, "C", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>("BR"),
                               -1, -1, 0);
    X509_NAME_add_entry_by_txt(nome, "O", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>("Balcora Testes"), -1, -1, 0);
    const QByteArray cn8 = cn.toUtf8();
    X509_NAME_add_entry_by_txt(nome, "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>(cn8.constData()), -1, -1, 0);
    // With no issuer the certificate is self-signed: its issuer name is its own subject.
    X509_set_issuer_name(x, emissor ? X509_get_subject_name(emissor) : nome);
    // The extension context's issuer is the signer. The authority key identifier "keyid" is read
    // from this certificate's subject key identifier, which only authority certificates get here.
    X509* quem = emissor ? emissor : x;
    if (autoridade) {
        extensao(x, quem, NID_basic_constraints, "critical,CA:TRUE");
        extensao(x, quem, NID_key_usage, "critical,keyCertSign,cRLSign");
        extensao(x, quem, NID_subject_key_identifier, "hash");
    } else {
        extensao(x, quem, NID_basic_constraints, "CA:FALSE");
        extensao(x, quem, NID_key_usage, "critical,digitalSignature,nonRepudiation,keyEncipherment");
        // A leaf with a subject alternative name is treated as a server and gets serverAuth.
        // Without one it is a client certificate and gets clientAuth and emailProtection.
        extensao(x, quem, NID_ext_key_usage, san ? "serverAuth" : "clientAuth,emailProtection");
        extensao(x, quem, NID_authority_key_identifier, "keyid");
        if (san) extensao(x, quem, NID_subject_alt_name, san);
    }
    // Signs with the issuer's key, or with its own key when self-signed.
    X509_sign(x, chaveEmissor ? chaveEmissor : chave, EVP_sha256());
    return x;
}

}  // namespace

// Creates a fresh RSA-2048 self-signed authority and returns its certificate and key as PEM.
Par novaAutoridade(const QString& nome) {
    Chave k{EVP_RSA_gen(2048)};
    Cert c{certificado(k.p, nome, nullptr, nullptr, true, nullptr)};
    return {pemCert(c.p), pemChave(k.p)};
}

Par folhaServidor(const Par& ac) {
    Cert emissor{leCert(ac.certificadoPem)};
    Chave chaveEmissor{leChave(ac.chavePem)};
    Chave k{EVP_RSA_gen(2048)};
    Cert c{certificado(k.p, QStringLiteral("localhost"), emissor.p, chaveEmissor.p, false,
                       "IP:127.0.0.1,DNS:localhost")};
    return {pemCert(c.p), pemChave(k.p)};
}

// Issues a client certificate with CN "titular:cnpj" and packs it with its key into DER PKCS#12.
// cnpjDoCertificado later reads the text after the last colon, so "Loja:12345678000190" yields
// "12345678000190". Returns an empty array when creating or encoding the bundle fails.
QByteArray pfxCliente(const Par& ac, const QString& titular, const QString& cnpj,
                      const QByteArray& senha) {
    Cert emissor{leCert(ac.certificadoPem)};
    Chave chaveEmissor{leChave(ac.chavePem)};
    Chave k{EVP_RSA_gen(2048)};
    Cert c{certificado(k.p, titular + u':' + cnpj, emissor.p, chaveEmissor.p, false, nullptr)};
    // Friendly name "balcora". The zero arguments select the library's default algorithms and
    // iteration counts, and no extra CA certificates are included.
    PKCS12* p12 = PKCS12_create(senha.constData(), "balcora", k.p, c.p, nullptr, 0, 0, 0, 0, 0);
    QByteArray der;
    if (p12) {
        unsigned char* buf = nullptr;
        const int n = i2d_PKCS12(p12, &buf);
        if (n > 0) der = QByteArray(reinterpret_cast<char*>(buf), n);
        OPENSSL_free(buf);
        PKCS12_free(p12);
    }
    return der;
}

// ===========================================================================
// XML helpers
namespace {

// Default namespace written on every answer root.
constexpr char kNsNFe[] = "http://www.portalfiscal.inf.br/nfe";
constexpr char kVerAplic[] = "SEFAZFALSA_1.0";

// Owns a parsed document. p is null when the input is not well-formed XML. NONET blocks network
// fetches, and the other two flags stop libxml from printing diagnostics.
struct Doc {
    xmlDoc* p = nullptr;
    explicit Doc(const QByteArray& xml)
        : p(xmlReadMemory(xml.constData(), static_cast<int>(xml.size()), nullptr, nullptr,
                          XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING)) {}
    ~Doc() { xmlFreeDoc(p); }
    Doc(const Doc&) = delete;
};

// Evaluates an XPath expression. A relative expression (leading '.') with no context node runs
// from the root element; an absolute one runs on the whole document. The result is empty for a
// null document or when evaluation yields no node set.
QList<xmlNode*> nos(xmlDoc* doc, xmlNode* contexto, const QString& expr) {
    QList<xmlNode*> r;
    if (!doc) return r;
    if (!contexto && expr.startsWith(u'.')) contexto = xmlDocGetRootElement(doc);
    xmlXPathContext* ctx = xmlXPathNewContext(doc);
    const QByteArray e = expr.toUtf8();
    xmlXPathObject* o = contexto ? xmlXPathNodeEval(contexto, BAD_CAST e.constData(), ctx)
                                 : xmlXPathEvalExpression(BAD_CAST e.constData(), ctx);
    if (o && o->nodesetval)
        for (int i = 0; i < o->nodesetval->nodeNr; ++i) r << o->nodesetval->nodeTab[i];
    xmlXPathFreeObject(o);
    xmlXPathFreeContext(ctx);
    return r;
}

// Text of the node and all its descendants, trimmed; empty for a null node.
QString conteudo(xmlNode* n) {
    if (!n) return {};
    xmlChar* t = xmlNodeGetContent(n);
    QString s = QString::fromUtf8(reinterpret_cast<const char*>(t));
    xmlFree(t);
    return s.trimmed();
}

// The text of the first element named `nome` (any namespace) at or under `contexto`.
QString valor(xmlDoc* doc, xmlNode* contexto, const char* nome) {
    const QList<xmlNode*> l = nos(doc, contexto,
                                  QStringLiteral(".//*[local-name()='%1']").arg(QLatin1String(nome)));
    return l.isEmpty() ? QString() : conteudo(l.first());
}
// An absent attribute gives an empty string.
QString atributo(xmlNode* n, const char* nome) {
    xmlChar* v = xmlGetProp(n, BAD_CAST nome);
    const QString s = QString::fromUtf8(reinterpret_cast<const char*>(v));
    xmlFree(v);
    return s;
}

QByteArray serializa(xmlNode* no) { return balcora::fiscal::xml::isola(no); }

// '&' is replaced first, so the entities added by the later replacements are not escaped again.
QString esc(QString t) {
    return t.replace(u'&', QLatin1String("&amp;"))
        .replace(u'<', QLatin1String("&lt;"))
        .replace(u'>', QLatin1String("&gt;"))
        .replace(u'"', QLatin1String("&quot;"));
}

// Brasília time, as the answers give it.
QString agora(QDateTime* quando = nullptr) {
    // A fixed three-hour offset from UTC, with no daylight saving. For example, 15:00:00 UTC
    // prints as 12:00:00-03:00. When quando is given, it receives the same instant in UTC.
    const QDateTime utc = QDateTime::currentDateTimeUtc();
    if (quando) *quando = utc;
    return utc.addSecs(-3 * 3600).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) +
           QStringLiteral("-03:00");
}

// Reason texts for the codes this simulator produces. Any other code, for example a forced 999,
// gets "Rejeição: código 999 simulado".
QString textoPadrao(int cStat) {
    static const QHash<int, const char*> t = {
        {100, "Autorizado o uso da NF-e"},
        {101, "Cancelamento de NF-e homologado"},
        {102, "Inutilização de número homologado"},
        {103, "Lote recebido com sucesso"},
        {104, "Lote processado"},
        {105, "Lote em processamento"},
        {106, "Lote não localizado"},
        {107, "Serviço em Operação"},
        {108, "Serviço Paralisado Momentaneamente (curto prazo)"},
        {109, "Serviço Paralisado sem Previsão"},
        {110, "Uso Denegado"},
        {128, "Lote de Evento Processado"},
        {135, "Evento registrado e vinculado a NF-e"},
        {150, "Autorizado o uso da NF-e, autorização fora de prazo"},
        {204, "Rejeição: Duplicidade de NF-e"},
        {206, "Rejeição: NF-e já está inutilizada na Base de dados da SEFAZ"},
        {213, "Rejeição: CNPJ-Base do Emitente difere do CNPJ-Base do Certificado Digital"},
        {215, "Rejeição: Falha no schema XML"},
        {217, "Rejeição: NF-e não consta na base de dados da SEFAZ"},
        {222, "Rejeição: Protocolo de Autorização de Uso difere do cadastrado"},
        {236, "Rejeição: Chave de Acesso com dígito verificador inválido"},
        {241, "Rejeição: Um número da faixa já foi utilizado"},
        {252, "Rejeição: Ambiente informado diverge do Ambiente de recebimento"},
        {253, "Rejeição: Digito Verificador da chave de acesso composta inválida"},
        {256, "Rejeição: Uma NF-e da faixa já está inutilizada na Base de dados da SEFAZ"},
        {297, "Rejeição: Assinatura difere do calculado"},
        {494, "Rejeição: Chave de Acesso inexistente"},
        {501, "Rejeição: Prazo de cancelamento superior ao previsto na Legislação"},
        {539, "Rejeição: Duplicidade de NF-e com diferença na Chave de Acesso"},
        {563, "Rejeição: Já existe pedido de Inutilização com a mesma faixa de inutilização"},
        {573, "Rejeição: Duplicidade de Evento"},
    };
    const char* s = t.value(cStat, nullptr);
    return s ? QString::fromUtf8(s) : QStringLiteral("Rejeição: código %1 simulado").arg(cStat);
}

// First eight digits of a CNPJ. Emitter and certificate match when these agree, so 12345678000190
// and 12345678000271 count as the same.
QString cnpjBase(const QString& cnpj) { return cnpj.left(8); }

}  // namespace

// ===========================================================================
struct SefazFalsa::Impl {
    // Options given to the constructor; read by every handler and by the TLS setup.
    Opcoes op;
    // Authority that signed the server certificate, and the server's own pair. When the caller
    // supplies the server pair, only the authority's certificate field is set, and it holds the
    // server's own certificate.
    Par autoridadeServidor, servidor;
    QByteArray autoridadesClientesPem;

    // Created by inicia and reset by para; its presence is what ativa reports.
    std::unique_ptr<httplib::SSLServer> srv;
    std::thread fio;
    int porta = 0;

    // Completed TLS handshakes. It is atomic because the handshake callback increments it on
    // server threads without taking the mutex.
    std::atomic<int> conexoes{0};
    // Guards every field from here down. It is mutable so that the const getters can lock it.
    mutable std::mutex m;
    // Wakes Silencio handlers early when para sets parando.
    std::condition_variable acorda;
    bool parando = false;
    // Scenarios in arrival order. Each is used up by the first matching request, unless its sempre
    // flag keeps it in place.
    std::deque<Cenario> fila;
    // Scenarios keyed by access key. They are checked before the queue and never used up.
    QHash<QString, Cenario> regras;
    // Indexed by the Servico value cast to int: request counts and the last message and answer per
    // service.
    QHash<int, int> contagem;
    QHash<int, QByteArray> ultimaMsg, ultimaResp;
    QMap<QString, NotaAutorizada> autorizadas;
    QMap<QString, NotaCancelada> canceladas;
    QHash<QString, QByteArray> procEventos;  // chave -> procEventoNFe
    QList<FaixaInutilizada> inutilizadas;
    // Filled by asynchronous authorization and read by retAutorizacao. Entries are never removed,
    // so a receipt can be queried again with the same result.
    QHash<QString, QList<QByteArray>> recibos;  // nRec -> protNFe
    // One counter shared by protocol and receipt numbers, so no two of them repeat within one
    // simulator.
    qint64 sequencia = 0;
    int pedidosGuardados = 0;
    // Answers that failed their own response schema; the request still got its answer.
    QStringList erros;

    // ----- per request
    struct Pedido {
        // State for one request. The handler fills cenario so that the HTTP route can apply
        // Silencio or Reset after the answer is built.
        Servico servico;
        QByteArray mensagem;
        QString cnpjCertificado;
        std::optional<Cenario> cenario;
    };

    // Must run with the lock held, because it increments sequencia. Format: tpAmb, cUF in two
    // digits, the year's last two digits, then sequencia in ten digits. With a one-digit tpAmb
    // this gives 15 digits; sequence 7 ends in 0000000007.
    QString novoProtocolo(int cUF) {
        return QStringLiteral("%1%2%3%4")
            .arg(op.tpAmb)
            .arg(cUF, 2, 10, QLatin1Char('0'))
            .arg(QDate::currentDate().year() % 100, 2, 10, QLatin1Char('0'))
            .arg(++sequencia, 10, 10, QLatin1Char('0'));
    }

    // Returns the first folder that holds the schema file. Otherwise it returns the first folder,
    // or an empty string when none is configured, so the validator reports the failure against
    // that path.
    QString arquivoEsquema(const QString& nome) const {
        for (const QString& p : op.pastasEsquemas)
            if (QFileInfo::exists(p + u'/' + nome)) return p;
        return op.pastasEsquemas.value(0);
    }
    // An empty result means the XML is valid. Otherwise the first schema error is returned, or
    // "inválido" when none is given.
    QString validaXsd(const QByteArray& xml, const QString& nome) const {
        const auto r = balcora::fiscal::validaEsquemaArquivo(xml, arquivoEsquema(nome), nome);
        return r.valido ? QString() : r.erros.value(0, QStringLiteral("inválido"));
    }

    // The scenario for this request (lock held): a key rule first, then the queue.
    std::optional<Cenario> cenarioPara(Servico s, const QStringList& chaves) {
        for (const QString& c : chaves)
            if (regras.contains(c)) return regras.value(c);
        for (auto it = fila.begin(); it != fila.end(); ++it) {
            if (it->servico && *it->servico != s) continue;
            Cenario c = *it;
            if (!c.sempre) fila.erase(it);
            return c;
        }
        return std::nullopt;
    }
    // Only Codigo scenarios force a cStat. Silencio and Reset return nullopt, so the answer is
    // still computed normally.
    static std::optional<int> codigoForcado(const std::optional<Cenario>& c) {
        if (c && c->tipo == Cenario::Codigo) return c->cStat;
        return std::nullopt;
    }

    QByteArray processa(Pedido& p);
    QByteArray autorizacao(Pedido& p);
    QByteArray retAutorizacao(Pedido& p);
    QByteArray consulta(Pedido& p);
    QByteArray status(Pedido& p);
    QByteArray inutilizacao(Pedido& p);
    QByteArray evento(Pedido& p);

    // The opening the NF-e answers share: root, environment, application,
    // `antes` (retConsReciNFe's nRec), status, reason, state, reception time.
    QByteArray abertura(const char* raiz, const QString& antes, int cStat, const QString& motivo,
                        int cUF) const {
        // The root element is left open: callers append their own elements and the closing tag. A
        // cUF of 10 or less, including 0 when the request had none, is written as 43.
        return QStringLiteral("<%1 xmlns=\"%2\" versao=\"4.00\"><tpAmb>%3</tpAmb><verAplic>%4</verAplic>"
                              "%5<cStat>%6</cStat><xMotivo>%7</xMotivo><cUF>%8</cUF><dhRecbto>%9"
                              "</dhRecbto>")
            .arg(QLatin1String(raiz), QLatin1String(kNsNFe))
            .arg(op.tpAmb)
            .arg(QLatin1String(kVerAplic), antes)
            .arg(cStat)
            .arg(esc(motivo))
            .arg(cUF > 10 ? cUF : 43, 2, 10, QLatin1Char('0'))
            .arg(agora())
            .toUtf8();
    }
    // The schema, the environment and a forced code, in that order; 0 when none applies.
    int comum(const QString& xsd, xmlDoc* doc, const std::optional<Cenario>& c) const {
        // The order is schema failure (215), then wrong environment (252), then the forced code.
        // xsd holds the schema error text, and any non-empty value counts as a failure.
        if (!xsd.isEmpty()) return 215;
        if (valor(doc, nullptr, "tpAmb").toInt() != op.tpAmb) return 252;
        return codigoForcado(c).value_or(0);
    }
    // The standard reason, with the schema's complaint for 215.
    static QString motivoPara(int cStat, const QString& xsd) {
        // Schema complaints are cut to 200 characters after the standard 215 text.
        return cStat == 215 && !xsd.isEmpty() ? textoPadrao(215) + QStringLiteral(": ") + xsd.left(200)
                                              : textoPadrao(cStat);
    }

    QByteArray protNFe(const QString& chave, int cStat, const QString& xMotivo, const QString& nProt,
                       const QString& digVal, const QString& dh) const {
        // The Id attribute and nProt appear only when a protocol was issued; rejections carry
        // neither.
        QString s = QStringLiteral("<protNFe versao=\"4.00\"><infProt%1><tpAmb>%2</tpAmb><verAplic>%3"
                                   "</verAplic><chNFe>%4</chNFe><dhRecbto>%5</dhRecbto>")
                        .arg(nProt.isEmpty() ? QString() : QStringLiteral(" Id=\"ID%1\"").arg(nProt))
                        .arg(op.tpAmb)
                        .arg(QLatin1String(kVerAplic), chave, dh);
        if (!nProt.isEmpty()) s += QStringLiteral("<nProt>%1</nProt>").arg(nProt);
        if (!digVal.isEmpty()) s += QStringLiteral("<digVal>%1</digVal>").arg(digVal);
        s += QStringLiteral("<cStat>%1</cStat><xMotivo>%2</xMotivo></infProt></protNFe>")
                 .arg(cStat)
                 .arg(esc(xMotivo));
        return s.toUtf8();
    }
};

// ---------------------------------------------------------------------------
QByteArray SefazFalsa::Impl::processa(Pedido& p) {
    // Runs on a server thread. Each handler takes the lock itself, after its own parsing and
    // schema check.
    switch (p.servico) {
    case Servico::Autorizacao: return autorizacao(p);
    case Servico::RetAutorizacao: return retAutorizacao(p);
    case Servico::ConsultaProtocolo: return consulta(p);
    case Servico::StatusServico: return status(p);
    case Servico::Inutilizacao: return inutilizacao(p);
    case Servico::RecepcaoEvento: return evento(p);
    }
    return {};
}

// Keys come from each infNFe Id after its first three characters. cUF comes from the first note
// that has one. A schema failure answers 215 before the lock is taken, so no scenario is used up
// by a malformed batch.
QByteArray SefazFalsa::Impl::autorizacao(Pedido& p) {
    Doc doc(p.mensagem);
    const QString dh = agora();
    QList<xmlNode*> notas = nos(doc.p, nullptr, QStringLiteral("//*[local-name()='NFe']"));
    int cUF = 0;
    QStringList chaves;
    for (xmlNode* n : notas) {
        const QString id = atributo(nos(doc.p, n, QStringLiteral(".//*[local-name()='infNFe']")).value(0),
                                    "Id");
        chaves << id.mid(3);
        if (!cUF) cUF = valor(doc.p, n, "cUF").toInt();
    }
    auto resposta = [&](int cStat, const QString& motivo, const QByteArray& resto) {
        // Every answer wraps abertura's opening around extra elements, with no nRec.
        return abertura("retEnviNFe", {}, cStat, motivo, cUF) + resto + "</retEnviNFe>";
    };
    const QString xsd = validaXsd(p.mensagem, QStringLiteral("enviNFe_v4.00.xsd"));
    if (!xsd.isEmpty()) return resposta(215, motivoPara(215, xsd), {});

    std::lock_guard trava(m);
    p.cenario = cenarioPara(p.servico, chaves);
    const std::optional<int> forcado = codigoForcado(p.cenario);
    // A forced 105 answers the whole batch as still in processing. No protocols, receipt or stored
    // notes are produced.
    if (forcado == 105) return resposta(105, textoPadrao(105), {});

    // Synchronous only when the request asks with indSinc 1 and the options do not force
    // asynchronous handling.
    const bool sincrono = valor(doc.p, nullptr, "indSinc") == QLatin1String("1") && !op.assincrono;
    QList<QByteArray> protocolos;
    // Checks for each note, in order: environment 252, signature 297, key check digit 253, CNPJ
    // root 213, exact duplicate 204, same natural key 539, number in a disabled range 206.
    for (int i = 0; i < notas.size(); ++i) {
        xmlNode* n = notas[i];
        const QString chave = chaves[i];
        const QByteArray nfe = serializa(n);
        const QString digVal = valor(doc.p, n, "DigestValue");
        const QString cnpj = valor(doc.p, nos(doc.p, n, QStringLiteral(".//*[local-name()='emit']")).value(0),
                                   "CNPJ");
        int cStat = 0;
        QString motivo;
        if (valor(doc.p, n, "tpAmb").toInt() != op.tpAmb) {
            cStat = 252;
        } else if (!balcora::fiscal::verificaAssinatura(nfe, {}).valida) {
            cStat = 297;
        } else if (!balcora::fiscal::chaveValida(chave)) {
            cStat = 253;
        } else if (cnpjBase(cnpj) != cnpjBase(p.cnpjCertificado)) {
            cStat = 213;
        } else if (autorizadas.contains(chave)) {
            const NotaAutorizada& a = autorizadas[chave];
            cStat = 204;
            motivo = textoPadrao(204) + QStringLiteral(" [nProt:%1][dhAut:%2]")
                                            .arg(a.nProt, a.dhRecbto.toString(Qt::ISODate));
        } else {
            // The natural key: the same emitter, model, series and number.
            const QString natural = chave.mid(6, 14) + chave.mid(20, 14);
            for (const NotaAutorizada& a : std::as_const(autorizadas))
                if (a.chave.mid(6, 14) + a.chave.mid(20, 14) == natural) {
                    cStat = 539;
                    motivo = textoPadrao(539) + QStringLiteral(" [chNFe:%1][nProt:%2]").arg(a.chave, a.nProt);
                }
            // Number from key characters 25 to 33 and series from 22 to 24. A range only applies
            // when no earlier code was set, so 539 outranks 206.
            const qint64 numero = chave.mid(25, 9).toLongLong();
            for (const FaixaInutilizada& f : std::as_const(inutilizadas))
                if (!cStat && f.cnpj == chave.mid(6, 14) && f.serie == chave.mid(22, 3).toInt() &&
                    numero >= f.nNFIni && numero <= f.nNFFin)
                    cStat = 206;
        }
        // A forced code replaces only the default 100, and only for notes that passed every check
        // above.
        if (!cStat) cStat = forcado.value_or(100);
        if (motivo.isEmpty()) motivo = textoPadrao(cStat);
        QString nProt;
        // Denied notes (110) are stored too. consulta then reports 110, and evento answers 494 for
        // them.
        if (cStat == 100 || cStat == 150 || cStat == 110) {
            nProt = novoProtocolo(cUF);
            NotaAutorizada a;
            a.chave = chave;
            a.nProt = nProt;
            a.digVal = digVal;
            a.cStat = cStat;
            agora(&a.dhRecbto);
            // The stored protNFe is the same text the batch returns, so later queries repeat it
            // exactly.
            a.protNFe = protNFe(chave, cStat, motivo, nProt, digVal, dh);
            autorizadas.insert(chave, a);
        }
        protocolos << protNFe(chave, cStat, motivo, nProt, digVal, dh);
    }
    // A single note sent synchronously gets 104 with its protNFe inline. Batches of more than one
    // note fall through to a receipt, even when synchronous.
    if (sincrono && protocolos.size() == 1) return resposta(104, textoPadrao(104), protocolos.first());
    // Two UF digits (43 when none) plus a 13-digit sequence make a 15-digit nRec, the length
    // retAutorizacao accepts.
    const QString nRec = QStringLiteral("%1%2")
                             .arg(cUF ? cUF : 43, 2, 10, QLatin1Char('0'))
                             .arg(++sequencia, 13, 10, QLatin1Char('0'));
    // Rejected notes' protocols are stored as well, so the receipt query returns each note's
    // outcome.
    recibos.insert(nRec, protocolos);
    return resposta(103, textoPadrao(103),
                    QStringLiteral("<infRec><nRec>%1</nRec><tMed>1</tMed></infRec>").arg(nRec).toUtf8());
}

// No key rule applies here; only the queue is consulted. An unknown receipt gives 106; a known one
// gives 104 with every stored protNFe in order.
QByteArray SefazFalsa::Impl::retAutorizacao(Pedido& p) {
    Doc doc(p.mensagem);
    const QString nRec = valor(doc.p, nullptr, "nRec");
    const QString xsd = validaXsd(p.mensagem, QStringLiteral("consReciNFe_v4.00.xsd"));
    std::lock_guard trava(m);
    p.cenario = cenarioPara(p.servico, {});
    QByteArray protocolos;
    int cStat = comum(xsd, doc.p, p.cenario);
    if (!cStat) cStat = recibos.contains(nRec) ? 104 : 106;
    if (cStat == 104)
        for (const QByteArray& prot : recibos.value(nRec)) protocolos += prot;
    // An nRec that is not exactly 15 digits is echoed as fifteen zeros. Its UF digits are then 00,
    // which abertura writes as 43.
    const QString recibo = QRegularExpression(QStringLiteral("^[0-9]{15}$")).match(nRec).hasMatch()
                               ? nRec
                               : QStringLiteral("000000000000000");
    return abertura("retConsReciNFe", QStringLiteral("<nRec>%1</nRec>").arg(recibo), cStat,
                    motivoPara(cStat, xsd), recibo.left(2).toInt()) +
           protocolos + "</retConsReciNFe>";
}

// Checks in order: schema 215, environment 252, key check digit 236, forced code, then stored
// state. A forced 100 or 101 is ignored, so those outcomes come only from stored notes.
QByteArray SefazFalsa::Impl::consulta(Pedido& p) {
    Doc doc(p.mensagem);
    const QString chave = valor(doc.p, nullptr, "chNFe");
    const QString xsd = validaXsd(p.mensagem, QStringLiteral("consSitNFe_v4.00.xsd"));
    std::lock_guard trava(m);
    p.cenario = cenarioPara(p.servico, {chave});
    int cStat = 0;
    QByteArray resto;
    if (!xsd.isEmpty()) {
        cStat = 215;
    } else if (valor(doc.p, nullptr, "tpAmb").toInt() != op.tpAmb) {
        cStat = 252;
    } else if (!balcora::fiscal::chaveValida(chave)) {
        cStat = 236;
    } else if (const auto f = codigoForcado(p.cenario); f && *f != 100 && *f != 101) {
        cStat = *f;
    } else if (autorizadas.contains(chave)) {
        const NotaAutorizada& a = autorizadas[chave];
        resto = a.protNFe;
        // A note authorized with 150 is reported as 100; a denied note stays 110.
        cStat = a.cStat == 110 ? 110 : 100;
        // After a cancellation, the status becomes 101 and the stored procEventoNFe follows the
        // protNFe.
        if (canceladas.contains(chave)) {
            cStat = 101;
            resto += procEventos.value(chave);
        }
    } else {
        cStat = 217;
    }
    // A key that is not 44 digits is echoed as 44 zeros, which also makes abertura write UF 43.
    const QString ch = QRegularExpression(QStringLiteral("^[0-9]{44}$")).match(chave).hasMatch()
                           ? chave
                           : QString(44, u'0');
    return abertura("retConsSitNFe", {}, cStat, motivoPara(cStat, xsd), ch.left(2).toInt()) +
           "<chNFe>" + ch.toUtf8() + "</chNFe>" + resto + "</retConsSitNFe>";
}

// Answers 107 unless the schema, the environment or a forced code decides otherwise. cUF is echoed
// from the request.
QByteArray SefazFalsa::Impl::status(Pedido& p) {
    Doc doc(p.mensagem);
    const QString xsd = validaXsd(p.mensagem, QStringLiteral("consStatServ_v4.00.xsd"));
    std::lock_guard trava(m);
    p.cenario = cenarioPara(p.servico, {});
    int cStat = comum(xsd, doc.p, p.cenario);
    if (!cStat) cStat = 107;
    return abertura("retConsStatServ", {}, cStat, motivoPara(cStat, xsd),
                    valor(doc.p, nullptr, "cUF").toInt()) +
           "<tMed>1</tMed></retConsStatServ>";
}

// Fields are read before the lock. Checks run in order: schema, environment, the signature on
// infInut, CNPJ root, forced code, then conflicts with stored notes and ranges.
QByteArray SefazFalsa::Impl::inutilizacao(Pedido& p) {
    Doc doc(p.mensagem);
    const QString xsd = validaXsd(p.mensagem, QStringLiteral("inutNFe_v4.00.xsd"));
    const int cUF = valor(doc.p, nullptr, "cUF").toInt();
    const QString cnpj = valor(doc.p, nullptr, "CNPJ");
    const int serie = valor(doc.p, nullptr, "serie").toInt();
    const int mod = valor(doc.p, nullptr, "mod").toInt();
    const qint64 ini = valor(doc.p, nullptr, "nNFIni").toLongLong();
    const qint64 fim = valor(doc.p, nullptr, "nNFFin").toLongLong();
    const QString ano = valor(doc.p, nullptr, "ano");
    std::lock_guard trava(m);
    p.cenario = cenarioPara(p.servico, {});
    int cStat = 0;
    if (!xsd.isEmpty()) {
        cStat = 215;
    } else if (valor(doc.p, nullptr, "tpAmb").toInt() != op.tpAmb) {
        cStat = 252;
    } else if (!balcora::fiscal::verificaAssinaturaDe(p.mensagem, "infInut", {}).valida) {
        cStat = 297;
    } else if (cnpjBase(cnpj) != cnpjBase(p.cnpjCertificado)) {
        cStat = 213;
    } else if (const auto f = codigoForcado(p.cenario)) {
        cStat = *f;
    } else {
        // 241 when any authorized note with the same CNPJ, model and series has a number inside
        // the range. A range of 10 to 20 with note 15 authorized is rejected.
        for (const NotaAutorizada& a : std::as_const(autorizadas)) {
            const qint64 n = a.chave.mid(25, 9).toLongLong();
            if (a.chave.mid(6, 14) == cnpj && a.chave.mid(20, 2).toInt() == mod &&
                a.chave.mid(22, 3).toInt() == serie && n >= ini && n <= fim)
                cStat = 241;
        }
        // Once a code is set, the remaining ranges are skipped. An identical range gives 563. An
        // overlap gives 256: a stored 10–20 and a request for 15–30 overlap, since 15 ≤ 20 and 30
        // ≥ 10.
        for (const FaixaInutilizada& f : std::as_const(inutilizadas)) {
            if (cStat || f.cnpj != cnpj || f.mod != mod || f.serie != serie) continue;
            if (f.nNFIni == ini && f.nNFFin == fim)
                cStat = 563;
            else if (ini <= f.nNFFin && fim >= f.nNFIni)
                cStat = 256;
        }
        if (!cStat) cStat = 102;
    }
    QDateTime quando;
    const QString dh = agora(&quando);
    QString nProt;
    // Only an accepted range (102) gets a protocol and is recorded.
    if (cStat == 102) {
        nProt = novoProtocolo(cUF);
        inutilizadas << FaixaInutilizada{cnpj, mod, serie, ini, fim, nProt, quando};
    }
    QString s = QStringLiteral("<retInutNFe xmlns=\"%1\" versao=\"4.00\"><infInut%2><tpAmb>%3</tpAmb>"
                               "<verAplic>%4</verAplic><cStat>%5</cStat><xMotivo>%6</xMotivo>"
                               "<cUF>%7</cUF>")
                    .arg(QLatin1String(kNsNFe),
                         nProt.isEmpty() ? QString() : QStringLiteral(" Id=\"ID%1\"").arg(nProt))
                    .arg(op.tpAmb)
                    .arg(QLatin1String(kVerAplic))
                    .arg(cStat)
                    .arg(esc(motivoPara(cStat, xsd)))
                    .arg(cUF > 10 ? cUF : 43, 2, 10, QLatin1Char('0'));
    // A 215 answer leaves out the echoed range fields; every other code includes them.
    if (cStat != 215)
        s += QStringLiteral("<ano>%1</ano><CNPJ>%2</CNPJ><mod>%3</mod><serie>%4</serie>"
                            "<nNFIni>%5</nNFIni><nNFFin>%6</nNFFin>")
                 .arg(ano, cnpj)
                 .arg(mod)
                 .arg(serie)
                 .arg(ini)
                 .arg(fim);
    s += QStringLiteral("<dhRecbto>%1</dhRecbto>").arg(dh);
    if (!nProt.isEmpty()) s += QStringLiteral("<nProt>%1</nProt>").arg(nProt);
    s += QStringLiteral("</infInut></retInutNFe>");
    return s.toUtf8();
}

// The message is validated against the cancellation event schema only. The signature is checked
// once for the whole message, and every event in the batch shares that result. cOrgao comes from
// the first event, or 43 when there is none.
QByteArray SefazFalsa::Impl::evento(Pedido& p) {
    Doc doc(p.mensagem);
    const QString xsd = validaXsd(p.mensagem, QStringLiteral("envEventoCancNFe_v1.00.xsd"));
    const QString idLote = valor(doc.p, nullptr, "idLote");
    const QList<xmlNode*> eventos = nos(doc.p, nullptr, QStringLiteral("//*[local-name()='evento']"));
    QStringList chaves;
    for (xmlNode* e : eventos) chaves << valor(doc.p, e, "chNFe");
    const int cOrgaoLote = eventos.isEmpty() ? 43 : valor(doc.p, eventos.first(), "cOrgao").toInt();
    auto resposta = [&](int cStat, const QString& motivo, const QByteArray& resto) {
        return QStringLiteral("<retEnvEvento xmlns=\"%1\" versao=\"1.00\"><idLote>%2</idLote>"
                              "<tpAmb>%3</tpAmb><verAplic>%4</verAplic><cOrgao>%5</cOrgao>"
                              "<cStat>%6</cStat><xMotivo>%7</xMotivo>")
                   .arg(QLatin1String(kNsNFe),
                        QRegularExpression(QStringLiteral("^[0-9]{1,15}$")).match(idLote).hasMatch()
                            ? idLote
                            : QStringLiteral("0"))
                   .arg(op.tpAmb)
                   .arg(QLatin1String(kVerAplic))
                   .arg(cOrgaoLote > 10 ? cOrgaoLote : 43, 2, 10, QLatin1Char('0'))
                   .arg(cStat)
                   .arg(esc(motivo))
                   .toUtf8() +
               resto + "</retEnvEvento>";
    };
    if (!xsd.isEmpty()) return resposta(215, motivoPara(215, xsd), {});
    const bool assinado = balcora::fiscal::verificaAssinaturaDe(p.mensagem, "infEvento", {}).valida;

    std::lock_guard trava(m);
    p.cenario = cenarioPara(p.servico, chaves);
    const std::optional<int> forcado = codigoForcado(p.cenario);
    QByteArray retornos;
    for (int i = 0; i < eventos.size(); ++i) {
        xmlNode* e = eventos[i];
        const QString chave = chaves[i];
        const QString cnpj = valor(doc.p, e, "CNPJ");
        const QString nProtNota = valor(doc.p, e, "nProt");
        const QString nSeq = valor(doc.p, e, "nSeqEvento");
        const QString tpEvento = valor(doc.p, e, "tpEvento");
        int cStat = 0;
        // Checks in order: environment 252, signature 297, key check digit 236, CNPJ mismatch with
        // the certificate or with the key 213, forced code, note unknown or denied 494, already
        // cancelled 573, nProt different from the stored one 222, otherwise 135.
        if (valor(doc.p, e, "tpAmb").toInt() != op.tpAmb)
            cStat = 252;
        else if (!assinado)
            cStat = 297;
        else if (!balcora::fiscal::chaveValida(chave))
            cStat = 236;
        else if (cnpjBase(cnpj) != cnpjBase(p.cnpjCertificado) || chave.mid(6, 14) != cnpj)
            cStat = 213;
        else if (forcado)
            cStat = *forcado;
        else if (!autorizadas.contains(chave) || autorizadas[chave].cStat == 110)
            cStat = 494;
        else if (canceladas.contains(chave))
            cStat = 573;
        else if (autorizadas[chave].nProt != nProtNota)
            cStat = 222;
        else
            cStat = 135;
        QDateTime quando;
        const QString dh = agora(&quando);
        QString nProt;
        // The event protocol uses the batch's cOrgao in the UF position.
        if (cStat == 135) nProt = novoProtocolo(cOrgaoLote);
        // xEvento is always "Cancelamento registrado", whatever tpEvento the request carried.
        QString r = QStringLiteral("<retEvento versao=\"1.00\"><infEvento%1><tpAmb>%2</tpAmb>"
                                   "<verAplic>%3</verAplic><cOrgao>%4</cOrgao><cStat>%5</cStat>"
                                   "<xMotivo>%6</xMotivo><chNFe>%7</chNFe><tpEvento>%8</tpEvento>"
                                   "<xEvento>Cancelamento registrado</xEvento><nSeqEvento>%9</nSeqEvento>")
                        .arg(nProt.isEmpty() ? QString() : QStringLiteral(" Id=\"ID%1\"").arg(nProt))
                        .arg(op.tpAmb)
                        .arg(QLatin1String(kVerAplic))
                        .arg(cOrgaoLote > 10 ? cOrgaoLote : 43, 2, 10, QLatin1Char('0'))
                        .arg(cStat)
                        .arg(esc(textoPadrao(cStat)), chave, tpEvento, nSeq);
        r += QStringLiteral("<dhRegEvento>%1</dhRegEvento>").arg(dh);
        if (!nProt.isEmpty()) r += QStringLiteral("<nProt>%1</nProt>").arg(nProt);
        r += QStringLiteral("</infEvento></retEvento>");
        // A registered event marks the note cancelled. It also stores procEventoNFe, built from
        // the request's evento followed by this retEvento, which consulta appends later.
        if (cStat == 135) {
            canceladas.insert(chave, NotaCancelada{chave, nProt, valor(doc.p, e, "xJust"), quando});
            procEventos.insert(chave, "<procEventoNFe versao=\"1.00\">" + serializa(e) + r.toUtf8() +
                                          "</procEventoNFe>");
        }
        retornos += r.toUtf8();
    }
    // The batch status is always 128; each event's own status sits inside its retEvento.
    return resposta(128, textoPadrao(128), retornos);
}

// ===========================================================================
SefazFalsa::SefazFalsa(Opcoes opcoes) : d(std::make_unique<Impl>()) {
    // Options are taken as given; the certificates are chosen below.
    d->op = std::move(opcoes);
    // With no server pair given, a new authority and localhost leaf are generated. Otherwise
    // autoridadeServidorPem returns the supplied server certificate itself.
    if (d->op.servidor.vazio()) {
        d->autoridadeServidor = novaAutoridade(QStringLiteral("AC SEFAZ Falsa"));
        d->servidor = folhaServidor(d->autoridadeServidor);
    } else {
        d->servidor = d->op.servidor;
        d->autoridadeServidor.certificadoPem = d->op.servidor.certificadoPem;
    }
    // Port 0 means inicia binds any free port and keeps the one chosen.
    d->porta = d->op.porta;
}

// Stops the server and joins its thread before Impl is destroyed.
SefazFalsa::~SefazFalsa() { para(); }

namespace {

// Finds nfeDadosMsg under the SOAP Body. Its namespace must begin with kNsWsdl, and the rest must
// name a known service. The first element child is serialized into mensagem. Returns nullopt when
// any of these is absent.
std::optional<Servico> servicoDoEnvelope(xmlDoc* doc, QByteArray* mensagem) {
    const QList<xmlNode*> l = nos(doc, nullptr, QStringLiteral("//*[local-name()='Body']/*[local-name()='nfeDadosMsg']"));
    if (l.isEmpty() || !l.first()->ns) return std::nullopt;
    const QString ns = QString::fromUtf8(reinterpret_cast<const char*>(l.first()->ns->href));
    const QString prefixo = QLatin1String(balcora::sefaz::kNsWsdl);
    if (!ns.startsWith(prefixo)) return std::nullopt;
    Servico s;
    if (!balcora::sefaz::servicoPorNome(ns.mid(prefixo.size()), &s)) return std::nullopt;
    for (xmlNode* n = l.first()->children; n; n = n->next)
        if (n->type == XML_ELEMENT_NODE) {
            *mensagem = serializa(n);
            return s;
        }
    return std::nullopt;
}

// Returns the text after the last ':' in the peer certificate's CN, matching pfxCliente's
// "titular:cnpj". It is empty when there is no peer certificate or no colon. CN text is limited to
// the 256-byte buffer.
QString cnpjDoCertificado(const SSL* ssl) {
    X509* x = SSL_get1_peer_certificate(ssl);
    if (!x) return {};
    char cn[256] = {0};
    X509_NAME_get_text_by_NID(X509_get_subject_name(x), NID_commonName, cn, sizeof cn);
    X509_free(x);
    const QString s = QString::fromUtf8(cn);
    const qsizetype dois = s.lastIndexOf(u':');
    return dois < 0 ? QString() : s.mid(dois + 1).trimmed();
}

// Response schema used to check the simulator's own answer for each service.
const char* arquivoResposta(Servico s) {
    switch (s) {
    case Servico::Autorizacao: return "retEnviNFe_v4.00.xsd";
    case Servico::RetAutorizacao: return "retConsReciNFe_v4.00.xsd";
    case Servico::ConsultaProtocolo: return "retConsSitNFe_v4.00.xsd";
    case Servico::StatusServico: return "retConsStatServ_v4.00.xsd";
    case Servico::Inutilizacao: return "retInutNFe_v4.00.xsd";
    case Servico::RecepcaoEvento: return "retEnvEventoCancNFe_v1.00.xsd";
    }
    return "";
}

// SOAP 1.2 Fault with code soap:Sender and HTTP status 500; the reason text is escaped.
void falhaSoap(httplib::Response& res, const QString& motivo) {
    res.status = 500;
    res.set_content(QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
                                   "xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body>"
                                   "<soap:Fault><soap:Code><soap:Value>soap:Sender</soap:Value>"
                                   "</soap:Code><soap:Reason><soap:Text xml:lang=\"pt\">%1</soap:Text>"
                                   "</soap:Reason></soap:Fault></soap:Body></soap:Envelope>")
                        .arg(esc(motivo))
                        .toStdString(),
                    "application/soap+xml; charset=utf-8");
}

}  // namespace

// Returns true at once while a server exists. parando is cleared so that a restart after para does
// not release Silencio handlers early.
bool SefazFalsa::inicia(QString* erro) {
    if (ativa()) return true;
    {
        std::lock_guard trava(d->m);
        d->parando = false;
    }
    Impl* impl = d.get();
    // The callback configures the TLS context once, while the server is being constructed. Its
    // return value decides is_valid.
    auto srv = std::make_unique<httplib::SSLServer>([impl](SSL_CTX& ctx) {
        // TLS 1.1 needs security level 0 to offer its ciphers. Pinning both the minimum and
        // maximum version refuses anything else.
        if (impl->op.apenasTls11) {
            SSL_CTX_set_security_level(&ctx, 0);
            SSL_CTX_set_cipher_list(&ctx, "DEFAULT:@SECLEVEL=0");
            SSL_CTX_set_min_proto_version(&ctx, TLS1_1_VERSION);
            SSL_CTX_set_max_proto_version(&ctx, TLS1_1_VERSION);
        } else {
            SSL_CTX_set_min_proto_version(&ctx, TLS1_2_VERSION);
        }
        X509* cert = leCert(impl->servidor.certificadoPem);
        EVP_PKEY* chave = leChave(impl->servidor.chavePem);
        // A server certificate or key that fails to load or attach makes the server invalid, and
        // inicia reports it.
        const bool ok = cert && chave && SSL_CTX_use_certificate(&ctx, cert) == 1 &&
                        SSL_CTX_use_PrivateKey(&ctx, chave) == 1;
        // The context keeps its own references, so the local copies are freed here.
        X509_free(cert);
        EVP_PKEY_free(chave);
        X509_STORE* loja = SSL_CTX_get_cert_store(&ctx);
        // Client authorities go into the verification store. With the flags below, a handshake
        // fails unless the client presents a certificate that chains to one of them.
        for (const QByteArray& pem : impl->op.autoridadesClientes) {
            X509* ac = leCert(pem);
            if (ac) {
                X509_STORE_add_cert(loja, ac);
                X509_free(ac);
            }
        }
        SSL_CTX_set_verify(&ctx, SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT, nullptr);
        // App data lets the capture-less info callback find Impl.
        SSL_CTX_set_app_data(&ctx, impl);
        // Counts every completed handshake reported to this context.
        SSL_CTX_set_info_callback(&ctx, [](const SSL* ssl, int onde, int) {
            if (onde & SSL_CB_HANDSHAKE_DONE)
                static_cast<Impl*>(SSL_CTX_get_app_data(SSL_get_SSL_CTX(ssl)))->conexoes++;
        });
        return ok;
    });
    if (!srv->is_valid()) {
        if (erro) *erro = QStringLiteral("certificado do servidor inválido");
        return false;
    }
    // One request per connection unless asked otherwise: a stopped
    // simulator ends at once, with no idle connection left to wait for.
    if (d->op.conexoesPersistentes) {
        // Keep-alive is effectively unlimited in request count; idle connections close after
        // inativoMaximoS seconds.
        srv->set_keep_alive_max_count(1000000);
        srv->set_keep_alive_timeout(d->op.inativoMaximoS);
        // The answer goes out in two writes (head, body): on a connection
        // past its first exchanges Nagle would hold the body until the
        // client's delayed acknowledgement, 40 ms later.
        srv->set_tcp_nodelay(true);
    } else {
        srv->set_keep_alive_max_count(1);
    }
    // Ten-second read and write limits per connection.
    srv->set_read_timeout(10, 0);
    srv->set_write_timeout(10, 0);
    // Runs on a server worker thread for each POST to /ws/<word>.
    srv->Post(R"(/ws/(\w+))", [impl](const httplib::Request& req, httplib::Response& res) {
        // env.p is null for a body that is not XML, which then fails as a missing envelope.
        Doc env(QByteArray::fromStdString(req.body));
        Impl::Pedido p;
        const std::optional<Servico> s = env.p ? servicoDoEnvelope(env.p, &p.mensagem) : std::nullopt;
        const QString tipo = QString::fromStdString(req.get_header_value("Content-Type"));
        // The envelope is checked before the Content-Type, so a malformed body reports the
        // envelope problem even when the header is also wrong.
        if (!s) return falhaSoap(res, QStringLiteral("Envelope SOAP 1.2 sem nfeDadosMsg de um serviço conhecido"));
        // The header must be SOAP 1.2 and must carry the kNsWsdl namespace in its action.
        if (!tipo.startsWith(QLatin1String("application/soap+xml")) ||
            !tipo.contains(QLatin1String(balcora::sefaz::kNsWsdl)))
            return falhaSoap(res, QStringLiteral("Content-Type sem a ação SOAP 1.2: %1").arg(tipo));
        p.servico = *s;
        p.cnpjCertificado = cnpjDoCertificado(req.ssl);
        // Called without the lock; each handler locks only after its parsing and schema check.
        const QByteArray resposta = impl->processa(p);
        {
            // Requests with an unknown service or a bad header never reach this point, so they are
            // not counted.
            std::lock_guard trava(impl->m);
            const int k = static_cast<int>(p.servico);
            impl->contagem[k]++;
            impl->ultimaMsg[k] = p.mensagem;
            impl->ultimaResp[k] = resposta;
            if (!impl->op.pastaPedidos.isEmpty()) {
                // File name is the millisecond timestamp, a four-digit running number and the
                // service name, for example <ms>-0003-<service>.xml.
                QFile f(QDir(impl->op.pastaPedidos)
                            .filePath(QStringLiteral("%1-%2-%3.xml")
                                          .arg(QDateTime::currentMSecsSinceEpoch())
                                          .arg(++impl->pedidosGuardados, 4, 10, QChar(u'0'))
                                          .arg(nomeServico(p.servico))));
                if (f.open(QIODevice::WriteOnly)) f.write(p.mensagem);
            }
            // The answer is checked against its own schema. A failure is recorded for
            // errosInternos, and the answer still goes out unchanged.
            const QString invalida = impl->validaXsd(resposta, QLatin1String(arquivoResposta(p.servico)));
            if (!invalida.isEmpty())
                impl->erros << QStringLiteral("%1: resposta fora do esquema: %2")
                                   .arg(nomeServico(p.servico), invalida);
        }
        // The log callback runs after the lock is released.
        if (impl->op.registro) {
            QStringList codigos;
            static const QRegularExpression cStat(QStringLiteral("<cStat>([0-9]+)</cStat>"));
            // Collects every cStat in the answer, so a single synchronous authorization logs
            // "104/100".
            for (auto it = cStat.globalMatch(QString::fromUtf8(resposta)); it.hasNext();)
                codigos << it.next().captured(1);
            QString cenario;
            if (p.cenario)
                cenario = p.cenario->tipo == Cenario::Silencio ? QStringLiteral(" (sem resposta)")
                          : p.cenario->tipo == Cenario::Reset  ? QStringLiteral(" (conexão cortada)")
                                                               : QStringLiteral(" (cenário)");
            impl->op.registro(QStringLiteral("%1 CNPJ %2 cStat %3%4")
                                  .arg(nomeServico(p.servico), p.cnpjCertificado,
                                       codigos.join(u'/'), cenario));
        }
        // The request has already been processed and its state stored. The answer is withheld
        // until silencioMaximoMs passes or para wakes the wait, and then a bodiless 503 is sent.
        if (p.cenario && p.cenario->tipo == Cenario::Silencio) {
            std::unique_lock trava(impl->m);
            impl->acorda.wait_for(trava, std::chrono::milliseconds(impl->op.silencioMaximoMs),
                                  [impl] { return impl->parando; });
            res.status = 503;
            return;
        }
        // A zero linger followed by shutting down both directions cuts the connection without
        // sending the answer, although the request was still counted and its state stored.
        if (p.cenario && p.cenario->tipo == Cenario::Reset) {
            const int fd = SSL_get_fd(req.ssl);
            linger l{1, 0};
            setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
            shutdown(fd, SHUT_RDWR);
            return;
        }
        // Wraps the answer in nfeResultMsg under the service's own namespace.
        const QByteArray envelope =
            "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
            "xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><nfeResultMsg xmlns=\"" +
            QByteArray(balcora::sefaz::kNsWsdl) + nomeServico(p.servico).toUtf8() + "\">" + resposta +
            "</nfeResultMsg></soap:Body></soap:Envelope>";
        res.set_content(envelope.toStdString(), "application/soap+xml; charset=utf-8");
    });
    const std::string host = d->op.host.toStdString();
    // bind_to_any_port returns a negative value on failure, which the check below reports.
    if (d->porta == 0) {
        d->porta = srv->bind_to_any_port(host);
    } else if (!srv->bind_to_port(host, d->porta)) {
        if (erro) *erro = QStringLiteral("porta %1 em uso").arg(d->porta);
        return false;
    }
    if (d->porta <= 0) {
        if (erro) *erro = QStringLiteral("não foi possível escutar em %1").arg(d->op.host);
        return false;
    }
    // The raw pointer is taken before the move, so the listening thread never touches the
    // unique_ptr.
    httplib::SSLServer* bruto = srv.get();
    d->srv = std::move(srv);
    d->fio = std::thread([bruto] { bruto->listen_after_bind(); });
    // Waits up to about two seconds for the listen loop, so requests sent right after inicia find
    // it running. It returns true even if the loop has not started by then.
    for (int i = 0; i < 2000 && !bruto->is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

// Sets parando and wakes Silencio handlers first, then stops and joins the listening thread.
// Resetting srv makes ativa false; the port number is kept, so a later inicia binds the same port.
void SefazFalsa::para() {
    if (!d->srv) return;
    {
        std::lock_guard trava(d->m);
        d->parando = true;
    }
    d->acorda.notify_all();
    d->srv->stop();
    if (d->fio.joinable()) d->fio.join();
    d->srv.reset();
}

bool SefazFalsa::ativa() const { return d->srv != nullptr; }
int SefazFalsa::porta() const { return d->porta; }

// Matches the /ws/<name> route registered in inicia.
QString SefazFalsa::url(Servico s) const {
    return QStringLiteral("https://%1:%2/ws/%3").arg(d->op.host).arg(d->porta).arg(nomeServico(s));
}

QByteArray SefazFalsa::autoridadeServidorPem() const { return d->autoridadeServidor.certificadoPem; }

// Lists one url for each service in kServicos, with the authorities file name escaped into an
// attribute.
QByteArray SefazFalsa::webservicesXml(const QString& arquivoAutoridades) const {
    QString s = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<webservices autoridades=\"%1\">\n")
                    .arg(esc(arquivoAutoridades));
    for (Servico sv : kServicos)
        s += QStringLiteral("  <url servico=\"%1\">%2</url>\n").arg(nomeServico(sv), url(sv));
    s += QStringLiteral("</webservices>\n");
    return s.toUtf8();
}

// Queued scenarios are used up one at a time by cenarioPara, in the order they were added.
void SefazFalsa::enfileira(const Cenario& c) {
    std::lock_guard trava(d->m);
    d->fila.push_back(c);
}
// A second rule for the same key replaces the first.
void SefazFalsa::regraChave(const QString& chave, const Cenario& c) {
    std::lock_guard trava(d->m);
    d->regras.insert(chave, c);
}
// Only scenarios are cleared; stored notes, cancellations, ranges and receipts stay.
void SefazFalsa::limpaCenarios() {
    std::lock_guard trava(d->m);
    d->fila.clear();
    d->regras.clear();
}
// Zero for a service that has not been called.
int SefazFalsa::pedidos(Servico s) const {
    std::lock_guard trava(d->m);
    return d->contagem.value(static_cast<int>(s));
}
// Sum over all services of the counts kept by the route.
int SefazFalsa::pedidosTotal() const {
    std::lock_guard trava(d->m);
    int n = 0;
    for (int v : d->contagem) n += v;
    return n;
}
QByteArray SefazFalsa::ultimaMensagem(Servico s) const {
    std::lock_guard trava(d->m);
    return d->ultimaMsg.value(static_cast<int>(s));
}
QByteArray SefazFalsa::ultimaResposta(Servico s) const {
    std::lock_guard trava(d->m);
    return d->ultimaResp.value(static_cast<int>(s));
}
// Returns a copy taken under the lock, so it stays valid while requests keep arriving.
std::optional<NotaAutorizada> SefazFalsa::autorizada(const QString& chave) const {
    std::lock_guard trava(d->m);
    if (!d->autorizadas.contains(chave)) return std::nullopt;
    return d->autorizadas.value(chave);
}
std::optional<NotaCancelada> SefazFalsa::cancelada(const QString& chave) const {
    std::lock_guard trava(d->m);
    if (!d->canceladas.contains(chave)) return std::nullopt;
    return d->canceladas.value(chave);
}
QList<FaixaInutilizada> SefazFalsa::inutilizadas() const {
    std::lock_guard trava(d->m);
    return d->inutilizadas;
}
// Read without the lock, since the counter is atomic.
int SefazFalsa::conexoes() const { return d->conexoes; }

QStringList SefazFalsa::errosInternos() const {
    std::lock_guard trava(d->m);
    return d->erros;
}

}  // namespace sefazfalsa
