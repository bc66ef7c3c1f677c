#pragma once
// The price check ("Consulta de preço"), heading "CONSULTAR PREÇO DE
// PRODUTO"): reference, bar code, description, unit, brand and catalogue
// price of one product. "ENTER - Vender" answers true (the item is sold),
// "ESC - Voltar" false.
//
// Created for one use: exec() it, then read vender().
// Thread: user-interface thread only.

#include <QDialog>

#include "ui/mapateclas.h"

class QLabel;

namespace balcora::data {
class Database;
}

namespace balcora::sale {

class Tfrmconsultapreco : public QDialog {
    Q_OBJECT
  public:
    Tfrmconsultapreco(data::Database& banco, int codigo, QWidget* parent = nullptr);
    bool vender() const { return vender_; }

  protected:
    void keyPressEvent(QKeyEvent* e) override;

  private:
    void fecha(bool vender);

    bool vender_ = false;
    ui::MapaTeclas teclas_;
};

}  // namespace balcora::sale
