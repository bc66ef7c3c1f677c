#pragma once
// An ordered list of bound statements that must all be written or none:
// the recording of a sale, a pre-sale, a count. Before running, the batch is
// written to a statement file as plain SQL (values as quoted literals) so a
// failed recording can be read afterwards; the file is deleted after the
// commit and kept after a failure.

#include <QString>
#include <vector>

#include "data/sqltext.h"
#include "platform/ambiente.h"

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

    // Runs every statement in one transaction and commits (no statement
    // file). On any error the transaction is rolled back and the
    // DatabaseError is raised again.
    // REQUIRES: no transaction is open on `db`.
    void run(Database& db) const;
    // The same, after writing the statement file through `ambiente` (whole
    // or not at all: a file that cannot be written raises DatabaseError and
    // nothing runs); the file is deleted after the commit and stays after a
    // failure. An empty `statementFile` skips the file.
    void run(Database& db, platform::Ambiente& ambiente, const QString& statementFile) const;

private:
    std::vector<BoundStatement> statements_;
};

}  // namespace balcora::data
