#pragma once
// A payment of an agreement account as the financial card hands it to the
// closing screen, which records it: operation type 1 settles the entries
// `lancamentos` (their `ID_Lcto`, exactly the entries the operator saw)
// with the amount paid; type 2 abates the amount and settles nothing.
// Header only, so the recording can take it without depending on the card.

#include <QDate>
#include <QString>
#include <vector>

namespace balcora::convenio {

struct PagamentoConvenio {
    int cliente = 0;
    QString data;  // the payment's date "dd/MM/yyyy"; empty: today
    std::vector<qint64> lancamentos;
    int tipo = 1;
    double valor = 0;
    // The date the payment's entries take.
    QDate dataLancamento(const QDate& hoje) const {
        const QDate d = QDate::fromString(data, "dd/MM/yyyy");
        return d.isValid() ? d : hoje;
    }
};

// The date of a payment made from a selection ending on `fim`: that day
// when it is past, else today (empty text). A selection that ends in the
// future (by default 31/12/2099) is paid today.
inline QString dataPagamento(const QDate& fim, const QDate& hoje) {
    return fim.isValid() && fim < hoje ? fim.toString("dd/MM/yyyy") : QString();
}

}  // namespace balcora::convenio
