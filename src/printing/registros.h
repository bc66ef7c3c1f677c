#pragma once
// The records behind the receipts that are not a sale's own: a receivable
// paid (`cr` with its customer's register) and goods returned by a customer
// (`cupom5` of a sale, or the `devolve` rows of a return operation).

#include <QDate>
#include <QString>
#include <QTime>
#include <optional>
#include <vector>

#include "data/database.h"

namespace balcora::printing {

// A receivable title as its payment receipt reads it.
struct TituloPago {
    QString terminal;  // the terminal printing the receipt
    QDate data, vencimento, dtbaixa;
    QString documento, nome, descricao, cnpj, ie;  // cnpj, ie: of the customer's register
    double valor = 0;                              // nominal value
    double juro = 0, multa = 0;                    // interest and fine charged when it was paid
    double jurop = 0, multap = 0;                  // the title's rates, percent
    double vlpgto = 0;                             // amount paid

    // The corrected value: nominal, interest and fine, in cents.
    double corrigido() const;
};

// Title `nro` of `cr`, printed on `terminal`; nullopt when there is no
// such title. Raises DatabaseError.
std::optional<TituloPago> carregaTitulo(data::Database& banco, int nro, const QString& terminal);

struct ItemDevolvido {
    QString ref, descricao, marca;
    double qtde = 0, valor = 0, total = 0;  // valor: unit value refunded
};

struct DevolucaoGravada {
    QString terminal;
    int numero = 0;  // the sale, or the movement of a return operation
    QDate data;
    QTime hora;
    int vendedor = 0, codigo = 0;
    QString nomevendedor, nome_cliente;
    std::vector<ItemDevolvido> itens;
};

// The goods returned within sale `numero` (its `cupom5` rows), with the
// sale's terminal, seller and customer; nullopt when the sale returned
// nothing. Raises DatabaseError.
std::optional<DevolucaoGravada> carregaDevolucaoDaVenda(data::Database& banco, int numero);
// The goods returned by the operation of movement `movimento` (its
// `devolve` rows), with the customer and seller of its first row, the names
// from their registers; nullopt when the movement returned nothing. Raises
// DatabaseError.
std::optional<DevolucaoGravada> carregaDevolucaoDoMovimento(data::Database& banco, int movimento,
                                                            const QString& terminal);

}  // namespace balcora::printing
