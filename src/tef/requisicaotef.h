#pragma once
// The request the terminal hands the TEF client: the file "req/tef.txt",
// an INI text in Windows-1252 with CRLF line ends, one section [TEF]:
//
//   [TEF]
//   operacao=VENDA
//   documento=<document>            only when there is one
//   valor=      1.234,50            Valor2d: ABNT-rounded, right-aligned in 14
//   rede=<network>                  only when there is one
//   tipo_financiamento=<code>       "00" when the form has none
//   tipo_operacao=<code>            "00" when the form has none
//   cnpj_do_usuario=<digits of the shop's CNPJ>
//
// Pure functions; any thread.

#include <QByteArray>
#include <QString>

namespace balcora::tef {

struct RequisicaoTef {
    QString documento;           // the closing screen gives none
    QString rede;                // formas.rede
    QString tipo_financiamento;  // formas.tipo_financiamento
    QString tipo_operacao;       // formas.tipo_operacao
    double valor = 0;
    QString cnpj_do_usuario;     // sistema.cnpj, as stored (only its digits are sent)
};

// The bytes of the request file.
QByteArray textoRequisicao(const RequisicaoTef& r);

}  // namespace balcora::tef
