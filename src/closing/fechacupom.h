#pragma once
// Recording a finished sale (`fechacupom`): the sale in progress (the local
// `venda` lines and `venda1` payment lines) and what the closing screen
// decided (DadosFechamento) become the rows of the shop's `banco`: header
// and side tables, items, stock, titles paid in the sale, payments with
// their movement lines, receivables, vouchers, agreement entries, the
// service order and the delivery. The movement, sale and receivable
// numbers are drawn first, each in its own short transaction; everything
// else runs as one batch in one transaction, so a sale is written whole or
// not at all, and a failure leaves the local sale as it was.
//
// A sale is never recorded twice: before the transaction a pending mark
// (identifier, movement, sale number) is kept in `dblocal`; after the
// commit the local sale and the mark are emptied together. A mark found
// later (the terminal died in between, or the commit's answer was lost) is
// resolved by looking for the sale in `banco`.
//
// Thread: user-interface thread (the databases' owner). The databases must
// outlive the object.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <functional>
#include <optional>

#include "cash/movimento.h"
#include "closing/operacoes.h"
#include "data/database.h"
#include "data/prompt.h"
#include "data/statementbatch.h"
#include "link/cadastros.h"

namespace balcora::sale {
class VendaAtual;
}

namespace balcora::closing {

// What the closing screen hands over: its fields, the sale screen's sale
// state and the shift. Amounts as numbers already rounded as shown.
struct DadosFechamento {
    int tipo_operacao = 0;      // 0 sale, 4 sale of a service order, others: payment operations
    // A payment operation's own inputs (tipo_operacao other than 0 and 4).
    OperacaoPagamento operacao;
    double identificador = 0;   // drawn by the closing screen; becomes `cupom.id`

    // Closing screen.
    double vltotal = 0;            // edtvltotal: total to pay
    double vljuros = 0;            // edtvljuros: charges
    double vldesconto_prod = 0;    // edtvldesconto_prod: item discounts
    double vlarredondamento = 0;   // edtvlarredondamento: rounding
    double desconto = 0;           // edtdesconto: discount %
    bool junta_descontos = false;
    bool cbvale = false;           // "F8 - Processar troco como vale"
    double vlvale = 0;             // edtvlvale: change kept as a voucher
    QString chave;                 // edtchave: purchase key (returns to a supplier)
    bool tele_entrega = false;     // delivery sale

    // Sale screen.
    int Venda_Codigo_Cliente = 0;
    QString Venda_Nome_Cliente;    // the customer name shown
    // The fiscal recipient the sale screen or the sale-data dialog set
    // (`terminal_NFe_Destinatario`): the customer's register data, or what
    // the operator typed there.
    link::TCadastro_cliente terminal_NFe_Destinatario;
    int Venda_Vendedor_Codigo = 0;
    QString Venda_Vendedor_Nome;
    int Venda_Atendente_Codigo = 0;  // the operator at the counter
    QString Venda_Atendente_Nome;
    double Venda_Total_Bruto = 0;
    double Venda_Total_MO = 0;     // labour total
    int terminal_codigo_servico = 0;  // additional service (0: none)
    QString terminal_descricao_servico;
    double terminal_valor_servico = 0;
    QString Venda_ID1, Venda_ID2, Venda_ID3, Venda_ID4;
    QString enderecoentrega, bairroentrega, cidadeentrega, obsentrega;
    bool pre_venda_Conferida = false;
    int Codigo_conferente = 0;
    QDate data_conferencia;
    QTime hora_conferencia;
    bool tem_pre_venda = false;
    QDate data_pre_venda;
    QTime hora_pre_venda;
    int numero_os_carregada = 0;
    // A return to a supplier from a recorded purchase (`compra.numero`, 0:
    // none) and whether the purchase's payables and cash-book rows go.
    int numero_compra_devolvida = 0;
    bool compra_estorna_financeiro = false;

    // The open shift.
    int turno_numero = 0;
    int turno_quemabriu = 0;

