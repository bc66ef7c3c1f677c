#pragma once
// Recorded sales ("receitas") after the fact: the search's condition, the
// cancellation of a whole sale, the seller change, the customer-name
// update after the register was edited, the items scheduled for delivery
// and the delivery address.
//
// The cancellation runs as one transaction with the sale's row locked
// (FOR UPDATE on PostgreSQL, the write lock of an IMMEDIATE transaction on
// SQLite) and checks inside it that the sale is still standing: of two
// terminals cancelling the same sale one wins, and the other is refused
// without writing anything. The activity log is written after the commit.
//
// Thread: user-interface thread (the databases' owner). Every reference
// handed in must outlive the object.

#include <QDate>
#include <QString>
#include <QTime>
#include <functional>
#include <optional>

#include "busca/filtro.h"
#include "cash/movimento.h"
#include "data/acesso.h"
#include "data/database.h"
#include "data/prompt.h"
#include "platform/ambiente.h"

namespace balcora::link {
class RegistroAtividades;
}

namespace balcora::receitas {

// The search fields of "Pesquisa em receitas" as the operator filled them.
struct FiltroReceitas {
    QDate inicio, fim;          // invalid: the first / last day of the month
    bool geral = false;         // path.WQ_Processar_Receitas_Geral
    int turno = 0;              // the open shift (used without `geral`)
    int cliente = 0, atendente = 0, vendedor = 0, filial = 0;  // 0: any
    QString id[4];              // identifier prefixes; empty: any
};

// The condition on `cupom` of the search, over `banco` (the identifiers are
// looked up in `cupom9` now). `hoje` gives the month of invalid dates.
busca::Filtro filtroReceitas(data::Database& banco, const FiltroReceitas& f, const QDate& hoje);
// The dates the search uses: invalid ones become the month's first and last day.
std::pair<QDate, QDate> periodoReceitas(const FiltroReceitas& f, const QDate& hoje);

// The delivery address of a sale (`cupom10`).
struct EnderecoEntrega {
    QString endereco, bairro, cidade, observacao;
};

// The scheduling dialog's values ("Programação de Entrega").
struct Programacao {
    QDate data;
    QTime hora;
    bool entregar = false;
};

class Receitas {
public:
    // `caixa`: this terminal and its open shift (the cancellation lines go
    // there); `log` may be null (nothing is logged).
    Receitas(data::Database& banco, data::OperatorPrompt& prompt, data::Operador& operador,
             link::RegistroAtividades* log, cash::Caixa caixa, const platform::Relogio& relogio);

    // Hooks to the screens this logic asks for.
    // The employee search: the chosen code, nothing when the operator left.
    std::function<std::optional<int>()> escolheFuncionario;
    // The scheduling dialog on `inicial`: the values confirmed, nothing when left.
    std::function<std::optional<Programacao>(const Programacao& inicial)> programa;

    data::Database& banco() { return banco_; }
    data::OperatorPrompt& prompt() { return prompt_; }

    // Whether `numero` may still be cancelled (recorded and not cancelled).
    bool podeEstornar(int numero);
    // "DEL - Estornar": the question, access 219, then the whole
    // cancellation in one transaction. True when the sale was cancelled.
    bool estorna(int numero);

    // "F3 - Trocar vendedor" of the search (access 219, a cancelled sale is
    // refused): `cupom.vendedor` becomes the chosen employee.
    bool trocaVendedor(int numero);
    // "Trocar vendedor / Entregador" of the single-sale screen: the sale's
    // seller and the seller of its receivables.
    bool trocaVendedorEntregador(int numero);

    // "F6 - Editar cad. do Cliente": access 200, the consumer refused, the
    // log line; the customer's code to edit, nothing when refused.
    std::optional<int> podeEditarCliente(int numero, bool doBusca);
    // After the register closed: the sale takes the customer's current name
    // when it changed. True when it did.
    bool atualizaNomeCliente(int numero);

    // "Programar a entrega do produto" on the sale line `item`.
    bool programaEntregaItem(int numero, qint64 item);
    // "Cancelar entrega do ítem" on the `cupom11` row of `item`.
    bool cancelaEntregaItem(int numero, qint64 item);

    // The delivery address of a sale (empty fields when it has none) and
    // "Salvar": the row updated or created, in one transaction.
    EnderecoEntrega endereco(int numero);
    void salvaEndereco(int numero, const EnderecoEntrega& e);

    // The NFC-e of the sale that the authority authorised and that is not
    // cancelled there: its number, 0 when none.
    int nfceAutorizada(int numero);

private:
    bool recusa(const QString& texto);
    void registra(const QString& texto);
    bool temacesso(int acesso);
    bool trocaVendedorEm(int numero, bool receber);

    data::Database& banco_;
    data::OperatorPrompt& prompt_;
    data::Operador& operador_;
    link::RegistroAtividades* log_;
    cash::Caixa caixa_;
    const platform::Relogio& relogio_;
};

}  // namespace balcora::receitas
