#pragma once
// Payment forms and the payment lines of the sale in progress.
//
// `formas` (shop's database) says what each form does by its kind
// (`evento`, cash/formas.h): a plain cash-like payment, receivable
// instalments, cards, purchase vouchers, agreement accounts. The payment lines live in the local `venda1` until
// the sale is recorded or abandoned; PagamentosVenda is their one writer.
//
// Thread: the databases' owner (user-interface thread).

#include <QDate>
#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

#include "cash/formas.h"
#include "closing/parcelas.h"
#include "data/database.h"

namespace balcora::closing {

// A payment form (`formas`).
struct Forma {
    int codigo = 0;
    QString descricao;
    int evento = 0;  // cash::Evento; −1 when empty
    QString atalho;
    double taxa_encargo = 0;
    bool imprimeadicional = false;

    static std::optional<Forma> porDescricao(data::Database& banco, const QString& descricao);
    // The form whose shortcut is `letra` (upper-cased), among forms with a
    // description.
    static std::optional<Forma> porAtalho(data::Database& banco, QChar letra);
    // Every form, in code order (the form list).
    static std::vector<Forma> todas(data::Database& banco);
};

// A purchase voucher still open (a `cp` row of type 3 not settled).
struct ValeCompras {
    QString numero;  // `documento`
    int cliente = 0;
    QString nome;
    QDate data;
    double valor = 0;

    // The open voucher with document `numero`; nullopt when none.
    static std::optional<ValeCompras> busca(data::Database& banco, const QString& numero);
};

// One payment line (`venda1`).
struct LinhaPagamento {
    qint64 rowid = 0;  // set when read back
    QDate venc;
    double valor = 0;
    QString forma;
    bool pgto = true;
    int evento = 0;
    QString numero;         // voucher number
    QVariant vlnominal;     // amount before interest
    QVariant saldo;         // amount that stays after change
    bool abatertroco = false;
    double valortroco = 0;
    bool imprimeadicional = false;
    bool imprimecarne = false;
};

class PagamentosVenda {
public:
    explicit PagamentosVenda(data::Database& dblocal) : dblocal_(dblocal) {}

    void adiciona(const LinhaPagamento& linha);
    std::vector<LinhaPagamento> linhas() const;
    // Sum of the lines' values, rounded to cents.
    double soma() const;
    // Whether a line's kind meets `criterio` (a line of no kind never does).
    bool tem(bool (*criterio)(const cash::PerfilEvento&)) const;
    bool temVale(const QString& numero) const;
    // Sum of the receivable and agreement lines (the credit of the sale).
    double credito() const;
    bool imprimeAdicional() const;
    void apagaTodas();  // "delete from venda1"
    void mudaVencimento(qint64 rowid, const QDate& venc);

    // The change of `excesso` goes to one line: the first in the change form
    // `formatroco`, else the first worth more than the change, else the
    // last. Every line's `saldo` is reset to its value first.
    void atribuiTroco(double excesso, const QString& formatroco);

private:
    data::Database& dblocal_;
};

// The card-charge dialog's arithmetic (`Tfrmtaxa`): value, rate, charges
// and total; after any field the total is value + charges.
struct CalculoTaxa {
    double valor = 0;
    double taxa = 0;
    double vl_encargos = 0;
    double total = 0;

    static CalculoTaxa de(double valor, double taxa);
    void saiTaxa();       // charges from the rate
    void saiEncargos();   // rate from the charges
    void saiTotal();      // charges and rate from the total
    // "Confirmar" needs 0 < value <= total.
    bool valido() const;
};

}  // namespace balcora::closing
