#pragma once
// An ordered list of bound statements that must all be written or none:
// the recording of a sale, a pre-sale, a count, a note. Before running, the
// batch is written to a statement file as plain SQL (values as quoted
// literals) so a failed recording can be read afterwards; the file is
// deleted after the commit and kept after a failure.
//
// A statement may say how many rows it must change: an update that must hit
// exactly one row (a voucher used up, a title paid inside the sale) rolls
// the whole batch back when it does not.
//
// Thread: the database's owner.

#include <QString>
#include <vector>

#include "data/sqltext.h"

namespace balcora::data {

// A statement of a batch changed another number of rows than it had to. The
// batch was rolled back; the message is the one the statement was added with.
class UnexpectedRowCount : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};

class StatementBatch {
public:
    struct Entry {
        BoundStatement statement;
        int expectedRows = -1;  // −1: any number
        QString failure;        // the message when the count differs
    };

    void add(const QString& sql, const QVariantList& params = {});
    // `expectedRows` ≥ 0: the batch fails (UnexpectedRowCount with `failure`)
    // unless the statement changes exactly that many rows.
    void add(BoundStatement statement, int expectedRows = -1, QString failure = {});
    // INSERT built against the database's schema (texts cut to width).
    void insert(const Database& db, const QString& table, const Values& values);
    // Puts `statement` at `position` (the end when beyond it).
    void insertAt(std::size_t position, BoundStatement statement);

    const std::vector<Entry>& statements() const { return statements_; }
    std::size_t size() const { return statements_.size(); }
    bool empty() const { return statements_.empty(); }
    void clear() { statements_.clear(); }

    // The whole batch as an SQL script, one statement per line.
    QString render(Backend backend) const;

    // Writes the statement file (`header`, when given, as its first line, an
    // SQL comment), runs every statement in one transaction, checks the
    // counts and commits; then deletes the file. On any error the transaction
    // is rolled back, the file stays, and the DatabaseError is raised again
    // (UnexpectedRowCount for a count). An empty `statementFile` skips the file.
    // REQUIRES: no transaction is open on `db`.
    void run(Database& db, const QString& statementFile, const QString& header = {}) const;

private:
    std::vector<Entry> statements_;
};

}  // namespace balcora::data
