#pragma once
// The fields of the discount dialog ("Descontos"): the general discount of
// a sale given as a percentage, a value or the net wanted. Each field's
// leaving works the other two out from it; every figure is kept in cents,
// as the dialog's money texts would hold it.
//
// Pure functions; any thread.

namespace balcora::closing {

struct CamposDesconto {
    double bruto = 0;       // "Valor Bruto R$" (read-only)
    double percentual = 0;  // "F2 - Desconto %"
    double valor = 0;       // "Desconto R$"
    double liquido = 0;     // "Líquido R$"
};

// On opening: the closing screen's gross, discount % and discount value;
// net = gross − value.
CamposDesconto abreDescontos(double bruto, double percentual, double valor);
// Leaving the %: 0 gives no discount; otherwise value = gross × % / 100.
CamposDesconto saiPercentual(CamposDesconto c);
// Leaving the value: % = value / gross × 100 (0 without a gross).
CamposDesconto saiValorDesconto(CamposDesconto c);
// Leaving the net: value = gross − net, % as above.
CamposDesconto saiLiquido(CamposDesconto c);

}  // namespace balcora::closing
