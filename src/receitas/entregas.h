#pragma once
// Delivery orders of whole sales sold as "Tele Entrega" (`cupom12`): the
// marks of the control screen, the dispatch with a deliverer, the
// conclusion, and the delivery ticket.
//
// Marks live in the shared table, so every terminal sees the same
// selection. Dispatch and conclusion check the marked orders' status again
// inside their transaction, with the rows locked (FOR UPDATE on
// PostgreSQL, the write lock on SQLite): of two terminals dispatching the
// same order only one does, and the other is refused without writing.
//
// Thread: user-interface thread (the database's owner).

#include <QString>
#include <functional>
#include <optional>

#include "data/database.h"
#include "data/prompt.h"
#include "platform/ambiente.h"
#include "printing/layouts.h"

namespace balcora::receitas {

// 0 "Pendente", 1 "Entregando", 2 "Pronto", 3 "Encerrado"; empty reads as "Pendente".
QString nomeStatusEntrega(const QVariant& status);

// The ticket number of sale `numero`: "520000" + the number in 6 digits +
// the EAN-13 check digit.
QString ticketEntrega(int numero);

// The delivery ticket of sale `numero` (nothing when the sale is not
// recorded). `idpdv`: the captions of the identification fields.
printing::Documentos documentoEntrega(data::Database& banco, int numero, const printing::ModeloImpressora& m,
                                      const QString (&idpdv)[4]);

class Entregas {
public:
    Entregas(data::Database& banco, data::OperatorPrompt& prompt, const platform::Relogio& relogio);

    // The employee search (the deliverer): nothing when the operator left.
    std::function<std::optional<int>()> escolheFuncionario;
    // Prints the delivery ticket of a sale.
    std::function<void(int numero)> imprimeTicket;

    // The orders of the control screen (status up to 3) with the
    // customer's address, the sale's total, the deliverer's name and the
    // status name, by sale number.
    data::Rows pedidos();

    // Space / "Marcar / Desmarcar": the order's mark flips (committed at once).
    void inverteMarca(int numero);
    // "Marcar tudo" / "Desmarcar tudo": every listed order, one transaction.
    void marcaTodos(bool marcado);
    // Enter on a scanned ticket: the order marked; false (with the
    // operator told) when it was marked already or is not listed.
    bool marcaTicket(const QString& id);

    // "F2 - Expedir entregas": true when the marked orders left with a deliverer.
    bool expede();
    // "F3 - Concluir entregas": true when the marked orders were concluded.
    bool conclui();

private:
    bool recusa(const QString& texto);
    // The marked orders' statuses, locked until the transaction ends.
    std::vector<int> marcadosTravados();

    data::Database& banco_;
    data::OperatorPrompt& prompt_;
    const platform::Relogio& relogio_;
};

}  // namespace balcora::receitas
