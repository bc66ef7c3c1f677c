#pragma once
// What a payment form (`formas`, by its description) says about its card
// payments: the codes handed to the TEF client, and the card group of the
// NFC-e - the CNPJ of the payment institution (the form's integrator
// customer, `formas.codigo_cliente`) and the form's default brand.
//
// Thread: the database's owner.

#include <QString>

#include "data/database.h"

namespace balcora::tef {

struct FormaCartao {
    bool encontrada = false;
    QString rede;                // formas.rede
    QString tipo_operacao;       // formas.tipo_operacao
    QString tipo_financiamento;  // formas.tipo_financiamento
    QString cnpj_integradora;    // digits of cliente.cnpj of formas.codigo_cliente
    int bandeira_cartao = -1;    // formas.bandeira_cartao; -1: none

    // The form named `descricao`; an empty record (encontrada false) when
    // there is none.
    static FormaCartao le(data::Database& banco, const QString& descricao);
};

}  // namespace balcora::tef
