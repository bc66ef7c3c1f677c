// The sale screen's start-up without its widgets: what each activation
// shows, asks, writes and tells the screen to do.
#include "app/startup.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <deque>

#include "data/acesso.h"
#include "data/schemabuilder.h"
#include "link/protocolo.h"
#include "support/ambienteteste.h"
#include "support/scriptedprompt.h"
#include "support/testdb.h"

using namespace balcora;
using app::Activation;
using Outcome = app::Activation::Outcome;
using testsupport::BothBackends;
using testsupport::ScriptedPrompt;
using testsupport::Tentativa;

namespace {

// The platform clock the terminal reads; the log's file name and line prefix both follow from it.
const QDateTime kAgora(QDate(2024, 3, 7), QTime(9, 5, 3));
// Every log line starts with this prefix, the clock's time and the computer name set in start();
// logged() checks it and strips it.
const QString kLogPrefix = "W.Q. 07-03-2024 09:05:03:CAIXA01:";

// The shop's file service as the terminal sees it: the request texts it
// received, and the replies it plays (none left: no reply arrives).
class FileService : public link::Transporte {
public:
    QStringList pedidos;
    // Replies are played front first, one per form posted.
    std::deque<QString> respostas;

    link::RespostaHttp postaformulario(const QString& url, const QByteArray& corpo,
                                       const Cabecalhos&) override {
        // The form body is decoded so tests compare readable request texts.
        pedidos << url + " " + link::decodificaformulario(corpo);
        link::RespostaHttp r;
        // A reply that never arrived: chegou stays false.
        if (respostas.empty()) return r;
        r.chegou = true;
        r.status = 200;
        r.corpo = respostas.front().toUtf8();
        respostas.pop_front();
        return r;
    }
    // The terminal's other requests get an empty reply that never arrived.
    link::RespostaHttp busca(const QString&, const Cabecalhos&) override { return {}; }
    link::RespostaHttp postaarquivo(const QString&, const QString&, const QString&,
                                    const QString&) override {
        return {};
    }
};

// Employees 1 ANA (password 1234) and 2 BETO (9999), both allowed in (211);
// customers 1 CONSUMIDOR and 5 MARIA; the working folder keeps a local
// shop database folder that exists.
class StartupTest : public BothBackends {
protected:
    void SetUp() override {
        BothBackends::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        data::applySchema(db(), data::SchemaCatalog::standard(), "banco");
        db().insert("funcion", {{"codigo", 1}, {"nome", "ANA CAIXA"}, {"codenome", "ANA"}, {"senha", "1234"}});
        db().insert("funcion", {{"codigo", 2}, {"nome", "BETO GERENTE"}, {"codenome", "BETO"}, {"senha", "9999"}});
        // Both employees hold access 211, the one the start-up's password dialog asks for.
        for (int who : {1, 2}) db().insert("acessos", {{"codigo", who}, {"acesso", 211}});
        db().insert("cliente", {{"codigo", 5}, {"nome", "MARIA"}});
        db().insert("cliente", {{"codigo", 1}, {"nome", "CONSUMIDOR"}});
        // The start-up writes the next receipt number into this row.
        db().insert("sistema", {{"codigo", 1}});
        // The test's own handle on the local database in the working folder; start() opens another
        // on the same folder for the Startup.
        dblocal = app::Tdm::openLocal(work.path());
        // The local data folder exists, so a local terminal with no other setting goes on.
        QDir(work.path()).mkpath("dados");
    }

