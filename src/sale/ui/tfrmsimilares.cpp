/*
 * Builds the similar-products list by filling a ui::DeclaracaoLista and passing it to
 * TelaLista::declara. The declaration supplies the columns, the rows that similaresDe returns for
 * the given product code, and a layout file in the working folder. It also supplies a choice
 * callback that turns the chosen row into a product code. Once the list is declared, the cursor is
 * placed on its last row.
 */
#include "sale/ui/tfrmsimilares.h"

#include <QDir>

#include "sale/pesquisaprodutos.h"

namespace balcora::sale {

namespace {

// Each column names a row field and its header. Two of the columns compute their value from the
// row instead of reading it.
QList<busca::Coluna> colunasSimilares() {
    return {
        {"similar", QStringLiteral("Cod. Similar")},
        {"ref", QStringLiteral("Referência")},
        {"descricao", QStringLiteral("Descrição do produto")},
        {"prateleira", QStringLiteral("Prateleira")},
        {"box", QStringLiteral("Box")},
        {"refs", QStringLiteral("Referências complementares"), busca::Formato::Texto,
         [](const data::Row& r) {
             QStringList refs;
             // Only non-blank references are joined. For example, ref1 "A1", a blank ref2 and ref3
             // "B2" give "A1 B2".
             for (const char* c : {"ref1", "ref2", "ref3", "ref4"})
                 if (const QString s = r.value(QString::fromLatin1(c)).toString().trimmed();
                     !s.isEmpty())
                     refs << s;
             return QVariant(refs.join(u' '));
         }},
        {"un", QStringLiteral("UN")},
        {"marca", QStringLiteral("Marca / Fábrica")},
        {"venda", QStringLiteral("Preço R$"), busca::Formato::Valor2d},
        // The minimum price is a display the terminal never works out.
        {"vlminimo", QStringLiteral("Mínimo R$"), busca::Formato::Valor2d,
         [](const data::Row&) { return QVariant(); }},
        {"linha", QStringLiteral("Linha / Grupo")},
    };
}

}  // namespace

Tfrmsimilares::Tfrmsimilares(data::Database& banco, int codigo, const QString& pastatrabalho,
                             QWidget* parent)
    : TelaLista(nullptr, parent) {
    ui::DeclaracaoLista d;
    d.nome = "frmsimilares";
    d.titulo = QStringLiteral("Tabela de Similaridade");
    d.tamanho = {900, 420};
    d.grade = "gridsimilares";
    d.cores = true;
    d.colunas = colunasSimilares();
    d.linhas = similaresDe(banco, codigo);
    d.layout = QDir(pastatrabalho).filePath(QStringLiteral("gridbuscasimilareswq.cnf"));
    d.botoes = ui::Botoes::ADireita;
    d.fechaVazio = true;
    // Chosen only while the product still exists.
    d.aoEscolher = [&banco](const data::Row& linha) {
        const int escolhido = linha.value(QStringLiteral("codigo")).toInt();
        try {
            if (banco.scalar(QStringLiteral("SELECT codigo FROM produtos WHERE codigo = ?"), {escolhido}).isValid())
                return std::optional<int>(escolhido);
        } catch (const data::DatabaseError&) {
            // Not confirmed: nothing is chosen, as for a product gone.
        }
        return std::optional<int>(0);
    };
    declara(std::move(d));
    // The cursor is moved only when at least one row exists, because rowCount() - 1 would
    // otherwise be -1.
    if (modelo()->rowCount() > 0) grade()->setCurrentIndex(modelo()->index(modelo()->rowCount() - 1, 0));
}

}  // namespace balcora::sale
