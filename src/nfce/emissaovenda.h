#pragma once
// The NFC-e of a finished sale, as the finished-sale screen asks for it:
// key N (emit and print, or reprint a note already sent), key I (emit
// without printing), the reset of the sale's NFC-e number, and the net
// value of each payment line that runs before a note is built.
//
// Every emission ends in a sentence the finished-sale screen shows as it
// stands (ResultadoEmissao): the note authorised with its protocol, issued
// in contingency, reprinted, or refused with the authority's cStat and
// xMotivo. The drawer is none of this logic's business: it opens when the
// sale is recorded.
//
// Each emission opens a fresh session (configuration, channel, store), so a
// setting changed meanwhile is seen at once. Printing is a hook, so this
// logic stays free of widgets.
//
// Thread: the owner of `banco` (user-interface thread).

#include <QString>
#include <functional>
#include <memory>

#include "platform/ambiente.h"
#include "data/database.h"
#include "data/prompt.h"
#include "fiscal/nota.h"
#include "nfce/configuracao.h"
#include "nfce/gravanfce.h"
#include "nfce/transmissao.h"

namespace balcora::link {
class Retaguarda;
}

namespace balcora::nfce {

// The objects of one NFC-e operation, built from the settings of the moment.
// `transmissao` refers to the others, so they live and die together.
struct SessaoNfce {
    std::unique_ptr<sefaz::CanalSefaz> canal;
    std::unique_ptr<link::Retaguarda> retaguarda;
    std::unique_ptr<GravacaoNfce> gravacao;
    std::unique_ptr<TransmissaoNfce> transmissao;
    PathNfce path;
};
using AbreSessao = std::function<std::unique_ptr<SessaoNfce>()>;

// How key N or I ended.
struct ResultadoEmissao {
    enum Situacao {
        Nada,          // nothing was tried (already emitted, reprint declined)
        Autorizada,    // authorised now
        Contingencia,  // issued offline, to be sent later
        Reimpressa,    // a note sent before, printed again
        NaoEmitida,    // refused, denied, not sent, or not built
    };
    Situacao situacao = Nada;
    QString texto;  // the outcome in words; empty for Nada
    bool emitida() const { return situacao != Nada && situacao != NaoEmitida; }
};

// The sentence for the outcome `r` of a transmission of note `nNF`:
// "NFC-e nº 10 autorizada - protocolo 135…", "NFC-e nº 10 emitida em
// contingência (transmitir depois)", "NFC-e recusada pela SEFAZ - 225 …".
ResultadoEmissao resultadoTransmissao(const TRetorno_NFe_Sefaz& r, qint64 nNF);

class EmissaoVenda {
  public:
    struct Ganchos {
        AbreSessao sessao;
        // Prints the DANFCe of `nota`; false when it could not.
        std::function<bool(const fiscal::Nota& nota, const PathNfce& path)> imprime;
        std::function<QString()> identificaConsumidor;
    };

    // `formatroco`: the payment form that gives the change (WQ_formatroco).
    // `relogio`: geranfce's dhEmi. REQUIRES: `relogio` outlives the object.
    EmissaoVenda(data::Database& banco, data::OperatorPrompt& prompt, Ganchos ganchos,
                 QString formatroco, const platform::Relogio& relogio);

    // Key N (`imprimir`) or key I for sale `venda`; emitida() when the note
    // was authorised, issued offline or reprinted. A database failure is
    // shown to the operator and gives NaoEmitida.
    ResultadoEmissao emite(int venda, bool imprimir);
    // "Limpar NFCe da receita": unties the sale from its number once the
    // operator confirms. `autorizado`: access 246 was granted.
    bool resetanfce(int venda, bool autorizado);
    // Each payment line's share that stays with the shop (cupom2.vl_pgto_liquido):
    // its value, less the change on the change-form line (or the first line
    // that can take it). One transaction.
    void valoresliquidos(int venda);

  private:
    ResultadoEmissao emiteNaVenda(int venda, bool imprimir);
    ResultadoEmissao reimprime(int venda, qint64 nfce_numero);
    ResultadoEmissao transmite(int venda, int numero_nfce, bool imprimir, bool perguntaSegundaVia);
    void avisa(const QString& texto);

    data::Database& banco_;
    const platform::Relogio& relogio_;
    data::OperatorPrompt& prompt_;
    Ganchos g_;
    QString formatroco_;
};

}  // namespace balcora::nfce
