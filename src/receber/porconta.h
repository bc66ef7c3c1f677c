#pragma once
// Payment on account (`pagamentoporconta`): an amount received from a
// customer settles the customer's open titles from the oldest due date on.
// A title whose corrected value the rest covers is settled whole; the first
// one it does not cover is settled with what is left and a balance title of
// the difference is opened in its place. Nothing is written here: the
// statements go into the caller's batch, so that the payment, its movement
// lines and the titles it settles are recorded in one transaction; every
// title settled must still be open when the batch runs (another terminal
// settling it first makes the whole payment fail, and nothing is written).
//
// Thread: the databases' owner (user-interface thread).

#include <QDateTime>
#include <QStringList>
#include <optional>
#include <vector>

#include "data/database.h"
#include "data/statementbatch.h"
#include "receber/titulo.h"

namespace balcora::receber {

// What paying `valor` on account settles, on `hoje`.
struct PlanoConta {
    struct Baixa {
        Titulo titulo;
        double pago = 0;      // vlpgto
        bool parcial = false; // the balance title follows
    };
    std::vector<Baixa> baixas;
    // A balance title is opened (a receivable number must be drawn for it).
    bool deixaSaldo() const { return !baixas.empty() && baixas.back().parcial; }
};

// The customer's open titles (not paid, not cancelled) from the oldest due
// date (a title without one counts as due today; ties by number).
std::vector<Titulo> titulosEmAberto(data::Database& banco, int cliente, const QDate& hoje);

PlanoConta planoporconta(data::Database& banco, int cliente, double valor, const QDate& hoje);

// The statements of `plano` appended to `lote` (the balance title takes the
// number `nroSaldo`), and the receipt lines: one block per title.
// `valor` is the amount received, `quemfez` the operator.
// REQUIRES: nroSaldo > 0 when plano.deixaSaldo().
QStringList pagamentoporconta(data::Database& banco, data::StatementBatch& lote, const PlanoConta& plano,
                              double movimento, double valor, const QDateTime& agora, int quemfez,
                              int nroSaldo);

// The history row of a title (`cr1`).
void historico(data::Database& banco, data::StatementBatch& lote, int nro, const QDateTime& agora,
               const QString& descricao, int quemfez);

// The message of a title found settled when the payment is recorded.
inline const char* const kTituloBaixado = "Este título já foi baixado. Operação não permitida !!";

}  // namespace balcora::receber
