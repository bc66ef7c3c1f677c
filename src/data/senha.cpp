/*
 * Checks behind the password dialog: recognising a badge, looking up its employee's credentials,
 * and signing with a user, a password and the access number.
 */
#include "data/senha.h"

#include "data/textos.h"

namespace balcora::data {

bool SenhaLogica::ehCracha(const QString& usuario) {
    // The "56" prefix is tested first; validagtin then decides the check digit.
    return usuario.startsWith("56") && validagtin(usuario);
}

std::optional<Credenciais> SenhaLogica::cracha(const QString& usuario) {
    if (!ehCracha(usuario)) return std::nullopt;
    // The typed badge text itself is the funcion.id that is looked up.
    if (auto r = banco_.selectOne("SELECT codenome, senha FROM funcion WHERE id=?", {usuario}))
        return Credenciais{r->at(0).toString(), r->at(1).toString()};
    prompt_.beep();
    prompt_.alerta("Usuário não encontrado !", Mensagem, "* * *");
    // Empty strings, unlike nullopt, tell the dialog to clear both fields.
    return Credenciais{};
}

Assinatura SenhaLogica::confirma(const QString& usuario, const QString& senha) {
    // Returning the default Assinatura gives autorizado false and cancelado false, so nothing is
    // queried.
    if (usuario.isEmpty() || senha.isEmpty()) return {};
    auto r = banco_.selectOne(
        "SELECT funcion.codigo, funcion.nome, acessos.acesso FROM funcion, acessos "
        "WHERE acessos.codigo=funcion.codigo AND acesso=? AND funcion.codenome=? AND funcion.senha=?",
        {acesso_, usuario, senha});
    // A row exists only if the user and password match and that employee's codigo holds acesso_ in
    // acessos.
    if (!r) return {};
    return {true, r->at(0).toInt(), r->at(1).toString()};
}

}  // namespace balcora::data
