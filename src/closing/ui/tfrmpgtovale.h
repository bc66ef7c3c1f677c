#pragma once
// "Pagamento com VALE COMPRAS" (`Tfrmpgtovale`): the operator types a
// voucher's number and Enter; an open voucher shows its customer, date and
// value, and "&Ok" gives it back to the closing, which appends its line.
//
// Created for one use: exec() and read vale(). User-interface thread.

#include <QDialog>
#include <optional>

#include "closing/pagamentos.h"
#include "data/database.h"
#include "data/prompt.h"

class QLabel;
class QLineEdit;

namespace balcora::closing::ui {

class Tfrmpgtovale : public QDialog {
    Q_OBJECT
public:
    Tfrmpgtovale(const QString& forma, data::Database& banco, data::OperatorPrompt& prompt,
                 QWidget* parent = nullptr);
    const std::optional<ValeCompras>& vale() const { return escolhido_; }

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void procura();
    void ok();
    data::Database& banco_;
    data::OperatorPrompt& prompt_;
    QLineEdit* edtnumero_;
    QLabel *lbcliente_, *lbdata_, *lbvalor_;
    std::optional<ValeCompras> achado_, escolhido_;
};

}  // namespace balcora::closing::ui
