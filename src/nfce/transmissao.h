#pragma once
// The NFC-e at the tax authority: sending a built note (with its retries and
// the offline contingency when the authority cannot be reached), sending a
// contingency note later, consulting, cancelling, voiding unused numbers,
// the gap scan and the pending treatment that settles what was left open.
//
// Every answer is written to the note's event log (`nfce4`) and every
// outcome to its `nfce` row through GravacaoNfce; the XML copies (as built,
// nfeProc, procEventoNFe, ProcInutNFe) go to the working folder and the
// back office through it too.
//
// Rules that keep every number accounted for, once and only once:
//   - A note whose send may have been received (the request went out and
//     no answer came) is never issued again offline under the same number:
//     a note that may have been sent is settled by a consult, and an
//     offline note for the sale takes a new number.
//   - A duplicate answer (204, 539) after an unanswered send is settled by
//     a consult; an authorisation found there is adopted, never cancelled.
//   - A contingency note counts as sent only with its protocol (100/150).
//   - The gap scan leaves alone numbers still tied to a sale
//     (`cupom.nfce_numero`) and numbers drawn minutes ago (they may be on
//     their way on another terminal); nothing above the shop's counter is
//     ever voided; answer 241 (a number of the range was used) is not a
//     voiding.
//
// Thread: the owner of `banco` (user-interface thread); every call blocks
// for at most the channel's time-outs times the retries.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "data/database.h"
#include "data/prompt.h"
#include "fiscal/emissao.h"
#include "fiscal/mensagens.h"
#include "fiscal/nota.h"
#include "nfce/configuracao.h"
#include "nfce/gravanfce.h"
#include "sefaz/canal.h"

namespace balcora::link {
class Retaguarda;
}

namespace balcora::nfce {

// The outcome of a transmission.
struct TRetorno_NFe_Sefaz {
    // 0 authorised; 1 issued offline, to send later; 2 building or signing
    // failed; 3 schema validation failed; 4 rejected; 5 use denied; 6 not
    // sent (no communication, or the retries ran out).
    int retorno = 6;
    unsigned cStat = 9999;  // the authority's status; 9999 when decided here
    QString xMotivo;
    QString nProt;
    QStringList mensagem;  // the authority's xMsg and the errors met
};

// Event-log texts.
inline constexpr char kObsTransmissao[] = "TRANSMISSÃO NORMAL DA NFCE";
inline constexpr char kObsContingencia[] = "EMISSÃO EM CONTINGÊNCIA";
inline constexpr char kObsTransmissaoContingencia[] = "TRANSMISSÃO DE CONTINGÊNCIA";
inline constexpr char kObsConsulta[] = "CONSULTA NFCe SEM PROTOCOLO";
inline constexpr char kObsCancelamento[] = "PEDIDO DE CANCELAMENTO";
inline constexpr char kObsConsultaManual[] = "CONSULTA";  // asked by the operator (the manager)
inline constexpr char kObsInutilizacao[] = "INUTILIZACAO";
inline constexpr char kContingenciaTransmitirDepois[] =
    "NFCe emitida em contingência (Transmitir depois)";
inline constexpr char kSemComunicacao[] = "Nota não enviada - Sem comunicação";

// What a pending treatment settled, note by note (notes stored in the last
// minutes are left to their terminal and not counted).
struct ResumoPendencias {
    int enviadas = 0;      // contingency notes sent and authorised
    int canceladas = 0;    // authorised at the authority without their sale: cancelled
    int inutilizadas = 0;  // never received by the authority: their numbers voided
    int pendentes = 0;     // still open (no communication, refused, failed)
    bool vazio() const { return !enviadas && !canceladas && !inutilizadas && !pendentes; }
    // "2 enviadas, 1 ainda pendente"; empty when nothing was treated.
    QString texto() const;
};

// Where the reachability probe knocks: a public host of the authorities'
// network. A setting ("confnf.xml", element `EnderecoTesteSefaz`, as
// host:port), so a shop behind a filter or a training room with the
// simulator can point it elsewhere.
inline constexpr char kAlvoSondaPadrao[] = "www.nfe.fazenda.gov.br:80";
QString alvoSonda(const QString& pastaTrabalho);
// One TCP connection to `alvo` (host:port), closed at once; false when it
// could not be made within `limiteMs`.
bool conectaTcp(const QString& alvo, int limiteMs);

// The authority's last answer to a consult, a cancellation or a voiding, as
// the operator is shown it (cStat 0: no answer came).
struct RespostaSefaz {
    int cStat = 0;
    QString xMotivo;
    QString nProt;
    QString texto() const { return QStringLiteral("%1 %2").arg(cStat).arg(xMotivo); }
};

class TransmissaoNfce {
  public:
    // What the operations need from the world; an empty member means the
    // real one.
    struct Ligacoes {
        std::function<bool()> sonda;         // one reachability attempt (500 ms)
        // RECTXT of a file of the back office's "xml/nfce" folder.
        std::function<QByteArray(const QString& arquivo)> leXml;
    };

