#pragma once
// The search rule of every key-paged search screen, apart from its widgets:
// the base filter the screen was opened with, the ordering in use and the
// search text over a GradePaginada.
//
// Typing changes the search text. Empty: the base rows again, from the
// first. Otherwise the first row (in order) whose locating column begins
// with the text, compared case-sensitively; when there is none, the rows
// that the declared word condition gives for the text, within the base.
// The locating column is the ordering column in use, searched within the
// rows shown; or a fixed column (the customers' name), searched within the
// base rows, which are shown again around the row found.
//
// Qt Core and Sql only. Thread: user-interface thread.
// REQUIRES: the Database outlives the object.

#include <functional>

#include "busca/gradepaginada.h"

namespace balcora::busca {

// What a key-paged search reads and how it searches.
struct Consulta {
    QString tabela;          // the register, keyed by an integer `codigo`
    QList<Coluna> colunas;   // the grid's columns
    QStringList campos;      // read besides the columns' fields
    QStringList ordens;      // the ordering columns; an ordering is an index here
    QStringList portuguesas; // text columns ordered as a Brazilian reads them
    QString localiza;        // the fixed locating column; empty: the ordering column
    // The word condition of a search text (see wordSearch()).
    std::function<Filtro(data::Backend backend, const QString& texto)> palavras;
};

class Pesquisa {
  public:
    Pesquisa(data::Database& banco, Consulta consulta);
    virtual ~Pesquisa() = default;

    GradePaginada& grade() { return grade_; }
    const GradePaginada& grade() const { return grade_; }
    const Consulta& consulta() const { return consulta_; }
    int indiceOrdem() const { return ordem_; }
    const Filtro& base() const { return base_; }

    // Shows the rows of `base` (all when empty) in ordering `ordem`, on the
    // row of `atual` when it is one of them, else on the first.
    void abre(const Filtro& base, int ordem, int atual);
    // Another ordering; the rows shown and the row `atual` kept.
    void ordena(int ordem, int atual);
    // The search text changed (see above). Afterwards the grid's
    // linhaAtual() is the row to show.
    void busca(const QString& texto);

  private:
    void mostra(const Filtro& filtro, int atual);

    data::Database& banco_;
    Consulta consulta_;
    GradePaginada grade_;
    GradePaginada localizador_;  // locates on the fixed column; never loads rows
    Filtro base_;
    int ordem_ = 0;
};

}  // namespace balcora::busca
