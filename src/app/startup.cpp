#include "app/startup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "cash/formas.h"
#include "data/contadores.h"
#include "link/protocolo.h"
#include "platform/estacao.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace balcora::app {

namespace {

constexpr char kSemLinha[] = "* * *";

StartupEnvironment withDefaults(StartupEnvironment amb) {
    if (!amb.outracopia) amb.outracopia = &platform::outracopianapasta;
    return amb;
}

Activation nothing() {
    Activation a;
    a.outcome = Activation::Outcome::Nothing;
    return a;
}

void call(const std::function<void()>& f) {
    if (f) f();
}

}  // namespace

StartupEnvironment StartupEnvironment::fromWorkstation(QString versao) {
    StartupEnvironment amb;
    amb.computador = platform::nometerminal();
    amb.endereco = platform::iplocal();
    amb.versao = std::move(versao);
    return withDefaults(std::move(amb));
}

Startup::Startup(std::unique_ptr<Tdm> dm, data::OperatorPrompt& prompt, platform::Ambiente& plataforma,
                 StartupEnvironment ambiente, SaleHooks venda)
    : dm_(std::move(dm)),
      prompt_(prompt),
      plataforma_(plataforma),
      amb_(withDefaults(std::move(ambiente))),
      venda_(std::move(venda)),
      log_(dm_->workdir(), amb_.computador, operador_, plataforma_),
      turno_(dm_->banco(), amb_.computador, amb_.endereco, plataforma_) {
    const QDateTime agora = plataforma_.agora();
    estado_.data_pre_venda = agora.date();
    estado_.hora_pre_venda = agora.time();
}

Startup::~Startup() = default;

QString Startup::file(const char* name) const {
    return QDir(dm_->workdir()).filePath(QString::fromLatin1(name));
}

bool Startup::pathFlag(const char* column) const {
    return path_ && path_->value(QString::fromLatin1(column)).toBool();
}

Activation Startup::activate() {
    if (running_ || ending_) return nothing();
    running_ = true;
    Activation a;
    QString erro;
    try {
        a = run();
    } catch (const data::DatabaseError& e) {
        erro = e.message();
    } catch (const link::ErroLog& e) {
        erro = QString::fromUtf8(e.what());
    }
    if (!erro.isEmpty()) {
        // Without its first activation the terminal has no operator nor
        // shift to work with; a later one keeps the screen as it was.
        prompt_.alerta(erro, data::Mensagem, kSemLinha);
        a = nothing();
        if (!estado_.entrou) a.outcome = Activation::Outcome::Quit;
    }
    running_ = false;
    if (a.outcome == Activation::Outcome::Quit || a.outcome == Activation::Outcome::Close ||
        a.outcome == Activation::Outcome::SecondCopy)
        ending_ = true;
    return a;
}

Activation Startup::run() {
    Activation a;
    readColours(a);
    readSistema();
    readPath();
    if (serverChecks(a) == Step::Quit) return a;
    readSistema();

    if (QFileInfo::exists(file(kBackgroundFile))) a.fundo = file(kBackgroundFile);
    if (QFileInfo::exists(file(kLogoFile))) a.cabecalho = file(kLogoFile);
    call(venda_.saidevolucao);

    // Two copies in one working folder would share the local tables.
    if (amb_.outracopia(dm_->workdir())) {
        prompt_.beep();
        a.outcome = Activation::Outcome::SecondCopy;
        return a;
    }

    call(venda_.limpaformasprevenda);
    const bool primeira = !estado_.entrou;
    if (primeira && firstTime(a) == Step::Quit) return a;

    readPath();
    customerOfTheSale(primeira);
    if (estado_.terminal_Operar_com_pre_venda) a.titulo = QStringLiteral("Balcora - PRÉ-VENDA");
    a.descontoVisivel = estado_.formaoperacao == 0;
    a.precoSomenteLeitura = !pathFlag("WQ_Editar_Valor_de_Venda");
    data::ressincronizacontadores(dm_->banco());
    call(venda_.etiquetas);
    dm_->pesquisa_prod = false;
    dm_->pesquisa_cli = false;
    call(venda_.zeravalorcp);
    return a;
}

