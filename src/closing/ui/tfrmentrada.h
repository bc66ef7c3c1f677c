#pragma once
// "Entrada de venda parcelada" (`Tfrmentrada`, title "Crediário"): a
// monthly plan that starts with a down payment. The operator sets the down
// payment, its date and form, whether interest is added (F2) and the first
// due date (F3); the rows are recomputed after each change and "&Ok" gives
// them back to the closing.
//
// Created for one use: exec() and read parcelas(). User-interface thread.

#include <QDate>
#include <QDialog>
#include <functional>
#include <optional>
#include <vector>

#include "closing/pagamentos.h"
#include "closing/parcelas.h"
#include "data/database.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QTableWidget;

namespace balcora::closing::ui {

class Tfrmentrada : public QDialog {
    Q_OBJECT
public:
    using PedeData = std::function<std::optional<QDate>(const QString& titulo, const QDate& proposta)>;
    Tfrmentrada(const Plano& plano, double valor, const QDate& hoje, double juro_mensal,
                data::Database& banco, data::Database& dblocal, PedeData pedeData,
                QWidget* parent = nullptr);
    const std::optional<std::vector<Parcela>>& parcelas() const { return resultado_; }

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void calcula();
    void alteraVencimento();
    QString formaEscolhida() const;

    Plano plano_;
    double valor_;
    QDate hoje_;
    double juro_;
    data::Database& dblocal_;
    PedeData pedeData_;
    QDate data_inicial_;
    std::vector<Forma> formas_;
    std::vector<Parcela> linhas_;
    std::optional<std::vector<Parcela>> resultado_;
    QLineEdit *edtentrada_, *edtdata_;
    QListWidget* lista_;
    QCheckBox* cbjuros_;
    QTableWidget* grade_;
    QLabel* lbtotal_;
};

}  // namespace balcora::closing::ui
