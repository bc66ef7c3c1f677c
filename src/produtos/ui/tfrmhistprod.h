#pragma once
// "Histórico de Produtos": the sales, purchases, returns, losses and counts
// of one product (HistoricoProduto), listed with a filter by kind of
// operation, and its turnover figures.
//
// The history is built once, by abre(), when the screen opens; "&Recalcular"
// (or Enter in the start date) builds it again for the chosen scope and
// start date. Nothing is rebuilt when the screen becomes active again
// (after an alert or another dialog closes). The build runs to its end
// before any other key is taken, so it never runs twice at once.
//
// Keys in the list: F2, F3, F5, F6, F7, F8 choose the operation filter
// ("F2 - Vendas" … "F8 - Tudo"); F10 moves to the start date; Enter
// ("ENTER - Abrir movimento") does nothing; Esc leaves. In the start date:
// Enter recalculates, Esc goes back to the list; an invalid date becomes
// today − 180 days when the field is left.
//
// The list's layout lives in "gridhistprodcad.cnf" of the working folder.
//
// Created for one use: abre(), exec(). User-interface thread.
// REQUIRES: the databases and the prompt outlive the screen.

#include <QDate>
#include <map>

#include "produtos/historico.h"
#include "ui/telalista.h"

class QLabel;
class QLineEdit;
class QRadioButton;

namespace balcora::produtos {

class Tfrmhistprod : public ui::TelaLista {
    Q_OBJECT
  public:
    Tfrmhistprod(data::Database& banco, data::Database& dblocal, data::OperatorPrompt& prompt,
                 QString pastatrabalho, QDate hoje, QWidget* parent = nullptr);

    // Shows product `codigo` and builds its history from today − 180 days.
    void abre(int codigo);
    // "&Recalcular" with the scope and start date on the screen.
    void recalcula();
    // The "Operação" filter: 0 all ("F8 - Tudo"), 1 to 5 a kind.
    void filtra(int tipo);

    const FigurasHistorico& figuras() const { return figuras_; }
    int builds() const { return builds_; }

  protected:
    bool eventFilter(QObject* obj, QEvent* e) override;

  private:
    void mostra();
    void confereInicio();
    Escopo escopo() const;

    HistoricoProduto logica_;
    data::Database& banco_;
    QDate hoje_;
    int codigo_ = 0;
    int filtro_ = 0;
    int builds_ = 0;
    FigurasHistorico figuras_;

    QLineEdit* edtinicio_;
    QLabel* lbproduto_;
    QList<QRadioButton*> escopos_;
    QList<QRadioButton*> operacoes_;
    std::map<QString, QLabel*> figurasLb_;
};

}  // namespace balcora::produtos
