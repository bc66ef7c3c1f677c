#pragma once
// The screens that the product lookup opens, seen from the logic: the
// product search, the similar products, the price check and the picture
// viewer. The sale screen hands the Qt implementation (sale/ui) to the
// lookup; tests hand a scripted one.
//
// Thread: user-interface thread; every call is modal and blocks.

#include "busca/filtro.h"

namespace balcora::sale {

// A bound condition on `produtos` (SQL text with `?` and its values), the
// "filter" the search screen starts from.
using FiltroProdutos = busca::Filtro;

class TelasProduto {
public:
    virtual ~TelasProduto() = default;
    // "Pesquisa de produtos": the products of `filtro` (all when empty),
    // positioned on `atual` when it is one of them. The chosen product's
    // code, or 0 when the operator left with Esc.
    virtual int pesquisa(const FiltroProdutos& filtro, int atual) = 0;
    // "Tabela de Similaridade": the products of the similar group of
    // `codigo`. The chosen code, or 0.
    virtual int similares(int codigo) = 0;
    // "Consulta de preço" for product `codigo`: true for "ENTER - Vender".
    virtual bool consultapreco(int codigo) = 0;
};

}  // namespace balcora::sale
