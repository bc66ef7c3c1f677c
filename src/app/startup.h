#pragma once
// The start-up and shutdown of the sale screen, as logic without widgets.
//
// `Startup` owns the terminal's data module (Tdm), the operator record, the
// activity log and the cash shift, and holds the state the sale screen sets
// when it is created. The screen calls activate() every time it becomes the
// active window, applies the Activation it gets back, and calls shutdown()
// when it closes:
//
//   every activation   cores.xml; `sistema` re-read; the back-office checks
//                      (file service up, data folder present); the pictures;
//                      the second-copy refusal;
//   the first one      the operator's login (access 211, three tries; giving
//                      up ends the program without the alert), attendant and
//                      seller, "ENTRADA NO WQ.", the shift check, pending
//                      NFC-e;
//   every one again    the customer of a sale left in `venda` (kept when
//                      no line names one after the first), the heading
//                      caption, field settings, counters re-synchronised,
//                      label rows, search flags cleared.
//
// A refused check shows its message through the operator prompt, writes its
// log line and returns an outcome that ends the program; nothing more is
// asked in that activation. What the start-up changes in the sale in
// progress goes through SaleHooks, so the sale logic keeps its own state.
//
// Thread: user-interface thread only. activate() blocks while dialogs are
// open and while the back-office service answers (at most its time-outs).

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>
#include <functional>
#include <memory>
#include <optional>

#include "app/tdm.h"
#include "cash/turno.h"
#include "data/acesso.h"
#include "data/database.h"
#include "data/prompt.h"
#include "link/registralog.h"
#include "link/retaguarda.h"

namespace balcora::app {

// The plain message box of a second copy (shown by the screen, minimised).
inline constexpr char kSecondCopyMessage[] = "Processo já em execução !";
// Files of the working folder read at activation.
inline constexpr char kColoursFile[] = "cores.xml";
inline constexpr char kBackgroundFile[] = "fundo.bmp";
inline constexpr char kLogoFile[] = "cabecalho.bmp";
inline constexpr char kSaleGridFile[] = "gridwq.cnf";
// Tries at the login's password dialog before the terminal refuses the operator.
inline constexpr int kTentativasEntrada = 3;

// What the start-up takes from the workstation and the program. Every
// member can be replaced (tests); fromWorkstation() gives the real ones.
struct StartupEnvironment {
    QString computador;  // computer name: the log and the shift's `terminal`
    QString endereco;    // workstation address: the shift's `serie`
    QString versao;      // versaoprograma(): "major.minor.release.build"
    // Another copy of the terminal works in this working folder.
    std::function<bool(const QString& pasta)> outracopia;
    // The back-office link's transport, resolver (empty: the real ones).
    link::Retaguarda::Ligacoes retaguarda;

    // Computer name and address of this workstation, the real second-copy
    // check and link; the version as given.
    static StartupEnvironment fromWorkstation(QString versao);
};

// Calls into the sale in progress, in the order the start-up makes them.
// An empty member is skipped.
struct SaleHooks {
    // Every activation: the sale leaves the return modes
    // (`Venda_Produto_Devolucao`, `devolucao_fornecedor` false).
    std::function<void()> saidevolucao;
    // Every activation past the second-copy check: `pre_venda_formas` false.
    std::function<void()> limpaformasprevenda;
    // First activation, once the operator is in: employee `codigo`, `nome`
    // (from `funcion`; empty when unknown) becomes the sale's attendant and
    // seller; `tipovenda` 0; `Venda_Total_Liquido` Valor2d(0).
    std::function<void(int codigo, const QString& nome)> operadorentrou;
    std::function<void()> novoprod;  // then the item is cleared
    std::function<void()> soma;      // and the totals recomputed
    // Pending NFC-e of the last days (only when `path` asks for it).
    std::function<void()> pendenciasnfce;
    // Every activation that goes on: the customer of the sale left in
    // `venda`. `codigo` > 0: show `nome` in the customer field and keep the
    // code in `Venda_Codigo_Cliente`; 0 (first activation only, when no line
    // names a customer): `Venda_Codigo_Cliente` empty. A later activation
    // whose lines name no customer leaves the sale's customer alone.
    std::function<void(int codigo, const QString& nome)> clientedavenda;
    // Every activation that goes on: the default label rows exist.
    std::function<void()> etiquetas;
    // Every activation that goes on: `Valor_CP` 0.
    std::function<void()> zeravalorcp;
};

// What the sale screen does after an activation.
struct Activation {
    enum class Outcome {
        Proceed,     // apply what follows; focus the code field
        Quit,        // end the program now, without the shutdown step
                     // (server or data folder missing, operator refused, a
                     // database error in the first activation); the alert
                     // was shown
        Close,       // close the window; shutdown() runs (the shift check
                     // refused the operator; the alert or question was shown)
        SecondCopy,  // minimise, show the plain box kSecondCopyMessage, close
                     // the window (shutdown() runs); only the beep was given
        Nothing,     // another activation is under way (a dialog of it just
                     // closed), the program is ending, or a later activation
                     // met a database error (already shown): do nothing
    };
    Outcome outcome = Outcome::Proceed;

