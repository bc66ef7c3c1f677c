#include "tef/pos.h"

#include "cash/formas.h"
#include "data/textos.h"
#include "tef/formacartao.h"

namespace balcora::tef {

DadosPos DadosPos::daForma(data::Database& banco, const QString& forma) {
    DadosPos d;
    const FormaCartao f = FormaCartao::le(banco, forma);
    d.cnpj = f.cnpj_integradora;
    if (f.bandeira_cartao != -1) d.bandeira = bandeiraValida(f.bandeira_cartao) ? f.bandeira_cartao : -1;
    return d;
}

QStringList validaPos(const DadosPos& d) {
    QStringList erros;
    if (!validacnpj(d.cnpj)) erros << QStringLiteral("O CNPJ digitado é inválido !");
    if (d.autorizacao.trimmed().isEmpty()) erros << QStringLiteral("Falta digitar o número de autorização !");
    if (!bandeiraValida(d.bandeira)) erros << QStringLiteral("Bandeira de cartão inválida !");
    return erros;
}

data::Values linhaPos(const QString& forma, double valor, const DadosPos& d, const QDate& hoje) {
    return {{"venc", hoje},
            {"valor", valor},
            {"forma", forma},
            {"pgto", true},
            {"evento", int(cash::Evento::CartaoDigitado)},
            {"saldo", valor},
            {"cnpj_integradora", data::somentenumeros(d.cnpj)},
            {"bandeira_cartao", d.bandeira},
            {"cAut", d.autorizacao.trimmed()},
            {"tipo_integracao", d.tipo_integracao}};
}

void lancaPos(data::Database& dblocal, const QString& forma, double valor, const DadosPos& d,
              const QDate& hoje) {
    dblocal.insert("venda1", linhaPos(forma, valor, d, hoje));
}

}  // namespace balcora::tef
