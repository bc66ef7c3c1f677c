#pragma once
// The closing of a sale (the closing screen `Tfrmfimg` without its widgets):
// totals, discounts, charges and rounding; the payment lines of `venda1`
// entered by payment form; instalment plans; change and the change voucher;
// the customer and seller of the sale; and the finishing F12: stock check,
// change attribution, credit limit, payments covering the total, then the
// recording (`fechacupom`), the activity log and a fresh sale.
//
// Every amount is held as the money text it is shown as would read back
// (rounded to cents) and compared in cents.
//
// Who owns what: the sale in progress, the recording, the log and the
// screens belong to the caller and outlive the object. The screen binds its
// fields to valores() and the field texts below, calls one action per key
// and moves the focus where the returned Passo says.
// Thread: user-interface thread.

#include <QDate>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "closing/fechacupom.h"
#include "closing/pagamentos.h"
#include "closing/parcelas.h"
#include "data/database.h"
#include "data/prompt.h"

namespace balcora::link {
class RegistroAtividades;
}
namespace balcora::sale {
class VendaAtual;
}

namespace balcora::closing {

// The terminal's settings the closing reads (local `path`), and the
// terminal state it needs.
struct ConfigFechamento {
    bool prevenda = false;             // WQ_prevenda: the closing saves pre-sales
    bool solicitarCliente = false;     // WQ_Solicitar_Cliente
    bool solicitarVendedor = false;    // WQ_Solicitar_Vendedor
    bool fecharAutomatico = false;     // WQ_Fechar_Tela_de_Fim_Automatico
    bool senhaSemEstoque = false;      // WQ_Senha_Vender_Sem_Estoque
    bool editarTaxa = false;           // WQ_Editar_Taxa_Encargos
    QString formatroca;                // WQ_formatroca: form of returned goods
    QString formatroco;                // WQ_formatroco: the change form
    int terminal_consumidor = 0;       // the anonymous consumer's code
    int turno_quemabriu = 0;           // who opened the shift

    static ConfigFechamento doPath(data::Database& dblocal);
};

// What the caller sets before the screen shows.
struct EntradaFechamento {
    int tipo_operacao = 0;       // 0 sale, 4 sale of a service order, others: payment operations
    double valor_operacao = 0;   // gross
    double valor_desconto = 0;   // item discounts
    double valor_acrescimo = 0;  // charges already due
    bool forma_pgto = false;     // opened from a pre-sale or quote
    double devolucoes = 0;       // returned goods credited in this sale
    double minimo = 0;           // the sale's minimum total (shown only)
    QString id;                  // pre-sale identifier
    QString chave;               // purchase key (return to a supplier)
    int numero_os_carregada = 0; // the service order loaded into the sale
    // A payment operation (tipo_operacao not 0 or 4): what it pays.
    OperacaoPagamento operacao;

