#pragma once
// The sale screen: the terminal's main window. It binds the entry fields,
// the sale grid and the footer to the sale in progress (VendaAtual), the
// product lookup (LocalizaProduto), the customer choice (SelecaoCliente) and
// the commands on the whole sale (comandos.h); what a key does is decided
// there, the screen only moves texts and the focus.
//
// Keyboard first: each focus zone (the code field, the other entry fields,
// the grid) has its own key map, declared in montaTeclas(); the toolbar
// runs the same commands. Commands whose screens the terminal does not have
// yet are left out of the maps and their toolbar buttons disabled. The
// layout follows organizatela() at every activation and resize.

#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTableView>
#include <functional>

#include "sale/cliente.h"
#include "sale/comandos.h"
#include "sale/localizaproduto.h"
#include "sale/vendaatual.h"
#include "ui/mapateclas.h"
#include "sale/ui/tfrmprinc_grade.h"

namespace balcora::link {
class RegistroAtividades;
}

namespace balcora::sale {

class Tfrmprinc : public QMainWindow {
    Q_OBJECT
public:
    explicit Tfrmprinc(QWidget* parent = nullptr);

    // Hands the sale and its lookup to the screen (both outlive it) and
    // shows them. REQUIRES: called once, before the window is shown.
    void liga(VendaAtual& venda, LocalizaProduto& localiza);
    // The customer choice (F2, the footer's "...", a customer card), the
    // activity log ("Limpar") and the terminal's settings of the commands;
    // all outlive the screen. Without them F2 and Ctrl+L do nothing.
    void ligaComandos(SelecaoCliente& cliente, link::RegistroAtividades& log, ConfigComandos config);

    // Runs every time the window becomes the active one (start-up checks,
    // the one-time login...). Set by whoever starts the terminal.
    std::function<void()> aoAtivar;
    // Runs when the window closes (the exit log line).
    std::function<void()> aoFechar;
    // Closes the window without asking: the terminal ends itself (a refused
    // start-up check, a second copy). Closing it otherwise asks first while
    // a sale is on the screen.
    void encerra();
    // Toolbar and function-key commands that live outside the sale screen.
    std::function<void()> abreGaveta;  // F3 in the code field, "F3 -  Abrir gaveta"
    // F5, "F5 - Finalizar operação", once its checks passed: the closing
    // screen on the sale; numero_os_carregada() and idPreVenda() say what
    // it opens with.
    std::function<void()> finaliza;
    std::function<void()> devolucoes;   // F5 with only returned goods: the returns screen
    std::function<void()> abreDados;    // F6: the sale-data dialog
    std::function<void()> abreBalanca;  // F3 in the other fields, with a scale model set
    std::function<void()> abreSangria;      // toolbar "Registrar sangria, suprimento ou despesa"
    std::function<void()> abreUtilitarios;  // F11: "Utilitários diversos"
    std::function<void()> abreTroca;           // toolbar "Troca / Devolução"
    std::function<void()> abreDevolucaoCompra; // toolbar "Devolução de Compra (para fornecedor)"
    // "Ver histórico do produto por cliente": the product's sales to the sale's customer.
    std::function<void(int produto)> historicoProdutoCliente;
    std::function<void()> abreConvenio;     // toolbar "Controle de convênio", PageDown in the fields
    // The footer's two "..." beside "Vencimentos R$": the customer's
    // receivables and a payment on account; enabled once given.
    void ligaVencimentos(std::function<void()> vencimentos, std::function<void()> pagamento);
    // Toolbar "Ver histórico do produto": the product history of `codigo`.
    std::function<void(int codigo)> abreHistorico;
    // After "Limpar": the terminal clears what it keeps of the sale (the
    // pre-sale conference state).
    std::function<void()> vendaLimpa;
    // Pre-sales and quotes: F9 "Pré-vendas", F7 (F8 outside the code field)
    // the archived quotes, F4 the conference; "Limpar" reopens a loaded
    // record through `reabrePreVenda` (inside its transaction).
    std::function<void()> abrePreVendas;
    std::function<void()> abreOrcamentos;
    std::function<void()> abreConferencia;
    std::function<void(data::Database& banco, int numero)> reabrePreVenda;
    // The closing screen at once on the sale as it stands (a loaded record
    // that carries its payments).
    void fechamentoDireto();
    // F12: the employees' list "Cadastro de Funcionários"; the employee
    // chosen, 0 for none. Unset: the screen's own list.
    std::function<int()> escolheVendedor;

    int numero_os_carregada() const { return numero_os_carregada_; }
    const QString& idPreVenda() const { return idPreVenda_; }
    // The sale's customer, or the anonymous consumer (footer's last reading).
    int terminal_cliente_finalizar() const { return terminal_cliente_finalizar_; }