    std::unique_ptr<app::Startup> start() {
        app::StartupEnvironment amb;
        amb.computador = "CAIXA01";
        amb.endereco = "10.0.0.7";
        amb.versao = "1.2.3.4";
        // Records each folder checked for a running copy and answers with outraCopia.
        amb.outracopia = [this](const QString& pasta) {
            verificados << pasta;
            return outraCopia;
        };
        amb.retaguarda.transporte = servico;
        amb.retaguarda.resolvedor = [](const QString&) { return QString("10.0.0.5"); };
        app::SaleHooks h;
        h.saidevolucao = [this] { chamadas << "saidevolucao"; };
        h.limpaformasprevenda = [this] { chamadas << "limpaformasprevenda"; };
        // Each hook only records its call, so tests compare the order and arguments the start-up
        // used.
        h.operadorentrou = [this](int c, const QString& n) { chamadas << QString("operadorentrou %1 %2").arg(c).arg(n); };
        h.novoprod = [this] { chamadas << "novoprod"; };
        h.soma = [this] { chamadas << "soma"; };
        h.pendenciasnfce = [this] { chamadas << "pendenciasnfce"; };
        // trimmed so customer 0 with an empty name records as "cliente 0".
        h.clientedavenda = [this](int c, const QString& n) { chamadas << QString("cliente %1 %2").arg(c).arg(n).trimmed(); };
        h.etiquetas = [this] { chamadas << "etiquetas"; };
        h.zeravalorcp = [this] { chamadas << "zeravalorcp"; };
        // The Startup gets its own handles: a second local one and another on the scratch
        // database.
        auto dm = app::Tdm::adopt(work.path(), app::Tdm::openLocal(work.path()), scratch().openAnother());
        return std::make_unique<app::Startup>(std::move(dm), prompt, plataforma, amb, h);
    }
    // A terminal that lets everyone in as employee 1 and already has that
    // employee's shift open: its activations ask nothing.
    void quietTerminal() {
        // With passwords off no dialog is asked. Employee 1's shift already open on this terminal
        // means no opening question either.
        dblocal->insert("configs", {{"programa", "VENDA"}, {"senha", false}});
        db().insert("pdv", {{"codigo", 1}, {"terminal", "CAIXA01"}, {"dti", kAgora.date()}, {"fechou", false}});
    }
    // "1=1" updates every row of path.
    void setPath(const data::Values& v) { dblocal->update("path", v, "1=1"); }
    QStringList logged() {
        // The log file is named after the clock's date.
        QFile f(QDir(work.path()).filePath("qov_log/WQ_log_20240307.txt"));
        if (!f.open(QIODevice::ReadOnly)) return {};
        QStringList linhas = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
        for (QString& l : linhas) {
            EXPECT_TRUE(l.startsWith(kLogPrefix)) << l.toStdString();
            l.remove(0, kLogPrefix.size());
        }
        return linhas;
    }
    void clearLog() { QFile::remove(QDir(work.path()).filePath("qov_log/WQ_log_20240307.txt")); }
    // One pdv row per shift opened.
    int shifts() { return db().scalar("SELECT count(*) FROM pdv").toInt(); }
    QString inWork(const QString& name) { return QDir(work.path()).filePath(name); }
    void write(const QString& name, const QByteArray& bytes) {
        QFile f(inWork(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    QTemporaryDir work;
    std::unique_ptr<data::Database> dblocal;
    ScriptedPrompt prompt;
    testsupport::AmbienteTeste plataforma{kAgora};
    std::shared_ptr<FileService> servico = std::make_shared<FileService>();
    bool outraCopia = false;
    QStringList verificados, chamadas;
};

TEST_P(StartupTest, TheFirstActivationLetsTheOperatorInAndOpensTheShiftLaterOnesAskNothing) {
    // The grid's file exists, so the first activation hands its path to the screen in gridwq.
    write(app::kSaleGridFile, "colunas");
    // With receipt 40 the highest, the first activation writes 41 into sistema, as checked below.
    db().insert("cupom", {{"numero", 40}});
    // The scripted prompt answers the password dialog for access 211 with employee 1's name and
    // password, then answers yes to opening a shift.
    prompt.esperaSenha(211, {Tentativa::digita("ANA", "1234")})
        .esperaAlerta("Caixa Fechado. Deseja realizar abertura ?!", true);
    auto s = start();
    // A dialog of the activation that closes activates the window again.
    std::optional<Outcome> aninhada;
    // Replaced after start(): the screen's novoprod activates the window again while the first
    // activation is still running, and that nested activation does nothing.
    s->hooks().novoprod = [&] {
        chamadas << "novoprod";
        aninhada = s->activate().outcome;
    };

    Activation a = s->activate();
    prompt.verify();
    ASSERT_EQ(a.outcome, Outcome::Proceed);
    EXPECT_EQ(aninhada, Outcome::Nothing);
    EXPECT_TRUE(a.primeira);
    EXPECT_EQ(a.legenda, "Balcora e vendas - v.1.2.3.4");
    EXPECT_EQ(a.gridwq, inWork(app::kSaleGridFile));
    // No pre-sale: no title. Discount shown and price read-only are the settings' defaults.
    EXPECT_EQ(a.titulo, "");
    EXPECT_TRUE(a.descontoVisivel);
    EXPECT_TRUE(a.precoSomenteLeitura);
    // The running-copy check is made once, on the working folder.
    EXPECT_EQ(verificados, QStringList{work.path()});

    const data::Operador& op = s->operador();
    EXPECT_TRUE(op.pedirsenha);
    EXPECT_EQ(op.quem, 1);
    EXPECT_EQ(op.quemfez, 1);
    EXPECT_EQ(op.nomequemfez, "ANA CAIXA");
    EXPECT_EQ(op.Venda_Atendente_Codigo, 1);
    EXPECT_TRUE(s->estado().entrou);
    EXPECT_EQ(s->estado().terminal_consumidor, 1);
    EXPECT_EQ(s->estado().terminal_nome_consumidor, "CONSUMIDOR");

    auto pdv = db().selectOne("SELECT numero, codigo, terminal, serie FROM pdv");
    ASSERT_TRUE(pdv);
    EXPECT_EQ(pdv->value("codigo").toInt(), 1);
    EXPECT_EQ(pdv->value("terminal").toString(), "CAIXA01");
    EXPECT_EQ(pdv->value("serie").toString(), "10.0.0.7");
    EXPECT_TRUE(s->turno().turnoaberto());
    EXPECT_EQ(s->turno().estado().turno_numero, pdv->value("numero").toInt());

    // The local sale table has no lines, so the customer call carries code 0.
    EXPECT_EQ(chamadas, (QStringList{"saidevolucao", "limpaformasprevenda", "operadorentrou 1 ANA CAIXA",
                                     "novoprod", "soma", "cliente 0", "etiquetas", "zeravalorcp"}));
    EXPECT_EQ(logged(), QStringList{"ENTRADA NO WQ.:1 ANA CAIXA"});
    EXPECT_EQ(db().scalar("SELECT CUPOM_Numero_sequencial FROM sistema").toInt(), 41);

    // Again, as after any dialog: no password, no grid, no new shift.
    chamadas.clear();
    // A later activation clears both search flags.
    s->tdm().pesquisa_prod = s->tdm().pesquisa_cli = true;
    a = s->activate();
    EXPECT_EQ(a.outcome, Outcome::Proceed);
    EXPECT_FALSE(a.primeira);
    EXPECT_EQ(a.legenda, "");
    EXPECT_EQ(a.gridwq, "");
    // No line names a customer: the sale's own stays as it is.
    EXPECT_EQ(chamadas, (QStringList{"saidevolucao", "limpaformasprevenda", "etiquetas", "zeravalorcp"}));
    EXPECT_FALSE(s->tdm().pesquisa_prod);
    EXPECT_FALSE(s->tdm().pesquisa_cli);
    EXPECT_EQ(shifts(), 1);

    // shutdown gives the grid file's path because the grid was shown, so its layout can be saved.
    EXPECT_EQ(s->shutdown(), inWork(app::kSaleGridFile));
    EXPECT_EQ(logged().last(), QString("ENCERRADA A EXECUÇÃO DO MÓDULO:1 ANA CAIXA"));
}

// A card form that names no acquirer is told once, when the terminal starts.
TEST_P(StartupTest, CardFormsWithoutTheAcquirersCnpjAreToldOnceAtStart) {
    // Event 2 with no acquirer's number: the only form listed.
    db().insert("formas", {{"descricao", "TEF CREDITO"}, {"evento", 2}, {"forma_nfe_nfce", 2}});
    // Has the acquirer's number, so it is not listed.
    db().insert("formas", {{"descricao", "POS DEBITO"}, {"evento", 3}, {"forma_nfe_nfce", 3},
                           {"CNPJ_credenciadora", "01.027.058/0001-91"}});
    // Event 0 is not a card form, so it is never listed though it has no number.
    db().insert("formas", {{"descricao", "DINHEIRO"}, {"evento", 0}, {"forma_nfe_nfce", 0}});
    prompt.esperaSenha(211, {Tentativa::digita("ANA", "1234")})
        .esperaAlerta("Formas de cartão sem o CNPJ da credenciadora")
        .esperaAlerta("Caixa Fechado. Deseja realizar abertura ?!", true);
    auto s = start();
    ASSERT_EQ(s->activate().outcome, Outcome::Proceed);
    // The prompt records a list alert as its two lines joined by " / ", then its items in
    // brackets.
    EXPECT_TRUE(prompt.mostrados().contains(
        "lista: Formas de cartão sem o CNPJ da credenciadora / Informe-o no cadastro das formas de "
        "pagamento [TEF CREDITO]"));
    EXPECT_TRUE(logged().contains("FORMAS DE CARTAO SEM CNPJ DA CREDENCIADORA: TEF CREDITO:1 ANA CAIXA"));
    // The card-form alert belongs to the first activation only; verify() confirms the script was
    // used up by then.
    ASSERT_EQ(s->activate().outcome, Outcome::Proceed);  // later activations ask nothing
    prompt.verify();
}

TEST_P(StartupTest, RefusalsEndTheProgramWithTheirAlertAndLogLine) {
    struct Caso {
        const char* nome;
        bool outroTurno;  // BETO's shift is open on this terminal
        std::vector<Tentativa> senha;
        QString alerta;
        bool abre;
        Outcome desfecho;
        QStringList log;
    } casos[] = {
        {"no shift, opening declined", false, {Tentativa::digita("ANA", "1234")},
         "Caixa Fechado. Deseja realizar abertura ?!", false, Outcome::Close,
         {"ENTRADA NO WQ.:1 ANA CAIXA", "USUÁRIO NÃO CONFIRMOU ABERTURA DE NOVO TURNO.:1 ANA CAIXA"}},
        {"another operator's shift", true, {Tentativa::digita("ANA", "1234")},
         "O terminal foi aberto por 2 BETO GERENTE", false, Outcome::Close,
         {"ENTRADA NO WQ.:1 ANA CAIXA",
          "ACESSO DO USUÁRIO NÂO FOI POSSÍVEL. CAIXA COM TURNO ABERTO POR OUTRO USUÁRIO : 2 BETO "
          "GERENTE:1 ANA CAIXA"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Each case starts with no shift and no log.
        db().exec("DELETE FROM pdv");
        clearLog();
        // Employee 2's shift is open here, so employee 1 is refused with an alert naming employee
        // 2.
        if (c.outroTurno) db().insert("pdv", {{"codigo", 2}, {"terminal", "CAIXA01"}, {"fechou", false}});
        prompt.esperaSenha(211, c.senha).esperaAlerta(c.alerta, c.abre);
        auto s = start();
        EXPECT_EQ(s->activate().outcome, c.desfecho);
        prompt.verify();
        EXPECT_EQ(logged(), c.log);
        // A refusal opens no shift; the other operator's row, when there is one, stays.
        EXPECT_EQ(shifts(), c.outroTurno ? 1 : 0);
        // No shift is closed either.
        EXPECT_EQ(db().scalar("SELECT count(*) FROM pdv WHERE fechou IS TRUE").toInt(), 0);
        EXPECT_FALSE(s->estado().entrou);
        // The window may become active again before the program ends.
        EXPECT_EQ(s->activate().outcome, Outcome::Nothing);
        // The password dialog was shown once, in the first activation.
        EXPECT_TRUE(prompt.mostrados().filter("senha").size() == 1);
        // The grid layout was never shown: its file stays as it was.
        EXPECT_EQ(s->shutdown(), "");
        // A fresh prompt for the next case, so expectations left unused in one case cannot answer
        // the next.
        prompt = ScriptedPrompt();
    }
}

// A mistyped password gets the dialog again, three times in all; the third
// refusal ends the program with its alert and log line, and giving up in
// the dialog ends it without the alert.
TEST_P(StartupTest, TheLoginGivesThreeTriesAndGivingUpEndsWithoutTheAlert) {
    const Tentativa errada = Tentativa::digita("ANA", "0000"), certa = Tentativa::digita("ANA", "1234");
    // Nobody came in: the line ends with operator code 0 and an empty name.
    const QString recusa = "USUÁRIO NÃO AUTORIZADO A OPERAR - SENHA INCORRETA OU INEXISTENTE:0 ";
    struct Caso {
        const char* nome;
        std::vector<Tentativa> dialogos;  // one try per dialog shown
        bool alerta;                      // "Usuário não autorizado a realizar a operação !"
        Outcome desfecho;
        QStringList log;
    } casos[] = {
        {"right at the first", {certa}, false, Outcome::Proceed, {"ENTRADA NO WQ.:1 ANA CAIXA"}},
        {"right at the third", {errada, errada, certa}, false, Outcome::Proceed, {"ENTRADA NO WQ.:1 ANA CAIXA"}},
        {"wrong three times", {errada, errada, errada}, true, Outcome::Quit, {recusa}},
        {"gives up at once", {Tentativa::cancela()}, false, Outcome::Quit, {recusa}},
        {"gives up after a wrong one", {errada, Tentativa::cancela()}, false, Outcome::Quit, {recusa}},
    };
    // ANA's shift is open: letting her in asks nothing more.
    db().insert("pdv", {{"codigo", 1}, {"terminal", "CAIXA01"}, {"dti", kAgora.date()}, {"fechou", false}});
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        clearLog();
        prompt = ScriptedPrompt();
        // Each dialog is scripted with one try, so a list of three tries means three dialogs.
        for (const Tentativa& t : c.dialogos) prompt.esperaSenha(211, {t});
        if (c.alerta) prompt.esperaAlerta("Usuário não autorizado a realizar a operação !");
        auto s = start();
        EXPECT_EQ(s->activate().outcome, c.desfecho);
        prompt.verify();
        // Counts the dialogs shown, not the tries.
        EXPECT_EQ(prompt.mostrados().filter("senha").size(), qsizetype(c.dialogos.size()));
        EXPECT_EQ(prompt.mostrados().filter("alerta").size(), c.alerta ? 1 : 0);
        EXPECT_EQ(logged(), c.log);
        EXPECT_EQ(s->estado().entrou, c.desfecho == Outcome::Proceed);
    }
}

// A supervisor's signature covers the operation it was given for: the
// program's end is the attendant's.
TEST_P(StartupTest, TheProgramsEndIsTheAttendantsAfterASupervisorSigned) {
    db().insert("pdv", {{"codigo", 1}, {"terminal", "CAIXA01"}, {"dti", kAgora.date()}, {"fechou", false}});
    // Employee 2 holds access 215 as well.
    db().insert("acessos", {{"codigo", 2}, {"acesso", 215}});
    prompt.esperaSenha(211, {Tentativa::digita("ANA", "1234")});
    auto s = start();
    ASSERT_EQ(s->activate().outcome, Outcome::Proceed);
    prompt.esperaSenha(215, {Tentativa::digita("BETO", "9999")});
    // The access check asks for 215 and employee 2 signs.
    data::Acesso acesso(db(), prompt, s->operador());
    ASSERT_TRUE(acesso.temacesso(215));
    // The line right after the signature bears the signer.
    s->log().registralog("ABERTURA DA GAVETA MANUALMENTE");
    s->shutdown();
    // The program's end line goes back to employee 1, the attendant.
    EXPECT_EQ(logged(), (QStringList{"ENTRADA NO WQ.:1 ANA CAIXA",
                                     "ABERTURA DA GAVETA MANUALMENTE:2 BETO GERENTE",
                                     "ENCERRADA A EXECUÇÃO DO MÓDULO:1 ANA CAIXA"}));
}

TEST_P(StartupTest, WithoutPasswordsEmployeeOneComesInAsAutomatico) {
    quietTerminal();
    auto s = start();
    EXPECT_EQ(s->activate().outcome, Outcome::Proceed);
    // No dialog, alert or beep was shown.
    EXPECT_TRUE(prompt.mostrados().isEmpty()) << prompt.mostrados().join('\n').toStdString();
    const data::Operador& op = s->operador();
    EXPECT_FALSE(op.pedirsenha);
    EXPECT_EQ(op.quem, 1);
    // Without passwords employee 1 is named "AUTOMATICO" in the operator and the log, yet the hook
    // below still gets the employee's real name.
    EXPECT_EQ(op.nomequem, "AUTOMATICO");
    EXPECT_EQ(op.nomequemfez, "AUTOMATICO");
    EXPECT_TRUE(chamadas.contains("operadorentrou 1 ANA CAIXA"));
    EXPECT_EQ(logged(), QStringList{"ENTRADA NO WQ.:1 AUTOMATICO"});
    EXPECT_EQ(shifts(), 1);
}

TEST_P(StartupTest, TheCustomerOfASaleLeftInVendaComesBack) {
    quietTerminal();
    struct Caso {
        const char* nome;
        // A null QVariant stores a line with no customer.
        QVariantList clientes;  // codigocli of the lines, in order
        QString esperado;
    } casos[] = {
        {"no lines", {}, "cliente 0"},
        {"one line names the customer", {0, 5, QVariant()}, "cliente 5 MARIA"},
        {"the last line that names one wins", {5, 1}, "cliente 1 CONSUMIDOR"},
        {"a customer that no longer exists", {5, 77}, "cliente 0"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        dblocal->exec("DELETE FROM venda");
        for (const QVariant& cli : c.clientes) dblocal->insert("venda", {{"codigo", 7}, {"codigocli", cli}});
        chamadas.clear();
        auto s = start();
        ASSERT_EQ(s->activate().outcome, Outcome::Proceed);
        EXPECT_EQ(chamadas.filter("cliente"), QStringList{c.esperado});
    }
}

// Product lines name no customer: once running, the customer chosen for the
// sale stays when the screen becomes active again after a dialog.
TEST_P(StartupTest, ALaterActivationKeepsTheCustomerOfTheSale) {
    quietTerminal();
    // A sale line that names no customer.
    dblocal->insert("venda", {{"codigo", 7}});
    auto s = start();
    ASSERT_EQ(s->activate().outcome, Outcome::Proceed);
    EXPECT_EQ(chamadas.filter("cliente"), QStringList{"cliente 0"});
    chamadas.clear();
    ASSERT_EQ(s->activate().outcome, Outcome::Proceed);
    // A later activation with no line naming a customer makes no customer call.
    EXPECT_EQ(chamadas.filter("cliente"), QStringList());
    // A line that names a customer still decides.
    dblocal->insert("venda", {{"codigo", 0}, {"codigocli", 5}});
    ASSERT_EQ(s->activate().outcome, Outcome::Proceed);
    EXPECT_EQ(chamadas.filter("cliente"), QStringList{"cliente 5 MARIA"});
}

TEST_P(StartupTest, PathSettingsShapeTheScreen) {
    quietTerminal();
    struct Caso {
        const char* nome;
        data::Values path;
        bool ligado;
    } casos[] = {
        {"settings left empty", {}, false},
        {"every setting on",
         {{"WQ_prevenda", true}, {"WQ_formaoperacao", 1}, {"WQ_Editar_Valor_de_Venda", true},
          {"WQ_mostrar_custo_no_WQ", true}, {"WQ_Atualizar_Preco_Produtos_em_inventario", true},
          {"NFCE_Processar_Pendecias_Automaticamente", true}},
         true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The empty case leaves path as quietTerminal left it. The cases run in order, so the
        // settings only come on in the second.
        if (!c.path.empty()) setPath(c.path);
        chamadas.clear();
        auto s = start();
        // Two activations each: the screen's shape holds on both.
        for (int vez = 0; vez < 2; ++vez) {
            const Activation a = s->activate();
            ASSERT_EQ(a.outcome, Outcome::Proceed);
            EXPECT_EQ(a.titulo, c.ligado ? "Balcora - PRÉ-VENDA" : "");
            EXPECT_EQ(a.descontoVisivel, !c.ligado);
            EXPECT_EQ(a.precoSomenteLeitura, !c.ligado);
        }
        const app::TerminalState& e = s->estado();
        EXPECT_EQ(e.terminal_Operar_com_pre_venda, c.ligado);
        EXPECT_EQ(e.formaoperacao, c.ligado ? 1 : 0);
        EXPECT_EQ(e.terminal_mostrar_custo, c.ligado);
        EXPECT_EQ(e.terminal_atualizar_preco_inventario, c.ligado);
        // Pending notes are processed once, on the first activation only.
        EXPECT_EQ(chamadas.count("pendenciasnfce"), c.ligado ? 1 : 0);
    }
}

TEST_P(StartupTest, ALocalTerminalNeedsItsDataFolder) {
    quietTerminal();
    // The default data folder is taken relative to the current folder, so each case runs in a
    // folder of its own; the old one is restored at the end.
    const QString cwd = QDir::currentPath();
    QTemporaryDir outra;
    ASSERT_TRUE(QDir::setCurrent(outra.path()));
    struct Caso {
        const char* nome;
        QString dados;
        bool padraoExiste;  // "c:\qov\rv19-k\dados" exists where the terminal runs
        bool segue;
    } casos[] = {
        {"the data folder exists", inWork("dados"), false, true},
        {"the data folder is missing", inWork("sumiu"), true, false},
        {"empty: the default folder exists", "", true, true},
        {"empty: the default folder is missing", "", false, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        setPath({{"local", true}, {"dados", c.dados}});
        QDir padrao(QDir::current().filePath(link::kPastaDadosPadrao));
        // The default folder is made to exist or removed, case by case.
        if (c.padraoExiste) ASSERT_TRUE(QDir().mkpath(padrao.path()));
        else padrao.removeRecursively();
        if (!c.segue) prompt.esperaAlerta("A pasta de dados não existe no servidor !");
        auto s = start();
        EXPECT_EQ(s->activate().outcome, c.segue ? Outcome::Proceed : Outcome::Quit);
        prompt.verify();
        // A local terminal never calls the file service.
        EXPECT_TRUE(servico->pedidos.isEmpty());
    }
    QDir::setCurrent(cwd);
}

TEST_P(StartupTest, AServerTerminalAsksTheFileServiceAtEveryActivation) {
    quietTerminal();
    // The URL from the resolved address and port 12003, then the text asking whether the service
    // is active.
    const QString ativo = "http://10.0.0.5:12003/ " + link::textoativo();
    const QString ok = link::textoresposta("OK"), falha = link::textoresposta("FALHA");
    struct Caso {
        const char* nome;
        QString dados;
        std::vector<QString> respostas;
        QString alerta;  // empty: goes on
        QStringList pedidos;
    } casos[] = {
        {"the file service does not answer", "/srv/loja/dados", {},
         "O servidor de arquivos não está ativo !", {ativo}},
        {"the data folder is not there", "/srv/loja/dados", {ok, falha},
         "A pasta de dados não existe no servidor !",
         {ativo, "http://10.0.0.5:12003/ " + link::textopath("/srv/loja/dados")}},
        {"both answer", "/srv/loja/dados", {ok, ok}, "",
         {ativo, "http://10.0.0.5:12003/ " + link::textopath("/srv/loja/dados")}},
        {"empty data folder: the default one is asked", "", {ok, ok}, "",
         {ativo, "http://10.0.0.5:12003/ " + link::textopath("c:\\qov\\rv19-k\\dados")}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        setPath({{"local", false}, {"hostserver", "servidor"}, {"dados", c.dados}});
        servico->pedidos.clear();
        // Each case queues its own replies. With none, the first request gets no reply and only it
        // is sent.
        servico->respostas.assign(c.respostas.begin(), c.respostas.end());
        if (!c.alerta.isEmpty()) prompt.esperaAlerta(c.alerta);
        auto s = start();
        EXPECT_EQ(s->activate().outcome, c.alerta.isEmpty() ? Outcome::Proceed : Outcome::Quit);
        prompt.verify();
        EXPECT_EQ(servico->pedidos, c.pedidos);
        // The operator comes in only when the activation goes on.
        EXPECT_EQ(chamadas.contains("operadorentrou 1 ANA CAIXA"), c.alerta.isEmpty());
        chamadas.clear();
    }
    // A later activation asks again, and the service gone ends the program.
    servico->respostas = {ok, ok};
    auto s = start();
    ASSERT_EQ(s->activate().outcome, Outcome::Proceed);
    prompt.esperaAlerta("O servidor de arquivos não está ativo !");
    EXPECT_EQ(s->activate().outcome, Outcome::Quit);
}

TEST_P(StartupTest, HeadingColoursAndPicturesComeFromTheWorkingFolder) {
    quietTerminal();
    auto s = start();
    ASSERT_EQ(s->activate().outcome, Outcome::Proceed);
    // The background picture is found on activations after it was written.
    write(app::kBackgroundFile, "BM");
    struct Caso {
        const char* nome;
        std::optional<QByteArray> conteudo;  // nullopt: no file
        // Empty strings mean no colour came from the file.
        QString letra, fundo;
    } casos[] = {
        {"both colours",
         "<cores>\n <cor_titulo_letra> white </cor_titulo_letra>\n"
         " <cor_titulo_fundo>#1f3b5a</cor_titulo_fundo>\n</cores>",
         "white", "#1f3b5a"},
        {"the first of each element",
         "<cor_titulo_fundo>navy</cor_titulo_fundo><cor_titulo_fundo>red</cor_titulo_fundo>", "", "navy"},
        {"an element never closed", "<cor_titulo_letra>red<cor_titulo_fundo>navy</cor_titulo_fundo>", "",
         "navy"},
        {"closing tag first", "</cor_titulo_letra>x<cor_titulo_letra>", "", ""},
        {"not text at all", QByteArray("\xff\xfe\x00\x01", 4), "", ""},
        {"no file", std::nullopt, "", ""},
    };
    // The colours file is read again on each activation. The first element of each name counts. An
    // element never closed is skipped. Tags in reverse order give nothing, and so do bytes that
    // are not text or no file at all.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        QFile::remove(inWork(app::kColoursFile));
        if (c.conteudo) write(app::kColoursFile, *c.conteudo);
        const Activation a = s->activate();
        EXPECT_EQ(a.outcome, Outcome::Proceed);
        EXPECT_EQ(a.corTituloLetra, c.letra);
        EXPECT_EQ(a.corTituloFundo, c.fundo);
        EXPECT_EQ(a.fundo, inWork(app::kBackgroundFile));
        // No heading picture in the working folder: empty.
        EXPECT_EQ(a.cabecalho, "");
    }
    EXPECT_TRUE(prompt.mostrados().isEmpty());
}

TEST_P(StartupTest, ASecondCopyIsRefusedBeforeAnyoneLogsIn) {
    // Another copy is running in the working folder.
    outraCopia = true;
    write(app::kSaleGridFile, "colunas da primeira cópia");
    auto s = start();
    EXPECT_EQ(s->activate().outcome, Outcome::SecondCopy);
    EXPECT_EQ(verificados, QStringList{work.path()});
    // A second copy only beeps: no alert, no dialog.
    EXPECT_EQ(prompt.mostrados(), QStringList{"beep"});
    EXPECT_EQ(shifts(), 0);
    // The sale's hooks are never reached.
    EXPECT_FALSE(chamadas.contains("limpaformasprevenda"));
    EXPECT_EQ(s->activate().outcome, Outcome::Nothing);
    // The window closes: the first copy's grid layout is left alone.
    EXPECT_EQ(s->shutdown(), "");
    // No operator came in: code 0 and an empty name.
    EXPECT_EQ(logged(), QStringList{"ENCERRADA A EXECUÇÃO DO MÓDULO:0 "});
}

TEST_P(StartupTest, ADatabaseErrorInTheFirstActivationEndsTheProgram) {
    // Dropping sistema makes the first activation's database work fail. The alert ends it with
    // Quit, and a later activation does nothing.
    db().exec("DROP TABLE sistema");
    prompt.esperaAlerta("sistema");
    auto s = start();
    EXPECT_EQ(s->activate().outcome, Outcome::Quit);
    EXPECT_EQ(s->activate().outcome, Outcome::Nothing);
}

// Runs each case on both database backends.
BALCORA_ON_BOTH_BACKENDS(StartupTest);

}  // namespace
