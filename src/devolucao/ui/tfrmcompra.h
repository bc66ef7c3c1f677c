#pragma once
// "Compras Lançadas" (`Tfrmcompra`): the purchases of a period, their
// items, the marks of the items to return to the supplier and "OK", which
// copies the marked items into the sale (devolucao::ComprasLancadas).
//
// Created for one use: exec() it. User-interface thread.

#include <QDialog>
#include <functional>
#include <optional>

#include "devolucao/compras.h"
#include "data/prompt.h"

class QCheckBox;
class QLineEdit;
class QTableView;

namespace balcora::busca {
class TabelaLinhas;
}

namespace balcora::devolucao::ui {

class Tfrmcompra : public QDialog {
    Q_OBJECT
  public:
    // `buscaFornecedor`: the customer search (suppliers live in the
    // customer register); `hoje`: the day the period ends; `pasta`: the
    // working folder (grid layouts).
    Tfrmcompra(ComprasLancadas& logica, data::Database& banco, data::OperatorPrompt& prompt,
               std::function<std::optional<int>()> buscaFornecedor, const QDate& hoje, const QString& pasta,
               QWidget* parent = nullptr);

    QTableView* compras() const { return dbcompras_; }
    QTableView* itens() const { return dbprodcompras_; }
    QCheckBox* estorna() const { return cbdevolvefinanceiro_; }
    // The purchase and the item under the cursors (0: none).
    int compraAtual() const;
    qint64 itemAtual() const;

    void buscar();
    void alterna();
    void marcaTodos();
    void ok();

  protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void done(int r) override;

  private:
    void mostraItens();
    void acao(const std::function<void()>& f);

    ComprasLancadas& logica_;
    data::Database& banco_;
    data::OperatorPrompt& prompt_;
    std::function<std::optional<int>()> buscaFornecedor_;
    QString pasta_;
    QLineEdit *edtdti_, *edtdtf_, *edtbuscanro_, *edtnrofornecedor_;
    busca::TabelaLinhas *modeloCompras_, *modeloItens_;
    QTableView *dbcompras_, *dbprodcompras_;
    QCheckBox* cbdevolvefinanceiro_;
};

}  // namespace balcora::devolucao::ui
