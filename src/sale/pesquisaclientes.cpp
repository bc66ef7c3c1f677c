/*
 * Sets up the customer search on the generic busca::Pesquisa grid: consultaClientes describes the
 * table, columns, orderings and word rule, and PesquisaClientes keeps the caller's filter in
 * chamador_ so that the filter dialog narrows it rather than replacing it; filtra and desfiltra
 * keep the current ordering.
 */
#include "sale/pesquisaclientes.h"

#include "data/sqltext.h"

namespace balcora::sale {

namespace {

busca::Consulta consultaClientes() {
    return {
        QStringLiteral("cliente"),
        {
            {"codigo", QStringLiteral("Código"), busca::Formato::Inteiro},
            {"nome", QStringLiteral("Nome do Cliente")},
            {"fantasia", QStringLiteral("Nome Fantasia")},
            {"fone", QStringLiteral("Telefone(s)")},
            {"cnpj", QStringLiteral("CPF / CNPJ")},
        },
        // Read for the fields under the grid.
        {"endereco", "numero", "complemento", "bairro", "cep", "cidade", "uf", "email", "ie", "pagina", "obs"},
        {"codigo", "nome", "cnpj"},  // OrdemCliente
        {"nome"},                    // names in the order people read them (JOÃO before JORGE)
        QStringLiteral("nome"),
        palavrasCliente,
    };
}

}  // namespace

FiltroProdutos palavrasCliente(data::Backend backend, const QString& texto) {
    const QString padrao = busca::padraobusca(texto);
    QStringList condicoes;
    QVariantList params;
    // Each column gets its own bound word condition, joined with OR, so a customer matches when
    // any one column does; params are appended in the same order as the SQL pieces so the
    // placeholders line up.
    for (const char* c :
         {"nome", "fantasia", "cidade", "bairro", "contato", "referencia", "fone", "endereco"}) {
        const data::BoundStatement b = data::wordSearch(backend, QStringLiteral("cliente"), c, padrao);
        condicoes << '(' + b.sql + ')';
        params += b.params;
    }
    return {condicoes.join(QStringLiteral(" OR ")), params};
}

PesquisaClientes::PesquisaClientes(data::Database& banco) : Pesquisa(banco, consultaClientes()) {}

void PesquisaClientes::abre(const FiltroProdutos& filtro, int atual) {
    chamador_ = filtro;
    // Opening always sorts by name; an atual of 0 or below becomes customer 1.
    Pesquisa::abre(filtro, int(OrdemCliente::Nome), atual < 1 ? 1 : atual);
}

void PesquisaClientes::filtra(const FiltroProdutos& filtro, int atual) {
    Pesquisa::abre(busca::combina(chamador_, filtro), indiceOrdem(), atual);
}

void PesquisaClientes::desfiltra(int atual) {
    // The caller's filter is dropped too, so a later filtra starts from no filter at all.
    chamador_ = {};
    Pesquisa::abre({}, indiceOrdem(), atual);
}

}  // namespace balcora::sale