    QLabel* titulo() const { return titulo_; }
    QWidget* placatitulo() const { return placatitulo_; }
    QLabel* logo() const { return logo_; }
    QLabel* fundo() const { return fundo_; }
    QTableView* grade() const { return grade_; }
    // The heading caption ("Balcora e Vendas", or the pre-sale one).
    void defineTitulo(const QString& texto) { titulo_->setText(texto); }
    void mostraEstoque(bool visivel);  // WQ_mostrar_custo_no_WQ
    // The heading's colours ("cores.xml"); an invalid colour keeps the
    // screen's own.
    void pintaTitulo(const QColor& letra, const QColor& fundo);
    // The sale grid's columns from and to a layout file ("gridwq.cnf").
    void carregaLayout(const QString& arquivo);
    void salvaLayout(const QString& arquivo);
    void usaLogoNaTela(bool usa) { usaLogo_ = usa; organizatela(); }

    // Positions the controls for the window's size.
    void organizatela();
    // The item's and the sale's state into the fields, grid and footer.
    void mostraItem();
    void mostraVenda();
    void focaCampo(Foco foco);
    // The footer's customer and "Vencimentos R$" read again.
    void atualizaRodape();

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void resizeEvent(QResizeEvent* evento) override;
    void changeEvent(QEvent* evento) override;
    void showEvent(QShowEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;

private:
    QLineEdit* campo(const QString& nome, QWidget* pai, int largura);
    QLabel* legenda(const QString& texto, QWidget* pai);
    void montaTeclas();
    bool teclaCampo(QLineEdit* campo, QKeyEvent* e);
    bool teclaGrade(QKeyEvent* e);
    void protege(const std::function<void()>& acao);
    void reexibe();
    void carrega(const std::function<void()>& abre);
    void convenio();
    void mostraRodape(const ResultadoCliente& r);
    void histprodcliente();
    void saiDeCampo(QLineEdit* campo);
    void mostraNumeros();
    void enterCodigo();
    // The commands of the key maps and the toolbar.
    void selecionacliente();  // F2
    void gaveta();            // F3 in the code field
    void balanca();           // F3 in the other fields
    void btvistaClick();      // F5
    void dados();             // F6
    void consultaPreco();     // F10 in the code field
    void vendedor();          // F12 in the code field
    void repeteVenda();       // F12 in the grid
    void limpa();             // Ctrl+L
    void preVendas();         // F9
    void orcamentos();        // F7 / F8
    void conferencia();       // F4
    void sangria();           // toolbar: withdrawals, supplies, expenses
    void utilitarios();       // F11
    void troca();             // toolbar: goods brought back from a recorded sale
    void devolucaoCompra();   // toolbar: goods going back to a supplier
    void historico();         // toolbar: the product history
    void liberaSerie();
    void paraGrade();         // Esc in the entry fields
    void novoItem();          // Esc and Insert in the grid
    void enterGrade();
    void apagaLinha();
    void adiciona();
    void aplicaResultado(const ResultadoCodigo& r);
    void alteraLinha(qint64 rowid);
    void moveFoco(QLineEdit* campo, int direcao);
    qint64 linhaSelecionada() const;
    int produtoApontado(bool soProduto);

    VendaAtual* venda_ = nullptr;
    LocalizaProduto* localiza_ = nullptr;
    SelecaoCliente* cliente_ = nullptr;
    link::RegistroAtividades* log_ = nullptr;
    ConfigComandos config_;
    int numero_os_carregada_ = -1;
    QString idPreVenda_;
    int terminal_cliente_finalizar_ = 0;
    ui::MapaTeclas teclasCodigo_, teclasCampos_, teclasGrade_;
    bool usaLogo_ = false;
    bool mostrada_ = false;  // shown once: the first activation was asked for
    // The activation runs when a modal screen opened from this one closes,
    // before the command that opened it goes on (it may set up the item, as
    // the exchange does, after its screen closed); the window-system
    // activation that follows the same closing is then skipped once.
    class VigiaDialogos;
    VigiaDialogos* vigia_ = nullptr;
    bool ativando_ = false;
    bool ativacaoAdiantada_ = false;
    void ativa();
    void dialogoFechou();
    bool encerrando_ = false;  // the window is closing: nothing more is asked

    QWidget* centro_;
    QLabel* fundo_;
    QWidget* placatitulo_;
    QLabel* titulo_;
    QLabel* logo_;
    QLabel *lbproduto_, *lbdescricao_, *lbun_, *lbqtde_, *lbvalor_, *lbdescontop_, *lbsubtotal_;
    QLineEdit *edtref_, *edt_serie_, *edtdescricao_, *edtun_, *edtqtde_, *edtvalor_,
        *edtdescontop_, *edtsubtotal_;
    QPushButton *btbusca_, *btdescricao_;
    QWidget* pnestoque_;
    QLabel* lbestoque_;
    QTableView* grade_;
    ModeloGradeVenda* modelo_;
    QWidget* rodape_;
    QLineEdit *edtcliente_, *edtvlcr_, *edtpgto_;
    QLabel* lbtotal_;
};

}  // namespace balcora::sale
