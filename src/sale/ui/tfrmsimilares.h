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

#include "data/database.h"
#include "ui/telalista.h"

namespace balcora::sale {

class Tfrmsimilares : public ui::TelaLista {
    Q_OBJECT
  public:
    Tfrmsimilares(data::Database& banco, int codigo, const QString& pastatrabalho,
                  QWidget* parent = nullptr);
};

}  // namespace balcora::sale
