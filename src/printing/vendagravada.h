#pragma once
// A recorded sale as the receipts read it: the `cupom` row and its detail
// tables (`cupom1` items with their products and alternative descriptions
// of `cupom13`, `cupom2` payments with their forms, `cupom9`
// identification fields, `cupom10` delivery address, `cupom11` items still
// to be delivered).

#include <QDate>
#include <QString>
#include <QTime>
#include <optional>
#include <vector>

#include "data/database.h"

namespace balcora::printing {

struct ItemGravado {
    int codigo = 0;
    QString ref, barra, descricao, un, marca;  // descricao: the alternative one when there is one
    double qtde = 0, valor = 0, desconto = 0;  // desconto in %
    double liquidoUnitario() const { return valor - valor * desconto / 100.0; }
    double total() const { return liquidoUnitario() * qtde; }
};

struct PagamentoGravado {
    QString dup, forma;
    QDate venc;
    double valor = 0;
    int evento = 0;
    bool imprimirtermo = false;     // of its form
    bool imprimeadicional = false;  // of its form
};

struct IdentificacaoGravada {
    QString id[4], descricao[4];
};

struct EntregaGravada {
    QString enderecoentrega, bairroentrega, cidadeentrega, obsentrega;
};

// An item of the sale scheduled for delivery.
struct ItemAEntregar {
    QString ref, descricao;
    double qtde = 0;
};

struct VendaGravada {
    int numero = 0, codigo = 0, vendedor = 0;
    QDate data;
    QTime hora;
    QString terminal, nome_cliente, nomevendedor;
    QString endereco, numerocli, complemento, bairro, cidade, uf, telefone, cnpj, ie, emailnfe;
    double produtos = 0, servicos = 0, desconto = 0, encargos = 0, arredondamento = 0, total = 0;
    std::vector<ItemGravado> itens;
    std::vector<PagamentoGravado> pagamentos;
    std::optional<IdentificacaoGravada> identificacao;
    std::optional<EntregaGravada> entrega;
    std::vector<ItemAEntregar> aentregar;

    bool algumaFormaImprimeTermo() const;
    bool algumaFormaImprimeAdicional() const;
};

// Sale `numero` of `banco`; nullopt when it was not recorded. Raises
// DatabaseError.
std::optional<VendaGravada> carregaVenda(data::Database& banco, int numero);

}  // namespace balcora::printing
