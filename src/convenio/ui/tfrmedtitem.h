#pragma once
// "Controle de convênio - Edição de ítem": a new entry of the account, or
// the current one changed. Created for one use through edita().
//
// User-interface thread.

#include <QDialog>

#include "convenio/ficha.h"

class QComboBox;
class QLineEdit;

namespace balcora::convenio::ui {

class Tfrmedtitem : public QDialog {
    Q_OBJECT
public:
    // `entrada` null: a new entry of customer `codigo`. True when saved.
    static bool edita(FichaFinanceira& ficha, int codigo, const data::Row* entrada, QWidget* parent);

    Tfrmedtitem(FichaFinanceira& ficha, int codigo, const data::Row* entrada, QWidget* parent = nullptr);
    void salva();
    bool salvo() const { return salvo_; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void formata();

    FichaFinanceira& ficha_;
    int codigo_;
    std::optional<qint64> id_;
    QLineEdit *edtdata_, *edtdescricao_, *edtdocumento_, *edtdebito_, *edtdesconto_, *edtcredito_, *edtid_;
    QComboBox* cbtipo_;
    bool salvo_ = false;
};

}  // namespace balcora::convenio::ui
