#pragma once
// The rules of the search screen "Pesquisa em PRÉ VENDAS" (`Tfrmbuscapre`)
// without its widgets: the status filters, the search text, which record
// Enter may choose, and the commands DEL, F6 and F7 with their questions,
// accesses and messages.
//
// Thread: user-interface thread. The pre-sales, the prompt and the
// operator outlive the object.

#include <QList>
#include <QString>

#include "data/acesso.h"
#include "data/database.h"
#include "data/prompt.h"
#include "presale/prevenda.h"

namespace balcora::presale {

// "Status da pre venda".
enum class FiltroStatus { Abertas, Finalizadas, OrcamentosAbertos, OrcamentosFinalizados, Tudo };

class BuscaPre {
public:
    // `carregar`: the caller loads the chosen record (Enter chooses);
    // otherwise Enter leaves.
    BuscaPre(PreVendas& prevendas, data::OperatorPrompt& prompt, data::Operador& operador, bool carregar);

    // The rows shown: `pre` with "codigo" (its number), the customer's,
    // seller's and attendant's names and the column "Situação", for the
    // status filter and the search text, in number order. `ativacao`: the
    // filter the screen opens with (open pre-sales without "C"; only
    // approved records when the conference is on).
    data::Rows linhas(FiltroStatus filtro, const QString& texto, bool ativacao = false);

    // Enter on a record: true when it may be chosen.
    bool podeEscolher(const data::Row& pre);
    // DEL, F6 and F7 on the current record (F7 on the numbers shown).
    // True when something changed (the rows must be read again).
    bool apaga(const data::Row* pre);
    bool reativa(const data::Row* pre);
    bool limpaFechadas(const QList<int>& numeros);

    bool carregar() const { return carregar_; }
    PreVendas& prevendas() { return pre_; }

private:
    bool pergunta(const QString& texto);
    void avisa(const QString& texto);
    bool acesso245(const QString& recusa);

    PreVendas& pre_;
    data::Database& banco_;
    data::OperatorPrompt& prompt_;
    data::Operador& operador_;
    bool carregar_;
};

}  // namespace balcora::presale
