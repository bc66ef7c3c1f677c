#include "tef/clientetef.h"

#include <QProcess>

#include "data/valores.h"
#include "link/registralog.h"

namespace balcora::tef {

namespace {

QString pastaSemBarraFinal(QString p) {
    p = p.trimmed().replace(u'\\', u'/');
    while (p.size() > 1 && p.endsWith(u'/')) p.chop(1);
    return p;
}

bool terminaEmLinha(const platform::Ambiente& ambiente, const QString& arquivo) {
    const std::optional<QByteArray> bytes = ambiente.le(arquivo);
    return bytes && bytes->endsWith('\n');
}

QString reais(double v) { return "R$ " + data::Valor2d(v).trimmed(); }

class Ocupacao {
public:
    explicit Ocupacao(bool& flag) : flag_(flag) { flag_ = true; }
    ~Ocupacao() { flag_ = false; }

private:
    bool& flag_;
};

}  // namespace

ConfigTef ConfigTef::doPath(const data::Row& path) {
    ConfigTef c;
    c.pasta = pastaSemBarraFinal(path.value("TEF_Pasta_Integrar").toString());
    c.programa = path.value("TEF_Programa").toString().trimmed();
    const QVariant limite = path.value("TEF_Tempo_Limite");
    if (limite.isValid() && !limite.isNull()) c.tempoLimiteMs = qMax(0, limite.toInt()) * 1000;
    return c;
}

QString ConfigTef::programaEfetivo() const {
    return programa.isEmpty() ? pasta + "/tef.exe" : programa;
}
QString ConfigTef::arquivoRequisicao() const { return pasta + "/req/tef.txt"; }
QString ConfigTef::arquivoResposta() const { return pasta + "/resp/tef.txt"; }

QString mensagemResultado(ResultadoTef r) {
    switch (r) {
        case ResultadoTef::Respondeu: return {};
        case ResultadoTef::Ocupado: return QStringLiteral("Já existe uma transação com TEF em andamento");
        case ResultadoTef::SemPasta: return QStringLiteral("Pasta de integração do TEF não configurada");
        case ResultadoTef::ErroArquivo:
            return QStringLiteral("Não foi possível gravar os arquivos de troca com o TEF");
        case ResultadoTef::NaoIniciou: return QStringLiteral("Não foi possível iniciar o programa do TEF");
        case ResultadoTef::TempoEsgotado: return QStringLiteral("O TEF não respondeu no tempo limite");
        case ResultadoTef::Desistiu: return QStringLiteral("Transação com TEF abandonada pelo operador");
    }
    return {};
}

ClienteTef::ClienteTef(ConfigTef config, link::RegistroAtividades* log, platform::Ambiente& ambiente)
    : config_(std::move(config)), log_(log), ambiente_(ambiente) {}

ClienteTef::~ClienteTef() { paraCliente(); }

bool ClienteTef::clienteRodando() const {
    return processo_ && processo_->state() != QProcess::NotRunning;
}

void ClienteTef::paraCliente() {
    if (!clienteRodando()) return;
    processo_->terminate();
    if (!processo_->waitForFinished(config_.esperaParadaMs)) {
        processo_->kill();
        processo_->waitForFinished(2000);
    }
}

void registraTef(link::RegistroAtividades* log, const QString& texto) {
    if (!log) return;
    try {
        log->registralog(texto);
    } catch (const link::ErroLog&) {
        // The payment goes on.
    }
}

bool ClienteTef::leretornotef(TRetorno_TEF& r) const {
    if (config_.pasta.isEmpty()) return false;
    const std::optional<QByteArray> bytes = ambiente_.le(config_.arquivoResposta());
    if (!bytes) return false;
    r = leRetorno(*bytes, ambiente_.agora());
    return true;
}

ResultadoTef ClienteTef::solicitatef(const RequisicaoTef& requisicao, EsperaTef& espera) {
    if (ocupado_) return ResultadoTef::Ocupado;
    Ocupacao ocupacao(ocupado_);
    if (config_.pasta.isEmpty()) return ResultadoTef::SemPasta;

    // 1. The client of the last exchange must not write into this one.
    paraCliente();

    // 2. The request, replacing any earlier one.
    if (!ambiente_.criaPasta(config_.pasta + QStringLiteral("/req")) ||
        !ambiente_.criaPasta(config_.pasta + QStringLiteral("/resp")))
        return ResultadoTef::ErroArquivo;
    if (!ambiente_.gravaArquivo(config_.arquivoRequisicao(), textoRequisicao(requisicao)))
        return ResultadoTef::ErroArquivo;

    // 3. An earlier answer can never be taken for this one.
    const QString resp = config_.arquivoResposta();
    if (ambiente_.existe(resp)) {
        TRetorno_TEF antigo;
        if (abandonadaSemNsu_ && leretornotef(antigo) && antigo.aprovado())
            registraTef(log_, "TEF APROVADO APOS ABANDONO " + antigo.resumoLog());
        if (!ambiente_.remove(resp)) return ResultadoTef::ErroArquivo;
    }
    abandonadaSemNsu_ = false;

    // 4. The client, in the exchange folder.
    processo_ = std::make_unique<QProcess>();
    processo_->setProgram(config_.programaEfetivo());
    processo_->setWorkingDirectory(config_.pasta);
    processo_->setStandardInputFile(QProcess::nullDevice());
    processo_->setStandardOutputFile(QProcess::nullDevice());
    processo_->setStandardErrorFile(QProcess::nullDevice());
    processo_->start();
    if (!processo_->waitForStarted(10000)) {
        processo_.reset();
        return ResultadoTef::NaoIniciou;
    }

    // 5. The wait.
    espera.comeca(requisicao.valor);
    const ResultadoTef r = aguardaResposta(requisicao.valor, espera);
    espera.termina();
    return r;
}

ResultadoTef ClienteTef::aguardaResposta(double valor, EsperaTef& espera) {
    const QString resp = config_.arquivoResposta();
    const qint64 inicio = ambiente_.instanteMs();
    const auto decorrido = [&] { return ambiente_.instanteMs() - inicio; };
    qint64 tamanhoAnterior = -1;
    qint64 tamanhoDesde = 0;
    for (;;) {
        // The event loop runs meanwhile (the wait dialog, the process's signals).
        ambiente_.espera(config_.intervaloMs);
        // Whether the client has ended is read before the file: an ended
        // client has written all it will write.
        const bool encerrado = !clienteRodando();
        const qint64 tamanho = ambiente_.tamanho(resp);
        if (tamanho >= 0) {
            if (encerrado) return respondeu();
            if (tamanho > 0 && tamanho == tamanhoAnterior) {
                // An answer without its NSU may still be on its way while the
                // client runs (a pause before the last lines): a refusal is
                // taken only once the file has held still for the full time.
                const bool estavel = decorrido() - tamanhoDesde >= config_.estavelMs;
                TRetorno_TEF lido;
                if (estavel || (terminaEmLinha(ambiente_, resp) && leretornotef(lido) && lido.aprovado()))
                    return respondeu();
            } else {
                tamanhoAnterior = tamanho;
                tamanhoDesde = decorrido();
            }
        }
        if (config_.tempoLimiteMs > 0 && decorrido() >= config_.tempoLimiteMs)
            return abandona(ResultadoTef::TempoEsgotado, valor);
        if (!espera.continua(decorrido())) return abandona(ResultadoTef::Desistiu, valor);
    }
}

// The answer was taken. When it carries no approval, an approval found in
// the folder by the next exchange came late and is logged then.
ResultadoTef ClienteTef::respondeu() {
    TRetorno_TEF r;
    abandonadaSemNsu_ = !(leretornotef(r) && r.aprovado());
    return ResultadoTef::Respondeu;
}

ResultadoTef ClienteTef::abandona(ResultadoTef motivo, double valor) {
    paraCliente();
    // The client has ended: its answer, if any, is whole. An approval that
    // came while the operator was deciding is kept - the card was charged,
    // and dropping it would charge it again at the next attempt.
    TRetorno_TEF r;
    const bool desistiu = motivo == ResultadoTef::Desistiu;
    if (leretornotef(r) && r.aprovado()) {
        registraTef(log_, (desistiu ? QStringLiteral("TEF APROVADO APOS DESISTENCIA DO OPERADOR ")
                                    : QStringLiteral("TEF APROVADO APOS O TEMPO LIMITE ")) +
                              r.resumoLog());
        return ResultadoTef::Respondeu;
    }
    registraTef(log_, (desistiu ? QStringLiteral("TEF ABANDONADO PELO OPERADOR ")
                                : QStringLiteral("TEF SEM RESPOSTA NO TEMPO LIMITE ")) +
                          reais(valor));
    abandonadaSemNsu_ = true;
    return motivo;
}

}  // namespace balcora::tef
