/*
 * Decides whether an access number is granted, first by matching the attendant against the
 * employees' access rows, then through the password dialog, whose signer is kept in the shared
 * Operador; temacesso copies that signer to the author on a grant.
 */
#include "data/acesso.h"

#include "data/senha.h"
#include "data/sqltext.h"

namespace balcora::data {

bool Acesso::atendenteTem(int acesso) {
    // Any matching row is enough; the selected value itself is never read.
    return banco_
        .selectOne("SELECT funcion.codigo FROM funcion, acessos WHERE acessos.codigo=funcion.codigo "
                   "AND acesso=? AND funcion.codigo=?",
                   {acesso, op_.Venda_Atendente_Codigo})
        .has_value();
}

bool Acesso::temacesso(int acesso) {
    const bool concedido = atendenteTem(acesso) || pedesenha(acesso, op_.pedirsenha);
    if (concedido) {
        op_.quemfez = op_.quem;
        // The author's name goes with the author's code: the activity log
        // writes both.
        op_.nomequemfez = op_.nomequem;
    }
    return concedido;
}

bool Acesso::pedesenha(int acesso, bool pedir) { return assinatura(acesso, pedir) == Resposta::Concedido; }

Acesso::Resposta Acesso::assinatura(int acesso, bool pedir) {
    if (!pedir) {
        op_.quem = 1;
        op_.nomequem = "AUTOMATICO";
        return Resposta::Concedido;
    }
    SenhaLogica logica(banco_, prompt_, acesso);
    const Assinatura a = prompt_.senha(logica);
    // The signer is stored before the verdict, so even a refused or cancelled dialog overwrites
    // quem.
    op_.quem = a.quem;
    op_.nomequem = a.nomequem;
    if (a.autorizado) return Resposta::Concedido;
    return a.cancelado ? Resposta::Desistiu : Resposta::Recusado;
}

bool pedirSenhaConfigurada(Database& dblocal) {
    auto r = dblocal.selectOne("SELECT " + isTrue("senha") + " FROM configs WHERE programa=?", {"VENDA"});
    // A missing configuration row counts as passwords on.
    return !r || r->at(0).toBool();
}

}  // namespace balcora::data
