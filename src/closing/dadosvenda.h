#pragma once
// The sale-data dialog ("Dados adicionais para finalização da venda")
// without its window: the customer and the fiscal recipient, the seller,
// the delivery address, the four identification texts and a service
// charged to the customer. The dialog works on copies of the texts it
// shows (CamposDadosVenda); only OK writes them into the sale, and ESC
// leaves the sale as it was (apart from the anonymous consumer, which the
// activation gives a sale without customer).
//
// The customer search and the postal-code search come from other screens;
// they are handed in as hooks; a missing one does nothing.
//
// Thread: user-interface thread. The sale (with its databases and prompt)
// must outlive the object.

#include <QString>
#include <functional>
#include <optional>

#include "data/database.h"
#include "data/prompt.h"
#include "data/textos.h"
#include "link/cadastros.h"

namespace balcora::sale {
class VendaAtual;
}

namespace balcora::closing {

// A typed CPF or CNPJ (the shop's text helper, used here by name).
using data::cpfCnpjValido;

// The city's IBGE code from `cidades`, -1 when the city is not there.
int codigomunicipio(data::Database& banco, const QString& cidade, const QString& uf);

// The texts of the dialog's fields.
struct CamposDadosVenda {
    QString codigo, nome, cnpj, ie, endereco, numero, complemento, bairro, cep, cidade, uf, fone,
        email;
    QString func, nomefunc;
    QString enderecoentrega, bairroentrega, cidadeentrega, obsentrega;
    QString id[4];
    QString serv, descricaoserv, valorserv;  // valorserv: money text ("0,00")
};

// Where the focus goes after an action: a field, the next field in the
// dialog's order, or nowhere new.
enum class FocoDados { Codigo, Nome, Cnpj, Numero, Funcionario, Servico, ValorServico, Ok, Proximo, Fica };

// The searches the dialog opens; each gives the chosen code, 0 for none.
struct PesquisasDadosVenda {
    std::function<int()> clientes;      // "Pesquisa no Cadastro de Clientes"
    std::function<int()> funcionarios;  // "Cadastro de Funcionários"
    std::function<int()> servicos;      // "Pesquisa em Serviços"
    // "Pesquisa em endereço" starting from the CEP and UF typed: the
    // address chosen, nullopt for none.
    std::function<std::optional<link::TEndereco>(const QString& cep, const QString& uf)> cep;
};

// The terminal's anonymous consumer (first customer in code order).
struct Consumidor {
    int codigo = 0;
    QString nome;
};

class DadosVenda {
public:
    DadosVenda(sale::VendaAtual& venda, Consumidor consumidor, PesquisasDadosVenda pesquisas = {});

    CamposDadosVenda& campos() { return campos_; }
    const CamposDadosVenda& campos() const { return campos_; }
    data::OperatorPrompt& prompt() const;
    // Captions of the identification fields (`path.idpdv1`..`idpdv4`).
    const QString& legendaId(int k) const { return legendas_[k]; }

    // Fills the fields from the sale (a sale without customer gets the
    // consumer, shown as an empty code). Focus: OK with a customer, else
    // the code.
    FocoDados ativa();

    // Enter in the customer code: looks the code up; an empty code opens
    // the customer search.
    FocoDados enterCodigo();
    // Enter in the seller code; an empty one opens the employee list.
    FocoDados enterFuncionario();
    // Enter in the service code: empty clears the service, "0" opens the
    // service search, any other code is looked up.
    FocoDados enterServico();
    // F7: the customer's address becomes the delivery address (the
    // customer search first when no code is typed).
    FocoDados carregaEndereco();
    // F10: the postal-code search fills the address.
    FocoDados consultaEndereco();
    // "&Limpar dados do cliente".
    void limpaCliente();

    // "ENTER - OK": writes the recipient, the identification texts, the
    // delivery address, the service and the seller into the sale; with a
    // customer also the sale's customer, and true (close). Without one the
    // operator is asked for a customer, `foco` is the code and the answer
    // is false (what was written stays). A typed CPF/CNPJ with wrong check
    // digits, or a customer or seller code that is not registered, is
    // refused before anything is written.
    bool ok(FocoDados& foco);

private:
    // The customer's register row into the fields; nullopt when `codigo`
    // is not registered.
    std::optional<data::Row> preencheCliente(int codigo);
    bool preencheServico(int codigo);
    void limpaServico();
    bool recusa(FocoDados& foco, FocoDados onde, const QString& mensagem);

    sale::VendaAtual& venda_;
    data::Database& banco_;
    Consumidor consumidor_;
    PesquisasDadosVenda pesquisas_;
    CamposDadosVenda campos_;
    QString legendas_[4];
    // What the register gave for the customer shown, to tell typed data
    // from registered data.
    QString codigoCarregado_, cnpjCarregado_, imCarregado_;
    QString funcCarregado_;
};

}  // namespace balcora::closing
