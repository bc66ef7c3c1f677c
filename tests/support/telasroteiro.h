#pragma once
// The sale's screens played from scripts (support/roteiro.h): the product
// screens (search, similar products, price check) and the customer search.
// A screen that opens without an answer scripted fails the test, and so
// does an answer left over.

#include <vector>

#include "sale/cliente.h"
#include "sale/telasproduto.h"
#include "support/roteiro.h"

namespace balcora::testsupport {

class TelasProdutoRoteiro : public sale::TelasProduto {
public:
    Roteiro<int> pesquisas{"pesquisa de produtos"};
    Roteiro<int> similaresResp{"produtos similares"};
    Roteiro<bool> consultas{"consulta de preço"};
    std::vector<sale::FiltroProdutos> filtros;  // the filter of every search opened

    int pesquisa(const sale::FiltroProdutos& filtro, int) override {
        filtros.push_back(filtro);
        return pesquisas.proxima(0);
    }
    int similares(int) override { return similaresResp.proxima(0); }
    bool consultapreco(int) override { return consultas.proxima(false); }
};

class TelasClienteRoteiro : public sale::TelasCliente {
public:
    Roteiro<int> respostas{"busca de clientes"};
    std::vector<int> aberturas;  // the customer each search was opened on

    int buscacliente(int atual) override {
        aberturas.push_back(atual);
        return respostas.proxima(0);
    }
};

}  // namespace balcora::testsupport