void Startup::readColours(Activation& a) {
    // The heading's colours: the text of the first element of each name.
    // A file that cannot be read, or an element that is not closed, gives
    // nothing; the screen ignores a colour it does not know.
    QFile f(file(kColoursFile));
    if (!f.open(QIODevice::ReadOnly)) return;
    const QString texto = QString::fromUtf8(f.readAll());
    a.corTituloLetra = link::valorxml(texto, QStringLiteral("cor_titulo_letra")).trimmed();
    a.corTituloFundo = link::valorxml(texto, QStringLiteral("cor_titulo_fundo")).trimmed();
}

void Startup::readSistema() { sistema_ = dm_->banco().selectOne("SELECT * FROM sistema"); }

void Startup::readPath() { path_ = dm_->dblocal().selectOne("SELECT * FROM path"); }

Startup::Step Startup::refuse(Activation& a, const QString& alerta) {
    prompt_.beep();
    prompt_.alerta(alerta, data::Mensagem, kSemLinha);
    a.outcome = Activation::Outcome::Quit;
    return Step::Quit;
}

link::Retaguarda Startup::retaguarda() const {
    link::ConfiguracaoRetaguarda cfg;
    cfg.local = pathFlag("local");
    if (path_) cfg.hostservidor = path_->value("hostserver").toString().trimmed();
    if (path_) cfg.chaveloja = path_->value("Chave_Loja").toString().trimmed();
    cfg.hostcentral = estado_.host_qov_ws;
    cfg.pastatrabalho = dm_->workdir();
    if (path_ && path_->value("UPLOAD_Porta_Terminal").toInt() > 0)
        cfg.portaembutido = path_->value("UPLOAD_Porta_Terminal").toInt();
    return link::Retaguarda(cfg, plataforma_, amb_.retaguarda);
}

QString Startup::pastadados() const {
    // `dados` names the shop database's folder in both modes: a local one
    // opens it there, a server keeps its files there.
    const QString dados = path_ ? path_->value("dados").toString().trimmed() : QString();
    return link::Retaguarda::pastadados(pathFlag("local"), dados, dados);
}

Startup::Step Startup::serverChecks(Activation& a) {
    link::Retaguarda link = retaguarda();
    if (!pathFlag("local") && !link.servidorativo())
        return refuse(a, QStringLiteral("O servidor de arquivos não está ativo !"));
    if (!link.pastaexiste(pastadados()))
        return refuse(a, QStringLiteral("A pasta de dados não existe no servidor !"));
    return Step::Go;
}

