#pragma once
// The sale grid's model: the lines of the sale in progress with the
// columns of the sale screen, coloured by kind of line.

#include <QAbstractTableModel>
#include <vector>

#include "sale/vendaatual.h"

namespace balcora::sale {

class ModeloGradeVenda : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ModeloGradeVenda(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    void mostra(std::vector<LinhaGrade> linhas);
    qint64 rowid(int linha) const;  // 0 outside the lines
    int linhaDe(qint64 rowid) const;  // -1 when absent

    int rowCount(const QModelIndex& = {}) const override { return int(linhas_.size()); }
    int columnCount(const QModelIndex& = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<LinhaGrade> linhas_;
};

}  // namespace balcora::sale
