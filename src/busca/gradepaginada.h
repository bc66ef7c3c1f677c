#pragma once
// The grid of a search screen over a register of any size (a catalogue of a
// million products): the model holds a window of rows around the current
// one and reads more, a page at a time, as the operator scrolls towards
// either end. Nothing ever counts or reads the whole table.
//
// Paging is by key, not by offset: the rows are in the order (ordering
// column, codigo), and a page is "the next N rows after this key" or "the N
// rows before it", which the ordering column's index answers directly
// however deep in the catalogue the key lies. Rows whose ordering column is
// NULL come first on both databases (SQLite puts NULLs first, PostgreSQL
// last, so the NULL rows are read as a segment of their own, by codigo).
//
// The rows are keyed by an integer `codigo`. The filter is a bound
// condition on the table (SQL with `?`, values apart); the grid adds its
// key conditions to it.
//
// Qt Core only. Thread: user-interface thread.
// REQUIRES: the Database outlives the model.

#include <optional>

#include "busca/filtro.h"
#include "busca/tabelalinhas.h"

namespace balcora::busca {

// A row's place in the order: the ordering column's value (NULL allowed)
// and the product code.
struct ChaveGrade {
    QVariant valor;
    int codigo = 0;
};

class GradePaginada : public TabelaLinhas {
    Q_OBJECT
  public:
    static constexpr int kPagina = 100;  // rows read after a key
    static constexpr int kRecuo = 50;    // rows read before it

    // The rows of `tabela`: `codigo`, the fields of `colunas` and `campos`
    // (the ordering columns, what the screen shows beside the grid).
    GradePaginada(data::Database& banco, QString tabela, QStringList campos, QList<Coluna> colunas,
                  QObject* parent = nullptr);

    // The rows to show and their order; takes effect at the next load.
    void define(const Filtro& filtro, const QString& colunaOrdem);
    const Filtro& filtro() const { return filtro_; }
    const QString& colunaOrdem() const { return coluna_; }
    // Text columns ordered as a Brazilian reads them (Database::ordemTexto)
    // rather than by their index (people's names; the catalogue keeps the
    // index order, which its size needs).
    void ordemPortuguesa(QStringList colunas) { portuguesas_ = std::move(colunas); }

    // Loads the window at the first row, at the last row, at the row of
    // `codigo` (false, and the first row, when `codigo` is not in the
    // filter), or at `chave`. Afterwards linhaAtual() is the row to make
    // current (-1 when the filter holds nothing).
    void primeiro();
    void ultimo();
    bool posicionaCodigo(int codigo);
    void posiciona(const ChaveGrade& chave);
    int linhaAtual() const { return linhaAtual_; }

    // The first row, in order and within the filter, whose ordering column
    // begins with `prefixo`, compared case-sensitively.
    std::optional<ChaveGrade> localiza(const QString& prefixo);

    // More rows after the window (Qt views ask for them at the bottom). A
    // database failure here ends the reading and is told through falha():
    // the view that asked cannot take an exception. Every other call raises
    // DatabaseError.
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    // More rows before the window; the screen asks near the top.
    bool temAnteriores() const { return temAnteriores_; }
    void buscaAnteriores();

  signals:
    void falha(const QString& mensagem);

  private:
    enum class Ordenacao { Codigo, CodigoDesc, Valor, ValorDesc };
    QString ordem(Ordenacao o) const;
    ChaveGrade chaveDe(const data::Row& row) const;
    data::Rows le(const QString& condicao, const QVariantList& params, Ordenacao o, int limite);
    // Rows after `chave` (from the start without one), `inclusive` of it.
    data::Rows depois(const std::optional<ChaveGrade>& chave, bool inclusive, int n);
    // Rows before `chave` (from the end without one), in order.
    data::Rows antes(const std::optional<ChaveGrade>& chave, int n);
    void carrega(const std::optional<ChaveGrade>& chave);

    data::Database& banco_;
    QString tabela_;
    QString lista_;  // the select list
    Filtro filtro_;
    QString coluna_ = QStringLiteral("codigo");
    QStringList portuguesas_;
    // The ordering column as it is compared and sorted.
    QString chave() const;
    int linhaAtual_ = -1;
    bool temAnteriores_ = false;
    bool temPosteriores_ = false;
};

}  // namespace balcora::busca
