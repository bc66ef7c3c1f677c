#pragma once
// Payment operations: money the closing screen takes that is not a sale.
// Agreement payments (types 1 and 2), receivable payments (3), service-order
// advances (5), abating (6) or settling (7, 9) one title, and payment on
// account (8). `fechacupom` records them as it records a sale (the same
// numbers, the payment lines' movement lines and receivables, one
// transaction), without the sale's rows, and with each operation's own
// statements built here.
//
// What each operation names travels by value: the agreement entries to
// settle by their keys, the title by its number, never a condition text.
//
// Thread: the databases' owner (user-interface thread).

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "data/database.h"
#include "data/statementbatch.h"
#include "receber/titulo.h"

namespace balcora::closing {

// Operation types (`tipo_operacao`) other than the sales (0 and 4).
enum TipoOperacao : int {
    OpConvenio = 1,             // agreement payment, settling the entries given
    OpConvenioAbatimento = 2,   // agreement payment by abatement
    OpRecebimento = 3,          // receivable payment: only the payment lines
    OpAdiantamentoOS = 5,       // service-order advance
    OpAbatimento = 6,           // a partial payment of one title
    OpQuitacao = 7,             // one title settled, no receipt
    OpPorConta = 8,             // payment on account
    OpQuitacaoTitulo = 9,       // one title settled, with its receipt
};

// Whether `tipo` is a payment operation (not a sale).
bool operacaoPagamento(int tipo);

// The receivable a title operation pays, with its values on the day the
// operator saw them.
struct TituloOperacao {
    int nro = 0;
    double vl_total = 0;
    double vl_juro = 0;
    double vl_multa = 0;
    double vl_abatimento = 0;
};

// What the caller of a payment operation hands over.
struct OperacaoPagamento {
    int tipo = OpRecebimento;
    // Agreement payments: the account's customer, the date of the credits
    // (null: today), the entries (`ficha.ID_Lcto`) settled by type 1 and the
    // agreement receipt's document type (1 for type 1, 0 for type 2).
    int terminal_cliente_convenio = 0;
    QDate Data_LCTO_Quitacao_Convenio;
    std::vector<qint64> fichas;
    int documento_convenio = 0;
    // Service-order advance: the order.
    int numero_os_selecionada = 0;
    // Types 6, 7 and 9: the title.
    std::optional<TituloOperacao> titulo;
    // The operator of the last access check (history rows of titles).
    int quemfez = 0;
};

// A title operation (6, 7 or 9) on `titulo` as the operator saw it.
OperacaoPagamento operacaoTitulo(int tipo, const receber::Titulo& titulo, int quemfez);

// The operation's own statements, appended to `lote`, and the receipt the
// operator is offered after the recording.
struct ParteOperacao {
    QStringList comprovante;  // empty: no receipt
    QString pergunta;         // the question asked before each copy
};

// REQUIRES: op.tipo is a payment operation; the amount `T` is what the
// closing screen took. `cliente` is the operation's customer (payment on
// account, advances), `nroSaldo` the receivable number drawn for the
// balance title of a payment on account (0 when none is needed).
// Raises DatabaseError when the operation cannot be recorded as asked (a
// title no longer open, an abatement that would leave nothing to pay).
// `pagamentos`: the payment lines (`venda1`) in table order.
ParteOperacao montaOperacao(data::Database& banco, data::StatementBatch& lote, const OperacaoPagamento& op,
                            const data::Rows& pagamentos, double T, int cliente, int numero, double movimento,
                            const QDateTime& agora, int turno_quemabriu, int atendente, int nroSaldo);

// Whether a payment on account of `T` by `cliente` leaves a balance title.
bool operacaoDeixaSaldo(data::Database& banco, const OperacaoPagamento& op, int cliente, double T,
                        const QDate& hoje);

// The refusal of an abatement that would leave the title at zero or below.
inline const char* const kAbatimentoTotal =
    "O abatimento deve ser menor que o valor do título: use a quitação !";

}  // namespace balcora::closing
