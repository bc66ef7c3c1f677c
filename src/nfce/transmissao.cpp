/*
 * Sends a prepared NFC-e to the authority and records the answers in the event log. prepara signs
 * a note into nota_ and xml_. transmitenfce then probes reachability, falls back to contingency or
 * sends with retries, and enviaNota polls for the result of a receipt. A duplicate answer is
 * settled through consultaChave, and an authorisation is joined to the XML by protocola before
 * autorizada stores the note or autorizadaNaLinha marks its row. validanfce and prepara share
 * validada_, so a note already checked is signed without being validated again; a TCP probe, whose
 * target may come from the working folder's configuration, decides whether the authority is
 * reachable.
 */
#include "nfce/transmissao.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QFile>
#include <QLoggingCategory>
#include <QXmlStreamReader>
#include <cerrno>

#include "data/transaction.h"
#include "fiscal/chave.h"

Q_LOGGING_CATEGORY(lcTransmissao, "balcora.nfce.sefaz")

namespace balcora::nfce {

namespace {

// The statuses taken as authorisation; transmitenfce also needs a protocol XML before it treats
// one of them as authorised.
bool autorizacao(int cStat) { return cStat == 100 || cStat == 150 || cStat == 124; }
// 110, or anything from 200 to 999, ends the retries: 110 maps to retorno 5 and the rest to 4, so
// a duplicate 204 or 539 with no authorisation adopted also ends as a rejection.
bool rejeicao(int cStat) { return cStat == 110 || (cStat >= 200 && cStat <= 999); }
bool duplicidade(int cStat) { return cStat == 204 || cStat == 539; }

// The note's status in an answer: its protocol's when it has one.
int statusDaNota(const fiscal::RetornoSefaz& r) {
    // A protocol status of 0 means no protocol came, so the answer's own status is used; for
    // example, answer 103 with no protocol gives 103.
    return r.prot.cStat != 0 ? r.prot.cStat : r.cStat;
}

}  // namespace

// Returns the first non-blank EnderecoTesteSefaz text anywhere in the file; a missing file, a
// parse error or only blank entries fall back to the default target.
QString alvoSonda(const QString& pastaTrabalho) {
    QFile f(arquivoConfnf(pastaTrabalho));
    if (f.open(QIODevice::ReadOnly)) {
        QXmlStreamReader x(&f);
        while (!x.atEnd() && !x.hasError()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("EnderecoTesteSefaz")) {
                const QString alvo = x.readElementText().trimmed();
                if (!alvo.isEmpty()) return alvo;
            }
        }
    }
    return QString::fromLatin1(kAlvoSondaPadrao);
}

bool conectaTcp(const QString& alvo, int limiteMs) {
    const qsizetype dois = alvo.lastIndexOf(u':');
    const QByteArray host = (dois > 0 ? alvo.left(dois) : alvo).toUtf8();
    const QByteArray porta = dois > 0 ? alvo.mid(dois + 1).toUtf8() : QByteArray("80");
    addrinfo dica{};
    dica.ai_socktype = SOCK_STREAM;
    addrinfo* lista = nullptr;
    if (getaddrinfo(host.constData(), porta.constData(), &dica, &lista) != 0 || !lista)
        return false;
    bool ok = false;
    // Tries the resolved addresses in turn until one connects; every socket is closed right away,
    // connected or not.
    for (addrinfo* a = lista; a && !ok; a = a->ai_next) {
        const int s =
            socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (s < 0) continue;
        if (connect(s, a->ai_addr, a->ai_addrlen) == 0) {
            ok = true;
        } else if (errno == EINPROGRESS) {
            pollfd p{s, POLLOUT, 0};
            int erro = 0;
            socklen_t n = sizeof erro;
            // Becoming writable is not enough, since a refused connection also makes the socket
            // writable; SO_ERROR must read 0 as well.
            ok = poll(&p, 1, limiteMs) == 1 &&
                 getsockopt(s, SOL_SOCKET, SO_ERROR, &erro, &n) == 0 && erro == 0;
        }
        close(s);
    }
    freeaddrinfo(lista);
    return ok;
}

