#pragma once
// The card payments of the sale in progress carried out by the TEF client:
// every payment line (`venda1`) of a TEF form (cash::Evento::Tef) is sent to the
// client when the sale is finished, and an approval is written back onto
// its line: NSU, network, product, authorisation code and the NFC-e card
// group (integrated, the integrator's CNPJ, the brand).
//
// A card is never charged twice: a line that already carries an NSU is not
// sent again (a recording that failed after the approval, F12 pressed
// again). Discarding the payments of a sale with an approved line asks the
// operator first and logs the NSU, so the charge can be reversed at the
// TEF client.
//
// Thread: user-interface thread (the databases' owner). The databases,
// the client and the log must outlive the object.

#include <QString>
#include <optional>

#include "data/database.h"
#include "data/prompt.h"
#include "tef/clientetef.h"
#include "tef/formacartao.h"
#include "tef/retornotef.h"

namespace balcora::link {
class RegistroAtividades;
}

namespace balcora::tef {

inline const QString kFalhaTef = QStringLiteral("Não foi possível finalizar a transação com TEF !");

// The columns an approval writes onto its payment line: NSU, rede,
// Nome_do_Produto, cAut from the answer; tipo_integracao 1 (integrated);
// cnpj_integradora from the form; bandeira_cartao from the card name in
// the answer, else the form's brand, else "Outros".
data::Values camposAprovacao(const TRetorno_TEF& r, const FormaCartao& forma);
// Writes them onto line `rowid` of `venda1` (bound values).
void aplicaRetorno(data::Database& dblocal, qint64 rowid, const TRetorno_TEF& r,
                   const FormaCartao& forma);

class PagamentosTef {
public:
    // `log` may be null.
    PagamentosTef(data::Database& banco, data::Database& dblocal, ClienteTef& cliente,
                  link::RegistroAtividades* log = nullptr);

    // Every line of `venda1` in order; a failure does not stop the others.
    // True when every line succeeded (lines of other forms always do).
    bool processatef(EsperaTef& espera);
    // One line (by rowid): not a TEF line, or already approved: true, with
    // nothing sent. Otherwise the exchange; true when the answer has an NSU,
    // which is then written onto the line.
    bool transacaotef(qint64 rowid, EsperaTef& espera);

    // F12 of the closing screen: processatef, and on a failure the beep and
    // "Não foi possível finalizar a transação com TEF !" with the reason
    // (the client's message) as the second line. True when the sale may be
    // recorded.
    bool finalizaTef(data::OperatorPrompt& prompt, EsperaTef& espera);

    // The NSUs of the approved lines of `venda1`, in order.
    QStringList nsusAprovados() const;
    // ESC of the closing screen, before the payment lines go: with an
    // approved line the operator is asked (only a click confirms) and a
    // confirmed discard is logged with the NSU. True when the lines may go.
    bool podeDescartar(data::OperatorPrompt& prompt);

    // Why the last failing line failed (empty after a success).
    const QString& motivoFalha() const { return motivo_; }
    // The answer of the last exchange, if one was read.
    const std::optional<TRetorno_TEF>& ultimoRetorno() const { return ultimo_; }

private:
    data::Database& banco_;
    data::Database& dblocal_;
    ClienteTef& cliente_;
    link::RegistroAtividades* log_;
    QString motivo_;
    std::optional<TRetorno_TEF> ultimo_;
};

}  // namespace balcora::tef
