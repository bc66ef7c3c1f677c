#pragma once
// The finished-sale screen "Venda finalizada" ("RECEITA REALIZADA"): one
// button per document of the sale, each run by its letter key in either
// case (closing::botoesFimVenda), the payment panel, and "ENTER / ESC - FIM",
// which appears once the automatic documents of activation have run and
// then holds the focus. Enter and ESC close the screen; so does a command
// whose rule says so (closing::FimVenda). Below the title, `lbnfce` shows
// the outcome of the NFC-e in the logic's words; every way out of the
// screen passes FimVenda::podeSair().
//
// Created for one use: exec() it. Thread: user-interface thread only.

#include <QDialog>
#include <map>

#include "closing/fimvenda.h"

class QLabel;
class QPushButton;

namespace balcora::closing {

class Tfrmfimvenda : public QDialog {
    Q_OBJECT
public:
    // The payment panel: the amounts copied from the closing screen; hidden
    // when the screen shows a sale of the history.
    struct Pagamento {
        double total = 0, pagamentos = 0, troco = 0;
        bool visivel = true;
    };
    // REQUIRES: `logica` outlives the screen. Sets its mostraTitulo hook.
    Tfrmfimvenda(FimVenda& logica, Pagamento pagamento, QWidget* parent = nullptr);

    void done(int resultado) override;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* obj, QEvent* e) override;

private:
    void ativa();
    void executa(ComandoFim comando);
    void titulo(const QString& texto, bool processando);
    void mostraNfce();

    FimVenda& logica_;
    QLabel* titulo_;
    QLabel* lbnfce_;
    QPushButton* btfim_;
    std::map<ComandoFim, QPushButton*> botoes_;
    bool mostrado_ = false;
};

}  // namespace balcora::closing
