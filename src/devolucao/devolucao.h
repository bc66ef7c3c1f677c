#pragma once
// The returns screen (`Tfrmdevolucao`, "Devolução") without its window: a
// sale made only of returned goods is finished here. The operator names
// the customer and the seller and chooses what happens to the money
// ("Como proceder com o financeiro"):
//
// - "Vale compras": a purchase voucher (an open payable of type 3, the
//   kind the voucher payment of a later sale takes);
// - "Devolver o valor": the money leaves the drawer (movement line 98);
// - "Crédito no convênio": a credit on the customer's agreement account;
// - "Devolução p/ Fornecedor": the closing screen records the sale as a
//   return to a supplier (a hook).
//
// The goods' return (`registradevolucao`: stock, `devolve`, the returned
// quantities of the sales they came from) and the money step are one
// batch in one transaction: both are written or neither. Afterwards the
// sale in progress is cleared.
//
// Thread: user-interface thread. The sale (with its databases, prompt and
// operator) and the environment outlive the object.

#include <QString>
#include <functional>
#include <optional>

#include "cash/movimento.h"
#include "data/statementbatch.h"
#include "platform/ambiente.h"
#include "printing/layouts.h"

namespace balcora::sale {
class VendaAtual;
}

namespace balcora::devolucao {

// "Como proceder com o financeiro", in the order of its choices.
enum class Financeiro { ValeCompras = 0, DevolverValor = 1, CreditoConvenio = 2, Fornecedor = 3 };

// What the screen opens and prints; an unset hook opens nothing.
struct GanchosDevolucao {
    std::function<std::optional<int>()> buscaCliente;      // customer search ("..." or Enter on empty)
    std::function<std::optional<int>()> buscaVendedor;     // employee search
    std::function<std::optional<QString>()> buscaForma;    // payment forms of evento 0
    // "Devolução p/ Fornecedor": the closing screen on the sale, with the
    // purchase's access key (empty when the goods were typed).
    std::function<void(const QString& chave)> fornecedor;
    // Prints documents on the receipt printer (the model comes with them).
    std::function<bool(const printing::Documentos&)> imprime;
    // After the sale was cleared: the sale screen's own state.
    std::function<void()> vendaLimpa;
};

class Devolucao {
public:
    // `caixa`: the terminal and its open shift; `turno_quemabriu`: who
    // opened it (the agreement rows' `funcion`); `modelo`: the receipt
    // printer's model for the documents.
    // `pasta`: the working folder (the statement file goes to its "temp").
    Devolucao(sale::VendaAtual& venda, platform::Ambiente& ambiente, QString pasta, cash::Caixa caixa,
              int turno_quemabriu, printing::ModeloImpressora modelo, GanchosDevolucao ganchos);

    // The screen's fields.
    QString total;            // "Total R$" (edtpgto): the sale's amount to pay (negative)
    QString clienteCodigo;    // edtcodigocliente
    QString clienteNome;      // edtnomecliente
    QString vendedorCodigo;   // edtvendedor
    QString vendedorNome;     // edtnomevendedor
    Financeiro opcao = Financeiro::ValeCompras;
    QString forma = QStringLiteral("DINHEIRO");  // btform's caption
    bool executou = false;

    // Activation: `executou` false, the total, customer and seller of the
    // sale in progress.
    void ativa();
    // Enter in the customer field: a code looks the customer up (its
    // representative becomes the seller), an empty field opens the search;
    // not found: beep, "O cliente solicitado não foi encontrado !", both
    // fields cleared. False when no customer stands.
    bool enterCliente();
    // Enter in the seller field: the same with the employees.
    bool enterVendedor();
    // "DINHEIRO" button: the payment form of the refund.
    void escolheForma();
    // Whether the payment-form button shows ("Devolver o valor").
    bool mostraForma() const { return opcao == Financeiro::DevolverValor; }

    // "Finalizar": asks "Deseja executar a operação de devolução ?!", then
    // carries out the option. True when it was carried out (the sale in
    // progress is then cleared and the screen closes). A failed recording
    // is told and leaves everything as it was.
    bool finalizar();

    // Seam for the tests: sees (and may change) the batch before it runs.
    std::function<void(data::StatementBatch&)> antesDeGravar;

    // The returned amount A (the absolute value of "Total R$").
    double valorDevolvido() const;
    // The voucher or movement of the last operation carried out.
    QString ultimoVale() const { return vale_; }
    double ultimoMovimento() const { return movimento_; }

private:
    bool vale();
    bool devolveValor();
    bool creditoConvenio();
    bool fornecedor();
    bool consumidor();
    // The common recording of the goods (`registradevolucao(N)`) into `lote`.
    void registradevolucao(data::StatementBatch& lote, double movimento);
    void grava(data::StatementBatch& lote, double movimento);
    void imprimeComprovantes(bool comVale);
    void limpaVenda();
    void avisa(const QString& texto);

    sale::VendaAtual& venda_;
    platform::Ambiente& ambiente_;
    QString pasta_;
    cash::Caixa caixa_;
    int turno_quemabriu_;
    printing::ModeloImpressora modelo_;
    GanchosDevolucao ganchos_;
    QString vale_;
    double movimento_ = 0;
};

}  // namespace balcora::devolucao
