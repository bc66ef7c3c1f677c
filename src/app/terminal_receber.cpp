// The terminal's receivables: the receivables screen (the sale screen's
// footer and the utilities' "F - Recebimento de títulos"), the footer's
// payment on account, and the closing screen of every payment operation.
#include <QApplication>

#include "app/terminal.h"
#include "closing/ui/abrefechamento.h"
#include "data/acesso.h"
#include "receber/recebimentos.h"
#include "receber/ui/tfrmcnf.h"
#include "sale/cliente.h"

namespace balcora::app {

// Opens the closing screen for a payment operation with a suggested value. Receipts print on the
// terminal's printer.
closing::VendaGravada Terminal::abreOperacao(double valor, const closing::OperacaoPagamento& operacao) {
    closing::VendaGravada g;
    comFechamento([&](closing::ui::AmbienteFechamento& ambiente) {
        ambiente.ganchos.imprimeComprovante = [this](const QStringList& linhas) {
            impressao_->imprimetexto(linhas);
        };
        QWidget* pai = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : tela_.get();
        g = closing::ui::abreOperacao(ambiente, pai, valor, operacao);
    });
    // State is refreshed only when the operation produced a record number. The footer is redrawn
    // in every case.
    if (g.numero > 0) atualizaEstado();
    tela_->atualizaRodape();
    return g;
}

void Terminal::abreRecebimentos(bool testaValor) {
    Tdm& dm = inicio_->tdm();
    const int cliente = venda_->Venda_Codigo_Cliente;
    // Overdue amount of the current customer at today's date, or 0 with no customer. For example,
    // customer 0 gives 0 without a query.
    const double vencimentos = cliente > 0 ? sale::vencimentosCliente(dm.banco(), cliente, agora().date()) : 0;
    data::Acesso acesso(dm.banco(), *prompt_, inicio_->operador());
    // podeAbrirRecebimentos decides, using `testaValor` and that amount, whether the screen may
    // open at all.
    if (!receber::podeAbrirRecebimentos(dm.dblocal(), acesso, *prompt_, testaValor, vencimentos)) return;
    receber::AcoesCr acoes;
    // Settling or abating a title makes its customer the sale's.
    acoes.pagaTitulo = [this](int tipo, double valor, const receber::Titulo& t) {
        venda_->Venda_Codigo_Cliente = t.codigo;
        venda_->Venda_Nome_Cliente = t.nome;
        // The operation is built from the title's type and data and credited to the current
        // operator. Success means the closing produced a record.
        return abreOperacao(valor, closing::operacaoTitulo(tipo, t, inicio_->operador().quemfez)).numero > 0;
    };
    // Payment on account from inside the screen. It also makes that customer the sale's customer.
    acoes.pagaPorConta = [this](int codigo, const QString& nome, double valor) {
        venda_->Venda_Codigo_Cliente = codigo;
        venda_->Venda_Nome_Cliente = nome;
        closing::OperacaoPagamento op;
        op.tipo = closing::OpPorConta;
        op.quemfez = inicio_->operador().quemfez;
        return abreOperacao(valor, op).numero > 0;
    };
    acoes.imprime = [this](const QStringList& linhas) { impressao_->imprimetexto(linhas); };
    acoes.codigoDeBarras = [this](const QString& documento) {
        // Barcodes are produced by the printer model, so their format follows the configured
        // printer.
        return impressao_->modelo().codigoDeBarras(documento);
    };
    receber::ContasReceber logica(dm.banco(), dm.dblocal(), *prompt_, ambiente_, std::move(acoes));
    receber::ui::Tfrmcnf tela(logica, dm.banco(), *prompt_, *venda_, cliente, venda_->Venda_Nome_Cliente,
                              [this] { return buscaCliente(); }, [this] { return buscaFuncionario(); },
                              QApplication::activeModalWidget() ? QApplication::activeModalWidget() : tela_.get());
    tela.exec();
    // A signature given for the receivables does not cover the next sale.
    inicio_->operador().autorAtendente();
    // The sale is redrawn because the screen may have changed its customer.
    venda_->soma();
    tela_->mostraVenda();
    tela_->atualizaRodape();
}

void Terminal::pagaPorConta() {
    Tdm& dm = inicio_->tdm();
    const int cliente = venda_->Venda_Codigo_Cliente;
    // Same overdue amount as above, 0 when there is no customer.
    const double vencimentos = cliente > 0 ? sale::vencimentosCliente(dm.banco(), cliente, agora().date()) : 0;
    // The check also weighs the terminal's consumer code. Refusal leaves everything untouched.
    if (!receber::podePagarPorConta(*prompt_, cliente, inicio_->estado().terminal_consumidor, vencimentos)) return;
    closing::OperacaoPagamento op;
    op.tipo = closing::OpPorConta;
    op.quemfez = inicio_->operador().quemfez;
    // The overdue total is offered as the amount to pay. The result is not used, since
    // abreOperacao already refreshes the footer.
    abreOperacao(vencimentos, op);
}

}  // namespace balcora::app