    // `configuracao`: a fresh configuranfce (must be ok() for anything to
    // be signed); `urls`: the state's QR code and consult addresses;
    // `ambiente`: the clock and the pauses between tries (the screen stays
    // alive).
    // REQUIRES: banco, gravacao, canal, prompt, ambiente outlive this object.
    TransmissaoNfce(data::Database& banco, GravacaoNfce& gravacao, sefaz::CanalSefaz& canal,
                    data::OperatorPrompt& prompt, ConfiguracaoNfce configuracao, QString urlQrCode,
                    QString urlChave, QString alvoSonda, platform::Ambiente& ambiente,
                    Ligacoes ligacoes = {});

    // --- sending (transmissao.cpp, contingencia.cpp) -----------------------
    // Signs, validates and sends `nota` (from geranfce) for sale `venda`.
    // With retorno 0 or 1 the note is stored, its row current, and nota()
    // holds it as sent (with its protocol when authorised).
    TRetorno_NFe_Sefaz transmitenfce(fiscal::Nota nota, const VendaDaNota& venda);
    // Builds the whole document of `nota` (key, XML, signature, QR code) and
    // checks it against the schemas, without storing or sending anything, so
    // a note that would be refused draws no number. A note without a number
    // yet is checked under a stand-in one (the number changes no format),
    // and under a stand-in signature of the same form: transmitenfce of the
    // same note with its number then signs it once and does not validate it
    // again.
    // False, with retorno 2 or 3 and the reason in `r`, when refused.
    bool validanfce(fiscal::Nota nota, TRetorno_NFe_Sefaz& r);
    bool sefazonline();
    // Sends the contingency note of the current row; true when authorised.
    bool transmitecontingencia();

    // --- consult and cancellation (consulta.cpp, cancelamento.cpp) --------
    // The stored XML of row `numero` (the authorised file when there is one)
    // back as the current note; false when none could be read.
    bool carreganfce(int numero);
    // `obs`: the event's text (the manager's own consult writes "CONSULTA").
    void consultanfce(const char* obs = kObsConsulta);
    // 15 to 255 characters of `justificativa`, else false without sending.
    bool cancelanfce(const QString& justificativa);

