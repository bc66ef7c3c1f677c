/*
 * Opens the cash drawer by sending the printer model's drawer code as a bare command, either after
 * an access check with a log entry or directly after a cash sale.
 */
#include "printing/gaveta.h"

namespace balcora::printing {

bool abregaveta(data::Acesso& acesso, Impressao& impressao, link::RegistroAtividades& log) {
    if (!acesso.temacesso(kAcessoGaveta)) return false;
    abregavetavenda(impressao);
    log.registralog("ABERTURA DA GAVETA MANUALMENTE");
    return true;
}

bool abregavetavenda(Impressao& impressao) {
    const QString codigo = impressao.modelo().gaveta;
    return !codigo.isEmpty() && impressao.enviacomando(codigo);
}

}  // namespace balcora::printing
