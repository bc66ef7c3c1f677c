#pragma once
// "Taxa de encargos" (`Tfrmtaxa`): the charge of a card payment, given as a
// rate, as an amount or as the total. ESC gives no charge.
//
// Created for one use: exec() and read taxa(). User-interface thread.

#include <QDialog>

#include "closing/pagamentos.h"
#include "data/prompt.h"

class QLineEdit;

namespace balcora::closing::ui {

class Tfrmtaxa : public QDialog {
    Q_OBJECT
public:
    Tfrmtaxa(double valor, double taxa, data::OperatorPrompt& prompt, QWidget* parent = nullptr);
    // The confirmed rate; 0 after ESC.
    double taxa() const { return result() == QDialog::Accepted ? calculo_.taxa : 0; }

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void sai(QLineEdit* campo);
    void mostra();
    void confirma();
    CalculoTaxa calculo_;
    data::OperatorPrompt& prompt_;
    QLineEdit *edtvalor_, *edttaxa_, *edtencargos_, *edttotal_;
};

}  // namespace balcora::closing::ui
