#pragma once
// "Suprimento" ("Operação com valores"): the amount, the payment form, a
// description and a document, and one button per operation: supply
// ("&Suprimento"), withdrawal ("S&angria") and expense ("&Despesa"). Each
// recorded operation closes the screen; the rules are OperacoesCaixa's.
//
// Created for one use: exec() it. User-interface thread.

#include <QDateTime>
#include <QDialog>
#include <functional>

#include "cash/suprimento.h"

class QLineEdit;
class QPushButton;

namespace balcora::cash::ui {

class Tfrmsuprimento : public QDialog {
    Q_OBJECT
public:
    using Relogio = std::function<QDateTime()>;
    // `buscaForma`: the payment-form search; the chosen description, empty
    // for none. REQUIRES: `logica` outlives the screen.
    Tfrmsuprimento(OperacoesCaixa& logica, data::OperatorPrompt& prompt, Relogio relogio,
                   std::function<QString()> buscaForma, QWidget* parent = nullptr);

    QLineEdit* valor() const { return edtvalor_; }
    QLineEdit* forma() const { return edtforma_; }
    QLineEdit* descricao() const { return edtdescricao_; }
    QLineEdit* documento() const { return edtdocumento_; }

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void ativa();
    void executa(bool (OperacoesCaixa::*operacao)(const Lancamento&, const QDateTime&));
    void formataValor();
    void move(QLineEdit* de, int direcao);
    Lancamento lancamento() const;

    OperacoesCaixa& logica_;
    data::OperatorPrompt& prompt_;
    Relogio relogio_;
    std::function<QString()> buscaForma_;
    QLineEdit *edtvalor_, *edtforma_, *edtdescricao_, *edtdocumento_;
    QLineEdit *edtoperador_, *edtnomeoperador_, *edtautorizou_, *edtnomeautorizou_;
    bool ativado_ = false;
};

}  // namespace balcora::cash::ui
