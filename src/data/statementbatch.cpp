#include "data/statementbatch.h"

#include <algorithm>

#include "data/schemacatalog.h"
#include "data/transaction.h"

namespace balcora::data {

void StatementBatch::add(const QString& sql, const QVariantList& params) {
    statements_.push_back({{sql, params}, -1, {}});
}

void StatementBatch::add(BoundStatement statement, int expectedRows, QString failure) {
    statements_.push_back({std::move(statement), expectedRows, std::move(failure)});
}

void StatementBatch::insert(const Database& db, const QString& table, const Values& values) {
    statements_.push_back({buildInsert(db.catalog(), table, values), -1, {}});
}

void StatementBatch::insertAt(std::size_t position, BoundStatement statement) {
    position = std::min(position, statements_.size());
    statements_.insert(statements_.begin() + std::ptrdiff_t(position),
                       {std::move(statement), -1, {}});
}

QString StatementBatch::render(Backend backend) const {
    QString out;
    for (const Entry& e : statements_)
        out += renderStatement(e.statement.sql, e.statement.params, backend) + ";\n";
    return out;
}

void StatementBatch::run(Database& db) const {
    std::vector<BoundStatement> todas;
    todas.reserve(statements_.size());
    for (const Entry& e : statements_) todas.push_back(e.statement);
    Transaction tx(db);
    // All sent at once; the counts are checked before the commit, so a
    // statement that missed its row still rolls the whole batch back.
    const std::vector<int> n = db.execAll(todas);
    for (std::size_t i = 0; i < statements_.size(); ++i) {
        const Entry& e = statements_[i];
        if (e.expectedRows >= 0 && n[i] != e.expectedRows) throw UnexpectedRowCount(e.failure, e.statement.sql);
    }
    tx.commit();
}

void StatementBatch::run(Database& db, platform::Ambiente& ambiente, const QString& statementFile,
                         const QString& header) const {
    if (!statementFile.isEmpty()) {
        const QString text = (header.isEmpty() ? QString() : "-- " + header + '\n') + render(db.backend());
        QString erro;
        if (!ambiente.gravaArquivo(statementFile, text.toUtf8(), &erro))
            throw DatabaseError(QStringLiteral("Não foi possível gravar %1: %2").arg(statementFile, erro));
    }
    run(db);
    if (!statementFile.isEmpty()) ambiente.remove(statementFile);
}

}  // namespace balcora::data
