#include "tef/formacartao.h"

#include "data/textos.h"

namespace balcora::tef {

FormaCartao FormaCartao::le(data::Database& banco, const QString& descricao) {
    FormaCartao f;
    const auto forma = banco.selectOne(
        "SELECT rede, tipo_operacao, tipo_financiamento, codigo_cliente, bandeira_cartao "
        "FROM formas WHERE descricao = ? ORDER BY codigo",
        {descricao});
    if (!forma) return f;
    f.encontrada = true;
    f.rede = forma->value("rede").toString().trimmed();
    f.tipo_operacao = forma->value("tipo_operacao").toString().trimmed();
    f.tipo_financiamento = forma->value("tipo_financiamento").toString().trimmed();
    const QVariant bandeira = forma->value("bandeira_cartao");
    if (!bandeira.isNull()) f.bandeira_cartao = bandeira.toInt();
    const QVariant cliente = forma->value("codigo_cliente");
    if (!cliente.isNull() && cliente.toInt() != 0) {
        const QVariant cnpj = banco.scalar("SELECT cnpj FROM cliente WHERE codigo = ?", {cliente.toInt()});
        f.cnpj_integradora = data::somentenumeros(cnpj.toString());
    }
    return f;
}

}  // namespace balcora::tef
