/*
 * Wires the sale screen to the databases, the current sale and every dialog the terminal opens.
 * The constructor builds the screen first, then opens the data module and hands it to Startup.
 * From then on the data module is reached only through `inicio_`. The constructor fills the
 * Startup hooks and the screen's callbacks. Each callback builds its dialogs and helpers on
 * demand, reading settings from the `path` row at that moment. `ganchosFechamento` assembles the
 * closing screen's callbacks and creates the card client once. Each activation of the screen runs
 * `ativa`, which restyles the screen and refreshes the status bar, which also reports the SEFAZ
 * probe.
 */
#include "app/terminal.h"

#include <QApplication>
#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPixmap>
#include <QScreen>

#include "cash/fechamentoturno.h"
#include "cash/perdas.h"
#include "closing/estoque.h"
#include "cash/suprimento.h"
#include "cash/ui/relatorioturno.h"
#include "cash/ui/tfrmfiscal.h"
#include "cash/ui/tfrmresumo.h"
#include "cash/ui/tfrmsuprimento.h"
#include "closing/fechacupom.h"
#include "closing/ui/tfrmbuscaforma.h"
#include "printing/ui/tfrmtipoimpresso.h"
#include "closing/fimvenda.h"
#include "closing/ui/abrefechamento.h"
#include "closing/ui/tfrmdadosvenda.h"
#include "closing/ui/tfrmdetalhes.h"
#include "closing/ui/tfrmfimvenda.h"
#include "sale/ui/tfrmfuncionarios.h"
#include "nfce/ui/emissaoterminal.h"
#include "printing/layouts.h"
#include "tef/pagamentostef.h"
#include "tef/ui/tfrmesperatef.h"
#include "tef/ui/tfrmpos.h"
#include "printing/gaveta.h"
#include "data/sqltext.h"

