#pragma once
// The receivables screen (`Tfrmcnf`, "Recebimento não fiscal") without its
// widgets: the filter of the titles, their totals on today's date, the
// marks, and the commands that settle or abate one title, pay on account
// or load the marked titles into the sale in progress.
//
// Marks belong to the terminal that made them: they live in the terminal's
// local `crmarca`, never in the shared `cr.marca`, so two terminals working
// on the same customer never see or clear each other's marks. Whoever
// settles a title first wins: the recording refuses a title already settled.
//
// What opens the closing screen and what prints is handed in (Acoes).
// Thread: user-interface thread.

#include <QDate>
#include <QString>
#include <functional>
#include <optional>
#include <set>
#include <vector>

#include "data/database.h"
#include "data/prompt.h"
#include "platform/ambiente.h"
#include "receber/titulo.h"

namespace balcora::sale {
class VendaAtual;
}
namespace balcora::data {
class Acesso;
}

namespace balcora::receber {

struct FiltroCr {
    enum DataDe { Vencimento, DtPgto, Emissao, Sem };
    enum Marcacao { Tudo, Marcados, Desmarcados };
    enum Situacao { Pendentes, Recebidas, TodasSituacoes };
    enum Ordem { PorVencimento, PorDtPgto, PorEmissao, PorNome };
    QString inicio, fim;  // "dd/mm/yyyy"; an invalid date becomes the month's first / last day
    DataDe dataDe = Vencimento;
    QString cliente;      // code; empty: every customer
    QString documento;    // beginning of the document
    QString responsavel;  // employee code
    int tipo = 0;         // 0 every type
    QString procura;      // words of the customer's name
    Marcacao marcacao = Tudo;
    Situacao situacao = Pendentes;
    Ordem ordem = PorVencimento;
};

struct TotaisCr {
    double juros = 0, multas = 0, nominal = 0, vencido30 = 0, vencidoAte30 = 0, aVencer = 0, total = 0,
           selecionado = 0;
};

// What the screen's commands need from the rest of the terminal.
struct AcoesCr {
    // The closing screen on a title (type 6 abatement, 9 settlement) or a
    // payment on account (type 8, customer, amount); true when recorded.
    std::function<bool(int tipo, double valor, const Titulo& titulo)> pagaTitulo;
    std::function<bool(int cliente, const QString& nome, double valor)> pagaPorConta;
    // A receipt on the receipt printer.
    std::function<void(const QStringList& linhas)> imprime;
    // The receipt printer's bar-code line of a document (empty: none).
    std::function<QString(const QString& documento)> codigoDeBarras;
};

class ContasReceber {
public:
    // REQUIRES: everything passed outlives the object.
    ContasReceber(data::Database& banco, data::Database& dblocal, data::OperatorPrompt& prompt,
                  const platform::Relogio& relogio, AcoesCr acoes);

    // The screen's first activation: this terminal's marks are cleared.
    void ativa();

    // Reads the titles the filter selects (fixing its invalid dates) and
    // their totals. `adicional`: a column and value the next reading only
    // adds ("Parcelas da mesma venda", "Parcelas quitadas em grupo").
    void aplicaFiltro(FiltroCr& filtro, std::optional<std::pair<QString, QVariant>> adicional = {});
    const std::vector<Titulo>& titulos() const { return titulos_; }
    const TotaisCr& totais() const { return totais_; }
    const Titulo* titulo(int nro) const;
    bool marcado(int nro) const { return marcas_.count(nro) > 0; }

    // CTRL+B, CTRL+A (the titles shown), CTRL+U.
    void alternaMarca(int nro);
    void marcaTudo();
    void desmarcaTudo();

    // F6, F2: settle or abate one title through the closing screen, then
    // offer its receipt. F7: pay `totais().total` on account of the
    // customer of the filter. True when something was recorded.
    bool quita(int nro);
    bool abate(int nro);
    bool porConta(const QString& cliente);
    // "Recibo de abatimento": the abatement receipt of the title again.
    void reciboAbatimento(int nro);
    // "F5 - Imprimir título".
    void imprimeTitulo(int nro);
    // F3: the marked open titles become lines of the sale in progress
    // (after the question); true when the screen closes.
    bool carregaMarcados(sale::VendaAtual& venda);
    // "Parcelas da mesma venda" / "Parcelas quitadas em grupo": the
    // relating column of the title, or nothing after telling the operator.
    std::optional<std::pair<QString, QVariant>> relacionadas(int nro, bool mesmaVenda);

private:
    void mensagem(const QString& texto);
    void leMarcas();
    bool imprimeAte(const QString& pergunta, const std::function<QStringList()>& linhas);

    data::Database& banco_;
    data::Database& dblocal_;
    data::OperatorPrompt& prompt_;
    const platform::Relogio& relogio_;
    AcoesCr acoes_;
    std::vector<Titulo> titulos_;
    TotaisCr totais_;
    std::set<int> marcas_;
};

// Whether the receivables screen may open on this terminal: the sale
// screen's "..." beside "Vencimentos R$" needs an open amount
// (`testaValor`, `vencimentos`); neither it nor the utilities' "F" opens
// on a pre-sale terminal; both need access 227. Refusals are told.
bool podeAbrirRecebimentos(data::Database& dblocal, data::Acesso& acesso, data::OperatorPrompt& prompt,
                           bool testaValor, double vencimentos);
// The sale screen's payment on account needs a customer with an open amount.
bool podePagarPorConta(data::OperatorPrompt& prompt, int cliente, int consumidor, double vencimentos);

}  // namespace balcora::receber
