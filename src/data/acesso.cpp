#include "data/acesso.h"

#include "data/senha.h"
#include "data/sqltext.h"

namespace balcora::data {

bool Acesso::atendenteTem(int acesso) {
    return banco_
        .selectOne("SELECT funcion.codigo FROM funcion, acessos WHERE acessos.codigo=funcion.codigo "
                   "AND acesso=? AND funcion.codigo=?",
                   {acesso, op_.Venda_Atendente_Codigo})
        .has_value();
}

bool Acesso::temacesso(int acesso, const QString& motivo) {
    if (atendenteTem(acesso)) {
        // The attendant's own right: no one else answers for the operation,
        // whoever signed an earlier one.
        op_.autorAtendente();
        return true;
    }
    if (!pedesenha(acesso, op_.pedirsenha, motivo)) return false;
    // The author's name goes with the author's code: the activity log
    // writes both.
    op_.quemfez = op_.quem;
    op_.nomequemfez = op_.nomequem;
    return true;
}

bool Acesso::pedesenha(int acesso, bool pedir, const QString& motivo) {
    return assinatura(acesso, pedir, motivo) == Resposta::Concedido;
}

Acesso::Resposta Acesso::assinatura(int acesso, bool pedir, const QString& motivo) {
    if (!pedir) {
        op_.quem = 1;
        op_.nomequem = "AUTOMATICO";
        return Resposta::Concedido;
    }
    SenhaLogica logica(banco_, prompt_, acesso, motivo);
    const Assinatura a = prompt_.senha(logica);
    op_.quem = a.quem;
    op_.nomequem = a.nomequem;
    if (a.autorizado) return Resposta::Concedido;
    return a.cancelado ? Resposta::Desistiu : Resposta::Recusado;
}

bool pedirSenhaConfigurada(Database& dblocal) {
    auto r = dblocal.selectOne("SELECT " + isTrue("senha") + " FROM configs WHERE programa=?", {"VENDA"});
    return !r || r->at(0).toBool();
}

}  // namespace balcora::data
