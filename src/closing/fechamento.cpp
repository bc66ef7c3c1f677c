#include "closing/fechamento.h"

#include "data/acesso.h"
#include "data/contadores.h"
#include "data/sqltext.h"
#include "data/valores.h"
#include "link/registralog.h"
#include "sale/cliente.h"
#include "sale/vendaatual.h"

namespace balcora::closing {

namespace {

bool positivo(double valor) { return centavos(valor) > 0; }

// What the closing does with a payment in `forma`: a form of no kind pays
// plainly.
cash::Pagamento pagamentoDaForma(const Forma& forma) {
    const cash::PerfilEvento* p = cash::perfil(forma.evento);
    return p ? p->pagamento : cash::Pagamento::Simples;
}
bool cartao(const cash::PerfilEvento& p) { return p.cartao; }
bool tefIntegrado(const cash::PerfilEvento& p) { return p.pagamento == cash::Pagamento::TefIntegrado; }
bool gaveta(const cash::PerfilEvento& p) { return p.gaveta; }

// Messages of the closing for steps that other parts of the terminal bring.
const char* const kSemPreVenda = "Pré venda não disponível neste terminal !";
const char* const kSemOrcamento = "Orçamento não disponível neste terminal !";
const char* const kSemDados = "Dados da venda não disponíveis neste terminal !";
const char* const kSemDesconto = "Descontos não disponíveis neste terminal !";
const char* const kSemTef = "Pagamento com TEF não disponível neste terminal: retire o pagamento com TEF !";
const char* const kSemCartaoDigitado = "Cartão digitado não disponível neste terminal !";
const char* const kDescontoAcimaDoBruto = "O desconto não pode ser maior que o valor bruto da venda !";

}  // namespace

// --- settings and inputs -------------------------------------------------------------

ConfigFechamento ConfigFechamento::doPath(data::Database& dblocal) {
    ConfigFechamento c;
    const auto p = dblocal.selectOne("SELECT * FROM path");
    if (!p) return c;
    auto flag = [&](const char* coluna) { return p->value(coluna).toBool(); };
    c.prevenda = flag("WQ_prevenda");
    c.solicitarCliente = flag("WQ_Solicitar_Cliente");
    c.solicitarVendedor = flag("WQ_Solicitar_Vendedor");
    c.fecharAutomatico = flag("WQ_Fechar_Tela_de_Fim_Automatico");
    c.senhaSemEstoque = flag("WQ_Senha_Vender_Sem_Estoque");
    c.editarTaxa = flag("WQ_Editar_Taxa_Encargos");
    c.formatroca = p->value("WQ_formatroca").toString();
    c.formatroco = p->value("WQ_formatroco").toString();
    return c;
}

EntradaFechamento EntradaFechamento::daVenda(const sale::VendaAtual& venda, int numero_os_carregada) {
    EntradaFechamento e;
    const sale::TotaisVenda& t = venda.totais();
    e.tipo_operacao = numero_os_carregada > 0 ? 4 : 0;
    e.valor_operacao = t.Venda_Total_Bruto;
    e.valor_desconto = t.Venda_Total_Desconto;
    e.devolucoes = t.Venda_Total_Devolucao;
    e.minimo = t.Venda_Total_Minimo;
    e.numero_os_carregada = numero_os_carregada;
    // A loaded pre-sale or quote that carries its payments keeps the general
    // discount it was stored with: its payments were taken for that net.
    if (venda.prevenda.pre_venda_formas) {
        e.valor_desconto += venda.prevenda.Venda_Total_Arredondamento;
        e.forma_pgto = true;
    }
    return e;
}

// --- the closing ---------------------------------------------------------------------

Fechamento::Fechamento(sale::VendaAtual& venda, GravacaoVenda& gravacao,
                       link::RegistroAtividades* log, ConfigFechamento config,
                       TelasFechamento& telas, GanchosFechamento ganchos)
    : venda_(venda),
      banco_(venda.banco()),
      dblocal_(venda.dblocal()),
      prompt_(venda.prompt()),
      gravacao_(gravacao),
      log_(log),
      config_(std::move(config)),
      telas_(telas),
      ganchos_(std::move(ganchos)),
      linhas_(venda.dblocal()) {}

void Fechamento::mensagem(const QString& texto) {
    prompt_.beep();
    prompt_.alerta(texto, data::Mensagem, "* * *");
}

std::vector<Plano> Fechamento::ativa() { return Plano::rapidos(banco_); }

QString Fechamento::titulo() const {
    static const char* const titulos[] = {"Encerramento de venda",
                                          "Pagamento de convênio",
                                          "Pagamento de convênio - Abatimento",
                                          "Recebimento de títulos",
                                          "Fechamento de O.S.",
                                          "Adiantamento de O.S.",
                                          "Recebimento de títulos - Abatimento",
                                          "Recebimento de título - Quitação",
                                          "Recebimento - Pagamento por conta",
                                          "Recebimento de um título - Quitação"};
    const int t = entrada_.tipo_operacao;
    return t >= 0 && t <= 9 ? QString::fromUtf8(titulos[t]) : QString();
}

bool Fechamento::totalEditavel() const {
    const int t = entrada_.tipo_operacao;
    return t == 2 || t == 5 || t == 6 || t == 7 || t == 8;
}

Passo Fechamento::passoFinal() const {
    return config_.fecharAutomatico ? Passo::FinalizaAutomatico : Passo::Fim;
}

Passo Fechamento::inicia(const EntradaFechamento& entrada) {
    if (entrou_) return Passo::Nada;
    entrada_ = entrada;
    lancar_pre_venda_ = entrada.tipo_operacao == 0 && config_.prevenda;

    // Customer and seller of the sale, or the defaults of the terminal.
    const bool temClienteVenda = venda_.Venda_Codigo_Cliente != 0;
    if (temClienteVenda) {
        clienteCodigo_ = QString::number(venda_.Venda_Codigo_Cliente);
        clienteNome_ = venda_.Venda_Nome_Cliente;
    } else if (!config_.solicitarCliente) {
        clienteCodigo_ = "1";
        clienteNome_ = banco_.scalar("SELECT nome FROM cliente WHERE codigo=1").toString();
    }
    if (!config_.solicitarVendedor && venda_.Venda_Vendedor_Codigo != 0) {
        vendedorCodigo_ = QString::number(venda_.Venda_Vendedor_Codigo);
        vendedorNome_ = venda_.Venda_Vendedor_Nome;
    }
    // The sale's additional service is charged with the sale, never with a
    // payment operation opened beside it.
    v_.vlserv = operacaoPagamento(entrada.tipo_operacao) ? 0 : r2(venda_.terminal_valor_servico);

    valor_vldesconto_ = r2(entrada.valor_desconto);
    v_.bruto = r2(entrada.valor_operacao);
    v_.minimo = r2(entrada.minimo);
    v_.desconto_prod = valor_vldesconto_;
    // The net leaves the charges out: they are added once, in the total.
    v_.liquido = r2(v_.bruto - valor_vldesconto_);
    v_.juros = r2(entrada.valor_acrescimo);
    v_.total = r2(v_.liquido + v_.juros + v_.vlserv);
    v_.pgto = v_.liquido;
    formapgto_.clear();
    v_.troco = 0;
    v_.saldo = v_.pagamento = v_.total;

    // Goods returned in this sale pay for part of it; what they exceed
    // becomes a voucher.
    const double devolucoes = r2(entrada.devolucoes);
    if (positivo(devolucoes) &&
        (positivo(v_.total) || (centavos(v_.total) == 0 && centavos(v_.liquido) == 0))) {
        LinhaPagamento l;
        l.venc = venda_.agora().date();
        l.valor = devolucoes;
        l.vlnominal = devolucoes;
        l.saldo = devolucoes;
        l.forma = config_.formatroca;
        l.pgto = true;
        l.evento = int(cash::Evento::Devolucao);
        linhas_.adiciona(l);
        if (centavos(devolucoes) > centavos(v_.total)) cbvale_ = true;
    }
    entrou_ = true;
    regraN();

    if (lancar_pre_venda_) {
        if (entrada_.id.isEmpty()) return Passo::Identificador;
        return enterId(entrada_.id);
    }
    if (totalEditavel()) return Passo::TotalOperacao;
    const bool nadaAPagar = positivo(v_.troco) || positivo(v_.vlvale) || !positivo(v_.saldo);
    if (nadaAPagar) {
        if (config_.solicitarCliente) return Passo::Cliente;
        if (config_.solicitarVendedor) return Passo::Vendedor;
        return Passo::Fim;
    }
    if (config_.solicitarCliente || clienteCodigo_.isEmpty()) return Passo::Cliente;
    if (vendedorCodigo_.isEmpty()) return Passo::Vendedor;
    return Passo::Pagamento;
}

// Recomputation from the net: payments, discount, total, balance, change.
Passo Fechamento::regraN() {
    v_.pagamento = linhas_.soma();
    v_.vldesconto = r2(v_.bruto - v_.liquido);
    v_.desconto = positivo(v_.bruto) ? r2(v_.vldesconto / v_.bruto * 100) : 0;
    v_.total = r2(v_.liquido + v_.juros + v_.vlserv);
    v_.saldo = centavos(v_.total) != centavos(v_.pagamento) ? r2(v_.total - v_.pagamento) : 0;
    v_.pgto = 0;
    if (centavos(v_.saldo) < 0) {
        mostraTroco();
    } else {
        v_.troco = 0;
        v_.pgto = v_.saldo;
    }
    return positivo(v_.saldo) ? Passo::Pagamento : Passo::Fim;
}

// What the payments exceed: change, or a voucher while F8 is on.
void Fechamento::mostraTroco() {
    const double excesso = std::max(0.0, r2(v_.pagamento - v_.total));
    if (cbvale_) {
        v_.vlvale = excesso;
        v_.troco = 0;
    } else {
        v_.troco = excesso;
    }
}

Passo Fechamento::depoisDoPagamento() {
    v_.pagamento = linhas_.soma();
    if (centavos(v_.pagamento) >= centavos(v_.total)) {
        v_.saldo = 0;
        mostraTroco();
        v_.pgto = 0;
        return passoFinal();
    }
    v_.saldo = r2(v_.total - v_.pagamento);
    v_.troco = 0;
    formapgto_.clear();
    v_.pgto = v_.saldo;
    return Passo::Pagamento;
}

// --- payments --------------------------------------------------------------------------

Passo Fechamento::enterPagamento(const QString& texto) {
    const double valor = leValor(texto);
    v_.pgto = valor;
    if (formapgto_.isEmpty()) {
        const std::optional<QString> escolhida = telas_.buscaForma();
        if (!escolhida || escolhida->isEmpty()) return Passo::Pagamento;
        formapgto_ = *escolhida;
    }
    if (!positivo(valor)) {
        mensagem("O valor do pagamento está incorreto !");
        return Passo::Pagamento;
    }
    Forma forma = Forma::porDescricao(banco_, formapgto_).value_or(Forma{0, formapgto_, -1, {}, 0, false});
    if (pagamentoDaForma(forma) == cash::Pagamento::Parcelas) return abrePainel();
    return adicionaPagamento(forma, valor);
}

Passo Fechamento::atalho(QChar letra, const QString& texto) {
    const std::optional<Forma> forma = Forma::porAtalho(banco_, letra);
    if (!forma) return Passo::Nada;  // a letter without a form is swallowed
    formapgto_ = forma->descricao;
    const double valor = leValor(texto);
    if (!positivo(valor)) return Passo::Pagamento;
    return enterPagamento(textoValor(valor));
}

Passo Fechamento::adicionaPagamento(const Forma& forma, double valor) {
    LinhaPagamento l;
    l.venc = venda_.agora().date();
    l.valor = valor;
    l.saldo = valor;
    l.forma = forma.descricao;
    l.pgto = true;
    l.evento = forma.evento;
    l.imprimeadicional = entrada_.tipo_operacao == 4 && forma.imprimeadicional;

    switch (pagamentoDaForma(forma)) {
        case cash::Pagamento::Simples:
        case cash::Pagamento::Parcelas:  // the panel's lines come through aplicaParcelas
            break;
        case cash::Pagamento::TefIntegrado:
            if (linhas_.tem(cartao)) {
                mensagem("Já existe um pagamento com TEF !");
                formapgto_.clear();
                v_.pgto = v_.saldo;
                return Passo::Pagamento;
            }
            break;
        case cash::Pagamento::CartaoComEncargo: {
            const double taxa = config_.editarTaxa ? telas_.taxa(valor, forma.taxa_encargo)
                                                   : forma.taxa_encargo;
            const double encargo = r2(valor * taxa / 100);
            v_.juros = r2(v_.juros + encargo);
            l.valor = r2(valor + encargo);
            v_.total = r2(v_.liquido + v_.juros + v_.vlserv);
            break;
        }
        case cash::Pagamento::CartaoDigitado:
            if (!ganchos_.cartaoDigitado) {
                mensagem(kSemCartaoDigitado);
                formapgto_.clear();
                return Passo::Pagamento;
            }
            if (!ganchos_.cartaoDigitado(forma.descricao, valor)) return Passo::Pagamento;
            return depoisDoPagamento();
        case cash::Pagamento::Vale: {
            const std::optional<ValeCompras> vale = telas_.pagamentoVale(forma.descricao);
            if (!vale) return Passo::Pagamento;
            if (linhas_.temVale(vale->numero)) {
                mensagem("Este vale já foi lançado nesta venda !");
                formapgto_.clear();
                return Passo::Pagamento;
            }
            if (const auto c = procuraCliente(vale->cliente)) escolheCliente(*c);
            l.valor = vale->valor;
            l.saldo = vale->valor;
            l.pgto = false;
            l.numero = vale->numero;
            linhas_.adiciona(l);
            // Whatever the voucher exceeds becomes a new voucher.
            cbvale_ = true;
            formapgto_.clear();
            v_.pgto = 0;
            return depoisDoPagamento();
        }
        case cash::Pagamento::Convenio: {
            if (entrada_.tipo_operacao != 0) {
                mensagem("Forma de pagamento não apropriada para esse tipo de operação !");
                formapgto_.clear();
                return Passo::Pagamento;
            }
            venda_.Venda_Codigo_Cliente = clienteCodigo_.toInt();
            venda_.Venda_Nome_Cliente = clienteNome_;
            if (!vendedorCodigo_.isEmpty()) {
                venda_.Venda_Vendedor_Codigo = vendedorCodigo_.toInt();
                venda_.Venda_Vendedor_Nome = vendedorNome_;
            }
            if (venda_.Venda_Codigo_Cliente <= 1 && ganchos_.dadosVenda) ganchos_.dadosVenda();
            if (!temCliente()) {
                mensagem("Cliente não definido para a aoperação !");
                formapgto_.clear();
                return Passo::Pagamento;
            }
            break;
        }
    }
    linhas_.adiciona(l);
    return depoisDoPagamento();
}

void Fechamento::alternaVale() {
    cbvale_ = !cbvale_;
    if (cbvale_) {
        if (positivo(v_.troco)) {
            v_.vlvale = v_.troco;
            v_.troco = 0;
        }
    } else {
        v_.troco = 0;
        if (centavos(v_.pagamento) > centavos(v_.total)) v_.troco = r2(v_.pagamento - v_.total);
    }
}

void Fechamento::mudaVencimento(qint64 rowid) {
    for (const LinhaPagamento& l : linhas_.linhas()) {
        if (l.rowid != rowid) continue;
        if (!cash::parcela(l.evento)) {
            mensagem("Este pagamento não é passivo de definir vencimento !");
            return;
        }
        const std::optional<QDate> d = telas_.data("Vencimento de parcela", l.venc);
        if (!d) return;
        if (*d < venda_.agora().date()) {
            mensagem("Vencimento inválido !");
            return;
        }
        linhas_.mudaVencimento(rowid, *d);
        return;
    }
}

Passo Fechamento::saiTotal(const QString& texto) {
    if (!totalEditavel()) return Passo::Nada;
    const double valor = leValor(texto);
    v_.saldo = v_.bruto = v_.liquido = v_.pgto = valor;
    v_.total = r2(v_.liquido + v_.juros + v_.vlserv);
    return Passo::Pagamento;
}

// --- instalments -------------------------------------------------------------------------

bool Fechamento::temCliente() const {
    const int c = venda_.Venda_Codigo_Cliente;
    return c > 0 && c != config_.terminal_consumidor;
}

Passo Fechamento::abrePainel() {
    if (!temCliente() && ganchos_.dadosVenda) {
        ganchos_.dadosVenda();
        if (venda_.Venda_Codigo_Cliente > 0) {
            clienteCodigo_ = QString::number(venda_.Venda_Codigo_Cliente);
            clienteNome_ = venda_.Venda_Nome_Cliente;
        }
    }
    if (!temCliente()) return Passo::Pagamento;
    painel_.visivel = true;
    painel_.juros = r2(banco_.scalar("SELECT juro FROM sistema").toDouble());
    return Passo::PlanoCodigo;
}

void Fechamento::fechaPainel() {
    formapgto_.clear();
    painel_ = PainelParcelas{};
}

Passo Fechamento::enterPlano(const QString& codigo, const QString& texto) {
    int numero = codigo.trimmed().toInt();
    if (codigo.trimmed().isEmpty()) {
        const std::optional<int> escolhido = telas_.buscaPlano();
        if (!escolhido) return Passo::PlanoCodigo;
        numero = *escolhido;
    }
    const std::optional<Plano> plano = Plano::busca(banco_, numero);
    if (!plano) {
        mensagem("O ítem solicitado não foi encontrado !");
        return Passo::PlanoCodigo;
    }
    painel_.plano = QString::number(plano->codigo);
    if (plano->mensal()) return aplicaMensal(*plano, texto);
    painel_.qtde = plano->parcelas;
    painel_.inicio = plano->partida;
    painel_.prazo = plano->periodo;
    return Passo::PlanoInicio;
}

Passo Fechamento::enterInicio(int qtde, int inicio, int prazo, double juros, const QString& texto) {
    const double valor = leValor(texto);
    if (!positivo(valor) || qtde < 1) {
        mensagem("Valor inválido para parcelamento !!");
        return Passo::PlanoInicio;
    }
    QString forma = formapgto_;
    if (const auto plano = Plano::busca(banco_, painel_.plano.toInt()); forma.isEmpty() && plano)
        forma = plano->forma;
    const std::vector<Parcela> ps =
        planoPrazos(valor, qtde, inicio, prazo, juros, forma, venda_.agora().date());
    return aplicaParcelas(ps, valor, false);
}

Passo Fechamento::planoRapido(int codigo, const QString& texto) {
    const std::optional<Plano> plano = Plano::busca(banco_, codigo);
    if (!plano) return Passo::Nada;
    // Instalments belong to a customer: one is asked for first.
    if (clienteCodigo_.isEmpty() || clienteCodigo_ == "1") {
        if (const std::optional<int> c = telas_.buscaCliente())
            if (const auto row = procuraCliente(*c)) {
                escolheCliente(*row);
                avisaCliente(*c, true);
                regraN();
            }
    }
    if (clienteCodigo_.toInt() <= 1) return Passo::Pagamento;
    return aplicaMensal(*plano, texto);
}

Passo Fechamento::aplicaMensal(const Plano& plano, const QString& texto) {
    const double valor = leValor(texto);
    if (!positivo(valor)) {
        mensagem("Valor inválido para parcelamento !!");
        return Passo::Pagamento;
    }
    const QDate hoje = venda_.agora().date();
    if (plano.com_entrada) {
        const auto ps = telas_.entrada(plano, valor);
        if (!ps) return Passo::Pagamento;
        return aplicaParcelas(*ps, valor, true);
    }
    QDate d0;
    int dia = plano.vencimento_dia;
    if (plano.perguntaVencimento()) {
        const auto d = telas_.data("Vencimento da venda", propostaVencimento(hoje, plano.subsequente()));
        if (!d || !d->isValid()) return Passo::Pagamento;
        d0 = *d;
        dia = d0.day();
    } else {
        const InicioMensal inicio = inicioMensal(plano, hoje);
        d0 = inicio.d0;
        dia = inicio.dia;
    }
    const double juro = plano.aplicar_juro ? banco_.scalar("SELECT juro FROM sistema").toDouble() : 0;
    return aplicaParcelas(planoMensal(valor, plano.parcelas, plano.forma, hoje, d0, dia, juro),
                          valor, true);
}

// The plan's rows become payment lines; what they add above the amount is
// interest. `pgto_por_forma`: each line takes the `evento` of its own form
// (monthly plans, whose down payment may be cash); otherwise instalments.
Passo Fechamento::aplicaParcelas(const std::vector<Parcela>& ps, double valor, bool pgto_por_forma) {
    if (ps.empty()) return Passo::Pagamento;
    gravaPrevia(dblocal_, ps);
    for (const Parcela& p : ps) {
        LinhaPagamento l;
        l.venc = p.vencimento;
        l.valor = p.valor;
        l.forma = p.forma;
        l.vlnominal = p.vlnominal;
        l.evento = int(cash::Evento::Receber);
        if (pgto_por_forma)
            if (const auto f = Forma::porDescricao(banco_, p.forma)) l.evento = f->evento;
        l.pgto = cash::pagoNaHora(l.evento);
        linhas_.adiciona(l);
    }
    // The interest is what the rows add above the amount.
    v_.juros = r2(v_.juros + double(totalCentavos(ps) - centavos(valor)) / 100);
    v_.total = r2(v_.liquido + v_.juros + v_.vlserv);
    fechaPainel();
    return depoisDoPagamento();
}

// --- customer, seller, identifier -------------------------------------------------------

std::optional<data::Row> Fechamento::procuraCliente(int codigo) {
    if (codigo <= 0) return std::nullopt;
    return banco_.selectOne("SELECT * FROM cliente WHERE codigo=?", {codigo});
}

void Fechamento::escolheCliente(const data::Row& c) {
    const int codigo = c.value("codigo").toInt();
    clienteCodigo_ = QString::number(codigo);
    clienteNome_ = c.value("nome").toString();
    venda_.Venda_Codigo_Cliente = codigo;
    venda_.Venda_Nome_Cliente = clienteNome_;
    // The note goes to this customer: the receipt and the NFC-e name them.
    venda_.terminal_NFe_Destinatario = sale::cadastroCliente(c);
    // The customer's representative sells to them.
    if (const int rep = c.value("codigo_representante").toInt(); rep > 0) {
        if (const auto f = banco_.selectOne("SELECT codigo, nome FROM funcion WHERE codigo=?", {rep})) {
            vendedorCodigo_ = QString::number(rep);
            vendedorNome_ = f->value("nome").toString();
            venda_.Venda_Vendedor_Codigo = rep;
            venda_.Venda_Vendedor_Nome = vendedorNome_;
        }
    }
    // A customer charged for a service (a delivery fee) brings it into the sale.
    int servico = 0;
    QString descricao;
    double valor = 0;
    if (c.value("servico_cobrar_taxa").toBool() && c.value("servico_codigo").toInt() > 0) {
        servico = c.value("servico_codigo").toInt();
        if (const auto s = banco_.selectOne("SELECT descricao, valor FROM servicos WHERE codigo=?",
                                            {servico})) {
            descricao = s->value("descricao").toString();
            valor = r2(s->value("valor").toDouble());
        }
    }
    venda_.terminal_codigo_servico = servico;
    venda_.terminal_descricao_servico = descricao;
    venda_.terminal_valor_servico = valor;
    v_.vlserv = valor;
    if (ganchos_.clienteEscolhido) ganchos_.clienteEscolhido(codigo);
}

// The notices of a customer the operator chose here: the birthday notice
// (`path.alerta_aniver`) and the customer's own notice, which the customer
// search has already shown for a customer chosen there (`pesquisado`).
void Fechamento::avisaCliente(int codigo, bool pesquisado) {
    const int modo = dblocal_.scalar("SELECT alerta_aniver FROM path").toInt();
    sale::alertaaniversario(banco_, prompt_, codigo, modo, venda_.agora().date());
    if (!pesquisado) sale::alertacliente(banco_, prompt_, codigo, ganchos_.notasCliente);
}

Passo Fechamento::enterCliente(const QString& texto) {
    int codigo = texto.trimmed().toInt();
    const bool pesquisado = texto.trimmed().isEmpty();
    if (pesquisado) {
        const std::optional<int> escolhido = telas_.buscaCliente();
        if (!escolhido) return Passo::Cliente;
        codigo = *escolhido;
    }
    const auto c = procuraCliente(codigo);
    if (!c) {
        mensagem("O cliente solicitado não foi encontrado !");
        clienteCodigo_.clear();
        clienteNome_.clear();
        return Passo::Cliente;
    }
    escolheCliente(*c);
    avisaCliente(codigo, pesquisado);
    regraN();
    return Passo::Vendedor;
}

Passo Fechamento::enterVendedor(const QString& texto) {
    int codigo = texto.trimmed().toInt();
    if (texto.trimmed().isEmpty()) {
        const std::optional<int> escolhido = telas_.buscaFuncionario();
        if (!escolhido) return Passo::Vendedor;
        codigo = *escolhido;
    }
    const auto f = banco_.selectOne("SELECT codigo, nome FROM funcion WHERE codigo=?", {codigo});
    if (!f) {
        mensagem("O cadastro solicitado não foi encontrado !");
        vendedorCodigo_.clear();
        vendedorNome_.clear();
        return Passo::Vendedor;
    }
    vendedorCodigo_ = QString::number(codigo);
    vendedorNome_ = f->value("nome").toString();
    venda_.Venda_Vendedor_Codigo = codigo;
    venda_.Venda_Vendedor_Nome = vendedorNome_;
    if (positivo(v_.saldo) && !config_.prevenda) return Passo::Pagamento;
    return passoFinal();
}

Passo Fechamento::enterId(const QString& id) {
    defineId(id);
    // An open pre-sale under this identifier: the operator may add this
    // sale's items to it.
    if (!entrada_.id.isEmpty() && ganchos_.preVendaExistente) {
        if (const auto p = ganchos_.preVendaExistente(entrada_.id)) {
            if (prompt_.alerta("Pré venda existente. " + p->nome + " : Valor R$ " + textoValor(p->valor) +
                                   ". Adicionar ítens ?!",
                               data::Pergunta, "* * *"))
                return preVenda();
            entrada_.id.clear();
            return Passo::Identificador;
        }
    }
    if (clienteCodigo_.isEmpty()) return Passo::Cliente;
    if (vendedorCodigo_.isEmpty()) return Passo::Vendedor;
    return Passo::Pagamento;
}

void Fechamento::defineId(const QString& id) { entrada_.id = id.trimmed().toUpper().left(13); }

// --- commands --------------------------------------------------------------------------

Passo Fechamento::dados() {
    if (!ganchos_.dadosVenda) {
        mensagem(kSemDados);
        return Passo::Nada;
    }
    ganchos_.dadosVenda();
    // The dialog wrote the sale: its service, customer and seller come back.
    v_.vlserv = r2(venda_.terminal_valor_servico);
    if (venda_.Venda_Codigo_Cliente != 0) {
        clienteCodigo_ = QString::number(venda_.Venda_Codigo_Cliente);
        clienteNome_ = venda_.Venda_Nome_Cliente;
    }
    if (venda_.Venda_Vendedor_Codigo != 0) {
        vendedorCodigo_ = QString::number(venda_.Venda_Vendedor_Codigo);
        vendedorNome_ = venda_.Venda_Vendedor_Nome;
    }
    return regraN();
}

Passo Fechamento::descontos() {
    if (entrada_.tipo_operacao != 0 && entrada_.tipo_operacao != 4) {
        mensagem("Operação não permite desconto !");
        return Passo::Nada;
    }
    data::Acesso acesso(banco_, prompt_, venda_.operador());
    if (!acesso.temacesso(236)) {
        mensagem("Usuário não autorizado a realizar a operação !");
        return Passo::Nada;
    }
    if (!ganchos_.pedeDesconto) {
        mensagem(kSemDesconto);
        return Passo::Nada;
    }
    const std::optional<double> liquido = ganchos_.pedeDesconto(v_.bruto, v_.desconto, v_.vldesconto);
    if (!liquido || !aplicaDesconto(*liquido)) return Passo::Nada;
    return positivo(v_.saldo) ? Passo::Pagamento : Passo::Fim;
}

bool Fechamento::aplicaDesconto(double liquido_escolhido) {
    const double N = r2(liquido_escolhido);
    // A discount larger than the gross would record a negative sale.
    if (centavos(N) < 0) {
        mensagem(kDescontoAcimaDoBruto);
        return false;
    }
    // The net the items give before any general discount: a net at or below
    // it is a general discount over the same gross, however many times the
    // dialog was opened; only a net above it raises the price.
    const double semDesconto = r2(v_.bruto - valor_vldesconto_);
    if (centavos(N) > centavos(semDesconto)) {
        // A net above what the items give raises the price of the last line.
        mensagem("desconto negativo");
        const double acrescimo = r2(N - semDesconto);
        if (const auto l = dblocal_.selectOne(
                "SELECT rowid AS id, qtde FROM venda ORDER BY rowid DESC LIMIT 1")) {
            const double qtde = l->value("qtde").toDouble() != 0 ? l->value("qtde").toDouble() : 1;
            const double unitario = data::arredondaABNT(acrescimo / qtde, 3);
            dblocal_.exec("UPDATE venda SET valor=valor+?, liquidou=liquidou+?, liquido=liquido+?, "
                          "bruto=bruto+? WHERE rowid=?",
                          {unitario, unitario, acrescimo, acrescimo, l->value("id")});
        }
        venda_.soma();
        v_.bruto = r2(v_.bruto + acrescimo);
        entrada_.valor_operacao = v_.bruto;
        v_.desconto_prod = valor_vldesconto_;
        v_.minimo = venda_.totais().Venda_Total_Minimo;
        v_.juros = r2(entrada_.valor_acrescimo);
    }
    // Discount and rate from the gross and the chosen net, so that the rate
    // recorded with the sale always gives back its amounts.
    v_.liquido = N;
    v_.vldesconto = r2(v_.bruto - N);
    v_.desconto = positivo(v_.bruto) ? r2(v_.vldesconto / v_.bruto * 100) : 0;
    junta_descontos_ = true;
    v_.pagamento = linhas_.soma();
    v_.total = r2(v_.liquido + v_.juros + v_.vlserv);
    v_.saldo = r2(v_.total - v_.pagamento);
    v_.troco = 0;
    if (positivo(v_.saldo)) v_.pgto = v_.saldo;
    else mostraTroco();
    // What the discount took beyond the items' own discounts.
    v_.arredondamento = r2((v_.bruto - v_.desconto_prod) - v_.liquido);
    return true;
}

Passo Fechamento::orcamento() {
    if (!ganchos_.orcamento) {
        mensagem(kSemOrcamento);
        return Passo::Nada;
    }
    venda_.Venda_Codigo_Cliente = clienteCodigo_.toInt();
    venda_.Venda_Nome_Cliente = clienteNome_;
    ParametrosPreVenda p;
    p.identificador = entrada_.id;
    p.formas = !linhas_.linhas().empty();
    if (!ganchos_.orcamento(p)) return Passo::Nada;
    reiniciaVenda();
    return Passo::Fecha;
}

Passo Fechamento::preVenda() { return gravaPreVenda(false); }

ParametrosPreVenda Fechamento::parametrosPreVenda(bool fim) const {
    ParametrosPreVenda p;
    p.identificador = entrada_.id;
    if (fim || !linhas_.linhas().empty()) {
        p.formas = true;
        p.encargos = v_.juros;
        // What the closing took off the sale screen's total (discount and
        // rounding together), services and charges counted in. Returned
        // goods pay as a payment line here, so they are no reduction.
        const sale::TotaisVenda& t = venda_.totais();
        p.desconto_geral = r2(v_.vlserv + t.total + t.Venda_Total_Devolucao + v_.juros - v_.total);
    }
    return p;
}

Passo Fechamento::gravaPreVenda(bool fim) {
    if (!ganchos_.preVenda) {
        mensagem(kSemPreVenda);
        return Passo::Nada;
    }
    venda_.Venda_Codigo_Cliente = clienteCodigo_.toInt();
    venda_.Venda_Nome_Cliente = clienteNome_;
    if (!vendedorCodigo_.isEmpty()) {
        venda_.Venda_Vendedor_Codigo = vendedorCodigo_.toInt();
        venda_.Venda_Vendedor_Nome = vendedorNome_;
    }
    if (fim && !verificaCredito()) {
        mensagem("Operação não autorizada !");
        return Passo::Nada;
    }
    if (!ganchos_.preVenda(parametrosPreVenda(fim))) return Passo::Nada;
    reiniciaVenda();
    return Passo::Fecha;
}

bool Fechamento::desiste() {
    if (ganchos_.descartaPagamentos && !ganchos_.descartaPagamentos()) return false;
    linhas_.apagaTodas();
    dblocal_.exec("DELETE FROM venda2");
    return true;
}

Passo Fechamento::teleEntrega() {
    tele_entrega_ = true;
    const Passo p = finaliza();
    if (p != Passo::Fecha) tele_entrega_ = false;
    return p;
}

// Goods sold above the stock they had when entered need access 220.
bool Fechamento::verificaEstoque() {
    QStringList lista{"Os produtos abaixo não possuem estoque disponível para finalizar a operação.",
                      ""};
    QStringList produtos;
    for (const data::Row& r : dblocal_.select(
             "SELECT ref, descricao, qtde, estoque FROM venda WHERE (tipo IS NULL OR tipo=0) AND " +
             data::isNotTrue("devolucao") + " AND coalesce(estoque,0) < qtde ORDER BY rowid")) {
        lista << r.value("ref").toString().leftJustified(15, ' ', true) + " " +
                     r.value("descricao").toString().leftJustified(35, ' ', true) + " " +
                     textoValor(r.value("qtde").toDouble() - r.value("estoque").toDouble());
        produtos << (r.value("ref").toString().trimmed() + " " + r.value("descricao").toString().trimmed())
                        .trimmed();
    }
    if (produtos.isEmpty()) return true;
    if (!prompt_.alertalista("Falta estoque para realizar a venda !", "Deseja prosseguir ?!", &lista,
                             true, data::Pergunta))
        return false;
    // Whoever is asked to sign sees what they are signing for.
    const QString motivo = "Acesso 220 - Venda sem estoque disponível: " + produtos.join(", ");
    if (data::Acesso(banco_, prompt_, venda_.operador()).temacesso(220, motivo)) return true;
    mensagem("Usuário não autorizado a realizar a operação !");
    return false;
}

// Receivable and agreement payments must fit the customer's credit limit,
// or a supervisor lets them through (access 237, always asked).
bool Fechamento::verificaCredito() {
    const double credito = linhas_.credito();
    if (!positivo(credito)) return true;
    const int cliente = venda_.Venda_Codigo_Cliente;
    const double receber = banco_.scalar("SELECT sum(valor) FROM cr WHERE codigo=? AND " +
                                             data::isNotTrue("baixado") + " AND " +
                                             data::isNotTrue("anulado"),
                                         {cliente})
                               .toDouble();
    const auto ficha = banco_.selectOne(
        "SELECT sum(debito) AS debito, sum(credito) AS credito, sum(debito*desconto/100) AS desconto "
        "FROM ficha WHERE codigo=? AND " + data::isNotTrue("baixado"),
        {cliente});
    const double conta = ficha ? ficha->value("debito").toDouble() - ficha->value("credito").toDouble() -
                                     ficha->value("desconto").toDouble()
                               : 0;
    double limite = 9999999.00;
    if (const auto c = banco_.selectOne("SELECT limite, limitar, bloqueio FROM cliente WHERE codigo=?",
                                        {cliente})) {
        if (c->value("bloqueio").toBool()) limite = 0;
        else if (c->value("limitar").toBool()) limite = c->value("limite").toDouble();
    }
    const double excesso = r2(r2(receber) + r2(conta) + credito - r2(limite));
    if (!positivo(excesso)) return true;
    if (!prompt_.alerta("O limite de crédito será excedido em R$ " + textoValor(excesso) + ". Liberar ?!",
                        data::Pergunta, "* * *"))
        return false;
    return data::Acesso(banco_, prompt_, venda_.operador()).pedesenha(237, true);
}

Passo Fechamento::finaliza() {
    if (lancar_pre_venda_) {
        // The change is attributed as for a sale, then the pre-sale keeps
        // its payment lines.
        v_.pagamento = linhas_.soma();
        linhas_.atribuiTroco(r2(v_.pagamento - v_.total), config_.formatroco);
        mostraTroco();
        return gravaPreVenda(true);
    }
    const bool operacao = operacaoPagamento(entrada_.tipo_operacao);
    // The items of the sale in progress are not what a payment operation takes.
    if (!operacao && config_.senhaSemEstoque && !verificaEstoque()) return Passo::Nada;
    if (operacao && centavos(v_.total) <= 0) {
        mensagem("O valor da operação está incorreto !");
        return totalEditavel() ? Passo::TotalOperacao : Passo::Nada;
    }
    // An abatement leaves something open; all of it is a settlement.
    if (entrada_.tipo_operacao == OpAbatimento && entrada_.operacao.titulo &&
        centavos(v_.total) >= centavos(entrada_.operacao.titulo->vl_total)) {
        mensagem(kAbatimentoTotal);
        return Passo::TotalOperacao;
    }

    // The change is taken from one payment line.
    v_.pagamento = linhas_.soma();
    linhas_.atribuiTroco(r2(v_.pagamento - v_.total), config_.formatroco);
    mostraTroco();

    if (!verificaCredito()) {
        mensagem("Venda não autorizada !");
        return Passo::Nada;
    }
    if (centavos(v_.total) > centavos(v_.pagamento)) {
        mensagem("Falta pagamento para a venda !");
        return Passo::Pagamento;
    }
    if (linhas_.tem(tefIntegrado)) {
        if (!ganchos_.confirmaTef) {
            mensagem(kSemTef);
            return Passo::Nada;
        }
        // The exchange has told the operator why (the client's own reason).
        if (!ganchos_.confirmaTef()) return Passo::Nada;
    }
    return operacao ? gravaOperacao() : grava();
}

// A payment operation: its rows and payment lines recorded, the sale in
// progress left as it was, then the receipt offered copy by copy.
Passo Fechamento::gravaOperacao() {
    if (gravacao_.resolvePendente(prompt_).situacao == Pendencia::Gravada) return Passo::Fecha;
    identificador_ = data::proximomovimento(banco_);
    DadosFechamento d = DadosFechamento::daVenda(venda_);
    d.tipo_operacao = entrada_.tipo_operacao;
    d.operacao = entrada_.operacao;
    d.identificador = identificador_;
    d.vltotal = v_.total;
    d.vljuros = v_.juros;
    d.turno_quemabriu = config_.turno_quemabriu;
    d.terminal_codigo_servico = 0;
    d.terminal_valor_servico = 0;
    const bool dinheiro = linhas_.tem(gaveta);
    VendaGravada g;
    try {
        g = gravacao_.fechacupom(d);
    } catch (const data::DatabaseError& erro) {
        // Nothing was written; the payments stay to be tried again or given up.
        prompt_.beep();
        prompt_.alerta("Não foi possível gravar a operação !", data::Mensagem, erro.message());
        return Passo::Nada;
    }
    ultimaOperacao_ = g;
    try {
        if (dinheiro && ganchos_.abreGaveta) ganchos_.abreGaveta();
    } catch (const data::DatabaseError&) {
        // The drawer stays shut (F3 opens it); the payment is recorded.
    }
    // The receipt only for what is recorded.
    if (!g.comprovante.isEmpty() && ganchos_.imprimeComprovante)
        while (prompt_.alerta(g.pergunta, data::Pergunta, "* * *")) ganchos_.imprimeComprovante(g.comprovante);
    return Passo::Fecha;
}

Passo Fechamento::grava() {
    // A sale without a customer is the shop's first customer's.
    if (venda_.Venda_Codigo_Cliente == 0) {
        if (const auto c = banco_.selectOne("SELECT codigo, nome FROM cliente ORDER BY codigo LIMIT 1")) {
            venda_.Venda_Codigo_Cliente = c->value("codigo").toInt();
            venda_.Venda_Nome_Cliente = c->value("nome").toString();
        }
    }
    // A recording cut short earlier: when it reached the shop's database,
    // this sale is already recorded and the local one is gone.
    if (gravacao_.resolvePendente(prompt_).situacao == Pendencia::Gravada) {
        reiniciaVenda();
        return Passo::Fecha;
    }
    identificador_ = data::proximomovimento(banco_);

    DadosFechamento d = DadosFechamento::daVenda(venda_);
    d.tipo_operacao = entrada_.tipo_operacao;
    d.identificador = identificador_;
    d.vltotal = v_.total;
    d.vljuros = v_.juros;
    d.vldesconto_prod = v_.desconto_prod;
    d.vlarredondamento = v_.arredondamento;
    d.desconto = v_.desconto;
    d.junta_descontos = junta_descontos_;
    d.cbvale = cbvale_;
    d.vlvale = v_.vlvale;
    d.chave = entrada_.chave;
    d.tele_entrega = tele_entrega_;
    d.numero_os_carregada = entrada_.numero_os_carregada;
    d.turno_quemabriu = config_.turno_quemabriu;

    // Read before the recording empties the local payment lines. A delivery
    // is paid when it arrives, so its cash does not go into the drawer now.
    const bool dinheiro = !tele_entrega_ && linhas_.tem(gaveta);

    VendaGravada g;
    try {
        g = gravacao_.fechacupom(d);
    } catch (const data::DatabaseError& erro) {
        // Nothing of the sale was written; it stays here to be tried again.
        prompt_.beep();
        prompt_.alerta("Não foi possível gravar a venda !", data::Mensagem, erro.message());
        return Passo::Nada;
    }
    ultimaVenda_ = g.numero;
    // The sale is recorded: whatever fails after this (the finished-sale
    // screen's documents, the log line) cannot undo it, and the screen still
    // closes on a fresh sale rather than offering F12 again.
    try {
        if (dinheiro && ganchos_.abreGaveta) ganchos_.abreGaveta();
    } catch (const data::DatabaseError&) {
        // The printer's settings could not be read: the drawer stays shut
        // (F3 opens it) and the sale goes on to its documents.
    }
    try {
        if (ganchos_.vendaFinalizada)
            ganchos_.vendaFinalizada({g.numero, v_.total, v_.pagamento, v_.troco});
    } catch (const data::DatabaseError& erro) {
        prompt_.beep();
        prompt_.alerta("Não foi possível concluir a operação !", data::Mensagem, erro.message());
    }
    registraVenda(g.numero, d.Venda_Nome_Cliente);
    reiniciaVenda();
    return Passo::Fecha;
}

// The activity log's line of a recorded sale, as the shop's database holds it.
void Fechamento::registraVenda(int numero, const QString& nome_venda) {
    if (!log_) return;
    try {
        const auto c = banco_.selectOne(
            "SELECT numero, total, codigo, nome_cliente FROM cupom WHERE numero=?", {numero});
        if (!c) return;
        QString nome = c->value("nome_cliente").toString();
        if (nome.isEmpty()) nome = nome_venda;
        log_->registralog("LANÇAMENTO DE VENDA NRo.:" + c->value("numero").toString() + " R$ " +
                          textoValor(c->value("total").toDouble()) + " CLIENTE:" +
                          c->value("codigo").toString() + " " + nome);
    } catch (const link::ErroLog&) {
        // The sale is recorded; a log that cannot be written does not undo it.
    } catch (const data::DatabaseError&) {
        // Nor does a database that cannot be read back for it.
    }
}

void Fechamento::reiniciaVenda() {
    // A signature given for this sale does not cover the next one.
    venda_.operador().autorAtendente();
    venda_.limpaDadosVenda();
    venda_.Venda_Vendedor_Codigo = venda_.Venda_Atendente_Codigo;
    venda_.Venda_Vendedor_Nome = venda_.Venda_Atendente_Nome;
    venda_.novoprod();
    venda_.soma();
    if (ganchos_.vendaReiniciada) ganchos_.vendaReiniciada();
}

}  // namespace balcora::closing
