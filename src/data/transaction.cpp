#include "data/transaction.h"

#include "data/database.h"

namespace balcora::data {

Transaction::Transaction(Database& db) : db_(db) {
    if (db_.inTransaction_) throw DatabaseError("Transação já aberta nesta conexão");
    db_.runRaw(db_.backend() == Backend::SQLite ? "BEGIN IMMEDIATE" : "BEGIN");
    db_.inTransaction_ = true;
}

Transaction::~Transaction() {
    if (done_) return;
    try {
        db_.runRaw("ROLLBACK");
    } catch (const DatabaseError&) {
        // The connection is gone: the server has rolled back already.
    }
    db_.inTransaction_ = false;
}

void Transaction::commit() {
    db_.runRaw("COMMIT");  // on failure the destructor rolls back
    done_ = true;
    db_.inTransaction_ = false;
}

}  // namespace balcora::data