    // A sale: gross, item discounts, minimum and returned goods of the sale
    // in progress (type 4 when a service order is loaded).
    static EntradaFechamento daVenda(const sale::VendaAtual& venda, int numero_os_carregada = 0);
};

// The sale handed to the finished-sale screen.
struct VendaFinalizada {
    int numero = 0;
    double total = 0;
    double pagamento = 0;
    double troco = 0;
};

// Dialogs of the closing (Qt in the terminal, scripted in the tests). Each
// returns nothing when the operator leaves with ESC.
class TelasFechamento {
public:
    virtual ~TelasFechamento() = default;
    // "Formas de Pagamento": the chosen form's description.
    virtual std::optional<QString> buscaForma() = 0;
    // "Formas de parcelamento": the chosen plan's code.
    virtual std::optional<int> buscaPlano() = 0;
    // "Taxa de encargos": the confirmed rate in % (0 on ESC).
    virtual double taxa(double valor, double taxa) = 0;
    // "Pagamento com VALE COMPRAS": the voucher chosen for form `forma`.
    virtual std::optional<ValeCompras> pagamentoVale(const QString& forma) = 0;
    // "Entrada de venda parcelada": the rows of a plan with a down payment.
    virtual std::optional<std::vector<Parcela>> entrada(const Plano& plano, double valor) = 0;
    // The date dialog with `titulo`, proposing `proposta`.
    virtual std::optional<QDate> data(const QString& titulo, const QDate& proposta) = 0;
    // Customer and employee searches.
    virtual std::optional<int> buscaCliente() { return std::nullopt; }
    virtual std::optional<int> buscaFuncionario() { return std::nullopt; }
};

// What storing the sale as a pre-sale or a quote takes from the closing.
struct ParametrosPreVenda {
    QString identificador;      // edtid (empty: the record gets its own)
    bool formas = false;        // the payment lines go with it
    double desconto_geral = 0;  // D: the closing's general reduction
    double encargos = 0;        // C: the charges (edtvljuros)
};

// An open pre-sale found under an identifier: its customer and net value.
struct PreVendaAberta {
    QString nome;
    double valor = 0;
};

// Steps built by other parts of the terminal. An unset hook is safe: the
// command says it is not available, or nothing happens.
struct GanchosFechamento {
    // F2, and before instalments or agreement without a customer: the
    // sale-data dialog; true when it wrote the sale.
    std::function<bool()> dadosVenda;
    // F5: the discount dialog on gross, discount % and discount value; the
    // net the operator chose, nothing on ESC.
    std::function<std::optional<double>(double bruto, double percentual, double valor)> pedeDesconto;
    // After the recording: the finished-sale screen.
    std::function<void(const VendaFinalizada&)> vendaFinalizada;
    // Right after recording a sale paid (partly) in cash, before the
    // finished-sale screen: the cash drawer. Once per sale; no printed
    // document opens it.
    std::function<void()> abreGaveta;
    // F11 / F3: save a pre-sale / a quote; true when saved (the screen
    // closes, the local sale already emptied by the store).
    std::function<bool(const ParametrosPreVenda&)> preVenda;
    std::function<bool(const ParametrosPreVenda&)> orcamento;
    // Enter in the identifier field: the open pre-sale with that
    // identifier, if any.
    std::function<std::optional<PreVendaAberta>(const QString& id)> preVendaExistente;
    // F12 with card lines: the TEF client confirms every card line; false
    // when one failed, after telling the operator ("Não foi possível
    // finalizar a transação com TEF !" and the reason). Nothing is recorded then.
    std::function<bool()> confirmaTef;
    // A form of evento 4: the typed-card dialog appends its line; true when it did.
    std::function<bool(const QString& forma, double valor)> cartaoDigitado;
    // A customer chosen on the closing screen became the sale's (and its
    // fiscal recipient).
    std::function<void(int codigo)> clienteEscolhido;
    // The text of a customer's note file (`obscli_<codigo>.txt` of the
    // back office's "documentos"), shown with the customer notice; unset:
    // the notice goes without the note.
    std::function<QString(const QString& arquivo)> notasCliente;
    // After a recorded sale the sale in progress is cleared (customer,
    // recipient, identification, delivery, service; the seller is the
    // attendant again): the sale screen's own fields go here.
    std::function<void()> vendaReiniciada;
    // ESC: whether the payment lines may go (an approved card line asks).
    std::function<bool()> descartaPagamentos;
    // A payment operation's receipt on the receipt printer, once recorded.
    std::function<void(const QStringList& linhas)> imprimeComprovante;
};

// Where the focus goes after an action.
enum class Passo {
    Nada,               // stays where it is
    Pagamento,          // the payment field, its text selected
    Fim,                // F12 (F11 in pre-sale mode)
    FinalizaAutomatico, // F12 (F11) is pressed for the operator
    Cliente,
    Vendedor,
    Identificador,
    TotalOperacao,      // edtvltotal (operations whose amount is typed)
    PlanoCodigo,        // the instalment panel's plan code
    PlanoInicio,        // the panel's "Início"
    Fecha,              // the screen closes
};

// The amounts of the screen.
struct ValoresFechamento {
    double bruto = 0;           // edtvenda
    double minimo = 0;          // edtminimo
    double desconto_prod = 0;   // edtvldesconto_prod
    double juros = 0;           // edtvljuros: charges
    double vldesconto = 0;      // edtvldesconto: total discount
    double vlserv = 0;          // edtvlserv: additional service
    double desconto = 0;        // edtdesconto: discount %
    double arredondamento = 0;  // edtvlarredondamento
    double total = 0;           // edtvltotal: total to pay
    double pgto = 0;            // edtpgto: amount of the next payment
    double pagamento = 0;       // edtpagamento: payments
    double troco = 0;           // edttroco: change
    double liquido = 0;         // edtliquido: net
    double saldo = 0;           // edtsaldo: balance
    double vlvale = 0;          // edtvlvale: change kept as a voucher
};

// The instalment panel (`painel`).
struct PainelParcelas {
    bool visivel = false;
    double juros = 0;   // "Juros %"
    QString plano;      // "Parcelamento": plan code
    int qtde = 0, inicio = 0, prazo = 0;
};

class Fechamento {
public:
    // REQUIRES: everything passed outlives the object; `log` may be null.
    Fechamento(sale::VendaAtual& venda, GravacaoVenda& gravacao, link::RegistroAtividades* log,
               ConfigFechamento config, TelasFechamento& telas, GanchosFechamento ganchos = {});

    // ----- activation -----
    // Every activation: the quick-plan buttons (monthly plans).
    std::vector<Plano> ativa();
    // The first activation: totals, customer, seller, the returned-goods
    // line. Later calls return Nada.
    Passo inicia(const EntradaFechamento& entrada);
    QString titulo() const;
    bool lancarPreVenda() const { return lancar_pre_venda_; }
    bool pagamentoHabilitado() const { return !config_.prevenda; }
    bool totalEditavel() const;  // types whose amount is typed