    // Customer, seller, totals and the sale-data values (identification,
    // delivery address, service) taken from the sale in progress.
    static DadosFechamento daVenda(const sale::VendaAtual& venda);
};

// A recorded sale.
struct VendaGravada {
    int numero = 0;          // `numero_ultimo_cupom_emitido`
    double movimento = 0;
    bool jaGravada = false;  // found recorded by an earlier attempt; nothing new written
    // A payment operation's receipt, offered once the recording is committed
    // (empty: none), and the question asked before each copy.
    QStringList comprovante;
    QString pergunta;
};

// A pending mark left by an earlier recording.
struct Pendencia {
    enum Situacao { Nenhuma, Gravada, NaoGravada } situacao = Nenhuma;
    int numero = 0;
    double movimento = 0;
    double identificador = 0;
    bool operacao = false;  // a payment operation's mark
};

class GravacaoVenda {
public:
    // `terminal`/`endereco`: the workstation's name and address;
    // `pasta`: the working folder (statement files go to its "temp");
    // `ambiente`: the clock of the sale and the statement file's disk.
    // REQUIRES: the databases and `ambiente` outlive the object.
    GravacaoVenda(data::Database& banco, data::Database& dblocal, QString terminal,
                  QString endereco, QString pasta, platform::Ambiente& ambiente);

    // Records the sale in progress. Resolves a pending mark first: a sale
    // already recorded is not written again (jaGravada). On success the
    // local sale (`venda`, `venda1`, `venda2`) is empty. Raises
    // DatabaseError (data::UnexpectedRowCount for a voucher or a title no
    // longer open) with nothing of the sale written and the local sale untouched.
    // A payment operation (dados.tipo_operacao not 0 or 4) writes its own
    // rows and its payment lines' instead of a sale's, and empties only the
    // local payment lines: the sale in progress stays as it was.
    // REQUIRES: no transaction open.
    VendaGravada fechacupom(const DadosFechamento& dados);

    // The statements of a payment operation with its numbers drawn (`crs`:
    // one per instalment line, then the balance title of a payment on
    // account), and its receipt. Reads `banco` and `dblocal`; writes nothing.
    data::StatementBatch montaOperacao(const DadosFechamento& dados, int numero, double movimento,
                                       const std::vector<int>& crs, ParteOperacao& parte) const;

    // The statements of the sale with its numbers already drawn (receivable
    // numbers in `crs`, one per instalment line). Reads `banco` and
    // `dblocal`; writes nothing.
    data::StatementBatch montaVenda(const DadosFechamento& dados, int numero, double movimento,
                                    const std::vector<int>& crs) const;

    // At start-up and at F12: a leftover mark whose sale is in `banco`
    // empties the local sale; one whose sale is not keeps it. The mark goes
    // in both cases.
    Pendencia resolvePendente();
    // The same, telling the operator when the sale was already recorded.
    Pendencia resolvePendente(data::OperatorPrompt& prompt);

    // "cupom_" + the sale number in 9 digits + ".txt" in the temp folder.
    QString arquivoVenda(int numero) const;

    // Seam for the tests: sees (and may change) the batch just before it
    // runs.
    std::function<void(data::StatementBatch&)> antesDeGravar;

private:
    // A payment operation leaves the sale's lines alone.
    void limpaVendaLocal(bool operacao = false);

    data::Database& banco_;
    data::Database& dblocal_;
    QString terminal_;
    QString endereco_;
    QString pasta_;
    platform::Ambiente& ambiente_;
};

// The sale's codes (each ends in its EAN-13 check digit).
QString documentoVale(int numero);                // "534" + 9 digits
QString dupPagamento(int numero, int registro);   // "514" + 7 digits + 2 digits
QString idEntrega(int numero);                    // "520000" + 6 digits
qint64 itemVenda(int numero, int item_nro);       // 12304 for sale 123, item 4
qint64 itemEntrega(int numero, int item_nro);     // 123004

}  // namespace balcora::closing