namespace balcora::app {

namespace {

// What an NFC-e operation of this terminal works with.
nfce::AmbienteTerminal ambienteNfce(Startup& inicio, platform::Ambiente& ambiente,
                                    data::OperatorPrompt& prompt, printing::Impressao& impressao,
                                    printing::SaidaImpressora& saida) {
    // The result holds pointers and reference captures, so it is only usable while `inicio`, the
    // prompt, the printing objects and `ambiente` live. Each `retaguarda` call asks Startup
    // afresh.
    nfce::AmbienteTerminal a;
    a.ambiente = &ambiente;
    Tdm& dm = inicio.tdm();
    a.banco = &dm.banco();
    a.dblocal = &dm.dblocal();
    a.prompt = &prompt;
    a.impressao = &impressao;
    a.saida = &saida;
    a.retaguarda = [&inicio] { return inicio.retaguarda(); };
    a.pastaTrabalho = dm.workdir();
    a.pastaDados = inicio.pastadados();
    // The `local` flag is read from `path` each time this is built, not cached.
    a.local = dm.dblocal().scalar("SELECT " + data::isTrue("local") + " FROM path").toBool();
    a.versao = QApplication::applicationVersion();
    a.janela = [] { return QApplication::activeModalWidget(); };
    return a;
}

}  // namespace

Terminal::Terminal(const QString& workdir) {
    // The sale screen comes first: the prompt shows progress in its heading.
    tela_ = std::make_unique<sale::Tfrmprinc>();
    // setStatusBar hands the bar to the sale window, which owns it from then on.
    barra_ = new ui::BarraEstado(tela_.get());
    tela_->setStatusBar(barra_);
    // A DatabaseError from Tdm::open leaves the constructor before the prompt or Startup exist.
    auto dm = Tdm::open(workdir);
    prompt_ = std::make_unique<ui::QtPrompt>(tela_->titulo());
    // The data module is moved into Startup here, so later code must use `inicio_->tdm()`, never
    // `dm`.
    inicio_ = std::make_unique<Startup>(
        std::move(dm), *prompt_, ambiente_,
        StartupEnvironment::fromWorkstation(QApplication::applicationVersion()));
    Tdm& tdm = inicio_->tdm();
    estado_ = std::make_unique<EstadoTerminal>(tdm.banco(), tdm.dblocal(), inicio_->turno());
    venda_ = std::make_unique<sale::VendaAtual>(tdm.dblocal(), tdm.banco(), *prompt_,
                                                inicio_->operador(),
                                                sale::ConfigVenda::doPath(tdm.dblocal()), ambiente_);

    sale::ConfiguracaoPesquisa pesquisa;
    pesquisa.pastatrabalho = tdm.workdir();
    // Unlike most settings, `WQ_infos_prod` is read only once, at construction.
    pesquisa.infosprod = tdm.dblocal()
                             .scalar("SELECT " + data::isTrue("WQ_infos_prod") + " FROM path")
                             .toBool();
    // Notes and pictures of products live in the back office's data folder.
    pesquisa.arquivos.lenotas = [this](const QString& arquivo) {
        // A new back-office link on each call reads the note file from the data folder's
        // "documentos".
        return inicio_->retaguarda().recebetexto(
            QDir(inicio_->pastadados()).filePath("documentos"), arquivo);
    };
    pesquisa.arquivos.baixaimagem = [this](const QString& arquivo) {
        link::Retaguarda link = inicio_->retaguarda();
        // Returns an empty string when the download fails; otherwise it returns what
        // `arquivobaixado` reports for the file.
        return link.baixaarquivo(QDir(inicio_->pastadados()).filePath("imagens"), arquivo)
                   ? link.arquivobaixado(arquivo)
                   : QString();
    };
    telas_ = std::make_unique<sale::TelasProdutoQt>(tdm.banco(), *prompt_, pesquisa, tela_.get());
    localiza_ = std::make_unique<sale::LocalizaProduto>(*venda_, *telas_);
    // The same notes reader is kept for the closing hooks and the customer search built later.
    notasCliente_ = pesquisa.arquivos.lenotas;
    sale::ConfiguracaoBuscaCli buscacli{tdm.workdir(), pesquisa.arquivos.lenotas, ganchosBuscaCli()};
    telasCliente_ = std::make_unique<sale::TelasClienteQt>(tdm.banco(), *prompt_, inicio_->operador(),
                                                           buscacli, tela_.get());

    SaleHooks& h = inicio_->hooks();
    h.saidevolucao = [this] {
        // Leaving return mode clears both return flags of the item being entered.
        venda_->item().Venda_Produto_Devolucao = false;
        venda_->item().devolucao_fornecedor = false;
    };
    h.operadorentrou = [this](int codigo, const QString& nome) {
        // The operator who logs in becomes both attendant and seller, and the item's sale type
        // goes back to 0.
        venda_->Venda_Atendente_Codigo = venda_->Venda_Vendedor_Codigo = codigo;
        venda_->Venda_Atendente_Nome = venda_->Venda_Vendedor_Nome = nome;
        venda_->item().tipovenda = 0;
    };
    h.novoprod = [this] { venda_->novoprod(); };
    h.soma = [this] { venda_->soma(); };
    h.clientedavenda = [this](int codigo, const QString& nome) {
        venda_->Venda_Codigo_Cliente = codigo;
        // A code of 0 clears only the code; the previous customer name stays.
        if (codigo != 0) venda_->Venda_Nome_Cliente = nome;
    };
    h.zeravalorcp = [this] { venda_->Valor_CP = 0; };

    impressao_ = std::make_unique<printing::Impressao>(tdm.dblocal(), tdm.banco(), *prompt_, saida_);
    tela_->abreGaveta = [this] {
        data::Acesso acesso(inicio_->tdm().banco(), *prompt_, inicio_->operador());
        // A false result from abregaveta, including a refused permission, gives a beep and an
        // alert.
        if (!printing::abregaveta(acesso, *impressao_, inicio_->log())) {
            prompt_->beep();
            prompt_->alerta("Usuário não autorizado a realizar a operação !", data::Mensagem, "* * *");
        }
    };

    // F5, once the sale screen's checks passed: the closing screen.
    tela_->finaliza = [this] {
        // `numero_os_carregada` is copied into the startup state before the closing runs.
        inicio_->estado().numero_os_carregada = tela_->numero_os_carregada();
        comFechamento([this](closing::ui::AmbienteFechamento& ambiente) {
            // The status bar is refreshed only when fechaVenda returns a positive value.
            if (closing::ui::fechaVenda(ambiente, tela_.get(), tela_->numero_os_carregada(),
                                        tela_->idPreVenda()) > 0)
                atualizaEstado();
        });
    };
    tela_->devolucoes = [this] { abreDevolucoes(); };
    tela_->abreTroca = [this] { abreTroca(); };
    tela_->abreDevolucaoCompra = [this] { abreDevolucaoCompra(); };
    tela_->abreDados = [this] { ganchosFechamento().dadosVenda(); };
    tela_->historicoProdutoCliente = [this](int produto) { historicoProdutoCliente(produto); };
    tela_->abreSangria = [this] { abreSangria(); };
    tela_->abreUtilitarios = [this] { abreUtilitarios(); };
    tela_->abreConvenio = [this] { abreConvenio(); };
    tela_->ligaVencimentos([this] { abreRecebimentos(true); }, [this] { pagaPorConta(); });
    ligaProdutos();
    ligaEtiquetas();
    tela_->vendaLimpa = [this] {
        // Clearing the sale resets the checker code and restarts the pre-sale date and time at the
        // sale clock's current moment.
        TerminalState& e = inicio_->estado();
        const QDateTime agora = venda_->agora();
        e.Codigo_conferente = 0;
        e.data_pre_venda = agora.date();
        e.hora_pre_venda = agora.time();
    };

    tela_->liga(*venda_, *localiza_);
    ligaPreVendas();
    tela_->aoAtivar = [this] { ativa(); };
    tela_->aoFechar = [this] { fecha(); };
    // Every 3000 ms the timer calls `aliviamemoria`. The timer is a member, so it stops with the
    // Terminal.
    QObject::connect(&faxina_, &QTimer::timeout, &aliviamemoria);
    faxina_.start(3000);
}

Terminal::~Terminal() = default;

// What the closing screen opens: the sale-data and discount dialogs, the
// card exchange and the finished-sale screen.
closing::GanchosFechamento Terminal::ganchosFechamento() {
    Tdm& dm = inicio_->tdm();
    // The card client is created on the first call and reused afterwards. When the `path` row is
    // missing, a default ConfigTef is used.
    if (!tef_) {
        const auto path = dm.dblocal().selectOne("SELECT * FROM path");
        tef_ = std::make_unique<tef::ClienteTef>(path ? tef::ConfigTef::doPath(*path) : tef::ConfigTef{},
                                                 &inicio_->log(), ambiente_);
    }
    closing::GanchosFechamento g;
    g.dadosVenda = [this] {
        const auto& estado = inicio_->estado();
        closing::PesquisasDadosVenda pesquisas;
        pesquisas.clientes = [this] { return buscaCliente(); };
        pesquisas.cep = [this](const QString& cep, const QString& uf) { return buscaCep(cep, uf); };
        return closing::Tfrmdadosvenda::abre(
            *venda_, {estado.terminal_consumidor, estado.terminal_nome_consumidor}, pesquisas,
            QApplication::activeModalWidget());
    };
    g.notasCliente = notasCliente_;
    g.clienteEscolhido = [this](int) { tela_->atualizaRodape(); };
    // Returns nullopt when the dialog gives no answer, otherwise the net amount chosen.
    g.pedeDesconto = [](double bruto, double percentual, double valor) -> std::optional<double> {
        const auto r = closing::Tfrmdetalhes::pergunta(bruto, percentual, valor,
                                                       QApplication::activeModalWidget());
        return r ? std::optional<double>(r->liquido) : std::nullopt;
    };
    g.vendaFinalizada = [this](const closing::VendaFinalizada& f) {
        Tdm& dm = inicio_->tdm();
        // A FimVenda is built for each finished sale, with its settings read from `path` at that
        // moment.
        closing::FimVenda fim(dm.banco(), *prompt_, *impressao_, f.numero, true,
                              inicio_->ambiente().computador,
                              closing::ConfigFimVenda::doPath(dm.dblocal()), ambiente_);
        fim.termo = [this] {
            link::Retaguarda link = inicio_->retaguarda();
            return printing::carregatermo(link, inicio_->pastadados());
        };
        // Keys N and I, and the automatic emission after the sale.
        fim.emiteNfce = [this](int numero, bool imprimir) {
            Tdm& dm = inicio_->tdm();
            // The change format is read from `path` on each emission.
            const QString formatroco = dm.dblocal().scalar("SELECT WQ_formatroco FROM path").toString();
            const nfce::ResultadoEmissao r =
                nfce::EmissaoVenda(dm.banco(), *prompt_,
                                   nfce::ganchosEmissao(
                                       ambienteNfce(*inicio_, ambiente_, *prompt_, *impressao_, saida_)),
                                   formatroco, ambiente_)
                    .emite(numero, imprimir);
            return closing::ResultadoNfce{r.emitida(), r.texto};
        };
        fim.resetaNfce = [this](int numero) {
            Tdm& dm = inicio_->tdm();
            data::Acesso acesso(dm.banco(), *prompt_, inicio_->operador());
            // Permission 246 is only checked here. The outcome is passed to `resetanfce`, which
            // acts on it.
            const bool autorizado = acesso.temacesso(246);
            return nfce::EmissaoVenda(dm.banco(), *prompt_, {}, {}, ambiente_).resetanfce(numero, autorizado);
        };
        closing::Tfrmfimvenda(fim, {f.total, f.pagamento, f.troco},
                                  QApplication::activeModalWidget())
            .exec();
    };
    g.abreGaveta = [this] { printing::abregavetavenda(*impressao_); };
    g.confirmaTef = [this] {
        Tdm& dm = inicio_->tdm();
        tef::ui::Tfrmesperatef espera(*prompt_, QApplication::activeModalWidget());
        tef::PagamentosTef tef(dm.banco(), dm.dblocal(), *tef_, &inicio_->log());
        // The wait dialog stays on screen while the pending card payments are finalised.
        return tef.finalizaTef(*prompt_, espera);
    };
    g.descartaPagamentos = [this] {
        Tdm& dm = inicio_->tdm();
        return tef::PagamentosTef(dm.banco(), dm.dblocal(), *tef_, &inicio_->log())
            .podeDescartar(*prompt_);
    };
    g.cartaoDigitado = [this](const QString& forma, double valor) {
        Tdm& dm = inicio_->tdm();
        // True only when `digitapos` returns a value.
        return tef::ui::digitapos(dm.banco(), dm.dblocal(), *prompt_, forma, valor,
                                  QApplication::activeModalWidget(), ambiente_.hoje())
            .has_value();
    };
    // The pre-sale callbacks are added to the same set before it is returned.
    ligaGanchosPreVenda(g);
    return g;
}

// The customer search over the screen in front, on the sale's customer;
// the chosen code, 0 for none.
int Terminal::buscaCliente() {
    Tdm& dm = inicio_->tdm();
    sale::Tfrmbuscacli tela(dm.banco(), *prompt_, inicio_->operador(),
                            {dm.workdir(), notasCliente_, ganchosBuscaCli()}, QApplication::activeModalWidget());
    // The search opens with an empty first argument and the sale's current customer code.
    tela.abre({}, venda_->Venda_Codigo_Cliente);
    tela.exec();
    return tela.escolhido();
}

std::optional<int> Terminal::escolheCliente() {
    const int c = buscaCliente();
    // Only positive codes count; 0 becomes nullopt.
    return c > 0 ? std::optional<int>(c) : std::nullopt;
}

std::optional<int> Terminal::escolheFuncionario() {
    const int f = buscaFuncionario();
    return f > 0 ? std::optional<int>(f) : std::nullopt;
}

// "..." and Enter on an empty customer or seller field, and a quick plan on
// a consumer sale, open the customer search and the employees.
void Terminal::comFechamento(const std::function<void(closing::ui::AmbienteFechamento&)>& usa) {
    Tdm& dm = inicio_->tdm();
    const StartupEnvironment& amb = inicio_->ambiente();
    // The recorder and the settings are rebuilt on each call, so edits to `path` take effect on
    // the next closing.
    closing::GravacaoVenda gravacao(dm.banco(), dm.dblocal(), amb.computador, amb.endereco, dm.workdir(),
                                    ambiente_);
    closing::ConfigFechamento config = closing::ConfigFechamento::doPath(dm.dblocal());
    // These two values come from the startup state and the open shift, replacing whatever
    // `ConfigFechamento::doPath` read.
    config.terminal_consumidor = inicio_->estado().terminal_consumidor;
    config.turno_quemabriu = inicio_->turno().estado().turno_quemabriu;
    closing::ui::AmbienteFechamento ambiente{*venda_, gravacao, &inicio_->log(), config,
                                             ganchosFechamento(), {}, {}};
    ambiente.pesquisaCliente = [this] { return escolheCliente(); };
    ambiente.pesquisaFuncionario = [this] { return escolheFuncionario(); };
    // `ambiente` only lives while `usa` runs, so `usa` must not keep a reference to it.
    usa(ambiente);
}

// The employees' list over the screen in front; 0 for none.
int Terminal::buscaFuncionario() {
    return sale::Tfrmfuncionarios::escolhe(inicio_->tdm().banco(), *prompt_,
                                           QApplication::activeModalWidget());
}

QDateTime Terminal::agora() const {
    return ambiente_.agora();
}

cash::Caixa Terminal::caixa() const {
    const StartupEnvironment& amb = inicio_->ambiente();
    // The shift number is read on each call, so a newly opened shift is picked up.
    return {amb.computador, amb.endereco, inicio_->turno().estado().turno_numero};
}

// The toolbar's "Sangria": the screen of withdrawals, supplies and expenses.
void Terminal::abreSangria() {
    Tdm& dm = inicio_->tdm();
    data::Acesso acesso(dm.banco(), *prompt_, inicio_->operador());
    // Nothing is opened when `podeabrirsuprimento` refuses.
    if (!cash::podeabrirsuprimento(dm.dblocal(), acesso, inicio_->operador(), *prompt_)) return;
    cash::OperacoesCaixa operacoes(dm.banco(), dm.dblocal(), *prompt_, inicio_->operador(), inicio_->log(),
                                   *impressao_, caixa());
    const auto buscaForma = [this]() -> QString {
        closing::ui::Tfrmbuscaforma d(closing::Forma::todas(inicio_->tdm().banco()), *prompt_,
                                      QApplication::activeModalWidget());
        d.exec();
        // An empty string when no payment method was chosen.
        return d.escolhida() ? d.escolhida()->descricao : QString();
    };
    cash::ui::Tfrmsuprimento(operacoes, *prompt_, [this] { return agora(); }, buscaForma, tela_.get()).exec();
    // Called once the dialog closes, as after the summary and shift screens.
    inicio_->operador().autorAtendente();
}

// F11: the utilities menu, over the sale without its code-0 rows.
void Terminal::abreUtilitarios() {
    Tdm& dm = inicio_->tdm();
    // Rows with code 0 are deleted from the local sale before the menu, and the totals are
    // recomputed to match.
    dm.dblocal().exec("delete from venda where codigo=0");
    venda_->soma();
    bool encerrado = false;
    // The value each action returns is handed back to Tfrmfiscal.
    std::map<QChar, cash::ui::Tfrmfiscal::Acao> acoes;
    acoes[QChar('D')] = [this] {
        Tdm& dm = inicio_->tdm();
        data::Acesso acesso(dm.banco(), *prompt_, inicio_->operador());
        // The branch is read once each time D runs and then captured by the stock callback.
        const int filial = dm.banco().scalar("SELECT filial FROM sistema").toInt();
        const cash::Perdas perdas{dm.banco(), dm.dblocal(), *prompt_, acesso, inicio_->operador(),
                                  [this, filial](int codigo, double qtde) {
                                      // The stock is lowered by `qtde` for that branch, and only
                                      // the batch's statements are handed back; nothing here runs
                                      // them.
                                      data::StatementBatch lote;
                                      closing::atualizaestoquevenda(inicio_->tdm().banco(), codigo, filial,
                                                                    closing::SubtraiEstoque, lote, agora().date(),
                                                                    qtde, closing::ModoNenhum);
                                      std::vector<data::BoundStatement> v;
                                      for (const auto& i : lote.statements()) v.push_back(i.statement);
                                      return v;
                                  }};
        // On failure the sale is left untouched. On success it is cleared and a new item is
        // started.
        if (!cash::lancaperdas(perdas, tela_->numero_os_carregada(), agora())) return false;
        venda_->limpaDadosVenda();
        venda_->novoprod();
        venda_->soma();
        return true;
    };
    acoes[QChar('F')] = [this] {
        abreRecebimentos(false);
        return false;
    };
    acoes[QChar('G')] = [this] { return abrePromocao(); };
    acoes[QChar('1')] = [this] { return abreInventario(); };
    // `encerrado` is captured by reference. This works because the menu is modal and closes before
    // this function returns.
    acoes[QChar('J')] = [this, &encerrado] {
        encerrado = abreResumo();
        return encerrado;
    };
    acoes[QChar('N')] = [this] {
        abreTurnos();
        return false;
    };
    acoes[QChar('L')] = [this] {
        abreConvenio();
        return true;
    };
    acoes[QChar('S')] = [this] {
        abreGerenciadorNfce();
        return true;
    };
    cash::ui::Tfrmfiscal(*prompt_, std::move(acoes), tela_.get()).exec();
    venda_->soma();
    // The shift was closed: the program ends.
    if (encerrado) QTimer::singleShot(0, tela_.get(), [this] { tela_->encerra(); });
}

namespace {

cash::ui::AcoesResumo acoesResumo(Startup& inicio, data::OperatorPrompt& prompt, printing::Impressao& impressao,
                                  std::function<QDateTime()> relogio) {
    cash::ui::AcoesResumo a;
    a.relogio = std::move(relogio);
    a.terminal = inicio.ambiente().computador;
    Tdm& dm = inicio.tdm();
    a.prevenda = dm.dblocal().scalar("SELECT " + data::isTrue("WQ_prevenda") + " FROM path").toBool();
    a.imprime80 = [&impressao](const QStringList& linhas) { impressao.imprimetexto(linhas); };
    // `a.relogio` is captured by value because the parameter was already moved into it.
    a.imprimeGrafico = [&inicio, &prompt, relogio = a.relogio](const cash::ResumoTurno& r) {
        Tdm& dm = inicio.tdm();
        const cash::ui::RelatorioTurno relatorio{r, cash::dadosloja(dm.banco()), relogio().date(),
                                                 QDir(dm.workdir()).filePath("logo.bmp")};
        // The preview flag is read on every print. An empty error string means the report printed.
        const bool previa = dm.dblocal().scalar("SELECT " + data::isTrue("preview") + " FROM path").toBool();
        const QString erro = cash::ui::imprimerelatorio(relatorio, previa, QApplication::activeModalWidget());
        if (!erro.isEmpty()) {
            prompt.beep();
            prompt.alerta(erro, data::Mensagem, "* * *");
        }
    };
    a.buscaFuncionario = [&inicio, &prompt] {
        return sale::Tfrmfuncionarios::escolhe(inicio.tdm().banco(), prompt, QApplication::activeModalWidget());
    };
    a.tipoImpressao = [] {
        printing::ui::Tfrmtipoimpresso d(QApplication::activeModalWidget());
        d.exec();
        return d.tipo_de_impresso();
    };
    return a;
}

}  // namespace

// "J - Resumo e troca de operador": the open shift's summary, where it is
// closed. True when the shift was closed.
bool Terminal::abreResumo() {
    Tdm& dm = inicio_->tdm();
    data::Operador& op = inicio_->operador();
    data::Acesso acesso(dm.banco(), *prompt_, op);
    // Both the summary and the closed shifts need permission 224, but only this screen alerts on a
    // refusal.
    if (!acesso.temacesso(224)) {
        prompt_->beep();
        prompt_->alerta("Usuário não autorizado a realizar a operação !", data::Mensagem, "* * *");
        return false;
    }
    cash::ui::AcoesResumo a = acoesResumo(*inicio_, *prompt_, *impressao_, [this] { return agora(); });
    a.encerra = [this](const cash::ResumoTurno& r, bool detalhes) {
        Tdm& dm = inicio_->tdm();
        data::Operador& op = inicio_->operador();
        const cash::EncerramentoTurno e{dm.banco(), *prompt_, caixa(), op.quemfez, op.Venda_Atendente_Codigo,
                                        [this](const QStringList& l) { impressao_->imprimetexto(l); }};
        // Receives the summary the screen built and whether details were asked for, closing the
        // shift at the terminal's current clock.
        return cash::encerraturno(e, r, agora(), detalhes);
    };
    cash::ui::Tfrmresumo tela(dm.banco(), *prompt_, caixa().turno_numero, std::move(a),
                              QApplication::activeModalWidget());
    tela.exec();
    op.autorAtendente();
    return tela.encerrado();
}

// "N - Turnos fechados"; a refusal shows nothing.
bool Terminal::abreTurnos() {
    Tdm& dm = inicio_->tdm();
    data::Acesso acesso(dm.banco(), *prompt_, inicio_->operador());
    // Unlike the summary, a refusal here is silent.
    if (!acesso.temacesso(224)) return false;
    cash::ui::Tfrmturnos(dm.banco(), *prompt_, acoesResumo(*inicio_, *prompt_, *impressao_, [this] { return agora(); }),
                         QApplication::activeModalWidget())
        .exec();
    inicio_->operador().autorAtendente();
    return true;
}

void Terminal::ativa() {
    // Called on every activation. Only Proceed restyles the screen and refreshes the status bar.
    const Activation a = inicio_->activate();
    switch (a.outcome) {
        case Activation::Outcome::Proceed:
            veste(a);
            atualizaEstado();
            break;
        // Ends the event loop with exit code 1.
        case Activation::Outcome::Quit: QCoreApplication::exit(1); break;
        case Activation::Outcome::Close: tela_->encerra(); break;
        case Activation::Outcome::SecondCopy:
            // A second copy of the program is minimised, the message is shown, and the screen
            // closes.
            tela_->showMinimized();
            QMessageBox::information(nullptr, QApplication::applicationName(), kSecondCopyMessage);
            tela_->encerra();
            break;
        case Activation::Outcome::Nothing: break;
    }
}

// What an activation hands back, applied to the sale screen.
void Terminal::veste(const Activation& a) {
    sale::Tfrmprinc& t = *tela_;
    // This block runs only on the first activation. It links the commands and the customer
    // selection and handles pending NFC-e.
    if (a.primeira) {
        // A sale whose recording was cut short by a crash: when it reached
        // the shop's database, the local copy goes (and the operator is told).
        const StartupEnvironment& amb = inicio_->ambiente();
        closing::GravacaoVenda(inicio_->tdm().banco(), inicio_->tdm().dblocal(), amb.computador,
                               amb.endereco, inicio_->tdm().workdir(), ambiente_)
            .resolvePendente(*prompt_);
        venda_->soma();
        t.setWindowTitle(a.legenda);
        t.mostraEstoque(inicio_->estado().terminal_mostrar_custo);
        venda_->turno_numero = inicio_->turno().estado().turno_numero;
        cliente_ = std::make_unique<sale::SelecaoCliente>(*venda_, *telasCliente_,
                                                          inicio_->estado().terminal_consumidor);
        t.ligaComandos(*cliente_, inicio_->log(), sale::ConfigComandos::doPath(inicio_->tdm().dblocal()));
        t.atualizaRodape();
        // The NFC-e left pending in the last days, when the terminal is set to.
        t.pintaTitulo(QColor(Qt::yellow), QColor());
        estado_->defineAbertura(
            nfce::tratapendenciasInicio(ambienteNfce(*inicio_, ambiente_, *prompt_, *impressao_, saida_)).texto());
    }
    if (!a.gridwq.isEmpty()) t.carregaLayout(a.gridwq);
    // A colour name that is empty or invalid gives a default QColor for that part.
    t.pintaTitulo(QColor::isValidColor(a.corTituloLetra) ? QColor(a.corTituloLetra) : QColor(),
                  QColor::isValidColor(a.corTituloFundo) ? QColor(a.corTituloFundo) : QColor());
    if (!a.fundo.isEmpty()) t.fundo()->setPixmap(QPixmap(a.fundo));
    if (!a.cabecalho.isEmpty()) t.logo()->setPixmap(QPixmap(a.cabecalho));
    if (!a.titulo.isEmpty()) t.defineTitulo(a.titulo);
    venda_->item().descontoVisivel = a.descontoVisivel;
    venda_->config().editarValorDeVenda = !a.precoSomenteLeitura;
    // The geometry is set only while the window is not yet maximised.
    if (!t.isMaximized()) {
        // Without a window manager there is nobody to maximise the window.
        if (QScreen* tela = t.screen()) t.setGeometry(tela->availableGeometry());
        t.showMaximized();
    }
    t.mostraVenda();
    t.mostraItem();
    t.focaCampo(sale::Foco::Codigo);
}

void Terminal::atualizaEstado() {
    for (const CampoEstado& c : estado_->campos()) barra_->mostra(c.nome, c.texto, c.alerta);
    // `sondando_` allows one probe at a time; a call during a probe only refreshes the fields.
    if (sondando_) return;
    sondando_ = true;
    sondaSefazAoFundo(nfce::alvoSonda(inicio_->tdm().workdir()), barra_, [this](bool ok) {
        sondando_ = false;
        estado_->defineSefaz(ok ? Sefaz::Acessivel : Sefaz::Inacessivel);
        const CampoEstado c = campoSefaz(estado_->sefaz());
        // The result shows only the SEFAZ field, not the whole status bar.
        barra_->mostra(c.nome, c.texto, c.alerta);
    });
}

void Terminal::fecha() {
    const QString grade = inicio_->shutdown();
    // `shutdown` returns the grid layout's name, and an empty name means no layout is saved.
    if (!grade.isEmpty()) tela_->salvaLayout(grade);
}

}  // namespace balcora::app
