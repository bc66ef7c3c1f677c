#include "tef/requisicaotef.h"

#include <QStringList>

#include "data/textos.h"
#include "data/valores.h"
#include "tef/retornotef.h"

namespace balcora::tef {

namespace {

QString codigoOuZeros(const QString& c) {
    const QString t = c.trimmed();
    return t.isEmpty() ? QStringLiteral("00") : t;
}

}  // namespace

QByteArray textoRequisicao(const RequisicaoTef& r) {
    QStringList linhas{QStringLiteral("[TEF]"), QStringLiteral("operacao=VENDA")};
    if (!r.documento.trimmed().isEmpty()) linhas << "documento=" + r.documento.trimmed();
    linhas << "valor=" + data::Valor2d(r.valor);
    if (!r.rede.trimmed().isEmpty()) linhas << "rede=" + r.rede.trimmed();
    linhas << "tipo_financiamento=" + codigoOuZeros(r.tipo_financiamento);
    linhas << "tipo_operacao=" + codigoOuZeros(r.tipo_operacao);
    linhas << "cnpj_do_usuario=" + data::somentenumeros(r.cnpj_do_usuario);
    QByteArray bytes;
    for (const QString& l : linhas) bytes += paraWindows1252(l) + "\r\n";
    return bytes;
}

}  // namespace balcora::tef
