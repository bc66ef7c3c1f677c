#include "printing/gaveta.h"

namespace balcora::printing {

bool abregaveta(data::Acesso& acesso, Impressao& impressao, link::RegistroAtividades& log) {
    if (!acesso.temacesso(kAcessoGaveta)) return false;
    const QString codigo = impressao.modelo().gaveta;
    if (!codigo.isEmpty()) impressao.enviacomando(codigo);
    log.registralog("ABERTURA DA GAVETA MANUALMENTE");
    return true;
}

}  // namespace balcora::printing
