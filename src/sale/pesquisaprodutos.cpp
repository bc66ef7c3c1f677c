/*
 * Gives the product screens their data apart from widgets: queries for the similar group, stock
 * per branch, the price-check row and the complement titles, file-name helpers for pictures and
 * notes, and PesquisaProdutos, which sets up the generic busca::Pesquisa grid for the catalogue.
 */
#include "sale/pesquisaprodutos.h"

#include <cmath>

#include "data/sqltext.h"

namespace balcora::sale {

QString colunaOrdem(Ordem ordem) {
    switch (ordem) {
        case Ordem::Descricao:
            return QStringLiteral("descricao");
        case Ordem::Referencia:
            return QStringLiteral("ref");
        case Ordem::Marca:
            return QStringLiteral("marca");
        case Ordem::Similar:
            return QStringLiteral("similar");
    }
    // Reached only for a value outside the four enumerators; it falls back to the description
    // column.
    return QStringLiteral("descricao");
}

QString nomeBase(const QString& arquivo) {
    QString n = arquivo.trimmed();
    // Backslashes become slashes first, so "C:\img\a.jpg" and "img/a.jpg" both reduce to "a.jpg"
    // through section(-1).
    n.replace(u'\\', u'/');
    n = n.section(u'/', -1).trimmed();
    // An empty result tells buscaImagem to skip the row.
    if (n == QStringLiteral(".") || n == QStringLiteral("..")) return {};
    return n;
}

// Example: 2.9 gives 2 and -1.5 gives -1.
int qtdeEtiqueta(double qtde) { return int(std::trunc(qtde)); }

QString arquivoObs(int codigo) { return QStringLiteral("obsprod_%1.txt").arg(codigo); }

data::Rows similaresDe(data::Database& banco, int codigo) {
    // The subquery reads the product's own group; the <> '' test keeps products without a group
    // out, so an ungrouped product yields no rows.
    const QString similar = data::sqlName(QStringLiteral("similar"));
    return banco.select(
        "SELECT codigo, qtde, minimo, ref, venda, marca, descricao, linha, barra, prateleira, "
        "box, " +
            similar + ", data_ultima_compra, un, ref1, ref2, ref3, ref4 FROM produtos WHERE " +
            similar + " = (SELECT " + similar + " FROM produtos WHERE codigo = ?) AND " + similar +
            " <> '' ORDER BY codigo",
        {codigo});
}

data::Rows estoquesDe(data::Database& banco, int codigo) {
    // The branch name comes from integra, else sistema, else an empty text; min() makes each
    // subquery give a single value even when several rows share the branch.
    return banco.select(
        "SELECT p.codigo_filial, coalesce("
        "(SELECT min(i.nome) FROM integra i WHERE i.filial = p.codigo_filial), "
        "(SELECT min(s.fantasia) FROM sistema s WHERE s.filial = p.codigo_filial), '') "
        "AS nome_filial, p.qtde FROM prod2 p WHERE p.codigo = ? ORDER BY p.codigo_filial",
        {codigo});
}

std::optional<data::Row> produtoConsulta(data::Database& banco, int codigo) {
    return banco.selectOne(
        "SELECT codigo, ref, barra, descricao, un, marca, venda FROM produtos WHERE codigo = ?",
        {codigo});
}

QStringList titulosComplementos(data::Database& banco) {
    QStringList t = {QStringLiteral("Complemento 1"), QStringLiteral("Complemento 2")};
    // Only the first sistema row by code is read; a blank title keeps its default.
    if (auto r = banco.selectOne(
            "SELECT desc_compl1_prod, desc_compl2_prod FROM sistema ORDER BY codigo LIMIT 1")) {
        for (int i = 0; i < 2; ++i)
            if (const QString s = r->at(i).toString().trimmed(); !s.isEmpty()) t[i] = s;
    }
    return t;
}

ImagemProduto buscaImagem(data::Database& banco, int codigo,
                          const std::function<QString(const QString&)>& baixa) {
    ImagemProduto img;
    const data::Rows rows = banco.select(
        "SELECT descricao, arquivo FROM prod4 WHERE codigo = ? ORDER BY arquivo", {codigo});
    // Rows come ordered by file name, and the first with a usable base name wins.
    for (const data::Row& r : rows) {
        img.arquivo = nomeBase(r.value(QStringLiteral("arquivo")).toString());
        if (img.arquivo.isEmpty()) continue;
        img.titulo = r.value(QStringLiteral("descricao")).toString() + u' ' + img.arquivo;
        break;
    }
    if (img.arquivo.isEmpty()) {
        img.erro = QStringLiteral("Não existe imagem para visualizar !");
        return img;
    }
    // Without a fetch function, or when it returns empty, caminho stays empty and the not-found
    // message is set.
    if (baixa) img.caminho = baixa(img.arquivo);
    if (img.caminho.isEmpty())
        img.erro =
            QStringLiteral("A imagem ") + img.arquivo + QStringLiteral(" não foi encontrada !");
    return img;
}

// The ordering list follows the enum Ordem, so each Ordem's integer value is its column index in
// Pesquisa.
PesquisaProdutos::PesquisaProdutos(data::Database& banco, QList<busca::Coluna> colunas)
    : Pesquisa(banco, {QStringLiteral("produtos"),
                       std::move(colunas),
                       {QStringLiteral("qtde"), QStringLiteral("minimo")},
                       {colunaOrdem(Ordem::Descricao), colunaOrdem(Ordem::Referencia), colunaOrdem(Ordem::Marca),
                        colunaOrdem(Ordem::Similar)},
                       {},
                       {},
                       [](data::Backend backend, const QString& texto) {
                           const data::BoundStatement b = data::wordSearch(
                               backend, QStringLiteral("produtos"), QStringLiteral("produto"), padraobusca(texto));
                           return busca::Filtro{b.sql, b.params};
                       }}) {}

}  // namespace balcora::sale
