/*
 * Shows database rows as a flat Qt table model whose columns come from Coluna entries. Each cell's
 * text is formatted by textoCelula, from the row's field or from the column's computed valor.
 * setRows replaces every row with a model reset, and subclasses may also change rows_ directly. A
 * custom role reports stock status from each row's qtde and minimo.
 */
#include "busca/tabelalinhas.h"

#include <QDate>
#include <QDateTime>

#include "data/valores.h"

namespace balcora::busca {

// The order of the tests matters. With minimo 5: qtde 0 gives Zerado before Baixo is tested, qtde
// 5 gives Baixo, and qtde 6 gives Normal.
SituacaoEstoque situacaoEstoque(double qtde, double minimo) {
    if (minimo <= 0) return SituacaoEstoque::Normal;
    if (qtde <= 0) return SituacaoEstoque::Zerado;
    if (minimo >= qtde) return SituacaoEstoque::Baixo;
    return SituacaoEstoque::Normal;
}

QString textoCelula(const QVariant& valor, Formato formato) {
    // Null and invalid values give an empty cell in every format, so a missing number never shows
    // as zero.
    if (valor.isNull() || !valor.isValid()) return {};
    switch (formato) {
        case Formato::Texto:
            return valor.toString();
        case Formato::Inteiro:
            return QString::number(valor.toLongLong());
        case Formato::Valor2d:
            return data::Valor2d(valor.toDouble()).trimmed();
        case Formato::Valor3d:
            return data::Valor3d(valor.toDouble()).trimmed();
        case Formato::Data: {
            // SQLite keeps dates as ISO texts; PostgreSQL gives dates.
            QDate d = valor.typeId() == QMetaType::QString
                          ? QDate::fromString(valor.toString().left(10), Qt::ISODate)
                          : valor.toDate();
            // A text that does not parse shows as an empty cell.
            return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
        }
    }
    return valor.toString();
}

TabelaLinhas::TabelaLinhas(QList<Coluna> colunas, QObject* parent)
    : QAbstractTableModel(parent), colunas_(std::move(colunas)) {}

void TabelaLinhas::setRows(data::Rows rows) {
    // The reset makes attached views drop their indexes and selection, because every row is
    // replaced.
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

void TabelaLinhas::setTitulo(int coluna, const QString& titulo) {
    if (coluna < 0 || coluna >= colunas_.size()) return;
    colunas_[coluna].titulo = titulo;
    emit headerDataChanged(Qt::Horizontal, coluna, coluna);
}

int TabelaLinhas::coluna(const QString& campo) const {
    for (int i = 0; i < colunas_.size(); ++i)
        if (colunas_[i].campo == campo) return i;
    return -1;
}

int TabelaLinhas::codigo(int linha) const {
    // Returning 0 lets callers pass a view's -1 current row without a check.
    if (linha < 0 || linha >= int(rows_.size())) return 0;
    return rows_[linha].value(QStringLiteral("codigo")).toInt();
}

int TabelaLinhas::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

int TabelaLinhas::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(colunas_.size());
}

QVariant TabelaLinhas::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(rows_.size()) || index.column() >= colunas_.size())
        return {};
    const data::Row& row = rows_[index.row()];
    const Coluna& c = colunas_[index.column()];
    switch (role) {
        case Qt::DisplayRole:
            return textoCelula(c.valor ? c.valor(row) : row.value(c.campo), c.formato);
        case Qt::TextAlignmentRole:
            // Texts and dates align left; every numeric format aligns right.
            return c.formato == Formato::Texto || c.formato == Formato::Data
                       ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                       : QVariant(Qt::AlignRight | Qt::AlignVCenter);
        case SituacaoRole: {
            const QVariant qtde = row.value(QStringLiteral("qtde"));
            const QVariant minimo = row.value(QStringLiteral("minimo"));
            // When either field is invalid, the row is reported as Normal.
            if (!qtde.isValid() || !minimo.isValid()) return int(SituacaoEstoque::Normal);
            return int(situacaoEstoque(qtde.toDouble(), minimo.toDouble()));
        }
        default:
            return {};
    }
}

QVariant TabelaLinhas::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= colunas_.size())
        return {};
    return colunas_[section].titulo;
}

}  // namespace balcora::busca
