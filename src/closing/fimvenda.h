#pragma once
// The finished-sale screen ("Venda finalizada") without its window: the
// documents of one recorded sale, each behind a letter key, and when the
// screen closes after them.
//
// Text documents print through `printing::Impressao`; the NFC-e emission
// and reset are hooks (emiteNfce, resetaNfce) wired by the fiscal layer;
// the page documents, the e-mail screen and the NF-e program are hooks
// too (relatorio, email, iniciaNFe), as are the delivery-address dialog (Q)
// and the sale detail (Z), wired by the terminal. A command whose
// hook is unset tells the operator it is not available and changes nothing.
//
// Thread: user-interface thread. The databases, prompt and printer must
// outlive the object.

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "data/database.h"
#include "platform/ambiente.h"
#include "data/prompt.h"
#include "printing/impressao.h"

namespace balcora::closing {

// The screen's settings (local `path`).
struct ConfigFimVenda {
    bool imprimirAutomatico = false;     // WQ_Imprimir_Cupom_Automatico
    bool emitirNfceAutomatico = false;   // WQ_Emitir_NFCe_Automatico
    bool fecharTelaDocumentos = false;   // WQ_Fechar_Tela_Documentos
    bool codigoDeBarras = false;         // WQ_Imprimir_Codigo_de_Barra_Comprovante
    QString idpdv[4];                    // captions of the identification fields
    static ConfigFimVenda doPath(data::Database& dblocal);
};

// The commands of the screen.
enum class ComandoFim {
    ComprovantePadrao,        // A (report)
    ComprovanteSimplificado,  // B (report)
    ComprovanteCanhoto,       // C (report)
    CanhotoLetraMaior,        // mouse only (report)
    NFe,                      // D
    Comprovante80,            // E
    ComprovanteComposicao,    // F (report)
    DevolucaoGrafico,         // G (report)
    Devolucao80,              // H
    NfceSemImprimir,          // I (key only)
    GuiaEntrega80,            // J
    ValeCompras80,            // K
    ValeComprasGrafico,       // L (report)
    EmailNFe,                 // M
    Nfce,                     // N
    TicketRetirada,           // key O
    GuiaEntregaGrafico,       // key P (report)
    EnderecoEntrega,          // key Q
    ComprovanteSemDesconto,   // R
    Carne,                    // S
    ComprovantePagamento,     // T
    EmailNfce,                // U
    EmailVenda,               // X
    VerReceita,               // Z
    ResetarNfce,              // mouse only
};

// How an NFC-e emission of this screen ended, as the fiscal layer tells it.
struct ResultadoNfce {
    bool emitida = false;  // authorised, issued in contingency or reprinted
    QString texto;         // the outcome in words; empty when nothing was tried
};

// What a command hands the e-mail screen ("Envio de email da NFCe").
struct EmailFim {
    int tipo_de_email = 3;  // 1 NFC-e, 2 NF-e, 3 the sale's PDF
    int venda = 0;          // the sale (its NFC-e for type 1)
    QStringList arquivo_anexo;
    QStringList corpo;
    QString assunto;
};

// A command as the screen shows it: the key that runs it (0: none), the
// hint of its button (empty: no button) and the button's object name.
struct BotaoFim {
    ComandoFim comando;
    QChar tecla;
    QString dica;
    QString nome;
};
// Every command in the order of the screen's buttons.
const std::vector<BotaoFim>& botoesFimVenda();
// The command of a letter key (either case); false when the key has none.
bool comandoDaTecla(QChar tecla, ComandoFim& comando);

class FimVenda {
public:
    // `numero`: the recorded sale; `operando_venda`: opened by the recording
    // of that sale (the automatic documents run then); `terminal`: this
    // workstation's name, printed on the receipts it makes; `relogio`: today
    // for the voucher.
    // REQUIRES: numero > 0; `relogio` outlives the object.
    FimVenda(data::Database& banco, data::OperatorPrompt& prompt, printing::Impressao& impressao,
             int numero, bool operando_venda, QString terminal, ConfigFimVenda config,
             const platform::Relogio& relogio);

    // The commitment term's lines, for receipts whose forms print it
    // (printing::carregatermo); unset: no term.
    std::function<QStringList()> termo;
    // Emits the NFC-e of sale `numero`, printing the DANFCe when
    // `imprimir`. Unset: the NFC-e commands are not available.
    std::function<ResultadoNfce(int numero, bool imprimir)> emiteNfce;
    // "Limpar NFCe da receita": unties sale `numero` from its NFC-e number
    // (access 246, then the operator confirms); true when it did.
    // Unset: the command is not available.
    std::function<bool(int numero)> resetaNfce;
    // Q: the delivery-address dialog of sale `numero`; Z: its detail
    // screen. Unset: not available.
    std::function<void(int numero)> editaEndereco;
    std::function<void(int numero)> verReceita;
    // The page documents (A, B, C, the larger-type stub, F, G, L, P) of
    // sale `numero`: printed, or shown first when the terminal previews; to
    // the PDF file `pdf` instead when it is not empty. False when nothing
    // was produced (the hook told the operator why).
    std::function<bool(ComandoFim comando, int numero, const QString& pdf)> relatorio;
    // Opens the e-mail screen; unset: this terminal sends no e-mail.
    std::function<void(const EmailFim&)> email;
    // Starts the separate NF-e issuing program; false when it could not.
    std::function<bool()> iniciaNFe;
    // The working folder: "nfe_cupom.ini" and the sale's PDF to e-mail go
    // there, through `ambiente` (both needed by D and X).
    QString pasta;
    platform::Ambiente* ambiente = nullptr;
    // The heading text and whether it shows work in progress (red).
    std::function<void(const QString& titulo, bool processando)> mostraTitulo;

    int numero() const { return numero_; }
    data::OperatorPrompt& prompt() const { return prompt_; }
    bool imprimiu() const { return imprimiu_; }
    bool podeNfce() const { return nfceLiberada_; }
    bool podeEmailNfce() const { return emailNfce_; }
    // The outcome of the last NFC-e emission on this opening, in words
    // (empty before any), and whether it failed.
    const QString& situacaoNfce() const { return situacaoNfce_; }
    bool nfceFalhou() const { return nfceFalhou_; }

    // The automatic documents of a sale just recorded, once per opening:
    // the text receipt, then the NFC-e. True when the screen is to close
    // once activation ends.
    bool ativa();
    // Runs a command; true when the screen is to close afterwards.
    bool executa(ComandoFim comando);
    // Whether the screen may close now. A sale paid by card that has no
    // NFC-e asks first (the card's payment is reported to the authority
    // with the note), when this terminal emits notes.
    bool podeSair();

private:
    const platform::Relogio& relogio_;
    bool imprimeVenda(ComandoFim comando);
    bool imprimeDevolucao();
    bool imprimeVales();
    bool imprimePagamentos();
    bool pagina(ComandoFim comando);
    void nfe();
    void emailVenda();
    bool nfce(bool imprimir);
    bool fechaSe(bool produzido) const { return produzido && config_.fecharTelaDocumentos; }
    void avisa(const QString& mensagem);

    data::Database& banco_;
    data::OperatorPrompt& prompt_;
    printing::Impressao& impressao_;
    int numero_;
    bool operando_venda_;
    QString terminal_;
    ConfigFimVenda config_;
    bool imprimiu_ = false;
    bool nfceLiberada_ = true;  // N runs once per opening
    bool emailNfce_ = false;    // U: after an NFC-e emitted here
    QString situacaoNfce_;
    bool nfceFalhou_ = false;
};

}  // namespace balcora::closing
