#pragma once
// The closing screen "Fechamento de venda" (`Tfrmfimg`): the amounts of the
// sale, the payment lines ("Parcelamento"), the quick-plan buttons, the
// instalment panel, the customer, seller and identifier fields, and the
// commands F2, F3, F5, F8, F11, F12, "Tele Entrega" and ESC. What each key
// does is decided by Fechamento; the screen shows its state and moves the
// focus where it says.
//
// Created for one closing: set up, exec(), released. The closing's logic
// outlives it. User-interface thread.

#include <QDialog>
#include <functional>
#include <vector>

#include "closing/fechamento.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QWidget;

namespace balcora::closing::ui {

class Tfrmfimg : public QDialog {
    Q_OBJECT
public:
    Tfrmfimg(Fechamento& fechamento, EntradaFechamento entrada, QWidget* parent = nullptr);

    QLineEdit* campo(const char* nome) const;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void showEvent(QShowEvent* evento) override;
    void resizeEvent(QResizeEvent* evento) override;
    void reject() override;  // ESC and closing the window

private:
    QLineEdit* valor(const char* nome, const char* legenda, int linha, int coluna, bool visivel = true);
    QPushButton* comando(const char* texto, const char* nome);
    void ativa();
    void mostra();
    void vai(Passo passo);
    bool teclaFuncao(QObject* objeto, int tecla);
    bool teclaCampo(QLineEdit* campo, QKeyEvent* e);
    void finaliza();
    void pre();
    // Every key and button runs through the screen kit's guard (ui/protege.h).
    void protege(const std::function<void()>& acao);

    Fechamento& f_;
    EntradaFechamento entrada_;
    QLabel* titulo_;
    QWidget* pnparcelamento_;
    std::vector<QPushButton*> btformas_;
    QWidget* painel_;
    QTableWidget* dbgridpgto_;
    QCheckBox* cbvale_;
    QPushButton *btok_, *btpre_;
    QLineEdit *edtcodigocliente_, *edtnomecliente_, *edtvendedor_, *edtnomevendedor_, *edtid_,
        *edtchave_, *edtpgto_, *edtvltotal_, *edtformapgto_;
    QLineEdit *edtjuros_, *edtparcelamento_, *edtqtde_, *edtinicio_, *edtprazo_;
    bool saindo_ = false;
};

}  // namespace balcora::closing::ui