TransmissaoNfce::TransmissaoNfce(data::Database& banco, GravacaoNfce& gravacao,
                                 sefaz::CanalSefaz& canal, data::OperatorPrompt& prompt,
                                 ConfiguracaoNfce configuracao, QString urlQrCode, QString urlChave,
                                 QString alvo, platform::Ambiente& ambiente, Ligacoes ligacoes)
    : banco_(banco),
      gravacao_(gravacao),
      canal_(canal),
      prompt_(prompt),
      config_(std::move(configuracao)),
      alvoSonda_(std::move(alvo)),
      ambiente_(ambiente),
      lig_(std::move(ligacoes)) {
    // The signing parameters are copied once from the configuration; validanfce uses them as they
    // are and prepara uses a copy with its own validar flag.
    parametros_.certificado = config_.certificado;
    parametros_.csc = config_.csc;
    parametros_.versaoQrCode = config_.versaoQrCode;
    parametros_.urlQrCode = std::move(urlQrCode);
    parametros_.urlChave = std::move(urlChave);
    parametros_.pastaEsquemas = config_.pastaEsquemas;
}

QDateTime TransmissaoNfce::agora() const {
    return ambiente_.agora();
}

void TransmissaoNfce::aguarda(int ms) {
    ambiente_.espera(ms);
}

bool TransmissaoNfce::sefazonline() {
    // An injected sonda replaces the real probe, otherwise one TCP attempt of 500 ms is made; a
    // second attempt after 50 ms keeps a single failure from being taken as offline.
    const auto tenta = [this] { return lig_.sonda ? lig_.sonda() : conectaTcp(alvoSonda_, 500); };
    if (tenta()) return true;
    aguarda(50);
    return tenta();
}

void TransmissaoNfce::evento(int cStat, const QString& xMotivo, const char* obs,
                             const QString& protocolo) {
    // A failure to write the event is only logged, so it never turns the outcome of an operation
    // into an error.
    try {
        gravacao_.registraevento(cStat, xMotivo, QString::fromUtf8(obs), protocolo);
    } catch (const data::DatabaseError& e) {
        // The event log is a record of what happened; the note's own state
        // is already written (or not) by then.
        qCWarning(lcTransmissao).noquote() << "evento não registrado:" << e.message();
    }
}

void TransmissaoNfce::atualiza(const QString& sql, const QVariantList& valores) {
    // The commit runs only after exec returns, so an exception from exec leaves the statement
    // uncommitted.
    data::Transaction tx(banco_);
    banco_.exec(sql, valores);
    tx.commit();
}

namespace {

// The note as validanfce checks it: under the stand-in number when it has
// none yet, without what building it fills in (key, check digit, QR code).
// Two notes equal this way make documents that differ only in the fields
// the number decides, none of which changes a format the schemas check.
fiscal::Nota semNumero(fiscal::Nota n, bool semNumeroAinda) {
    // Number 1 and its numeric code replace the note's own only when it has none; check digit,
    // key, QR code, consult URL and protocol are cleared in every case.
    if (semNumeroAinda) {
        n.ide.nNF = 1;
        n.ide.cNF = fiscal::codigoNumerico(1, 1);
    }
    n.ide.cDV = 0;
    n.chave.clear();
    n.qrCode.clear();
    n.urlChave.clear();
    n.prot = {};
    return n;
}

void recusa(const QString& erro, TRetorno_NFe_Sefaz& r) {
    // Only errors that begin with the schema-validation message give retorno 3, all others 2; the
    // first line becomes xMotivo and the full text goes to mensagem.
    r.retorno = erro.startsWith(QStringLiteral("A NFC-e não passou na validação")) ? 3 : 2;
    r.xMotivo = erro.section(u'\n', 0, 0);
    r.mensagem << erro;
}

}  // namespace

bool TransmissaoNfce::prepara(fiscal::Nota& nota, TRetorno_NFe_Sefaz& r) {
    // Starts as decided here; a configuration that is not ok fails with its first error as the
    // reason and every error in mensagem.
    r.cStat = 9999;
    if (!config_.ok()) {
        r.retorno = 2;
        r.xMotivo = config_.erros.value(0);
        r.mensagem << config_.erros;
        return false;
    }
    // The note validanfce checked a moment ago, now with its number: signed
    // once and not validated again.
    fiscal::ParametrosEmissao p = parametros_;
    // Validation is skipped only when validanfce passed a note equal to this one once both are
    // reduced by semNumero(…, true); validada_ is dropped at once, so it serves a single prepara.
    p.validar = !validada_ || *validada_ != semNumero(nota, true);
    validada_.reset();
    const fiscal::NotaPreparada preparada = fiscal::preparaNota(nota, p);
    if (!preparada.ok()) {
        recusa(preparada.erro, r);
        return false;
    }
    // Only a successful preparation replaces nota_ and xml_; on failure both keep the previous
    // note.
    nota_ = nota;
    xml_ = preparada.xml;
    return true;
}

