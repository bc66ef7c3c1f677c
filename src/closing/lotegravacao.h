#pragma once
// The statements of one recording (a finished sale), run together in one
// transaction of `banco` or not at all. Like data::StatementBatch, but a
// statement may also say how many rows it must change: an update that must
// hit exactly one row (a voucher used up, a title paid inside the sale)
// rolls the whole recording back when it does not.
//
// Before running, the statements are written to the recording's statement
// file as plain SQL (for diagnosis); the file is deleted after the commit
// and kept after a failure.
//
// Thread: the database's owner.

#include <QString>
#include <vector>

#include "data/database.h"
#include "data/sqltext.h"
#include "platform/ambiente.h"

namespace balcora::closing {

// A statement that changed another number of rows than it had to. The
// recording was rolled back.
class ContagemInesperada : public data::DatabaseError {
public:
    using data::DatabaseError::DatabaseError;
};

class LoteGravacao {
public:
    struct Instrucao {
        data::BoundStatement instrucao;
        int linhasEsperadas = -1;  // −1: any number
        QString falha;             // message when the count differs
    };

    void add(data::BoundStatement s, int linhasEsperadas = -1, QString falha = {});
    void add(const QString& sql, const QVariantList& params = {}) { add({sql, params}); }
    void insert(const data::Database& db, const QString& tabela, const data::Values& valores);
    // Puts `s` at position `posicao` (the end when beyond it).
    void insere(std::size_t posicao, data::BoundStatement s);

    const std::vector<Instrucao>& instrucoes() const { return instrucoes_; }
    std::size_t tamanho() const { return instrucoes_.size(); }

    // The whole recording as an SQL script, one statement per line.
    QString render(data::Backend backend) const;

    // Writes `arquivo` through `ambiente` (when not empty; `cabecalho`, when given, as its first
    // line, an SQL comment), runs every statement in one transaction, checks
    // the counts, commits and deletes the file. On any error the transaction
    // is rolled back, the file stays and the error is raised again
    // (ContagemInesperada for a count).
    // REQUIRES: no transaction open on `db`.
    void run(data::Database& db, platform::Ambiente& ambiente, const QString& arquivo,
             const QString& cabecalho = {}) const;
    // The same without a statement file.
    void run(data::Database& db) const;

private:
    std::vector<Instrucao> instrucoes_;
};

}  // namespace balcora::closing
