#pragma once
// The receipt of an agreement payment ("Impressão de recibo"): who paid,
// the payment lines and the total, read from the account's credits of the
// payment's movement, so that any recorded payment can be printed again.
// Document type 1 is a settlement ("quitação"), 0 an abatement.
//
// Pure logic over `banco`; user-interface thread.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "data/database.h"

namespace balcora::convenio {

struct ReciboConvenio {
    int tipo_documento = 1;  // 1 settlement, 0 abatement
    int codigo = 0;
    QString nome;
    struct Linha {
        QString forma;
        double valor = 0;
    };
    std::vector<Linha> pagamentos;
    double total = 0;
};

// The payment of movement `movimento`: its credits on the account (one per
// payment line, "RECEBIMENTO " + the form). Nothing when the movement has
// none or its customer is not in the register.
std::optional<ReciboConvenio> reciboDoMovimento(data::Database& banco, double movimento, int tipo_documento);

// "2 - Mini Impressora 80 mm": the text receipt (the shop header is added
// by the printer).
QStringList textoRecibo(const ReciboConvenio& r, const QDateTime& agora);
// The line of the page receipt under the amount.
QString linhaRecibo(int tipo_documento);

// An amount in words, in Portuguese ("cento e vinte reais e cinquenta
// centavos").
QString extenso(double valor);

}  // namespace balcora::convenio
