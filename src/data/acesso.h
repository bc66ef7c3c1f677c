#pragma once
// Operator access: every protected operation names an access number. The
// attendant of the sale (the operator let in at start-up) may hold it;
// otherwise someone who does signs in the password dialog. A terminal whose
// local "VENDA" configuration has passwords off lets everything through
// as employee 1, "AUTOMATICO".

#include <QString>

#include "data/database.h"
#include "data/prompt.h"

namespace balcora::data {

// Who did what, kept by the sale screen and read by every recording.
//
// The author (`quemfez`) is the operator let in, except while an operation
// that someone else signed for is under way: a supervisor's signature covers
// the operation it was asked for, not the ones after it. So a grant from the
// attendant's own right makes the attendant the author again, and so do a
// recorded sale (the next one starts as the attendant's) and the end of the
// program.
struct Operador {
    bool pedirsenha = true;
    int quem = 0;  // employee of the last signed dialog
    QString nomequem;
    int quemfez = 0;  // author of the operation under way
    QString nomequemfez;
    int Venda_Atendente_Codigo = 0;  // tested first
    QString nomeatendente;           // the attendant's name as let in

    // The attendant is the author again.
    void autorAtendente() {
        quemfez = Venda_Atendente_Codigo;
        nomequemfez = nomeatendente;
    }
};

class Acesso {
public:
    Acesso(Database& banco, OperatorPrompt& prompt, Operador& operador)
        : banco_(banco), prompt_(prompt), op_(operador) {}

    // Granted without a dialog when the attendant holds `acesso` (the
    // attendant is then the author); otherwise as pedesenha(acesso,
    // pedirsenha), and on a grant the one who signed is the author.
    // `motivo` tells the operator in the dialog why it is asked (which
    // operation, on what); empty: the dialog shows no reason.
    bool temacesso(int acesso, const QString& motivo = {});
    // The password dialog for `acesso`, or a grant to "AUTOMATICO" when
    // `pedir` is false. Start-up (211) and the withdrawals screen (218)
    // pass pedirsenha; supply/withdrawal confirmation (217) and closing
    // confirmation (237) pass true, so they always ask.
    bool pedesenha(int acesso, bool pedir, const QString& motivo = {});
    // The same, telling a refusal (a wrong or missing password) from the
    // operator giving up in the dialog.
    enum class Resposta { Concedido, Recusado, Desistiu };
    Resposta assinatura(int acesso, bool pedir, const QString& motivo = {});
    bool atendenteTem(int acesso);

private:
    Database& banco_;
    OperatorPrompt& prompt_;
    Operador& op_;
};

// The local "VENDA" configuration asks for passwords unless its row exists
// with `senha` not TRUE.
bool pedirSenhaConfigurada(Database& dblocal);

}  // namespace balcora::data
