// Voiding numbers that were drawn and never used, and the scan that finds
// them.
#include <QLoggingCategory>
#include <map>
#include <vector>

#include "data/contadores.h"
#include "data/sqltext.h"
#include "data/statementbatch.h"
#include "data/transaction.h"
#include "nfce/transmissao.h"

// The warning about a sale left tied to a voided number goes to the transmission category.
Q_DECLARE_LOGGING_CATEGORY(lcTransmissao)

namespace balcora::nfce {

namespace {

// Sent as the justification when the caller passes an empty `xJust`.
const char* const kJustificativaInutilizacao = "FALHA NO GERENCIAMENTO DA SEQUENCIA";
// A number drawn this recently may still be on its way on another terminal.
constexpr int kMinutosEmUso = 10;

// Number 57 gives "inut-57.xml". A range gets "inut-<first>-<last>.xml" in `inutilizafaixa`.
QString arquivoInutilizacao(qint64 numero) { return QStringLiteral("inut-%1.xml").arg(numero); }

// Drops the milliseconds so the stored time matches the second-precision rows.
QTime aoSegundo(const QTime& t) { return QTime(t.hour(), t.minute(), t.second()); }

// The authority already has the number voided (256, 563, or its text).
bool jaInutilizado(const fiscal::RetornoSefaz& r, bool pedidoIgual) {
    // 256, or the matching text, always counts as already voided. 563 counts only with
    // `pedidoIgual`. `inutilizanfce` passes true; `inutilizanumero` passes false.
    if (r.cStat == 256 || r.xMotivo.contains(QStringLiteral("inutilizada na Base"))) return true;
    return pedidoIgual &&
           (r.cStat == 563 || r.xMotivo.contains(QStringLiteral("Ja existe pedido de Inut")));
}

}  // namespace

// With the counter at 100, the range 98..101 is refused naming 101. Number 0 is refused naming 0,
// since a number below 1 is never valid.
bool TransmissaoNfce::podeInutilizar(qint64 numero, qint64 fim) {
    // Only numbers the shop has drawn: voiding one above the counter would
    // make the authority refuse the note that is drawn next.
    if (fim < numero) fim = numero;
    // `ultimo` is the counter value this check reads back.
    const int ultimo = data::proximonumero_nfce(banco_, false);
    if (numero >= 1 && fim <= ultimo) return true;
    erro_ = QStringLiteral("O número %1 ainda não foi usado (último número: %2).")
                .arg(numero >= 1 ? fim : numero)
                .arg(ultimo);
    return false;
}

std::optional<fiscal::RetornoSefaz> TransmissaoNfce::pedeInutilizacao(qint64 numero,
                                                                      QByteArray* procXml,
                                                                      qint64 fim,
                                                                      const QString& xJust) {
    // Clears the last error and answer, so a refusal never shows a previous call's result.
    erro_.clear();
    resposta_ = {};
    if (fim < numero) fim = numero;
    if (!podeInutilizar(numero, fim)) return std::nullopt;
    // Without a certificate, a failed configuration reports its own error instead of the generic
    // text.
    if (!config_.certificado) {
        erro_ =
            config_.ok() ? QStringLiteral("Nenhum certificado digital carregado.") : config_.erro();
        return std::nullopt;
    }
    fiscal::PedidoInutilizacao p;
    p.tpAmb = config_.tpAmb;
    p.cUF = config_.cUF;
    // The year is sent as its last two digits.
    p.ano = agora().date().year() % 100;
    // The CNPJ comes from the `sistema` row with the lowest code.
    p.CNPJ = banco_.scalar(QStringLiteral("SELECT cnpj FROM sistema ORDER BY codigo LIMIT 1"))
                 .toString();
    // A series of 0 or below is sent as 1, as in the rows written below.
    p.serie = config_.confignf.NFCE_Serie > 0 ? config_.confignf.NFCE_Serie : 1;
    p.nNFIni = numero;
    p.nNFFin = fim;
    p.xJust = xJust.isEmpty() ? QString::fromLatin1(kJustificativaInutilizacao) : xJust;
    const fiscal::MensagemAssinada m = fiscal::inutNFe(p, *config_.certificado);
    if (!m.ok()) {
        erro_ = m.erro;
        return std::nullopt;
    }
    const sefaz::Resposta resposta = canal_.envia(sefaz::Servico::Inutilizacao, m.xml);
    // No answer from the authority means a transport failure, reported with the channel's text.
    if (!resposta.respondida()) {
        erro_ = resposta.erro;
        return std::nullopt;
    }
    fiscal::RetornoSefaz r = fiscal::leRetorno(resposta.conteudo);
    if (!r.ok()) {
        erro_ = r.erro;
        return std::nullopt;
    }
    // The answer is kept for the caller whatever its cStat. The callers decide whether it is a
    // voiding; this method returns any parsed answer.
    resposta_ = {r.cStat, r.xMotivo, r.nProt};
    *procXml = fiscal::procInutNFe(m.assinado, resposta.conteudo);
    return r;
}

// An existing row is only flagged and given the file name. A new row gets the number, the current
// time, customer 0 and the series. Both get an event row, its note telling a fresh voiding from an
// earlier one, in one batch.
bool TransmissaoNfce::marcaInutilizado(qint64 numero, const fiscal::RetornoSefaz& r,
                                       const QByteArray& procXml, bool anterior) {
    const QString arquivo = arquivoInutilizacao(numero);
    const std::optional<int> existente = gravacao_.linhaDoNumero(numero);
    const int chave = existente ? *existente : gravacao_.novaLinha();
    const QDateTime dh = agora();
    data::StatementBatch lote;
    if (existente) {
        lote.add(
            QStringLiteral("UPDATE nfce SET NFCE_Numero_Inutilizado=?, arquivo_XML_Inutilizacao=? "
                           "WHERE numero=?"),
            {true, arquivo, chave});
    } else {
        lote.insert(
            banco_, QStringLiteral("nfce"),
            {{"numero", chave},
             {"nfce_numero", numero},
             {"nfce_data_emissao", dh.date()},
             {"nfce_hora_emissao", aoSegundo(dh.time())},
             {"destinatario_codigo", 0},
             {"NFCE_Serie", config_.confignf.NFCE_Serie > 0 ? config_.confignf.NFCE_Serie : 1},
             {"NFCE_Numero_Inutilizado", true},
             {"arquivo_XML_Inutilizacao", arquivo}});
    }
    lote.add(gravacao_.instrucaoEvento(
        chave, r.cStat, r.xMotivo,
        anterior ? QStringLiteral("Consulta de inutilização realizada anteriormente")
                 : QStringLiteral("INUTILIZACAO"),
        r.nProt));
    gravacao_.executa(lote, numero);
    gravacao_.posiciona(chave);
    // The copy is sent only after the batch has run, so a failed store sends no copy.
    gravacao_.copiaXml(arquivo, procXml);
    return true;
}

// Database failures are turned into `erro_` here instead of being raised.
bool TransmissaoNfce::inutilizanfce(qint64 numero) {
    QByteArray proc;
    const auto r = pedeInutilizacao(numero, &proc);
    if (!r) return false;
    try {
        // 102 is the only answer taken as a fresh voiding.
        if (r->cStat == 102) return marcaInutilizado(numero, *r, proc, false);
        // 241 (a number of the range was used) is not a voiding: the number
        // belongs to a note, and the pending treatment finds it.
        if (jaInutilizado(*r, true)) return marcaInutilizado(numero, *r, proc, true);
    } catch (const data::DatabaseError& e) {
        erro_ = e.message();
        return false;
    }
    // Any other answer is reported as "cStat xMotivo".
    erro_ = QStringLiteral("%1 %2").arg(r->cStat).arg(r->xMotivo);
    return false;
}

// Writes no event row and no series. Unlike `marcaInutilizado`, a new row sets the three other
// status flags to false explicitly.
bool TransmissaoNfce::inutilizanumero(qint64 numero) {
    QByteArray proc;
    const auto r = pedeInutilizacao(numero, &proc);
    if (!r) return false;
    if (r->cStat != 102 && !jaInutilizado(*r, false)) {
        erro_ = QStringLiteral("%1 %2").arg(r->cStat).arg(r->xMotivo);
        return false;
    }
    const QString arquivo = arquivoInutilizacao(numero);
    try {
        // The key is drawn before the transaction opens, because `novaLinha` needs none open.
        const std::optional<int> existente = gravacao_.linhaDoNumero(numero);
        const int chave = existente ? *existente : gravacao_.novaLinha();
        const QDateTime dh = agora();
        data::Transaction tx(banco_);
        if (existente)
            banco_.exec(QStringLiteral("UPDATE nfce SET NFCE_Numero_Inutilizado=? WHERE numero=?"),
                        {true, chave});
        else
            banco_.insert(QStringLiteral("nfce"), {{"numero", chave},
                                                   {"nfce_data_emissao", dh.date()},
                                                   {"nfce_numero", numero},
                                                   {"nfce_hora_emissao", aoSegundo(dh.time())},
                                                   {"nfce_cancelada", false},
                                                   {"NFCe_Transmitida", false},
                                                   {"NFCE_Emitida_em_Contingencia", false},
                                                   {"arquivo_XML_Inutilizacao", arquivo},
                                                   {"NFCE_Numero_Inutilizado", true}});
        tx.commit();
        gravacao_.posiciona(chave);
    } catch (const data::DatabaseError& e) {
        erro_ = e.message();
        return false;
    }
    // The copy follows the commit, so only a recorded voiding sends one.
    gravacao_.copiaXml(arquivo, proc);
    return true;
}

bool TransmissaoNfce::inutilizafaixa(qint64 inicio, qint64 fim, const QString& justificativa) {
    erro_.clear();
    resposta_ = {};
    // Whitespace is collapsed before the length check, so padding cannot reach 15 characters.
    const QString motivo = justificativa.simplified();
    if (motivo.size() < 15 || motivo.size() > 255) {
        erro_ = QStringLiteral("A justificativa da inutilização deve ter de 15 a 255 caracteres.");
        return false;
    }
    // A reversed range is accepted: 20..10 becomes 10..20.
    if (fim < inicio) std::swap(inicio, fim);
    if (!podeInutilizar(inicio, fim)) return false;
    // A number that carries a note the consumer holds (sent, issued offline,
    // cancelled) is never voided: that note would lose its number.
    const auto usado = banco_.selectOne(
        QStringLiteral("SELECT nfce_numero FROM nfce WHERE nfce_numero>=? AND nfce_numero<=? AND (") +
            data::isTrue(QStringLiteral("NFCe_Transmitida")) + QStringLiteral(" OR ") +
            data::isTrue(QStringLiteral("NFCE_Emitida_em_Contingencia")) + QStringLiteral(" OR ") +
            data::isTrue(QStringLiteral("nfce_cancelada")) +
            QStringLiteral(") ORDER BY nfce_numero"),
        {inicio, fim});
    if (usado) {
        erro_ = QStringLiteral("A NFC-e nº %1 foi emitida: o número não pode ser inutilizado.")
                    .arg(usado->at(0).toLongLong());
        return false;
    }
    QByteArray proc;
    const auto r = pedeInutilizacao(inicio, &proc, fim, motivo);
    if (!r) return false;
    if (r->cStat != 102 && !jaInutilizado(*r, false)) {
        // The answer's own error text is preferred when it carries one.
        erro_ = r->erro.isEmpty() ? QStringLiteral("%1 %2").arg(r->cStat).arg(r->xMotivo) : r->erro;
        return false;
    }
    // 10..12 gives "inut-10-12.xml". Every row of the range names this one file.
    const QString arquivo = inicio == fim ? arquivoInutilizacao(inicio)
                                          : QStringLiteral("inut-%1-%2.xml").arg(inicio).arg(fim);
    int ultimaLinha = 0;
    try {
        // Keys are drawn first (each in its own short transaction), then
        // the whole range is written in one.
        std::vector<std::pair<qint64, std::optional<int>>> numeros;
        // All lookups run before any new key is drawn, so the keys drawn inside the loop cannot
        // affect which numbers already have a row.
        for (qint64 n = inicio; n <= fim; ++n) numeros.emplace_back(n, gravacao_.linhaDoNumero(n));
        const QDateTime dh = agora();
        const int serie = config_.confignf.NFCE_Serie > 0 ? config_.confignf.NFCE_Serie : 1;
        data::StatementBatch lote;
        for (const auto& [n, existente] : numeros) {
            const int chave = existente ? *existente : gravacao_.novaLinha();
            if (existente)
                lote.add(QStringLiteral("UPDATE nfce SET NFCE_Numero_Inutilizado=?, "
                                        "arquivo_XML_Inutilizacao=? WHERE numero=?"),
                         {true, arquivo, chave});
            else
                lote.insert(banco_, QStringLiteral("nfce"),
                            {{"numero", chave},
                             {"nfce_data_emissao", dh.date()},
                             {"nfce_numero", n},
                             {"nfce_hora_emissao", aoSegundo(dh.time())},
                             {"destinatario_codigo", 0},
                             {"nfce_cancelada", false},
                             {"NFCe_Transmitida", false},
                             {"NFCE_Emitida_em_Contingencia", false},
                             {"NFCE_Serie", serie},
                             {"arquivo_XML_Inutilizacao", arquivo},
                             {"NFCE_Numero_Inutilizado", true}});
            // Each number gets its own event row, all with the answer's cStat and protocol.
            lote.add(gravacao_.instrucaoEvento(chave, r->cStat, r->xMotivo,
                                               QString::fromLatin1(kObsInutilizacao), r->nProt));
            // The sale that drew it emits under a number of its own next time.
            lote.add(QStringLiteral("UPDATE cupom SET nfce_numero=NULL WHERE nfce_numero=?"), {n});
            // The last number's row becomes the current one after the commit.
            ultimaLinha = chave;
        }
        // The whole range runs as one batch under the statement file of its first number.
        gravacao_.executa(lote, inicio);
    } catch (const data::DatabaseError& e) {
        erro_ = e.message();
        return false;
    }
    gravacao_.posiciona(ultimaLinha);
    gravacao_.copiaXml(arquivo, proc);
    return true;
}

// `filtro` is an SQL condition whose placeholders are bound from `valores`. Only gaps between the
// lowest and the highest matching numbers are examined.
void TransmissaoNfce::examinasequencia(const QString& filtro, const QVariantList& valores) {
    const data::Rows linhas = banco_.select(
        QStringLiteral(
            "SELECT nfce_numero, nfce_data_emissao, nfce_hora_emissao FROM nfce WHERE (") +
            filtro + QStringLiteral(") AND nfce_numero IS NOT NULL ORDER BY nfce_numero"),
        valores);
    if (linhas.empty()) return;
    std::map<qint64, QDateTime> presentes;
    // Numbers map to their issue date and time; the map keeps them sorted for the gap scan.
    for (const data::Row& l : linhas)
        presentes[l.at(0).toLongLong()] = QDateTime(l.at(1).toDate(), l.at(2).toTime());
    const qint64 menor = presentes.begin()->first;
    const qint64 maior = presentes.rbegin()->first;
    // Rows keep the wall-clock date and time of their issue.
    const QDateTime antes = agora().addSecs(-60 * kMinutosEmUso);
    const QDateTime limite(antes.date(), antes.time());
    for (qint64 n = menor; n <= maior; ++n) {
        prompt_.progresso(QStringLiteral("Processando NFCe NR %1").arg(n));
        // A number present under the filter is no gap.
        if (presentes.count(n)) continue;
        if (gravacao_.linhaDoNumero(n)) continue;  // a row outside the filter holds it
        // Numbers are drawn in order: one below a note issued minutes ago
        // may have been drawn minutes ago too, and its note be on its way.
        const QDateTime seguinte = presentes.upper_bound(n)->second;
        // An invalid time on the next note does not hold the number back, so that number is
        // voided.
        if (seguinte.isValid() && seguinte > limite) continue;
        // Older than that, a number with no note is voided, also when a sale
        // still holds it (its note failed and was never stored): a number
        // only tied to a sale would be neither used nor voided. The sale is
        // untied, so its next emission draws a number of its own.
        prompt_.progresso(QStringLiteral("Inutilizando NFCe NR %1").arg(n));
        // The sale is untied only after a successful voiding. A failure there is logged and the
        // scan goes on.
        if (inutilizanfce(n)) {
            try {
                atualiza(QStringLiteral("UPDATE cupom SET nfce_numero=NULL WHERE nfce_numero=?"), {n});
            } catch (const data::DatabaseError& e) {
                qCWarning(lcTransmissao).noquote() << "venda não desligada da NFC-e" << n << e.message();
            }
        }
    }
    // An empty text clears the progress display.
    prompt_.progresso(QString());
}

}  // namespace balcora::nfce
