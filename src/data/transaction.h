#pragma once
// A transaction of one Database that rolls back unless it was committed.
// On SQLite it starts as IMMEDIATE: the write lock is taken at once, so two
// processes never meet half-way through a read-then-write and both fail.

namespace balcora::data {

class Database;

class Transaction {
public:
    // REQUIRES: no transaction is open on `db` (they do not nest).
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();  // raises DatabaseError; the transaction is then rolled back
    bool committed() const { return done_; }

private:
    Database& db_;
    bool done_ = false;
};

}  // namespace balcora::data
