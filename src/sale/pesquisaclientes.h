#pragma once
// What the customer search ("Pesquisa no Cadastro de Clientes") computes,
// apart from its widgets: the customer grid (key-paged like the product
// grid), its three orderings, the caller's filter and the filter dialog's,
// and the search-text rule: go to the first name that begins with the
// text, else show the customers with a word beginning with each typed word
// in one of their name, trade name, city, district, contact, address
// reference, phone or address.
//
// Qt Core and Sql only. Thread: user-interface thread.
// REQUIRES: the Database outlives the object.

#include "busca/pesquisa.h"
#include "sale/telasproduto.h"

namespace balcora::sale {

// "F7 - Código", "F8 - Nome", "F9 - CPF / CNPJ".
enum class OrdemCliente { Codigo, Nome, Cnpj };

class PesquisaClientes : public busca::Pesquisa {
  public:
    explicit PesquisaClientes(data::Database& banco);

    OrdemCliente ordem() const { return OrdemCliente(indiceOrdem()); }

    // The customers of the caller's `filtro` (all when empty) by name, on
    // `atual`, or on customer 1 when `atual` is below 1 (the first row when
    // that one is not shown).
    void abre(const FiltroProdutos& filtro, int atual);
    void ordena(OrdemCliente ordem, int atual) { Pesquisa::ordena(int(ordem), atual); }
    // "F10 - Filtragem": the filter dialog's condition on top of the
    // caller's. "F11 - Desfiltrar": no filter at all.
    void filtra(const FiltroProdutos& filtro, int atual);
    void desfiltra(int atual);

  private:
    FiltroProdutos chamador_;
};

// The word condition of a search text over the searched customer columns.
FiltroProdutos palavrasCliente(data::Backend backend, const QString& texto);

}  // namespace balcora::sale