    // ----- state shown -----
    const ValoresFechamento& valores() const { return v_; }
    const QString& formapgto() const { return formapgto_; }
    bool cbvale() const { return cbvale_; }
    const PainelParcelas& painel() const { return painel_; }
    std::vector<LinhaPagamento> pagamentos() const { return linhas_.linhas(); }
    QString clienteCodigo() const { return clienteCodigo_; }
    QString clienteNome() const { return clienteNome_; }
    QString vendedorCodigo() const { return vendedorCodigo_; }
    QString vendedorNome() const { return vendedorNome_; }
    const QString& id() const { return entrada_.id; }
    const QString& chave() const { return entrada_.chave; }
    const ConfigFechamento& config() const { return config_; }
    bool entrou() const { return entrou_; }
    data::OperatorPrompt& prompt() const { return prompt_; }

    // ----- payments -----
    // Enter in the payment field with the text `valor`.
    Passo enterPagamento(const QString& valor);
    // A letter typed in the payment field: the form with that shortcut; with
    // a positive amount the payment is added at once.
    Passo atalho(QChar letra, const QString& valor);
    // F8: change as a voucher, or back.
    void alternaVale();
    // Double-click on a payment line: a new due date for an instalment.
    void mudaVencimento(qint64 rowid);
    // Leaving edtvltotal (payment operations whose amount is typed).
    Passo saiTotal(const QString& valor);

    // ----- instalment panel -----
    Passo enterPlano(const QString& codigo, const QString& valor);
    Passo enterInicio(int qtde, int inicio, int prazo, double juros, const QString& valor);
    void fechaPainel();  // ESC in the panel
    Passo planoRapido(int codigo, const QString& valor);

    // ----- customer, seller, identifier -----
    Passo enterCliente(const QString& codigo);
    Passo enterVendedor(const QString& codigo);
    Passo enterId(const QString& id);
    // The identifier field as typed (F11 and F3 take it without an Enter).
    void defineId(const QString& id);

    // ----- commands -----
    Passo dados();        // F2
    Passo descontos();    // F5
    Passo orcamento();    // F3
    Passo preVenda();     // F11
    // The parameters F11 (fim false) or F12 in pre-sale mode (fim true)
    // store the sale with.
    ParametrosPreVenda parametrosPreVenda(bool fim) const;
    Passo finaliza();     // F12
    Passo teleEntrega();  // "Tele Entrega"
    bool desiste();       // ESC: the payment lines go, the sale stays; false: kept

    // The sale recorded by the last finaliza() (0: none).
    int ultimaVenda() const { return ultimaVenda_; }
    // The payment operation recorded by the last finaliza() (numero 0: none).
    const VendaGravada& ultimaOperacao() const { return ultimaOperacao_; }

    // The net the discount dialog chose becomes the closing's, the discount
    // taken from the gross; a net above what the items give raises the last
    // line of the sale. A net below zero (a discount above the gross) is
    // refused with a message and changes nothing: false.
    bool aplicaDesconto(double liquido_escolhido);

private:
    Passo regraN();
    Passo depoisDoPagamento();
    Passo adicionaPagamento(const Forma& forma, double valor);
    Passo abrePainel();
    Passo aplicaMensal(const Plano& plano, const QString& valor);
    Passo aplicaParcelas(const std::vector<Parcela>& parcelas, double valor, bool pgto_por_forma);
    void atualizaSaldo();
    void totalizaComServico();
    void mostraTroco();
    bool temCliente() const;
    void escolheCliente(const data::Row& cliente);
    void avisaCliente(int codigo, bool pesquisado);
    std::optional<data::Row> procuraCliente(int codigo);
    bool verificaEstoque();
    bool verificaCredito();
    Passo grava();
    Passo gravaOperacao();
    Passo gravaPreVenda(bool fim);
    void registraVenda(int numero, const QString& nome_venda);
    void reiniciaVenda();
    void mensagem(const QString& texto);
    Passo passoFinal() const;

    sale::VendaAtual& venda_;
    data::Database& banco_;
    data::Database& dblocal_;
    data::OperatorPrompt& prompt_;
    GravacaoVenda& gravacao_;
    link::RegistroAtividades* log_;
    ConfigFechamento config_;
    TelasFechamento& telas_;
    GanchosFechamento ganchos_;
    PagamentosVenda linhas_;

    EntradaFechamento entrada_;
    ValoresFechamento v_;
    PainelParcelas painel_;
    QString formapgto_;
    QString clienteCodigo_, clienteNome_, vendedorCodigo_, vendedorNome_;
    bool entrou_ = false;
    bool lancar_pre_venda_ = false;
    bool cbvale_ = false;
    bool junta_descontos_ = false;
    bool tele_entrega_ = false;
    double valor_vldesconto_ = 0;
    double identificador_ = 0;
    int ultimaVenda_ = 0;
    VendaGravada ultimaOperacao_;
};

}  // namespace balcora::closing
