#pragma once
// A card payment made on a stand-alone card machine (or a TEF terminal whose
// data must be typed): what the typed-card dialog checks and the payment
// line it appends to the sale in progress (cash::Evento::CartaoDigitado,
// "TEF ou POS digitável").
//
// Thread: the database's owner.

#include <QDate>
#include <QString>
#include <QStringList>

#include "data/database.h"
#include "tef/cartao.h"

namespace balcora::tef {

struct DadosPos {
    QString cnpj;         // CNPJ of the payment integrator, digits
    int bandeira = kBandeiraOutros;  // index of bandeirasCartao(); -1: none chosen
    QString autorizacao;  // authorisation number
    int tipo_integracao = IntegracaoPos;

    // The dialog's opening values for form `forma`: the integrator
    // customer's CNPJ and the form's brand (else "Outros"). A brand code
    // outside the list opens with no brand chosen.
    static DadosPos daForma(data::Database& banco, const QString& forma);
};

// The messages of the checks that fail, in the order the operator sees
// them: "O CNPJ digitado é inválido !", "Falta digitar o número de
// autorização !", "Bandeira de cartão inválida !". Empty when accepted.
QStringList validaPos(const DadosPos& d);

// The payment line of a confirmed dialog: due today, the amount as value
// and balance, paid, cash::Evento::CartaoDigitado, the card fields.
data::Values linhaPos(const QString& forma, double valor, const DadosPos& d, const QDate& hoje);
// Appends it to `venda1`.
void lancaPos(data::Database& dblocal, const QString& forma, double valor, const DadosPos& d,
              const QDate& hoje);

}  // namespace balcora::tef
