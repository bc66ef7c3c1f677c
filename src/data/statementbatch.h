#pragma once
// An ordered list of bound statements that must all be written or none:
// the recording of a sale, a pre-sale, a count. Before running, the batch is
// written to a statement file as plain SQL (values as quoted literals) so a
// failed recording can be read afterwards; the file is deleted after the
// commit and kept after a failure.

#include <QString>
#include <vector>

#include "data/sqltext.h"

namespace balcora::data {

class StatementBatch {
public:
    void add(const QString& sql, const QVariantList& params = {});
    void add(BoundStatement statement);
    // INSERT built against the database's schema (texts cut to width).
    void insert(const Database& db, const QString& table, const Values& values);

    const std::vector<BoundStatement>& statements() const { return statements_; }
    bool empty() const { return statements_.empty(); }
    void clear() { statements_.clear(); }

    // The whole batch as an SQL script, one statement per line.
    QString render(Backend backend) const;

    // Writes the statement file, runs every statement in one transaction and
    // commits; then deletes the file. On any error the transaction is rolled
    // back, the file stays, and the DatabaseError is raised again.
    // An empty `statementFile` skips the file.
    // REQUIRES: no transaction is open on `db`.
    void run(Database& db, const QString& statementFile) const;

private:
    std::vector<BoundStatement> statements_;
};

}  // namespace balcora::data