Startup::Step Startup::firstTime(Activation& a) {
    data::Database& banco = dm_->banco();
    a.primeira = true;
    a.legenda = QStringLiteral("Balcora e vendas - v.") + amb_.versao;
    if (QFileInfo::exists(file(kSaleGridFile))) a.gridwq = file(kSaleGridFile);

    const auto consumidor = banco.selectOne("SELECT codigo, nome FROM cliente ORDER BY codigo LIMIT 1");
    estado_.terminal_consumidor = consumidor ? consumidor->value("codigo").toInt() : 0;
    estado_.terminal_nome_consumidor = consumidor ? consumidor->value("nome").toString() : QString();
    confignf_ = banco.selectOne("SELECT * FROM confignf LIMIT 1");

    turno_.limpa();
    estado_.terminal_mostrar_custo = pathFlag("WQ_mostrar_custo_no_WQ");
    estado_.terminal_atualizar_preco_inventario =
        pathFlag("WQ_Atualizar_Preco_Produtos_em_inventario");
    estado_.terminal_Operar_com_pre_venda = pathFlag("WQ_prevenda");
    estado_.formaoperacao = path_ ? path_->value("WQ_formaoperacao").toInt() : 0;
    operador_.pedirsenha = data::pedirSenhaConfigurada(dm_->dblocal());

    // A mistyped password gets the dialog again, up to kTentativasEntrada
    // times; giving up in the dialog ends the program without the alert.
    data::Acesso acesso(banco, prompt_, operador_);
    using Resposta = data::Acesso::Resposta;
    Resposta entrada = acesso.assinatura(211, operador_.pedirsenha);
    for (int vez = 1; vez < kTentativasEntrada && entrada == Resposta::Recusado; ++vez) {
        prompt_.beep();
        entrada = acesso.assinatura(211, operador_.pedirsenha);
    }
    if (entrada != Resposta::Concedido) {
        if (entrada == Resposta::Recusado)
            refuse(a, QStringLiteral("Usuário não autorizado a realizar a operação !"));
        a.outcome = Activation::Outcome::Quit;
        log_.registralog(
            QStringLiteral("USUÁRIO NÃO AUTORIZADO A OPERAR - SENHA INCORRETA OU INEXISTENTE"));
        return Step::Quit;
    }
    operador_.Venda_Atendente_Codigo = operador_.quem;
    operador_.nomeatendente = operador_.nomequem;
    operador_.autorAtendente();
    const QString nome =
        banco.scalar("SELECT nome FROM funcion WHERE codigo=?", {operador_.quem}).toString();
    if (venda_.operadorentrou) venda_.operadorentrou(operador_.quem, nome);
    call(venda_.novoprod);
    call(venda_.soma);
    readSistema();
    log_.registralog(QStringLiteral("ENTRADA NO WQ."));
    avisaCartoesSemCredenciadora();
    if (!turno_.confere(operador_.Venda_Atendente_Codigo, prompt_, log_)) {
        a.outcome = Activation::Outcome::Close;
        return Step::Quit;
    }

    if (pathFlag("NFCE_Processar_Pendecias_Automaticamente")) call(venda_.pendenciasnfce);
    estado_.entrou = true;
    return Step::Go;
}

void Startup::avisaCartoesSemCredenciadora() {
    // Told once, when the terminal starts: a card payment sent as integrated
    // without the acquirer's CNPJ is refused by the stricter states.
    const QStringList formas = cash::formasCartaoSemCredenciadora(dm_->banco());
    if (formas.isEmpty()) return;
    log_.registralog(QStringLiteral("FORMAS DE CARTAO SEM CNPJ DA CREDENCIADORA: ") +
                     formas.join(QStringLiteral(", ")).toUpper());
    QStringList linhas = formas;
    prompt_.alertalista(QStringLiteral("Formas de cartão sem o CNPJ da credenciadora"),
                        QStringLiteral("Informe-o no cadastro das formas de pagamento"), &linhas,
                        false, data::Mensagem);
}

void Startup::customerOfTheSale(bool primeira) {
    // The last line that names a customer decides. Product lines name none:
    // once the terminal is running, the customer the operator chose for the
    // sale in progress stays when the screen comes back from a dialog; only
    // a sale left behind by an earlier run starts without one.
    const QVariant codigo = dm_->dblocal().scalar(
        "SELECT codigocli FROM venda WHERE codigocli IS NOT NULL AND codigocli<>0 "
        "ORDER BY rowid DESC LIMIT 1");
    int cliente = 0;
    QString nome;
    if (!codigo.isNull()) {
        if (auto r = dm_->banco().selectOne("SELECT nome FROM cliente WHERE codigo=?",
                                            {codigo.toInt()})) {
            cliente = codigo.toInt();
            nome = r->value("nome").toString();
        }
    }
    if (cliente == 0 && !primeira) return;
    if (venda_.clientedavenda) venda_.clientedavenda(cliente, nome);
}

QString Startup::shutdown() {
    // Leaving is the attendant's act, whoever signed the last operation.
    operador_.autorAtendente();
    try {
        log_.registralog(QStringLiteral("ENCERRADA A EXECUÇÃO DO MÓDULO"));
    } catch (const link::ErroLog& e) {
        prompt_.alerta(QString::fromUtf8(e.what()), data::Mensagem, kSemLinha);
    }
    // Only a run that got in has shown (and maybe changed) the layout.
    return estado_.entrou ? file(kSaleGridFile) : QString();
}

void aliviamemoria() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace balcora::app
