#pragma once
// The records that the maker's central service fills and receives: a
// company or person of the register (`TCadastro_cliente`, also the NFC-e
// recipient) and a postal address found by its CEP (`TEndereco`).

#include <QString>

namespace balcora::link {

struct TCadastro_cliente {
    int codigo = 0;
    QString cnpj;
    QString ie;
    QString im;
    QString nome;
    QString fantasia;
    QString endereco;
    QString numero;
    QString complemento;
    QString bairro;
    QString cep;
    int id_cidade = -1;  // the city's IBGE code; -1 while unknown
    QString cidade;
    QString uf;
    QString fone;
    QString email;

    bool operator==(const TCadastro_cliente&) const = default;
};

struct TEndereco {
    bool definido = false;  // the service found the CEP
    QString cep;
    QString logradouro;
    QString numero;
    QString complemento;
    QString bairro;
    QString cidade;
    QString uf;
    QString latitude;
    QString longitude;

    bool operator==(const TEndereco&) const = default;
};

}  // namespace balcora::link
