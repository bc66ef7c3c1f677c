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
#include <vector>

#include "cash/movimento.h"
#include "data/database.h"

namespace balcora::cash {

struct TotalForma {
    QString forma;
    double total = 0;
};

// What the shift summary shows: "Entradas", "Saídas", "Saldo" and the
// totals per payment form.
struct ResumoTurno {
    double entradas = 0, saidas = 0, saldo = 0;
    std::vector<TotalForma> totais;
};

// The summary of shift `turno` from its movement lines; lines of status 20
// ("Troco") count nowhere. Forms in alphabetical order.
ResumoTurno resumoturno(data::Database& banco, int turno);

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

}  // namespace balcora::cash
