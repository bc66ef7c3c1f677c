#pragma once
// Cheques of another issuer taken as payment on an agreement account
// ("Cadastramento de Cheques"): one save files the cheque in `cheque`
// (with the issuer's data, so the issuer's next cheque fills itself),
// credits the customer's account with a payment entry and puts the money
// into the shift as a movement line (status 7, "Recebimento de Convenio").
// The three rows are written in one transaction: all or nothing.
//
// User-interface thread. REQUIRES: every reference outlives the object.

#include <QDate>
#include <QString>
#include <functional>
#include <optional>

#include "cash/movimento.h"
#include "data/database.h"
#include "data/prompt.h"
#include "data/statementbatch.h"
#include "platform/ambiente.h"

namespace balcora::convenio {

// The dialog's fields.
struct Cheque {
    QString forma;  // "F5 - Forma de Pgto."
    QString cnpj, ie, nome, endereco, bairro, cidade, fone;  // the issuer
    QDate data;
    QString descricao;
    QString documento;  // the cheque's number
    double valor = 0;
    QDate vencimento;
    QString codigobanco, banco;
    bool retardo = false;  // "F2 - Lançar no convênio com um dia de retardo"
};

class CadastroCheque {
public:
    // `cliente`: the agreement customer of the financial card; `quem`: the
    // operator who signed for the screen (the entry's `funcion`).
    CadastroCheque(data::Database& banco, data::OperatorPrompt& prompt, const platform::Relogio& relogio,
                   cash::Caixa caixa, int cliente, int quem)
        : banco_(banco), prompt_(prompt), relogio_(relogio), caixa_(std::move(caixa)), cliente_(cliente),
          quem_(quem) {}

    // The issuer's cheques already filed, newest first.
    data::Rows chequesDoEmitente(const QString& cnpj);
    // The issuer's data from the first of them, when it has a value.
    std::optional<Cheque> emitente(const QString& cnpj);

    // "Salvar": the movement number of the operation, or nothing when it
    // was refused (the operator has been told). A database failure raises
    // DatabaseError with nothing written.
    std::optional<double> grava(const Cheque& c);

    // Seam for the tests: sees (and may change) the statements just before
    // they run.
    std::function<void(data::StatementBatch&)> antesDeGravar;

private:
    void recusa(const QString& texto);

    data::Database& banco_;
    data::OperatorPrompt& prompt_;
    const platform::Relogio& relogio_;
    cash::Caixa caixa_;
    int cliente_;
    int quem_;
};

}  // namespace balcora::convenio