bool TransmissaoNfce::validanfce(fiscal::Nota nota, TRetorno_NFe_Sefaz& r) {
    validada_.reset();
    r.cStat = 9999;
    if (!config_.ok()) {
        r.retorno = 2;
        r.xMotivo = config_.erros.value(0);
        r.mensagem << config_.erros;
        return false;
    }
    // A note with nNF below 1 is checked as number 1; a note with its number is checked under that
    // number.
    const fiscal::Nota verificada = semNumero(nota, nota.ide.nNF < 1);
    const QString erro = fiscal::verificaNota(verificada, parametros_);
    if (!erro.isEmpty()) {
        recusa(erro, r);
        return false;
    }
    // Stored in the same reduced form prepara compares with, so the number the note gets later
    // does not break the match.
    validada_ = semNumero(verificada, true);
    return true;
}

TransmissaoNfce::Envio TransmissaoNfce::enviaNota(const QByteArray& xml) {
    Envio e;
    e.resposta =
        canal_.envia(sefaz::Servico::Autorizacao, fiscal::enviNFe(xml, nota_.ide.cNF.toLongLong()));
    // Without an answer, the Envio comes back with cStat 0 and an empty retorno.
    if (!e.resposta.respondida()) return e;
    e.retorno = fiscal::leRetorno(e.resposta.conteudo);
    // Received for processing later: ask for the result.
    for (int i = 0; e.retorno.ok() && (e.retorno.cStat == 103 || e.retorno.cStat == 105) &&
                    !e.retorno.nRec.isEmpty() && i < qMax(1, config_.tentativas);
         ++i) {
        // Waits the longer of the configured pause and tMed seconds: a 2000 ms setting with tMed 3
        // waits 3000 ms.
        aguarda(qMax(config_.aguardarConsultaRetMs, e.retorno.tMed * 1000));
        const QString nRec = e.retorno.nRec;
        e.resposta =
            canal_.envia(sefaz::Servico::RetAutorizacao, fiscal::consReciNFe(config_.tpAmb, nRec));
        if (!e.resposta.respondida()) return e;
        e.retorno = fiscal::leRetorno(e.resposta.conteudo);
        // Keeps the receipt number when the result answer omits it, so the next round still has
        // it.
        if (e.retorno.nRec.isEmpty()) e.retorno.nRec = nRec;
    }
    e.cStat = statusDaNota(e.retorno);
    return e;
}

std::optional<fiscal::RetornoSefaz> TransmissaoNfce::consultaChave(const QString& chave) {
    const sefaz::Resposta r =
        canal_.envia(sefaz::Servico::ConsultaProtocolo, fiscal::consSitNFe(config_.tpAmb, chave));
    if (!r.respondida()) return std::nullopt;
    fiscal::RetornoSefaz ret = fiscal::leRetorno(r.conteudo);
    // An unanswered request and an unreadable answer both give nullopt.
    if (!ret.ok()) return std::nullopt;
    return ret;
}

void TransmissaoNfce::protocola(const QByteArray& protXml, const fiscal::Protocolo& prot) {
    nota_.prot = prot;
    // When the protocol names no key, the note's own key fills it in.
    if (nota_.prot.chNFe.isEmpty()) nota_.prot.chNFe = nota_.chave;
    xml_ = fiscal::procNFe(xml_, protXml);
}

void TransmissaoNfce::autorizada(const QByteArray& protXml, const fiscal::Protocolo& prot) {
    protocola(protXml, prot);
    gravacao_.gravanfce(nota_, xml_, venda_);
}

void TransmissaoNfce::autorizadaNaLinha(int numero, const QByteArray& protXml,
                                        const fiscal::Protocolo& prot) {
    protocola(protXml, prot);
    // The file is named by the protocol's key, which protocola has already filled from the note
    // when it was missing.
    const QString arquivo = arquivoAutorizado(nota_.prot.chNFe);
    gravacao_.copiaXml(arquivo, xml_);
    atualiza(QStringLiteral("UPDATE nfce SET arquivo_XML_Enviado=?, NFCe_Transmitida=?, "
                            "NFCE_protocolo=?, NFCE_chave=? WHERE numero=?"),
             {arquivo, true, nota_.prot.nProt, nota_.prot.chNFe, numero});
}

