#pragma once
// Closing the shift: the money of the cash-book payment forms (event 0) is
// carried to the shop's cash book (`caixa`) and the shift row is stamped
// closed. Either the totals per form are carried, each as a closing
// withdrawal (`sangriafechamento`), or, in detailed mode, each movement line
// of a cash-book form is copied. Card, receivable, voucher and agreement
// money never enters the cash book in either mode.
//
// The movement numbers are drawn first; the carry and the stamp then run in
// one transaction, so a failure leaves the shift open with nothing carried.
//
// Thread: user-interface thread.

#include <QDateTime>
#include <functional>
#include <vector>

#include "cash/movimento.h"
#include "cash/resumo.h"
#include "data/database.h"
#include "data/prompt.h"

namespace balcora::cash {

struct FechamentoTurno {
    ResumoTurno resumo;
    bool detalhado = false;   // confignf.WQ_Lancar_Turno_detalhado
    int quem = 0;             // operator of the closing (`quemfez`)
    int atendente = 0;        // Venda_Atendente_Codigo
};

// Carries the money and stamps the shift `caixa.turno_numero` closed.
// Raises DatabaseError with nothing carried and the shift still open.
// REQUIRES: no transaction open on `banco`.
void fechaturno(data::Database& banco, const Caixa& caixa, const QDateTime& agora,
                const FechamentoTurno& f);

// The closing withdrawals of the totals closing: one movement line (status
// 21) and one cash-book row per cash-book form of the summary, each with a
// movement number of its own, all under the document of a first number.
// Draws the numbers (each in its own short transaction) and returns the
// statements; writes nothing else.
std::vector<data::BoundStatement> sangriafechamento(data::Database& banco, const Caixa& caixa,
                                                    const QDateTime& agora, const FechamentoTurno& f);

// "F6 - Encerrar turno": asks "Deseja fechar o caixa ?!" and "Imprimir
// resumo ?!" (printing through `imprime`), then carries the money as
// confignf.WQ_Lancar_Turno_detalhado says and stamps the shift closed, all
// in one transaction. A failure is told to the operator and leaves the
// shift open with nothing carried. True when the shift was closed: the
// terminal then ends.
// REQUIRES: no transaction open on `banco`.
struct EncerramentoTurno {
    data::Database& banco;
    data::OperatorPrompt& prompt;
    Caixa caixa;
    int quem = 0;       // `quemfez`
    int atendente = 0;  // Venda_Atendente_Codigo
    std::function<void(const QStringList&)> imprime;  // the 40-column print
};
bool encerraturno(const EncerramentoTurno& e, const ResumoTurno& resumo, const QDateTime& agora,
                  bool detalhes);

}  // namespace balcora::cash
