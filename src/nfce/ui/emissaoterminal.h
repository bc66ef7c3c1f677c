#pragma once
// The terminal's NFC-e emission as the finished-sale screen and the first
// activation use it: each operation opens a session from the settings of
// the moment (configuranfce, the state's addresses, the libcurl transport
// with the shop's certificate, the store with its back-office copies), and
// the DANFCe goes out through imprimedanfce.
//
// User-interface thread (the DANFCe's printers and preview).

#include <QString>
#include <functional>

#include "data/database.h"
#include "data/prompt.h"
#include "link/retaguarda.h"
#include "nfce/emissaovenda.h"
#include "printing/impressao.h"

class QWidget;

namespace balcora::nfce {

struct AmbienteTerminal {
    platform::Ambiente* ambiente = nullptr;  // the clock, the disk, the waits (REQUIRES: set)
    data::Database* banco = nullptr;
    data::Database* dblocal = nullptr;
    data::OperatorPrompt* prompt = nullptr;
    printing::Impressao* impressao = nullptr;
    printing::SaidaImpressora* saida = nullptr;
    std::function<link::Retaguarda()> retaguarda;  // the terminal's link, from its settings
    QString pastaTrabalho;
    QString pastaDados;
    bool local = false;
    QString versao;
    std::function<QWidget*()> janela;  // parent of the DANFCe preview
    // The channel to the authority for a configuration; empty: libcurl.
    std::function<std::unique_ptr<sefaz::CanalSefaz>(const ConfiguracaoNfce&)> canal;
};

// A session for one NFC-e operation; null when the configuration is not
// usable (the operator is told why).
std::unique_ptr<SessaoNfce> abreSessaoNfce(const AmbienteTerminal& a);

// The hooks of EmissaoVenda for this terminal.
EmissaoVenda::Ganchos ganchosEmissao(const AmbienteTerminal& a);

// The start-up pending treatment (when `path.NFCE_Processar_Pendecias_Automaticamente`).
// It works in silence: what it settled comes back for the status line, and
// the operator is stopped only when notes stay open although the authority
// answers (refused, or a failure of their own).
ResumoPendencias tratapendenciasInicio(const AmbienteTerminal& a);

}  // namespace balcora::nfce
