#include "sale/titulos.h"

#include "data/valores.h"

namespace balcora::sale {

ValorCorrigido valorcorrigido(double valor, double jurop, double multap, const QDate& vencimento,
                              int tolerancia, const QDate& hoje) {
    using data::arredondaABNT;
    ValorCorrigido v;
    const QDate venc = vencimento.isValid() ? vencimento : hoje;
    v.atraso = hoje > venc ? int(venc.daysTo(hoje)) : 0;
    if (v.atraso >= tolerancia) {
        v.vl_juro = arredondaABNT(jurop / 100.0 * valor / 30.0 * v.atraso, 2);
        v.vl_multa = arredondaABNT(multap / 100.0 * valor, 2);
    }
    v.vl_total = arredondaABNT(valor + v.vl_juro + v.vl_multa, 2);
    return v;
}

}  // namespace balcora::sale
