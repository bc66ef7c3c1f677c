#pragma once
// The customer register's smaller lists, each a declared list screen:
//
// - `Tfrmbuscacep` ("Pesquisa em endereço"): the addresses the back office
//   gives for a CEP. The CEP typed above the grid (Enter asks again);
//   "ENTER - Ok" keeps the current address, "ESC - Voltar" leaves with none.
// - `Tfrmbuscacidades` ("Pesquisa na tabela de cidades"): `cidades` by
//   name, optionally only one name (a city registered in several states);
//   typing goes to the first city beginning with the text. Esc: no city.
// - `Tfrmhistprodcli` ("Histórico de venda de produto", heading "HISTÓRICO
//   DE VENDA"): one product's sales to one customer between two dates;
//   "Cliente" with "..." (the customer search), "Data início" (today − 90
//   days), "Data Fim" (today), "Executar" (run on opening when a customer
//   is given).
//
// Created for one use. Thread: user-interface thread only.

#include <QDate>
#include <functional>
#include <optional>

#include "customers/historico.h"
#include "link/cadastros.h"
#include "ui/telalista.h"

class QLineEdit;

namespace balcora::customers {

class Tfrmbuscacep : public ui::TelaLista {
    Q_OBJECT
  public:
    using ConsultaCep = std::function<link::TEndereco(const QString& cep, const QString& uf)>;
    Tfrmbuscacep(data::OperatorPrompt& prompt, ConsultaCep consulta, const QString& cep, const QString& uf,
                 QWidget* parent = nullptr);
    // The address chosen; nullopt for none.
    std::optional<link::TEndereco> endereco() const;
    static std::optional<link::TEndereco> escolhe(data::OperatorPrompt& prompt, ConsultaCep consulta,
                                                  const QString& cep, const QString& uf, QWidget* parent);

  private:
    void consulta();
    ConsultaCep consulta_;
    QString uf_;
    QLineEdit* edtcep_;
    std::vector<link::TEndereco> enderecos_;
};

class Tfrmbuscacidades : public ui::TelaLista {
    Q_OBJECT
  public:
    // `cidade` not empty: only the cities of that name.
    Tfrmbuscacidades(data::Database& banco, data::OperatorPrompt& prompt, const QString& cidade,
                     QWidget* parent = nullptr);
    // City and UF chosen; nullopt for none.
    static std::optional<std::pair<QString, QString>> escolhe(data::Database& banco, data::OperatorPrompt& prompt,
                                                              const QString& cidade, QWidget* parent);
};

class Tfrmhistprodcli : public ui::TelaLista {
    Q_OBJECT
  public:
    // `pesquisaCliente`: the customer search, 0 for none.
    Tfrmhistprodcli(data::Database& banco, data::OperatorPrompt& prompt, int produto, int cliente,
                    const QDate& hoje, std::function<int()> pesquisaCliente, QWidget* parent = nullptr);

  private:
    void executa();
    data::Database& banco_;
    data::OperatorPrompt& prompt_;
    int produto_;
    std::function<int()> pesquisaCliente_;
    QLineEdit *edtcliente_, *edtnomecliente_, *edtinicio_, *edtfim_;
};

}  // namespace balcora::customers
