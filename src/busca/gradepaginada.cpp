#include "busca/gradepaginada.h"

#include <algorithm>

#include "data/sqltext.h"

namespace balcora::busca {

namespace {

void acrescenta(data::Rows& a, data::Rows&& b) {
    a.insert(a.end(), std::make_move_iterator(b.begin()), std::make_move_iterator(b.end()));
}

}  // namespace

GradePaginada::GradePaginada(data::Database& banco, QString tabela, QStringList campos,
                             QList<Coluna> colunas, QObject* parent)
    : TabelaLinhas(colunas, parent), banco_(banco), tabela_(std::move(tabela)) {
    campos.removeDuplicates();
    if (!campos.contains(QStringLiteral("codigo"))) campos.prepend(QStringLiteral("codigo"));
    for (const Coluna& c : colunas)
        if (!c.valor && !campos.contains(c.campo)) campos << c.campo;
    QStringList nomes;
    for (const QString& c : campos) nomes << data::sqlName(c);
    lista_ = nomes.join(QStringLiteral(", "));
}

void GradePaginada::define(const Filtro& filtro, const QString& colunaOrdem) {
    filtro_ = filtro;
    coluna_ = colunaOrdem;
}

ChaveGrade GradePaginada::chaveDe(const data::Row& row) const {
    return {row.value(coluna_), row.value(QStringLiteral("codigo")).toInt()};
}

// With a filter the rows are sorted after filtering: "x || ''" and
// "codigo + 0" keep the ordering index out of the plan. Walking that index
// and testing each row against a word search can read most of the catalogue
// before a page is found (PostgreSQL chooses so when the matches cluster in
// the order, as "PARAFUSO" does among descriptions); the filter's own index
// and a sort cost only as much as the rows that match.
QString GradePaginada::chave() const {
    const QString col = data::sqlName(coluna_);
    return portuguesas_.contains(coluna_) ? banco_.ordemTexto(col) : col;
}

QString GradePaginada::ordem(Ordenacao o) const {
    const bool filtrado = !filtro_.vazio();
    const QString codigo = filtrado ? QStringLiteral("codigo + 0") : QStringLiteral("codigo");
    // Ordered by the key itself, the rows keep a numeric order. A
    // Portuguese order uses no index anyway.
    const QString valor = coluna_ == QStringLiteral("codigo")    ? codigo
                          : portuguesas_.contains(coluna_)       ? chave()
                          : filtrado ? '(' + data::sqlName(coluna_) + " || '')"
                                     : data::sqlName(coluna_);
    switch (o) {
        case Ordenacao::Codigo:
            return codigo;
        case Ordenacao::CodigoDesc:
            return codigo + " DESC";
        case Ordenacao::Valor:
            return valor + ", " + codigo;
        case Ordenacao::ValorDesc:
            return valor + " DESC, " + codigo + " DESC";
    }
    return codigo;
}

data::Rows GradePaginada::le(const QString& condicao, const QVariantList& params, Ordenacao o,
                             int limite) {
    QString onde = condicao;
    QVariantList valores = params;
    if (!filtro_.vazio()) {
        onde = '(' + filtro_.condicao + ") AND " + condicao;
        valores = filtro_.params + params;
    }
    return banco_.select("SELECT " + lista_ + " FROM " + tabela_ + " WHERE " + onde + " ORDER BY " +
                             ordem(o) + " LIMIT " + QString::number(limite),
                         valores);
}

data::Rows GradePaginada::depois(const std::optional<ChaveGrade>& chave, bool inclusive, int n) {
    const QString col = this->chave();
    const QString op = inclusive ? QStringLiteral(">=") : QStringLiteral(">");
    if (chave && !chave->valor.isNull()) {
        // col >= v AND (col > v OR codigo > c): the first term lets the
        // index start at the key.
        return le(col + " >= ? AND (" + col + " > ? OR codigo " + op + " ?)",
                  {chave->valor, chave->valor, chave->codigo}, Ordenacao::Valor, n);
    }
    data::Rows r =
        chave ? le(col + " IS NULL AND codigo " + op + " ?", {chave->codigo}, Ordenacao::Codigo, n)
              : le(col + " IS NULL", {}, Ordenacao::Codigo, n);
    if (int(r.size()) < n)
        acrescenta(r, le(col + " IS NOT NULL", {}, Ordenacao::Valor, n - int(r.size())));
    return r;
}

data::Rows GradePaginada::antes(const std::optional<ChaveGrade>& chave, int n) {
    const QString col = this->chave();
    data::Rows r;
    if (chave && chave->valor.isNull()) {
        r = le(col + " IS NULL AND codigo < ?", {chave->codigo}, Ordenacao::CodigoDesc, n);
    } else {
        r = chave ? le(col + " <= ? AND (" + col + " < ? OR codigo < ?)",
                       {chave->valor, chave->valor, chave->codigo}, Ordenacao::ValorDesc, n)
                  : le(col + " IS NOT NULL", {}, Ordenacao::ValorDesc, n);
        if (int(r.size()) < n)
            acrescenta(r, le(col + " IS NULL", {}, Ordenacao::CodigoDesc, n - int(r.size())));
    }
    std::reverse(r.begin(), r.end());
    return r;
}

void GradePaginada::carrega(const std::optional<ChaveGrade>& chave) {
    data::Rows linhas = chave ? antes(chave, kRecuo) : data::Rows{};
    temAnteriores_ = int(linhas.size()) == kRecuo;
    const int anteriores = int(linhas.size());
    data::Rows seguintes = depois(chave, true, kPagina);
    temPosteriores_ = int(seguintes.size()) == kPagina;
    const bool vazio = seguintes.empty();
    acrescenta(linhas, std::move(seguintes));
    linhaAtual_ = vazio ? anteriores - 1 : anteriores;
    setRows(std::move(linhas));
}

void GradePaginada::primeiro() { carrega(std::nullopt); }

void GradePaginada::ultimo() {
    data::Rows linhas = antes(std::nullopt, kPagina);
    temAnteriores_ = int(linhas.size()) == kPagina;
    temPosteriores_ = false;
    linhaAtual_ = int(linhas.size()) - 1;
    setRows(std::move(linhas));
}

void GradePaginada::posiciona(const ChaveGrade& chave) { carrega(chave); }

bool GradePaginada::posicionaCodigo(int codigo) {
    const data::Rows r = le(QStringLiteral("codigo = ?"), {codigo}, Ordenacao::Codigo, 1);
    if (r.empty()) {
        primeiro();
        return false;
    }
    carrega(chaveDe(r.front()));
    return true;
}

std::optional<ChaveGrade> GradePaginada::localiza(const QString& prefixo) {
    if (prefixo.isEmpty()) return std::nullopt;
    const QString col = data::sqlName(coluna_);
    // The texts that begin with the prefix lie between it and the prefix
    // with its last character raised by one, in the code-point order of
    // SQLite and of PostgreSQL's "C" collations; the index reads only that
    // range. The substr test keeps the answer exact under other collations.
    QString condicao = col + " >= ? AND substr(" + col + ", 1, ?) = ?";
    QVariantList params = {prefixo, int(prefixo.toUcs4().size()), prefixo};
    const char16_t ultimo = prefixo.back().unicode();
    if (!QChar::isSurrogate(ultimo) && !QChar::isSurrogate(char16_t(ultimo + 1)) &&
        ultimo != 0xFFFF) {
        QString teto = prefixo;
        teto.back() = QChar(char16_t(ultimo + 1));
        condicao += " AND " + col + " < ?";
        params << teto;
    }
    const data::Rows r = le(condicao, params, Ordenacao::Valor, 1);
    if (r.empty()) return std::nullopt;
    return chaveDe(r.front());
}

bool GradePaginada::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && temPosteriores_ && !rows_.empty();
}

void GradePaginada::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent)) return;
    data::Rows mais;
    try {
        mais = depois(chaveDe(rows_.back()), false, kPagina);
    } catch (const data::DatabaseError& e) {
        temPosteriores_ = false;
        emit falha(e.message());
        return;
    }
    temPosteriores_ = int(mais.size()) == kPagina;
    if (mais.empty()) return;
    const int primeira = int(rows_.size());
    beginInsertRows({}, primeira, primeira + int(mais.size()) - 1);
    acrescenta(rows_, std::move(mais));
    endInsertRows();
}

void GradePaginada::buscaAnteriores() {
    if (!temAnteriores_ || rows_.empty()) return;
    data::Rows mais = antes(chaveDe(rows_.front()), kRecuo);
    temAnteriores_ = int(mais.size()) == kRecuo;
    if (mais.empty()) return;
    beginInsertRows({}, 0, int(mais.size()) - 1);
    rows_.insert(rows_.begin(), std::make_move_iterator(mais.begin()),
                 std::make_move_iterator(mais.end()));
    endInsertRows();
    if (linhaAtual_ >= 0) linhaAtual_ += int(mais.size());
}

}  // namespace balcora::busca