    // Screen dressing, every activation that got that far. Colours as
    // written in cores.xml (Qt colour names or "#rrggbb"); empty: not given.
    QString corTituloLetra;  // font colour of the heading label `titulo`
    QString corTituloFundo;  // fill of the heading plate `placatitulo`
    QString fundo;           // background picture; empty: none
    QString cabecalho;       // logo picture; empty: none

    // Proceed only:
    bool primeira = false;  // the one-time part ran now
    QString legenda;        // window caption (first activation only)
    QString gridwq;         // load the sale grid's columns from it (once)
    QString titulo;         // heading caption; empty: keep its own
    bool descontoVisivel = true;      // discount field and its label
    bool precoSomenteLeitura = true;  // price field
};

// The fields the sale screen sets at its creation and start-up. The
// operator record (`pedirsenha`, `quem`...) and the shift state live in
// Startup::operador() and Startup::turno().
struct TerminalState {
    bool entrou = false;  // the one-time part has run
    int terminal_consumidor = 0;  // first customer in code order
    QString terminal_nome_consumidor;
    bool terminal_mostrar_custo = false;
    bool terminal_atualizar_preco_inventario = false;
    bool terminal_Operar_com_pre_venda = false;
    int formaoperacao = 0;  // 0 item by item, otherwise fast mode
    QString host_qov_ws = QString::fromLatin1(link::kHostCentralPadrao);
    QStringList documento_complementar_cf;
    int numero_os_carregada = 0;
    int Codigo_conferente = 0;
    bool novo = true;
    bool pre_venda_Conferida = false;
    bool Venda_Produto_Consulta = false;
    bool tem_pre_venda = false;
    QDate data_pre_venda;  // the date and time of creation
    QTime hora_pre_venda;
};

class Startup {
public:
    // The screen's creation: the fields of TerminalState. Takes the opened
    // data module (Tdm::open). `plataforma` is the clock and the disk of the
    // log, the shift and the link.
    // REQUIRES: `prompt` and `plataforma` outlive the object.
    Startup(std::unique_ptr<Tdm> dm, data::OperatorPrompt& prompt, platform::Ambiente& plataforma,
            StartupEnvironment ambiente, SaleHooks venda = {});
    ~Startup();

    // Every time the sale screen becomes the active window.
    Activation activate();
    // The window closes: writes the exit line to the activity log. Returns
    // the file the sale grid's columns are saved to, or empty when the run
    // never got past its first activation (the screen never loaded them, so
    // the file is left alone).
    QString shutdown();

    // The back-office link of this terminal, from its `path` settings.
    link::Retaguarda retaguarda() const;
    // The data folder the back office keeps the shop's files in.
    QString pastadados() const;

    // The hooks can be set after construction (before the first activation).
    SaleHooks& hooks() { return venda_; }

    Tdm& tdm() { return *dm_; }
    const StartupEnvironment& ambiente() const { return amb_; }
    data::Operador& operador() { return operador_; }
    link::RegistroAtividades& log() { return log_; }
    cash::Turno& turno() { return turno_; }
    const TerminalState& estado() const { return estado_; }
    TerminalState& estado() { return estado_; }
    // The rows as read at the last activation (none when the table is empty).
    const std::optional<data::Row>& sistema() const { return sistema_; }
    const std::optional<data::Row>& path() const { return path_; }
    const std::optional<data::Row>& confignf() const { return confignf_; }

private:
    enum class Step { Go, Quit };
    Activation run();
    void readColours(Activation& a);
    void readSistema();
    void readPath();
    Step serverChecks(Activation& a);
    Step firstTime(Activation& a);
    void customerOfTheSale(bool primeira);
    void avisaCartoesSemCredenciadora();
    Step refuse(Activation& a, const QString& alerta);
    bool pathFlag(const char* column) const;
    QString file(const char* name) const;

    std::unique_ptr<Tdm> dm_;
    data::OperatorPrompt& prompt_;
    platform::Ambiente& plataforma_;
    StartupEnvironment amb_;
    SaleHooks venda_;
    data::Operador operador_;
    link::RegistroAtividades log_;
    cash::Turno turno_;
    TerminalState estado_;
    std::optional<data::Row> sistema_, path_, confignf_;
    bool running_ = false;   // an activation is under way
    bool ending_ = false;    // an activation ended the program
};

// The housekeeping tick of the sale screen: hands the memory the process
// no longer uses back to the system. Any error is ignored.
void aliviamemoria();

}  // namespace balcora::app