    // --- numbers (inutilizacao.cpp, pendencias.cpp) -----------------------
    // `filtro`: the condition over `nfce` of the rows to examine (bound
    // values in `valores`); the start-up treatment uses the last four days.
    void examinasequencia(const QString& filtro, const QVariantList& valores);
    bool inutilizanfce(qint64 numero);
    bool inutilizanumero(qint64 numero);
    // The operator's voiding of `inicio`..`fim` (one number when equal) with
    // the typed justification (15 to 255 characters): one request; on 102,
    // or when the authority has them voided already, every number of the
    // range gets its row marked (or a new row) with the event "INUTILIZACAO"
    // carrying the answer, and a sale still tied to one of them is untied,
    // all in one transaction. Refused without asking: a range outside the
    // numbers drawn, or one that holds a note sent, issued in contingency or
    // cancelled. The file is "inut-<n>.xml" ("inut-<ini>-<fim>.xml" for a
    // range).
    bool inutilizafaixa(qint64 inicio, qint64 fim, const QString& justificativa);
    ResumoPendencias tratapendencias(const QString& filtro, const QVariantList& valores);
    // The start-up window: rows issued from four days before today on.
    ResumoPendencias tratapendenciasRecentes();

    const fiscal::Nota& nota() const { return nota_; }
    const QByteArray& xml() const { return xml_; }
    // Why the last consult, cancellation or voiding did not succeed.
    const QString& ultimoErro() const { return erro_; }
    // The authority's answer to the last consult, cancellation or voiding.
    const RespostaSefaz& ultimaResposta() const { return resposta_; }
    const ConfiguracaoNfce& configuracao() const { return config_; }

  private:
    struct Envio {
        sefaz::Resposta resposta;
        fiscal::RetornoSefaz retorno;
        int cStat = 0;  // the note's status: protNFe's, else the answer's
    };
    Envio enviaNota(const QByteArray& xml);
    std::optional<fiscal::RetornoSefaz> consultaChave(const QString& chave);
    bool emiteContingencia(fiscal::Nota& nota, const VendaDaNota& venda, TRetorno_NFe_Sefaz& r);
    bool prepara(fiscal::Nota& nota, TRetorno_NFe_Sefaz& r);
    // The protocol joined to the current note: nota_ and xml_ become the
    // authorised note (nfeProc).
    void protocola(const QByteArray& protXml, const fiscal::Protocolo& prot);
    // ...and stored whole with its sale, after a send.
    void autorizada(const QByteArray& protXml, const fiscal::Protocolo& prot);
    // ...or, for a stored note found authorised later (a consult, a
    // contingency send), its processed file copied and row `numero` marked.
    void autorizadaNaLinha(int numero, const QByteArray& protXml, const fiscal::Protocolo& prot);
    void evento(int cStat, const QString& xMotivo, const char* obs, const QString& protocolo);
    void atualiza(const QString& sql, const QVariantList& valores);
    bool marcaInutilizado(qint64 numero, const fiscal::RetornoSefaz& r, const QByteArray& procXml,
                          bool anterior);
    std::optional<fiscal::RetornoSefaz> pedeInutilizacao(qint64 numero, QByteArray* procXml,
                                                         qint64 fim = 0, const QString& xJust = {});
    bool podeInutilizar(qint64 numero, qint64 fim = 0);
    bool carrega(int numero, bool autorizadaSeHouver);
    std::optional<data::Row> linha(int numero);
    void aguarda(int ms);
    QDateTime agora() const;

    data::Database& banco_;
    GravacaoNfce& gravacao_;
    sefaz::CanalSefaz& canal_;
    data::OperatorPrompt& prompt_;
    ConfiguracaoNfce config_;
    fiscal::ParametrosEmissao parametros_;
    QString alvoSonda_;
    platform::Ambiente& ambiente_;
    Ligacoes lig_;
    fiscal::Nota nota_;
    QByteArray xml_;
    // The note validanfce passed (see semNumero in transmissao.cpp), until
    // the next prepara.
    std::optional<fiscal::Nota> validada_;
    VendaDaNota venda_;
    QString erro_;
    RespostaSefaz resposta_;
};

// The offline contingency form of a note: tpEmis 9, dhCont `quando` in the
// shop's legal time and never after dhEmi, xJust "FALHA NA COMUNICACAO COM
// A SEFAZ", the consumer kept, and the key computed again. The caller signs
// it again.
void convertecontingencia(fiscal::Nota& nota, const QDateTime& quando);

}  // namespace balcora::nfce