TRetorno_NFe_Sefaz TransmissaoNfce::transmitenfce(fiscal::Nota nota, const VendaDaNota& venda) {
    TRetorno_NFe_Sefaz r;
    // Kept for the writes inside the retry loop and for autorizada.
    venda_ = venda;
    // Any protocol passed in is cleared, so the note is prepared as unsent.
    nota.prot = {};
    if (!prepara(nota, r)) return r;

    bool online = false;
    // Up to six probes, each one up to two attempts, with a 100 ms pause after every failed probe,
    // before the authority is taken as unreachable.
    for (int i = 0; i < 6 && !(online = sefazonline()); ++i) aguarda(100);
    if (!online) {
        // Without the contingency setting, the call ends with retorno 6 and nothing is stored.
        if (!config_.confignf.NFCE_Emitir_Contingencia) {
            r.retorno = 6;
            r.xMotivo = QString::fromUtf8(kSemComunicacao);
            return r;
        }
        emiteContingencia(nota, venda, r);
        return r;
    }

    int falhas = 0;
    int ultimo = 0;  // the last status the authority gave
    bool talvezRecebida = false;
    // retentativas counts retries: with 2, up to three sends are made, and each error or non-final
    // status adds one to falhas.
    while (falhas <= config_.retentativas) {
        if (falhas > 0) aguarda(config_.intervaloTentativasMs);
        QString erro;
        Envio e;
        try {
            // The note is written before every send; a database error here skips the send and
            // counts as a failed try.
            gravacao_.gravanfce(nota_, xml_, venda_);
            e = enviaNota(xml_);
            // Only SemResposta, where the request went out and no answer came, marks the note as
            // possibly received; other unanswered cases do not.
            if (e.resposta.situacao == sefaz::Resposta::SemResposta) talvezRecebida = true;
            if (!e.resposta.respondida())
                erro = e.resposta.erro.isEmpty() ? QStringLiteral("Sem resposta da SEFAZ")
                                                 : e.resposta.erro;
            else if (!e.retorno.ok())
                erro = e.retorno.erro;
        } catch (const data::DatabaseError& d) {
            erro = d.message();
        }
        if (!erro.isEmpty()) {
            r.mensagem << erro;
            prompt_.alertalista(QStringLiteral("Erro !"),
                                QStringLiteral("Observe a mensagem abaixo !"), &r.mensagem, false,
                                data::Mensagem);
            ++falhas;
            r.retorno = 6;
            // The error becomes xMotivo only while the authority has given no status, so a reason
            // from an earlier answer is kept.
            if (ultimo == 0) r.xMotivo = erro;
            // r.cStat is the authority's last status here, or 9999 when none came.
            evento(int(r.cStat), r.xMotivo, kObsTransmissao, {});
            continue;
        }

        int cStat = e.cStat;
        fiscal::RetornoSefaz ret = e.retorno;
        if (duplicidade(cStat)) {
            // The authority already holds a note with this number: when it
            // is this very note (a send whose answer was lost), adopt it.
            evento(cStat, ret.prot.cStat ? ret.prot.xMotivo : ret.xMotivo, kObsTransmissao, {});
            // The consult is adopted only with status 100 or 150 and a protocol XML; otherwise
            // cStat stays the duplicate status and ends as a rejection below.
            if (auto c = consultaChave(nota_.chave);
                c && (c->cStat == 100 || c->cStat == 150) && !c->protXml.isEmpty()) {
                evento(c->cStat, c->xMotivo, kObsConsulta, c->prot.nProt);
                ret = *c;
                cStat = c->prot.cStat;
            }
        }
        ultimo = cStat;
        r.cStat = unsigned(cStat);
        r.xMotivo = ret.prot.cStat ? ret.prot.xMotivo : ret.xMotivo;
        r.nProt.clear();
        // Messages from earlier failed tries are dropped once the authority answers.
        r.mensagem.clear();
        if (!ret.xMsg.isEmpty()) r.mensagem << ret.xMsg;

        if (autorizacao(cStat) && !ret.protXml.isEmpty()) {
            r.retorno = 0;
            // Reported as 100 even when the status was 150 or 124.
            r.cStat = 100;
            r.nProt = ret.prot.nProt;
            try {
                autorizada(ret.protXml, ret.prot);
            } catch (const data::DatabaseError& d) {
                // Authorised all the same: the copies are written and the
                // pending treatment finds the note by its consult.
                r.mensagem << d.message();
            }
            evento(cStat, r.xMotivo, kObsTransmissao, r.nProt);
            return r;
        }
        if (rejeicao(cStat)) {
            r.retorno = cStat == 110 ? 5 : 4;
            evento(cStat, r.xMotivo, kObsTransmissao, {});
            return r;
        }
        // Any other status, such as 103 or 105 still left after the polls, uses up a try, and the
        // loop sends again.
        ++falhas;
        r.retorno = 6;
        evento(cStat, r.xMotivo, kObsTransmissao, {});
    }
    // Reached only when every try is spent without a final answer.
    if (talvezRecebida)
        r.mensagem << QStringLiteral(
            "A NFC-e pode ter chegado à SEFAZ: será consultada antes de nova emissão.");
    return r;
}

}  // namespace balcora::nfce
