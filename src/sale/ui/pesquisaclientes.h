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

#include "sale/telasproduto.h"
#include "sale/ui/gradeprodutos.h"

namespace balcora::sale {

// "F7 - Código", "F8 - Nome", "F9 - CPF / CNPJ".
enum class OrdemCliente { Codigo, Nome, Cnpj };

class PesquisaClientes {
  public:
    explicit PesquisaClientes(data::Database& banco);

    GradeProdutos& grade() { return grade_; }
    const GradeProdutos& grade() const { return grade_; }
    OrdemCliente ordem() const { return ordem_; }

    // The customers of the caller's `filtro` (all when empty) by name, on
    // `atual`, or on customer 1 when `atual` is below 1 (the first row when
    // that one is not shown).
    void abre(const FiltroProdutos& filtro, int atual);
    void ordena(OrdemCliente ordem, int atual);
    // "F10 - Filtragem": the filter dialog's condition on top of the
    // caller's. "F11 - Desfiltrar": no filter at all.
    void filtra(const FiltroProdutos& filtro, int atual);
    void desfiltra(int atual);
    // The search text changed (see above); an empty text shows the filter
    // again. Afterwards the grid's linhaAtual() is the customer to show.
    void busca(const QString& texto);

  private:
    void mostra(const FiltroProdutos& filtro, int atual);

    data::Database& banco_;
    GradeProdutos grade_;
    GradeProdutos nomes_;  // only locates names; never loads rows
    FiltroProdutos base_;  // the caller's filter and the dialog's
    FiltroProdutos chamador_;
    OrdemCliente ordem_ = OrdemCliente::Nome;
};

// The word condition of a search text over the searched customer columns.
FiltroProdutos palavrasCliente(data::Backend backend, const QString& texto);

}  // namespace balcora::sale
