#pragma once
// Pre-sales and quotes: the sale in progress stored in the shop's tables
// `pre` (header), `pre1` (items) and `pre2` (payment lines) so that any
// terminal can load it back into its own sale and finish it.
//
// Rules that keep two terminals and a crash from doubling anything:
// - every store, load and status change runs as one batch in one
//   transaction of `banco`; the local sale is emptied only after the
//   store committed (a failed store keeps it);
// - a load claims the record with a conditional update (only a record not
//   yet taken changes, exactly one row); the terminal that loses the race
//   is told and loads nothing;
// - pre-sales and quotes draw their numbers from the shop's movement
//   counter, so numbers and identifiers never repeat across terminals;
// - with `WQ_baixarestoqueprevenda` the goods of an open record are held out
//   of stock; each item row remembers whether its goods are held
//   (`pre1.baixarestoque`), and every change of status takes or gives back
//   only what that flag says, so nothing is held or given back twice.
//
// Thread: user-interface thread. The sale, its databases and the
// environment outlive the object.

#include <QString>
#include <functional>
#include <optional>

#include "closing/fechamento.h"
#include "data/database.h"
#include "data/statementbatch.h"
#include "platform/ambiente.h"

namespace balcora::sale {
class VendaAtual;
}

namespace balcora::presale {

// The terminal's settings of pre-sales (local `path`).
struct ConfigPreVenda {
    bool baixarEstoque = false;      // WQ_baixarestoqueprevenda: open records hold their goods
    bool conferencia = false;        // WQ_Ativar_Conferencia_de_PreVenda
    bool imprimirCodBarras = false;  // PREVENDA_Imprimir_Cod_Barras
    QString idpdv[4];                // captions of the identification fields
    static ConfigPreVenda doPath(data::Database& dblocal);
};

// Conditions on `pre.status`: an open pre-sale (empty, "C", "A"), and a
// record not yet taken into a sale (anything but "B" and "P").
inline constexpr auto kAberta = "(status IS NULL OR status IN ('', 'C', 'A'))";
inline constexpr auto kNaoTomada = "(status IS NULL OR status NOT IN ('B', 'P'))";

// "520" + the number in 9 digits + the EAN-13 check digit.
QString identificadorPreVenda(qint64 numero);
// The column "Situação" of a status.
QString situacao(const QVariant& status);

// How a load marks the record.
enum class Marca {
    Tomada,      // "B": taken into a sale (code field, F9)
    Orcamento,   // "P": a quote taken into a sale (F7)
};

enum class Carga {
    Carregada,      // the lines are in the sale
    NaoEncontrada,  // no such record (or a number that is not all digits): nothing changed
    JaTomada,       // another terminal took it first: nothing changed
};

class PreVendas {
public:
    // `pasta`: the working folder (statement files go to its "temp").
    PreVendas(sale::VendaAtual& venda, platform::Ambiente& ambiente, QString pasta, ConfigPreVenda config);

    // `gravaprevenda`: the sale in progress as a new pre-sale under
    // `p.identificador` (its own identifier when empty). Returns its number.
    // On success the local sale (`venda`, `venda1`, `venda2`) is empty.
    // Raises DatabaseError with nothing stored and the local sale kept.
    int gravaprevenda(const closing::ParametrosPreVenda& p);
    // `gravaorcamento`: without an identifier a new quote (status "O",
    // observation `obs`); with one, the items are added to the open
    // pre-sale or quote carrying it (its payment lines replaced), or a new
    // pre-sale (status "C") is made under it. Returns the record's number.
    // Same failure rule as gravaprevenda.
    int gravaorcamento(const closing::ParametrosPreVenda& p, const QString& obs = {});

    // `localizaprevenda`: the record not taken ("B") whose `id`, else `id1`,
    // else the identifier the terminal made for it (printed as its bar
    // code), is the text (the latest when several).
    std::optional<data::Row> localizaprevenda(const QString& identificador);

    // `carregaprevenda` + `baixaprevenda`: the record found by identifier is
    // claimed ("B") and loaded into the sale.
    Carga carregaprevenda(const QString& identificador);
    // `carregaprevendanro` + `baixaprevendanro` / `marcaorcamento`.
    // `retomar`: a record already taken is loaded again (the operator was
    // asked and authorised); otherwise only a record not taken is.
    Carga carregaprevendanro(const QString& numero, Marca marca, bool retomar = false);

    // "Limpar" of the sale with a loaded record, inside the caller's
    // transaction of `banco`: the record is open again ("A") and, when the
    // terminal holds goods for pre-sales, takes its goods out again. A
    // record no longer taken is left alone.
    void reabre(data::Database& banco, int numero);
    // The search screen's status changes, deletion and purge, each in one
    // transaction. False when the record was not in the expected status
    // (another terminal changed it): nothing changed.
    bool reativa(int numero);   // "B" → "A"
    bool desativa(int numero);  // open → "B"
    bool exclui(int numero);
    // Deletes the records among `numeros` whose status is "B". Returns how many.
    int limpaFechadas(const QList<int>& numeros);

    // The record's items and payment lines.
    data::Rows itens(int numero);
    data::Rows pagamentos(int numero);

    const ConfigPreVenda& config() const { return config_; }
    data::Database& banco() { return banco_; }
    sale::VendaAtual& venda() { return venda_; }
    // Seam for the tests: sees (and may change) a store's batch just
    // before it runs.
    std::function<void(data::StatementBatch&)> antesDeGravar;

private:
    double percentualGeral(const closing::ParametrosPreVenda& p) const;
    data::Values cabecalho(const closing::ParametrosPreVenda& p, int numero, const QString& id,
                           const QString& identificador);
    void itensDaVenda(data::StatementBatch& lote, int numero, double percentual, bool reservar);
    void pagamentosDaVenda(data::StatementBatch& lote, int numero, bool formas);
    void reserva(data::StatementBatch& lote, int numero);
    void libera(data::StatementBatch& lote, int numero);
    void exclusao(data::StatementBatch& lote, int numero);
    void esvaziaVendaLocal();
    int filial();
    int proximoNumero();

    sale::VendaAtual& venda_;
    data::Database& banco_;
    data::Database& dblocal_;
    platform::Ambiente& ambiente_;
    QString pasta_;
    ConfigPreVenda config_;
};

}  // namespace balcora::presale
