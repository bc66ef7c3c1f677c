#pragma once
// The customer's financial card (agreement account, `ficha`): the logic of
// the screen "Ficha financeira" without its window.
//
// A customer who buys on agreement has every sold item charged to a running
// account; payments, returns, discounts and adjustments are credited to it,
// and the account is settled from time to time. This unit selects one
// customer's entries of a period, totals them into the net amount to pay,
// and carries out the screen's commands: settling and abating through the
// closing screen (a hook the terminal sets), entries edited, added and
// deleted, an item of a past sale returned, a discount on the sold items,
// the entries folded into one balance entry; the lists by agreement
// identifier and of every debtor; the printed statement.
//
// Every write is bound and runs in one transaction per command. Refusals
// beep and alert with "* * *" as second line and change nothing.
//
// User-interface thread. REQUIRES: every reference outlives the object.

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "data/acesso.h"
#include "data/database.h"
#include "data/prompt.h"
#include "convenio/pagamento.h"
#include "data/sqltext.h"
#include "platform/ambiente.h"
#include "printing/modelo.h"

namespace balcora::convenio {

// Access numbers of the screen's commands.
inline constexpr int kAcessoConvenio = 170;       // the screen itself
inline constexpr int kAcessoPagamento = 175;      // F6 and F10
inline constexpr int kAcessoApagaManual = 5000;   // delete an entry made by hand
inline constexpr int kAcessoApagaVenda = 5001;    // delete any other entry
inline constexpr int kAcessoDesconto = 5002;
inline constexpr int kAcessoDevolveItem = 5003;

// "Status da conta".
enum class Situacao { EmAberto, Quitado, Tudo };

// The entries the screen shows: one customer (0: every customer), a period
// on `data`, an agreement identifier (empty: any) and a status.
struct FiltroFicha {
    QDate inicio{1800, 1, 1};
    QDate fim{2099, 12, 31};
    QString id;
    int codigo = 0;
    Situacao situacao = Situacao::EmAberto;
    // The condition over `ficha`, values bound.
    data::BoundStatement condicao() const;
};

// The seven totals of `soma`, as the screen shows them.
struct Totais {
    double compras = 0;     // P "Compras (Débitos) R$"
    double estornos = 0;    // E "Cheques devolvidos / Estornos R$"
    double devolucoes = 0;  // R "(-)Devoluções R$"
    double pagamentos = 0;  // A "Pagamentos R$"
    double ajustes = 0;     // J "Ajustes R$"
    double desconto = 0;    // D "(-)Desconto R$"
    double liquido = 0;     // L "Líquido R$" = P + J − (R + D + A + E)
};

// The grid's calculated columns of one entry: "Desconto $" and "Líquido".
double descontoLancamento(const data::Row& r);
double liquidoLancamento(const data::Row& r);
// The kind's name in the grid's "Tipo de Lançamento" and in the
// per-document summary.
QString nomeTipo(const QVariant& tipo);
QString nomeResumo(const QVariant& tipo);

// One row of the per-document summary.
struct LinhaDocumento {
    QString documento;
    QString operacao;  // the summary name of the first entry met
    double debito = 0;
    double credito = 0;
};
std::vector<LinhaDocumento> resumoDocumentos(const data::Rows& lancamentos);

// The edit dialog's fields.
struct Lancamento {
    QDate data;
    QString descricao;
    QString documento;
    double debito = 0;
    double desconto = 0;  // %
    double credito = 0;
    QString id;
    int tipo = 0;
};

// Where the screen puts the focus after a refused command.
enum class Foco { Nenhum, Codigo, Id, Grade };

// A debtor of the list "Clientes devedores".
struct Devedor {
    int codigo = 0;
    QString nome;
    QString fone;
    double limite = 0;
    double debito = 0, credito = 0, desconto = 0;
    double total = 0;         // debit − credit
    double liquido = 0;       // debit − discount − credit
    double saldo_limite = 0;  // limit − liquido
};
struct Devedores {
    std::vector<Devedor> linhas;
    double total = 0;   // "Total R$"
    double limite = 0;  // "Limite para venda a prazo R$"
    double saldo = 0;   // "Saldo para vender a prazo R$"
};

// A row of the list by agreement identifier.
struct LinhaId {
    QString id;
    double debito = 0, credito = 0, total = 0;
};

class FichaFinanceira {
public:
    FichaFinanceira(data::Database& banco, data::OperatorPrompt& prompt, data::Operador& operador,
                    const platform::Relogio& relogio)
        : banco_(banco), prompt_(prompt), op_(operador), relogio_(relogio) {}

    data::OperatorPrompt& prompt() { return prompt_; }
    QDate hoje() const { return relogio_.hoje(); }
    QDateTime agora() const { return relogio_.agora(); }

    // The closing screen taking the payment; true when it was paid.
    // Unset: the payment is refused with a message.
    std::function<bool(const PagamentoConvenio&)> recebe;

    // The customer's name; nothing when there is no such customer.
    std::optional<QString> nomeCliente(int codigo);

    // The entries of the selection, on the customer code (then the order
    // they were made in).
    data::Rows lancamentos(const FiltroFicha& f);
    Totais soma(const FiltroFicha& f);

    // "F6 - Fechar conta": the entries `mostrados` settled by paying the net
    // `t.liquido`; "F10 - Abater": a part paid, nothing settled.
    Foco fecharConta(const FiltroFicha& f, const Totais& t, const data::Rows& mostrados);
    Foco abater(const FiltroFicha& f, const Totais& t);

    // The edit dialog's "&Salvar": a new entry of customer `codigo`, or the
    // entry `idLcto` changed.
    void gravaLancamento(int codigo, const Lancamento& l, std::optional<qint64> idLcto);
    // "ENTER - Alterar" may run (the selection and a current entry).
    bool podeAlterar(const FiltroFicha& f, const data::Row* atual);
    // "DEL - Apagar" on `entrada`; true when deleted.
    bool apaga(const FiltroFicha& f, const data::Row& entrada);
    // "Devolver ítem": the item of `entrada` back from the customer.
    bool devolveItem(const data::Row& entrada);
    // "Aplicar desconto": whether the dialog may open, then the percentage
    // over the selection's sale entries (asked first).
    bool podeAplicarDesconto(const FiltroFicha& f);
    bool aplicaDesconto(const FiltroFicha& f, double percentual);
    // "Resumir lançamentos": the selection folded into "SALDO ANTERIOR".
    bool resumir(const FiltroFicha& f);

    // "F2 - Convênio" may open (a customer and something to pay).
    bool podeListarId(const FiltroFicha& f, const Totais& t);
    std::vector<LinhaId> porId(const FiltroFicha& f);
    Devedores devedores();

    // The printed statement (text, with the shop header added by the
    // printer) of the selection and its totals.
    QStringList extrato(const FiltroFicha& f, const QString& nome, const Totais& t,
                        const printing::ModeloImpressora& m);
    QStringList textoPorId(const FiltroFicha& f, const QString& nome, double liquido,
                           const std::vector<LinhaId>& linhas);
    QStringList textoDevedores(const Devedores& d);

private:
    void recusa(const QString& texto);
    double somaDe(const data::BoundStatement& c, const QString& expressao, const QString& tipo);

    data::Database& banco_;
    data::OperatorPrompt& prompt_;
    data::Operador& op_;
    const platform::Relogio& relogio_;
};

// The grid's rows as a CSV text: a line of titles, then a line per row,
// every value followed by ";".
QString csv(const QStringList& titulos, const std::vector<QStringList>& linhas);

}  // namespace balcora::convenio
