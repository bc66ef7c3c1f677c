#include "closing/descontos.h"

#include "closing/parcelas.h"

namespace balcora::closing {

namespace {

// A gross of 0 (or below) has no percentage: dividing by it would show
// nonsense in the field.
double percentualDe(double valor, double bruto) { return bruto > 0 ? r2(valor / bruto * 100) : 0; }

}  // namespace

CamposDesconto abreDescontos(double bruto, double percentual, double valor) {
    CamposDesconto c{r2(bruto), r2(percentual), r2(valor), 0};
    c.liquido = r2(c.bruto - c.valor);
    return c;
}

CamposDesconto saiPercentual(CamposDesconto c) {
    c.percentual = r2(c.percentual);
    c.valor = c.percentual == 0 ? 0 : r2(c.bruto * c.percentual / 100);
    c.liquido = r2(c.bruto - c.valor);
    return c;
}

CamposDesconto saiValorDesconto(CamposDesconto c) {
    c.valor = r2(c.valor);
    c.percentual = percentualDe(c.valor, c.bruto);
    c.liquido = r2(c.bruto - c.valor);
    return c;
}

CamposDesconto saiLiquido(CamposDesconto c) {
    c.liquido = r2(c.liquido);
    c.valor = r2(c.bruto - c.liquido);
    c.percentual = percentualDe(c.valor, c.bruto);
    return c;
}

}  // namespace balcora::closing
