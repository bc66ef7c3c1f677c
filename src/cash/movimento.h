#pragma once
// The terminal's movement lines (`pdv1`): every money operation of a shift
// leaves one line per payment form, tied to the operation's other rows by
// its movement number. `lancapdv1` writes a line at once; `lancapdv1venda`
// builds the same line as a bound statement for a recording that runs many
// statements in one transaction (a finished sale).
//
// Thread: user-interface thread (the databases' owner).

#include <QDateTime>
#include <QString>

#include "data/database.h"
#include "data/sqltext.h"

namespace balcora::cash {

// Who writes a line: the workstation's computer name and address (the
// `terminal` and `serie` columns) and the open shift (`numero`).
struct Caixa {
    QString terminal;   // platform::nometerminal()
    QString endereco;   // platform::iplocal()
    int turno_numero = 0;
};

// Cash-event codes (`pdv1.status`).
enum StatusPdv : int {
    StatusVendas = 1,
    StatusRecebimentoConta = 2,
    StatusRecebimentoAvulso = 3,
    StatusRecebimentoAntecipado = 4,
    StatusSuprimento = 5,
    StatusTroca = 6,
    StatusRecebimentoConvenio = 7,
    StatusAntecipacaoOS = 9,
    StatusTroco = 20,
    StatusSangria = 21,
    StatusVendaPrazo = 30,
    StatusTeleEntrega = 35,
    StatusDevolucaoValor = 98,
    StatusEstorno = 99,
};

// The name of a cash-event code as the movement grid shows it;
// "INDEFINIDO" for an unknown code.
QString nomestatus(int status);

// One movement line as its writer receives it.
struct LinhaMovimento {
    int status = 0;
    int cupom = 0;         // sale number; 0 when not a sale's movement
    int evento = 0;        // the payment form's event code
    double movimento = 0;  // the operation's movement number
    double entrada = 0;
    double saida = 0;
    QString forma;
    QString coo;
    QString descricao;
};

// `formas.evento` of the form described as `descricao`; −1 when no form has
// that description, 0 when its event is empty.
int eventoforma(data::Database& banco, const QString& descricao);

// The insert of one movement line without `operador`, stamped `agora`.
data::BoundStatement lancapdv1venda(const data::SchemaCatalog& catalogo, const Caixa& caixa,
                                    const QDateTime& agora, const LinhaMovimento& linha);

// Writes one movement line of operator `operador` in its own transaction.
// REQUIRES: no transaction open on `banco`.
void lancapdv1(data::Database& banco, const Caixa& caixa, const QDateTime& agora,
               const LinhaMovimento& linha, int operador);

// The same line with `operador`, for callers that write it inside a
// transaction of their own.
data::BoundStatement lancapdv1Instrucao(const data::SchemaCatalog& catalogo, const Caixa& caixa,
                                        const QDateTime& agora, const LinhaMovimento& linha,
                                        int operador);

}  // namespace balcora::cash
