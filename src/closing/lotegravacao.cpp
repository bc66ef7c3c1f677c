/*
 * Collects bound statements, each with an optional expected row count, and runs them in order
 * inside one data::Transaction. It throws ContagemInesperada when a checked statement changes a
 * different number of rows. The file-writing run renders the script first and removes the file
 * only after the plain run returns.
 */
#include "closing/lotegravacao.h"


#include "data/transaction.h"

namespace balcora::closing {

void LoteGravacao::add(data::BoundStatement s, int linhasEsperadas, QString falha) {
    instrucoes_.push_back({std::move(s), linhasEsperadas, std::move(falha)});
}

void LoteGravacao::insert(const data::Database& db, const QString& tabela,
                          const data::Values& valores) {
    add(data::buildInsert(db.catalog(), tabela, valores));
}

void LoteGravacao::insere(std::size_t posicao, data::BoundStatement s) {
    // The position is clamped: with three statements, posicao 10 appends at 3. Inserted statements
    // carry -1, so their counts are never checked.
    posicao = std::min(posicao, instrucoes_.size());
    instrucoes_.insert(instrucoes_.begin() + std::ptrdiff_t(posicao), {std::move(s), -1, {}});
}

QString LoteGravacao::render(data::Backend backend) const {
    QString out;
    for (const Instrucao& i : instrucoes_)
        out += data::renderStatement(i.instrucao.sql, i.instrucao.params, backend) + ";\n";
    return out;
}

void LoteGravacao::run(data::Database& db, platform::Ambiente& ambiente, const QString& arquivo,
                       const QString& cabecalho) const {
    if (!arquivo.isEmpty()) {
        const QString texto =
            (cabecalho.isEmpty() ? QString() : "-- " + cabecalho + '\n') + render(db.backend());
        QString erro;
        if (!ambiente.gravaArquivo(arquivo, texto.toUtf8(), &erro))
            throw data::DatabaseError(QStringLiteral("Não foi possível gravar %1: %2").arg(arquivo, erro));
    }
    run(db);
    // This is reached only when run(db) returned, so after an exception the statement file stays.
    if (!arquivo.isEmpty()) ambiente.remove(arquivo);
}

void LoteGravacao::run(data::Database& db) const {
    data::Transaction tx(db);
    for (const Instrucao& i : instrucoes_) {
        const int n = db.exec(i.instrucao.sql, i.instrucao.params);
        // A throw here skips tx.commit().
        if (i.linhasEsperadas >= 0 && n != i.linhasEsperadas)
            throw ContagemInesperada(i.falha, i.instrucao.sql);
    }
    tx.commit();
}

}  // namespace balcora::closing
