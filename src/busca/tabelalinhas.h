#pragma once
// The rows of a list as a Qt item model: declared columns (the field each
// one shows, its title, its number format and its width) over rows read
// from the database. Texts come out in the Brazilian forms (decimal comma, thousands
// point, dd/mm/yyyy); numbers align right.
//
// The model also tells how a row's stock stands (SituacaoRole), so that a
// screen can colour it; the rule is situacaoEstoque().
//
// Qt Core only: no widgets here. Thread: user-interface thread.

#include <QAbstractTableModel>
#include <QList>
#include <functional>

#include "data/database.h"

namespace balcora::busca {

enum class Formato { Texto, Inteiro, Valor2d, Valor3d, Data };

struct Coluna {
    QString campo;   // the field shown, and the column's name in layout files
    QString titulo;  // the title the operator sees
    Formato formato = Formato::Texto;
    // A column worked out from the whole row instead of one field.
    std::function<QVariant(const data::Row&)> valor = {};
    // The width in characters; 0: worked out from the title and the field.
    int largura = 0;
};

// How a product's stock stands against its minimum. With a minimum above
// zero: Zerado when nothing is left (qtde <= 0), Baixo when the minimum has
// been reached (minimo >= qtde); Normal otherwise, and always Normal for a
// product without a minimum.
enum class SituacaoEstoque { Normal, Baixo, Zerado };
SituacaoEstoque situacaoEstoque(double qtde, double minimo);

// The cell text of a value in a format.
QString textoCelula(const QVariant& valor, Formato formato);

class TabelaLinhas : public QAbstractTableModel {
    Q_OBJECT
  public:
    // A SituacaoEstoque as int, for rows that carry `qtde` and `minimo`.
    static constexpr int SituacaoRole = Qt::UserRole + 1;

    explicit TabelaLinhas(QList<Coluna> colunas, QObject* parent = nullptr);

    void setRows(data::Rows rows);
    void limpa() { setRows({}); }
    const data::Rows& rows() const { return rows_; }
    const QList<Coluna>& colunas() const { return colunas_; }
    void setTitulo(int coluna, const QString& titulo);
    // The column that shows `campo`; -1 when none does.
    int coluna(const QString& campo) const;
    // The `codigo` of a row; 0 for a row out of range.
    int codigo(int linha) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

  protected:
    data::Rows rows_;

  private:
    QList<Coluna> colunas_;
};

}  // namespace balcora::busca
