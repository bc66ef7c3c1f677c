#pragma once
// The file dialogue with the TEF client: a separate payment program that
// authorises card payments. The terminal writes the request
// "<exchange folder>/req/tef.txt", deletes any earlier answer
// "<exchange folder>/resp/tef.txt", starts the client (no shell, no
// arguments) with the exchange folder as the client's working folder - the
// terminal's own current folder never changes - and looks for the answer
// every 500 ms.
//
// An answer is taken only once it is whole: when the client has ended, or
// when the file's size stayed the same over one look and it ends with a
// line break and carries an approval, or stayed the same for `estavelMs`
// (so a refusal from a client still running waits that long: its NSU may
// still be coming).
//
// A client left running by the last exchange is asked to stop (SIGTERM),
// and killed when it does not end within `esperaParadaMs`, before a new
// request is written. The wait ends at the time limit or when the operator
// gives up (EsperaTef): the client is stopped, and an approval found then
// is kept (the card was charged: dropping it would charge it again) and
// logged with its NSU; otherwise the abandoned exchange is logged. An
// approval that turns up after an exchange ended without one is logged
// when the next exchange finds it.
// Card number and holder never reach the log.
//
// The wait lets the event loop run between looks (the wait dialog stays
// alive); one exchange at a time.
//
// Owns the last client process. Meant to live for the whole run, so that
// "the client started last" spans sales.
// Thread: user-interface thread only.

#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>

#include "data/database.h"
#include "platform/ambiente.h"
#include "tef/requisicaotef.h"
#include "tef/retornotef.h"

class QProcess;

namespace balcora::link {
class RegistroAtividades;
}

namespace balcora::tef {

// The terminal's TEF settings.
struct ConfigTef {
    QString pasta;     // the exchange folder (path.TEF_Pasta_Integrar)
    QString programa;  // the client program; empty: pasta + "/tef.exe"
    int intervaloMs = 500;         // between looks for the answer
    int tempoLimiteMs = 180000;    // the longest wait; 0: none
    int estavelMs = 2000;          // a file unchanged this long is whole
    int esperaParadaMs = 5000;     // a client asked to stop gets this long

    // From a `path` row: TEF_Pasta_Integrar, and where present the optional
    // columns TEF_Programa (the client program) and TEF_Tempo_Limite (the
    // time limit in seconds; 0: none). Backslashes of a folder typed the
    // Windows way become slashes.
    static ConfigTef doPath(const data::Row& path);

    QString programaEfetivo() const;
    QString arquivoRequisicao() const;  // pasta + "/req/tef.txt"
    QString arquivoResposta() const;    // pasta + "/resp/tef.txt"
};

// The wait as the operator sees it (the wait dialog; nothing in tests).
class EsperaTef {
public:
    virtual ~EsperaTef() = default;
    virtual void comeca(double /*valor*/) {}
    // Called after every look; false when the operator gave up.
    virtual bool continua(qint64 decorridoMs) = 0;
    virtual void termina() {}
};

// Waits until the answer or the time limit.
class SemDesistencia : public EsperaTef {
public:
    bool continua(qint64) override { return true; }
};

// How an exchange ended.
enum class ResultadoTef {
    Respondeu,      // the answer is there (approved or not: read it)
    Ocupado,        // another exchange is under way
    SemPasta,       // no exchange folder configured
    ErroArquivo,    // the request could not be written or an old answer deleted
    NaoIniciou,     // the client program could not be started
    TempoEsgotado,  // no answer within the time limit
    Desistiu,       // the operator gave up
};

// The second line of the operator's message for an exchange that failed.
QString mensagemResultado(ResultadoTef r);

// Appends `texto` to the activity log `log` (nothing when null). A log that
// cannot be written is not a reason to lose a card transaction: its failure
// is dropped.
void registraTef(link::RegistroAtividades* log, const QString& texto);

class ClienteTef {
public:
    // `log` may be null (no activity log); it and `ambiente` (the exchange
    // files, the looks' waits, the clock that dates an answer) must outlive
    // the client.
    ClienteTef(ConfigTef config, link::RegistroAtividades* log, platform::Ambiente& ambiente);
    ~ClienteTef();  // stops a client still running
    ClienteTef(const ClienteTef&) = delete;
    ClienteTef& operator=(const ClienteTef&) = delete;

    const ConfigTef& config() const { return config_; }
    void setConfig(ConfigTef config) { config_ = std::move(config); }

    // One exchange: request, client, wait. Respondeu when the answer file
    // is there and whole.
    ResultadoTef solicitatef(const RequisicaoTef& requisicao, EsperaTef& espera);
    // The answer file read into `r`; false (and `r` untouched) when there is
    // none.
    bool leretornotef(TRetorno_TEF& r) const;

    // The client started last is still running.
    bool clienteRodando() const;
    // Asks the client started last to stop and waits for it (killing it
    // after esperaParadaMs).
    void paraCliente();

private:
    ResultadoTef aguardaResposta(double valor, EsperaTef& espera);
    ResultadoTef abandona(ResultadoTef motivo, double valor);
    ResultadoTef respondeu();

    ConfigTef config_;
    link::RegistroAtividades* log_;
    platform::Ambiente& ambiente_;
    std::unique_ptr<QProcess> processo_;
    bool ocupado_ = false;
    // The last exchange ended without an approval (abandoned, or answered
    // with a refusal): one found in the next exchange's stale answer came
    // late and is logged before it goes.
    bool abandonadaSemNsu_ = false;
};

}  // namespace balcora::tef
