// The pending treatment: every note of a period that is neither sent,
// voided nor archived is settled with the authority.
#include "nfce/transmissao.h"

namespace balcora::nfce {

namespace {
// A note stored this recently may still be in the hands of its terminal.
constexpr int kMinutosEmUso = 10;
}  // namespace

QString ResumoPendencias::texto() const {
    // An empty summary gives an empty string.
    if (vazio()) return {};
    QStringList partes;
    // Adds "<n> <word>" only for a positive count, with the singular word when n is exactly 1, so
    // a zero count leaves no empty part in the joined text.
    const auto parte = [&partes](int n, const char* um, const char* varios) {
        if (n > 0) partes << QStringLiteral("%1 %2").arg(n).arg(QString::fromUtf8(n == 1 ? um : varios));
    };
    parte(enviadas, "enviada", "enviadas");
    parte(canceladas, "cancelada", "canceladas");
    parte(inutilizadas, "inutilizada", "inutilizadas");
    parte(pendentes, "ainda pendente", "ainda pendentes");
    return partes.join(QStringLiteral(", "));
}

ResumoPendencias TransmissaoNfce::tratapendenciasRecentes() {
    // The bound value is a date four days before today's date on the injected clock, so every time
    // on that day is included.
    return tratapendencias(QStringLiteral("nfce_data_emissao >= ?"), {agora().date().addDays(-4)});
}

ResumoPendencias TransmissaoNfce::tratapendencias(const QString& filtro,
                                                  const QVariantList& valores) {
    ResumoPendencias resumo;
    prompt_.progresso(QStringLiteral("Examinando numeros não usados..."));
    // The gap scan runs before the rows are selected, so the selection sees whatever the scan
    // wrote.
    examinasequencia(filtro, valores);
    // Notes issued after now minus kMinutosEmUso minutes are skipped below; at 10:35 the limit is
    // 10:25.
    const QDateTime antes = agora().addSecs(-60 * kMinutosEmUso);
    const QDateTime limite(antes.date(), antes.time());
    // Ordered by fiscal number, then by row, so the numbers are treated in ascending order; the
    // filter is pasted into the SQL and its values are bound.
    const data::Rows linhas =
        banco_.select(QStringLiteral("SELECT numero, nfce_numero FROM nfce WHERE (") + filtro +
                          QStringLiteral(") ORDER BY nfce_numero, numero"),
                      valores);
    for (const data::Row& l : linhas) {
        const int numero = l.at(0).toInt();
        prompt_.progresso(QStringLiteral("Processando NFCe %1").arg(l.at(1).toLongLong()));
        // Read again: an earlier step (a voiding) may have closed it.
        const auto r = linha(numero);
        if (!r) continue;
        const auto sim = [&r](const char* coluna) {
            return r->value(QString::fromLatin1(coluna)).toBool();
        };
        // Rows already sent, voided or archived count in no total.
        if (sim("NFCe_Transmitida") || sim("NFCE_Numero_Inutilizado") || sim("NFCe_Arquivada"))
            continue;
        const QDateTime emissao(r->value(QStringLiteral("nfce_data_emissao")).toDate(),
                                r->value(QStringLiteral("nfce_hora_emissao")).toTime());
        // A row with an invalid date or time is not taken as recent and is treated.
        if (emissao.isValid() && emissao > limite) continue;
        gravacao_.posiciona(numero);
        if (sim("NFCE_Emitida_em_Contingencia")) {
            // Contingency notes are only sent here, never consulted, voided or cancelled; an
            // authorisation counts as sent and anything else stays pending.
            ++(transmitecontingencia() ? resumo.enviadas : resumo.pendentes);
            continue;
        }
        consultanfce();
        // Read again because the consult may have marked the row cancelled or transmitted; a row
        // gone by then is skipped and not counted.
        const auto depois = linha(numero);
        if (!depois) continue;
        if (depois->value(QStringLiteral("nfce_cancelada")).toBool()) {
            ++resumo.canceladas;
            continue;
        }
        if (depois->value(QStringLiteral("NFCe_Transmitida")).toBool()) {
            // Authorised at the authority but never recorded with its sale.
            ++(cancelanfce(config_.confignf.NFCE_Motivo_Cancelamento) ? resumo.canceladas
                                                                      : resumo.pendentes);
        } else {
            // Still not transmitted after the consult, so its fiscal number, not the row key, is
            // voided.
            ++(inutilizanfce(l.at(1).toLongLong()) ? resumo.inutilizadas : resumo.pendentes);
        }
    }
    prompt_.progresso(QString());
    return resumo;
}

}  // namespace balcora::nfce
