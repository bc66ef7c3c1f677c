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
struct Operador {
    bool pedirsenha = true;
    int quem = 0;  // employee of the last signed dialog
    QString nomequem;
    int quemfez = 0;  // author of the last authorised operation
    QString nomequemfez;
    int Venda_Atendente_Codigo = 0;  // tested first
};

class Acesso {
public:
    Acesso(Database& banco, OperatorPrompt& prompt, Operador& operador)
        : banco_(banco), prompt_(prompt), op_(operador) {}

    // Granted without a dialog when the attendant holds `acesso`; otherwise
    // as pedesenha(acesso, pedirsenha). On a grant the author becomes the
    // employee who signed last.
    bool temacesso(int acesso);
    // The password dialog for `acesso`, or a grant to "AUTOMATICO" when
    // `pedir` is false. Start-up (211) and the withdrawals screen (218)
    // pass pedirsenha; supply/withdrawal confirmation (217) and closing
    // confirmation (237) pass true, so they always ask.
    bool pedesenha(int acesso, bool pedir);
    // The same, telling a refusal (a wrong or missing password) from the
    // operator giving up in the dialog.
    enum class Resposta { Concedido, Recusado, Desistiu };
    Resposta assinatura(int acesso, bool pedir);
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
