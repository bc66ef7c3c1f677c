#pragma once
// The similar products ("Tabela de Similaridade"): the products of the
// similar group of one product, positioned on the last one. Enter or a
// double click chooses the current one (when it still exists), Esc leaves
// with nothing chosen. The grid's layout lives in "gridbuscasimilareswq.cnf"
// of the working folder: loaded when the screen opens, saved when it closes.
//
// Created for one use: exec() it, then read escolhido() (0: nothing).
// Thread: user-interface thread only.
// REQUIRES: the Database outlives the screen.

#include <QDialog>

#include <QTableView>

#include "ui/mapateclas.h"

namespace balcora::data {
class Database;
}

namespace balcora::sale {

}  // namespace balcora::sale
namespace balcora::busca {
class TabelaLinhas;
}  // namespace balcora::busca
namespace balcora::sale {


class Tfrmsimilares : public QDialog {
    Q_OBJECT
  public:
    Tfrmsimilares(data::Database& banco, int codigo, const QString& pastatrabalho,
                  QWidget* parent = nullptr);
    int escolhido() const { return escolhido_; }

    void done(int r) override;

  protected:
    bool eventFilter(QObject* obj, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

  private:
    void escolhe();
    void sai();

    data::Database& banco_;
    QString layout_;
    busca::TabelaLinhas* modelo_;
    QTableView* grade_;
    ui::MapaTeclas teclas_;
    int escolhido_ = 0;
};

}  // namespace balcora::sale
