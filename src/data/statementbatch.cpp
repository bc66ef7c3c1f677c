#include "data/statementbatch.h"

#include "data/schemacatalog.h"
#include "data/transaction.h"

namespace balcora::data {

void StatementBatch::add(const QString& sql, const QVariantList& params) {
    statements_.push_back({sql, params});
}

void StatementBatch::add(BoundStatement statement) { statements_.push_back(std::move(statement)); }

void StatementBatch::insert(const Database& db, const QString& table, const Values& values) {
    statements_.push_back(buildInsert(db.catalog(), table, values));
}

QString StatementBatch::render(Backend backend) const {
    QString out;
    for (const BoundStatement& s : statements_) out += renderStatement(s.sql, s.params, backend) + ";\n";
    return out;
}

void StatementBatch::run(Database& db) const {
    Transaction tx(db);
    for (const BoundStatement& s : statements_) db.exec(s.sql, s.params);
    tx.commit();
}

void StatementBatch::run(Database& db, platform::Ambiente& ambiente, const QString& statementFile) const {
    if (!statementFile.isEmpty()) {
        QString erro;
        if (!ambiente.gravaArquivo(statementFile, render(db.backend()).toUtf8(), &erro))
            throw DatabaseError(QStringLiteral("Não foi possível gravar %1: %2").arg(statementFile, erro));
    }
    run(db);
    if (!statementFile.isEmpty()) ambiente.remove(statementFile);
}

}  // namespace balcora::data
