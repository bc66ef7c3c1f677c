#pragma once
// Choosing the customer of the sale in progress (F2 on the sale screen, a
// customer card, the customer search) and what a chosen customer brings
// with it: the birthday notice, the fiscal recipient, the representative as
// seller, the service charged to the customer, the open receivables shown
// as "Vencimentos R$". Also the customer notice (`alertacliente`) and the
// bound condition of the filter dialog "Filtragem de Cadastros".
//
// Every lookup binds the typed text as a value; none becomes SQL text.
//
// Thread: user-interface thread. The sale (with its databases and prompt)
// and the screens must outlive the objects here.

#include <QDate>
#include <QString>
#include <functional>
#include <optional>

#include "data/database.h"
#include "data/prompt.h"
#include "link/cadastros.h"
#include "sale/telasproduto.h"

namespace balcora::sale {

class VendaAtual;

// ----- documents -----

// 11 digits as "000.000.000-00"; 14 digits as "00.000.000/0000-00"; any
// other text as it is.
QString formataCpf(const QString& digitos);
QString formataCnpj(const QString& digitos);

// ----- the register -----

// The code of the customer a typed text names, in this order: a valid
// 13-digit GTIN by `id`; up to 9 digits by `codigo`; 11 digits (CPF) by
// `cnpj` as the bare digits, then as the punctuated CPF; 14 digits (CNPJ)
// by the punctuated CNPJ, then the bare digits; then `ie`, then `fone`
// equal to the text. The first customer in code order wins. nullopt when
// none is found (and for an empty text).
std::optional<int> localizaCliente(data::Database& banco, const QString& texto);

// The customer as the fiscal recipient of the sale (a `cliente` row read
// whole). The city's IBGE code is the register's `idcidade`, -1 when it
// holds none.
link::TCadastro_cliente cadastroCliente(const data::Row& cliente);

// The customer's open amount: the corrected value (interest and fine of
// today, the shop's tolerance) of every receivable neither paid nor
// cancelled, summed in cents.
double vencimentosCliente(data::Database& banco, int codigo, const QDate& hoje);

// The text of a customer's note file in the data folder's "documentos"
// ("obscli_<codigo>.txt"); empty when it does not exist or did not come.
using LeArquivo = std::function<QString(const QString& arquivo)>;
QString arquivoObsCliente(int codigo);

// ----- notices -----

// The birthday notice of `path.alerta_aniver` (`modo`): 1 only on the day,
// 2, 3, 4 also within the next 6, 14 or 30 days, 5 always, anything else
// never. Shown through the prompt; true when it was shown.
bool alertaaniversario(data::Database& banco, data::OperatorPrompt& prompt, int codigo, int modo,
                       const QDate& hoje);

// The customer notice ("A T E N Ç Ã O"), when the customer is marked for it
// (`alerta`): its data (with the credit limit and block), its contacts and
// its note. True when it was shown.
bool alertacliente(data::Database& banco, data::OperatorPrompt& prompt, int codigo,
                   const LeArquivo& lenotas = {});

// ----- the filter dialog "Filtragem de Cadastros" -----

enum class Escolha { Todos, Sim, Nao };

struct FiltroCadastro {
    QString nome = {}, fantasia = {}, contato = {}, profissao = {}, bairro = {}, cidade = {}, uf = {},
            email = {}, fone = {}, obs = {};
    QString expressao = {};  // "Expressão contida em um ou mais campos do cadastro"
    Escolha clientes = Escolha::Todos;
    Escolha fornecedores = Escolha::Todos;
};

// The customers of the filled fields: "codigo > 0" and one condition per
// filled field, each with its own text. Texts compare without regard to
// case on both databases, and "%" or "_" typed match themselves.
FiltroProdutos filtroCadastro(const FiltroCadastro& f);

// ----- choosing the customer of the sale -----

// The customer search ("Pesquisa no Cadastro de Clientes") as the logic
// sees it; the sale screen hands the Qt one, tests a scripted one.
class TelasCliente {
public:
    virtual ~TelasCliente() = default;
    // Opens the search positioned on `atual` (customer 1 when below 1);
    // the chosen customer's code, 0 when the operator left with Esc.
    virtual int buscacliente(int atual) = 0;
};

// What the footer shows after a choice.
struct ResultadoCliente {
    bool escolhido = false;              // a customer was found or chosen
    int terminal_cliente_finalizar = 0;  // the sale's customer, else the consumer
    QString vencimentos;                 // "Vencimentos R$": Valor2d unpadded, empty without customer
};

class SelecaoCliente {
public:
    // `consumidor`: the terminal's anonymous consumer (the first customer).
    SelecaoCliente(VendaAtual& venda, TelasCliente& telas, int consumidor);

    // F2 with the code field's text: a typed text is looked up
    // (localizaCliente; not found: beep and "O cliente solicitado não foi
    // encontrado !"), no text opens the search on the sale's customer. A
    // customer found becomes the sale's (aplicaCliente). The footer values
    // are worked out in every case.
    ResultadoCliente selecionacliente(const QString& texto);

    // A customer chosen elsewhere (a customer card, the search) becomes the
    // sale's: the birthday notice, the fiscal recipient, code and name,
    // the representative as seller, the customer's service when it is to be
    // charged (cleared otherwise). Returns false when the code is not
    // registered; nothing changes then.
    bool aplicaCliente(int codigo);

    // The footer values for the sale's customer as it stands.
    ResultadoCliente rodape();

private:
    VendaAtual& venda_;
    TelasCliente& telas_;
    int consumidor_;
};

}  // namespace balcora::sale
