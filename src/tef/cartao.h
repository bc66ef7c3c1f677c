#pragma once
// Card data as the NFC-e card group wants it: the integration kind
// (tpIntegra), the card brand (tBand, stored as the index of the brand
// list) and the CNPJ of the payment institution, with the CNPJ check.
//
// Pure functions; any thread.

#include <QString>
#include <QStringList>

namespace balcora::tef {

// `tipo_integracao` of a payment line, with the NFC-e's tpIntegra codes.
enum TipoIntegracao : int {
    IntegracaoTef = 1,  // integrated: the amount went through the TEF client
    IntegracaoPos = 2,  // not integrated: a stand-alone card machine
};

// The brand list of the typed-card dialog; `bandeira_cartao` is the index
// (0 "Visa" … 8 "Cabal", 9 "Outros").
const QStringList& bandeirasCartao();
inline constexpr int kBandeiraOutros = 9;
inline bool bandeiraValida(int indice) { return indice >= 0 && indice <= kBandeiraOutros; }

// The brand of a card name as a TEF client writes it ("MASTERCARD",
// "Visa Electron", "MAESTRO", "AMEX" …); -1 when no brand of the list.
int bandeiraDoNome(const QString& nome);

// A CNPJ by the federal revenue's rule: its digits (anything else is
// dropped) are 14, not all the same, and end in their two check digits.
bool validacnpj(const QString& cnpj);

}  // namespace balcora::tef
