/*
 * Hands out the shop's numbers by raising a column of the one-row table sistema and reading it
 * back with update…returning. The private helper sorteia does this and refuses to run inside an
 * open transaction. Each public routine turns a null or missing result into its own empty value:
 * 1, 0 or −1. ressincronizacontadores walks a fixed list of counter, table and key triples, and
 * opens a separate transaction for each counter to lift it past the highest key already stored.
 */
#include "data/contadores.h"

#include "data/transaction.h"

namespace balcora::data {

namespace {

// Raise-then-read as one statement, which is its own transaction: the row
// stays locked from the raise to the commit. Null when the counter is null.
QVariant sorteia(Database& banco, const QString& coluna) {
    if (banco.inTransaction())
        throw DatabaseError("Número sorteado dentro de outra transação: " + coluna);
    // The column name is spliced into the SQL, not bound. Only the names from colunaContador and
    // the literals of this file reach it.
    return banco.scalar("update sistema set " + coluna + "=" + coluna + "+1 returning " + coluna);
}

struct Ressincronia {
    const char* coluna;
    const char* tabela;
    const char* chave;
    int vazio;  // value of a null counter over an empty table
};

}  // namespace

const char* colunaContador(Contador c) {
    switch (c) {
        case Contador::Cupom: return "CUPOM_Numero_sequencial";
        case Contador::CR: return "CR_Numero_sequencial";
        case Contador::CLI: return "CLI_Numero_sequencial";
        case Contador::OS: return "OS_Numero_sequencial";
        case Contador::NFCe: return "NFCe_Numero_sequencial";
    }
    return "";
}

int proximonumero(Database& banco, Contador c) {
    const QVariant v = sorteia(banco, colunaContador(c));
    // When sistema has no row, scalar returns an invalid QVariant, whose isNull is true, so this
    // also gives 1.
    return v.isNull() ? 1 : v.toInt();
}

int proximonumero_nfce(Database& banco, bool incrementa) {
    const QVariant v = incrementa ? sorteia(banco, "numero_nfce")
                                  : banco.scalar("select numero_nfce from sistema");
    return v.isNull() ? 0 : v.toInt();
}

double proximomovimento(Database& banco) {
    const QVariant v = sorteia(banco, "movimento");
    return v.isNull() ? -1 : v.toDouble();
}

std::pair<double, int> movimentoEVenda(Database& banco) {
    if (banco.inTransaction()) throw DatabaseError("Número sorteado dentro de outra transação: movimento");
    const auto r = banco.selectOne(
        "update sistema set movimento=movimento+1, CUPOM_Numero_sequencial=CUPOM_Numero_sequencial+1 "
        "returning movimento, CUPOM_Numero_sequencial");
    // r is empty when sistema has no row; the pair then falls back to −1 and 1, as the
    // single-counter routines would.
    const QVariant movimento = r ? r->at(0) : QVariant(), numero = r ? r->at(1) : QVariant();
    return {movimento.isNull() ? -1 : movimento.toDouble(), numero.isNull() ? 1 : numero.toInt()};
}

void ressincronizacontadores(Database& banco) {
    static const Ressincronia contadores[] = {
        {"OS_Numero_sequencial", "os", "numero", 1},
        {"CUPOM_Numero_sequencial", "cupom", "numero", 1},
        {"CLI_Numero_sequencial", "cliente", "codigo", 1},
        {"CR_Numero_sequencial", "cr", "nro", 1},
        {"PROD_Numero_sequencial", "produtos", "codigo", 1},
        {"COMPRA_Numero_sequencial", "compra", "numero", 1},
        {"NFCe_Numero_sequencial", "nfce", "numero", 0},
    };
    for (const Ressincronia& r : contadores) {
        const QString coluna = r.coluna;
        // Read, compare and raise in one transaction, and raise only from a
        // lower value: a terminal that drew a number meanwhile never sees
        // the counter go back.
        Transaction tx(banco);
        // Two examples: a counter at 40 over a table whose highest key is 57 becomes 58. A counter
        // at 60 over the same table is left alone, with novo still null. A null counter over an
        // empty table takes vazio: 1, or 0 for nfce.
        const QVariant atual = banco.scalar("select " + coluna + " from sistema");
        const QVariant maior =
            banco.scalar(QStringLiteral("select max(%1) from %2").arg(r.chave, r.tabela));
        QVariant novo;
        if (atual.isNull())
            novo = maior.isNull() ? r.vazio : maior.toLongLong() + 1;
        else if (!maior.isNull() && maior.toLongLong() > atual.toLongLong())
            novo = maior.toLongLong() + 1;
        // The where clause repeats the comparison inside the write itself, so a counter that
        // already stands at or above novo is never lowered by this update.
        if (!novo.isNull())
            banco.exec("update sistema set " + coluna + "=? where " + coluna + " is null or " +
                           coluna + "<?",
                       {novo, novo});
        // Committing after each counter holds the row lock for one counter at a time, not for the
        // whole list.
        tx.commit();
    }
}

}  // namespace balcora::data
