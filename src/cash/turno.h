#pragma once
// The terminal's cash shift (`turno`): one `pdv` row of the shop database per
// shift, told apart by the terminal's computer name alone (two workstations
// with the same name share one open shift). A shift is opened at start-up by
// the operator who enters the terminal, and only that operator is let in
// until it is closed.
//
// The state loaded here is kept for the whole run; every movement line of
// the terminal is written into `turno_numero`.
//
// User-interface thread.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <functional>

#include "data/database.h"
#include "platform/ambiente.h"
#include "data/prompt.h"
#include "link/registralog.h"

namespace balcora::cash {

struct EstadoTurno {
    bool turno_aberto = false;
    int turno_numero = 0;     // `pdv.numero` of the open shift; 0 when none
    int turno_quemabriu = 0;  // `funcion.codigo` of who opened it
    QTime turno_hora;         // opening time
    QDate turno_data;         // opening date
};

class Turno {
public:
    // `terminal` is the workstation's computer name (platform::nometerminal),
    // `endereco` its address (platform::iplocal), written as the shift's
    // `serie`. REQUIRES: `banco` and `relogio` outlive the shift.
    Turno(data::Database& banco, QString terminal, QString endereco, const platform::Relogio& relogio);

    const EstadoTurno& estado() const { return estado_; }
    const QString& terminal() const { return terminal_; }
    const QString& endereco() const { return endereco_; }

    // Forgets the state (the start-up clears it before the shift check).
    void limpa() { estado_ = {}; }
    // Loads the open shift of this terminal (a shift whose `fechou` is not
    // TRUE); the oldest one when there are several. With none, the state
    // says closed.
    void carregaturno();
    bool turnoaberto() const { return estado_.turno_aberto; }
    // Whether `operador` may use the terminal. With a shift open: only its
    // opener, and nothing is written. With none: opens one for `operador`
    // (a new `pdv` row, in its own transaction) and loads it.
    bool abreturno(int operador);
    // "<code> <name>" of the shift's opener; empty when `funcion` does not
    // know the code.
    QString nomequemabriu();

    // The shift check of the start-up, once the operator `operador` is in:
    // another operator's open shift is refused with its alert and log line;
    // with no open shift the operator is asked to open one, and a "no" is
    // logged. True when the terminal may go on (a shift of `operador` is
    // open).
    bool confere(int operador, data::OperatorPrompt& prompt, link::RegistroAtividades& log);

private:
    data::Database& banco_;
    QString terminal_;
    QString endereco_;
    const platform::Relogio& relogio_;
    EstadoTurno estado_;
};

}  // namespace balcora::cash
