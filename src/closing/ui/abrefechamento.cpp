#include "closing/ui/abrefechamento.h"

#include "closing/ui/telasfechamentoqt.h"
#include "closing/ui/tfrmfimg.h"
#include "sale/vendaatual.h"

namespace balcora::closing::ui {

int fechaVenda(AmbienteFechamento& a, QWidget* pai, int numero_os_carregada, const QString& id,
               const QString& chave) {
    sale::VendaAtual& venda = a.venda;
    venda.soma();
    TelasFechamentoQt telas(venda.banco(), venda.dblocal(), venda.prompt(), venda.relogio(), pai);
    telas.pesquisaCliente = a.pesquisaCliente;
    telas.pesquisaFuncionario = a.pesquisaFuncionario;
    Fechamento fechamento(venda, a.gravacao, a.log, a.config, telas, a.ganchos);
    {
        EntradaFechamento entrada = EntradaFechamento::daVenda(venda, numero_os_carregada);
        entrada.id = id;
        entrada.chave = chave;
        Tfrmfimg tela(fechamento, entrada, pai);
        telas.definePai(&tela);
        tela.exec();
    }
    venda.soma(true);
    return fechamento.ultimaVenda();
}

VendaGravada abreOperacao(AmbienteFechamento& a, QWidget* pai, double valor, const OperacaoPagamento& operacao) {
    sale::VendaAtual& venda = a.venda;
    TelasFechamentoQt telas(venda.banco(), venda.dblocal(), venda.prompt(), venda.relogio(), pai);
    telas.pesquisaCliente = a.pesquisaCliente;
    telas.pesquisaFuncionario = a.pesquisaFuncionario;
    Fechamento fechamento(venda, a.gravacao, a.log, a.config, telas, a.ganchos);
    {
        EntradaFechamento entrada;
        entrada.tipo_operacao = operacao.tipo;
        entrada.valor_operacao = valor;
        entrada.operacao = operacao;
        Tfrmfimg tela(fechamento, entrada, pai);
        telas.definePai(&tela);
        tela.exec();
    }
    return fechamento.ultimaOperacao();
}

}  // namespace balcora::closing::ui
