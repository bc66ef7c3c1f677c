#pragma once
// The running terminal: the sale screen and everything behind it (the
// databases, the operator prompt, the start-up logic, the sale in progress,
// the product lookup and its screens), built in order and wired together.
// main() only creates one and runs the event loop.
//
// Thread: user-interface thread.

#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

#include "app/estadoterminal.h"
#include "app/startup.h"
#include "cash/movimento.h"
#include "platform/ambiente.h"
#include "closing/fechamento.h"
#include "customers/ui/tfrmcadcli.h"
#include "convenio/pagamento.h"
#include "printing/impressao.h"
#include "printing/saida.h"
#include "sale/cliente.h"
#include "sale/localizaproduto.h"
#include "sale/ui/tfrmbuscacli.h"
#include "sale/ui/telasprodutoqt.h"
#include "sale/ui/tfrmprinc.h"
#include "sale/vendaatual.h"
#include "tef/clientetef.h"
#include "ui/barraestado.h"
#include "ui/qtprompt.h"

namespace balcora::closing::ui {
struct AmbienteFechamento;
}

namespace balcora::app {

class Terminal {
public:
    // Creates the sale screen and opens the databases of the working folder
    // `workdir`. Raises DatabaseError when they cannot be opened.
    // REQUIRES: a QApplication exists.
    explicit Terminal(const QString& workdir);
    ~Terminal();

    sale::Tfrmprinc& tela() { return *tela_; }
    Startup& inicio() { return *inicio_; }
    sale::VendaAtual& venda() { return *venda_; }

    // The closing screen of a payment operation (receivables, agreement
    // payments, advances) with `valor` to pay, for the sale's customer;
    // what was recorded (numero 0: nothing). The sale in progress stays.
    closing::VendaGravada abreOperacao(double valor, const closing::OperacaoPagamento& operacao);

private:
    void ativa();
    void veste(const Activation& a);
    void fecha();
    // The status line read again (and the authority probed, in the
    // background, unless a probe is still on its way).
    void atualizaEstado();
    QString arquivoDoTrabalho(const char* nome) const;
    closing::GanchosFechamento ganchosFechamento();
    int buscaCliente();
    // The customer register and its lists (terminal_clientes.cpp): what the
    // customer search opens, the register with its back-office requests, the
    // CEP search, the product's sales to the sale's customer.
    sale::GanchosBuscaCli ganchosBuscaCli();
    customers::TelasCadastro telasCadastro();
    std::optional<link::TEndereco> buscaCep(const QString& cep, const QString& uf);
    void historicoCliente(int codigo);
    void historicoProdutoCliente(int produto);
    int buscaFuncionario();
    // The same searches as the closing and returns screens take them:
    // nothing when the operator left with ESC.
    std::optional<int> escolheCliente();
    std::optional<int> escolheFuncionario();
    // The closing screen's surroundings (the recording, the terminal's
    // settings and shift, the hooks and the searches), handed to `usa`.
    void comFechamento(const std::function<void(closing::ui::AmbienteFechamento&)>& usa);
    // The cash day: withdrawals and supplies, the utilities menu and the
    // shift summaries it opens.
    void abreSangria();
    void abreUtilitarios();
    bool abreResumo();
    bool abreTurnos();
    // Returns and exchanges (terminal_devolucao.cpp): "Troca", the returns
    // screen of a sale of returned goods only, "Dev. compra".
    void abreTroca();
    void abreDevolucoes();
    void abreDevolucaoCompra();
    // The agreement account "Ficha financeira" (terminal_convenio.cpp).
    void abreConvenio();
    // The payment of an agreement account taken by the closing screen;
    // true when it was paid.
    bool recebeConvenio(const convenio::PagamentoConvenio& pagamento);
    // The receipt dialog of the agreement payment recorded as `movimento`
    // (document type 1 settlement, 0 abatement).
    void reciboConvenio(double movimento, int tipo_documento);
    // Receivables: the screen (`testaValor`: the footer's "...", which
    // needs an open amount) and the footer's payment on account.
    void abreRecebimentos(bool testaValor);
    void pagaPorConta();
    cash::Caixa caixa() const;
    // Product history and notes, the stock count and the mass promotion
    // (terminal_produtos.cpp).
    void ligaProdutos();
    void abreHistorico(int codigo);
    void editaObservacoes(int codigo);
    bool abreInventario();
    bool abrePromocao();
    // The NFC-e manager (terminal_nfce.cpp).
    void abreGerenciadorNfce();
    QDateTime agora() const;
    // Product labels (terminal_etiqueta.cpp): the default data fields at
    // every activation, the label screen from the product search (F3).
    void ligaEtiquetas();
    // Pre-sales and quotes (terminal_prevenda.cpp).
    friend struct PreVendasTerminal;
    void ligaPreVendas();
    void ligaGanchosPreVenda(closing::GanchosFechamento& g);

    // The workstation's clock, disk and waits, handed to every logic unit:
    // first, so it outlives them all.
    platform::AmbienteReal ambiente_;
    std::unique_ptr<sale::Tfrmprinc> tela_;
    std::unique_ptr<ui::QtPrompt> prompt_;
    std::unique_ptr<Startup> inicio_;
    std::unique_ptr<sale::VendaAtual> venda_;
    std::unique_ptr<sale::TelasProdutoQt> telas_;
    std::unique_ptr<sale::LocalizaProduto> localiza_;
    std::unique_ptr<sale::TelasClienteQt> telasCliente_;
    std::unique_ptr<sale::SelecaoCliente> cliente_;  // from the first activation (the consumer is known)
    sale::LeArquivo notasCliente_;  // a customer's note file from the back office
    printing::SaidaSistema saida_;
    std::unique_ptr<printing::Impressao> impressao_;
    std::unique_ptr<tef::ClienteTef> tef_;  // one per run: it stops the client it started last
    QTimer faxina_;
    ui::BarraEstado* barra_ = nullptr;  // the sale screen's status line (owned by it)
    std::unique_ptr<EstadoTerminal> estado_;
    bool sondando_ = false;
};

}  // namespace balcora::app
