#pragma once
// The returns screen (`Tfrmdevolucao`, "Devolução"): the fields of
// devolucao::Devolucao and its buttons; the rules are the logic's.
//
// Created for one use: exec() it. User-interface thread.

#include <QDialog>
#include <functional>

#include "data/prompt.h"
#include "devolucao/devolucao.h"

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace balcora::devolucao::ui {

class Tfrmdevolucao : public QDialog {
    Q_OBJECT
  public:
    // REQUIRES: `logica` outlives the screen.
    Tfrmdevolucao(Devolucao& logica, data::OperatorPrompt& prompt, QWidget* parent = nullptr);

    QLineEdit* cliente() const { return edtcodigocliente_; }
    QLineEdit* vendedor() const { return edtvendedor_; }
    QRadioButton* opcao(Financeiro f) const { return opcoes_[int(f)]; }
    QPushButton* finalizar() const { return btfinalizar_; }

  protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

  private:
    void mostra();
    void le();
    void acao(const std::function<void()>& f);

    Devolucao& logica_;
    data::OperatorPrompt& prompt_;
    QLineEdit *edtpgto_, *edtcodigocliente_, *edtnomecliente_, *edtvendedor_, *edtnomevendedor_;
    QRadioButton* opcoes_[4];
    QPushButton *btform_, *btfinalizar_;
    bool ativado_ = false;
};

}  // namespace balcora::devolucao::ui
