#pragma once
// "Conferência de pré venda": one field takes the checker's badge and the
// pre-sale's code; the comparison of counted and stored goods is shown
// product by product, and the approval (Conferencia) is written as soon as
// everything is in place.
//
// User-interface thread; created for one use.

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include "presale/conferencia.h"

namespace balcora::presale::ui {

class Tfrmfimcompra : public QDialog {
    Q_OBJECT
public:
    Tfrmfimcompra(Conferencia& conferencia, data::OperatorPrompt& prompt, QWidget* parent = nullptr);
    QLineEdit* campo() const { return edtid_; }
    QPushButton* ok() const { return btok_; }
    QTableWidget* comparacao() const { return grade_; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void enter();
    void confirma();
    void mostra();

    Conferencia& c_;
    data::OperatorPrompt& prompt_;
    QLineEdit* edtid_;
    QPushButton* btok_;
    QLabel *lbconferente_, *lbprevenda_, *lbvendedor_, *lbtotal_;
    QWidget* painelItens_;
    QTableWidget* grade_;
};

}  // namespace balcora::presale::ui
