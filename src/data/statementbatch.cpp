#include "data/statementbatch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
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

void StatementBatch::run(Database& db, const QString& statementFile, const QString& header) const {
    if (!statementFile.isEmpty()) {
        QDir().mkpath(QFileInfo(statementFile).absolutePath());
        QSaveFile f(statementFile);
        const QString text =
            (header.isEmpty() ? QString() : "-- " + header + '\n') + render(db.backend());
        if (!f.open(QIODevice::WriteOnly) || f.write(text.toUtf8()) < 0 || !f.commit())
            throw DatabaseError(QStringLiteral("Não foi possível gravar %1: %2")
                                    .arg(statementFile, f.errorString()));
    }
    {
        Transaction tx(db);
        for (const Entry& e : statements_) {
            const int n = db.exec(e.statement.sql, e.statement.params);
            if (e.expectedRows >= 0 && n != e.expectedRows)
                throw UnexpectedRowCount(e.failure, e.statement.sql);
        }
        tx.commit();
    }
    if (!statementFile.isEmpty()) QFile::remove(statementFile);
}

}  // namespace balcora::data
