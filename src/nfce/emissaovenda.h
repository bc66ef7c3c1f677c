#pragma once
// The NFC-e of a finished sale, as the finished-sale screen asks for it:
// key N (emit and print, or reprint a note already sent), key I (emit
// without printing), the reset of the sale's NFC-e number, and the net
// value of each payment line that runs before a note is built.
//
// Each emission opens a fresh session (configuration, channel, store), so a
// setting changed meanwhile is seen at once. Printing is a hook, so this
// logic stays free of widgets.
//
// Thread: the owner of `banco` (user-interface thread).

#include <QString>
#include <functional>
#include <memory>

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

class EmissaoVenda {
  public:
    struct Ganchos {
        AbreSessao sessao;
        // Prints the DANFCe of `nota`; false when it could not.
        std::function<bool(const fiscal::Nota& nota, const PathNfce& path)> imprime;
        std::function<void()> abreGaveta;  // the drawer, after a printed note
        std::function<QString()> identificaConsumidor;
        std::function<QDateTime()> relogio;  // geranfce's dhEmi
    };

    // `formatroco`: the payment form that gives the change (WQ_formatroco).
    EmissaoVenda(data::Database& banco, data::OperatorPrompt& prompt, Ganchos ganchos,
                 QString formatroco);

    // Key N (`imprimir`) or key I for sale `venda`. True when the note was
    // authorised, issued offline or reprinted. A database failure is shown
    // to the operator and gives false.
    bool emite(int venda, bool imprimir);
    // "Limpar NFCe da receita": unties the sale from its number once the
    // operator confirms. `autorizado`: access 246 was granted.
    bool resetanfce(int venda, bool autorizado);
    // Each payment line's share that stays with the shop (cupom2.vl_pgto_liquido):
    // its value, less the change on the change-form line (or the first line
    // that can take it). One transaction.
    void valoresliquidos(int venda);

  private:
    bool emiteNaVenda(int venda, bool imprimir);
    bool reimprime(int venda, qint64 nfce_numero);
    bool transmite(int venda, int numero_nfce, bool imprimir, bool perguntaSegundaVia);
    void avisa(const QString& texto);

    data::Database& banco_;
    data::OperatorPrompt& prompt_;
    Ganchos g_;
    QString formatroco_;
};

}  // namespace balcora::nfce
