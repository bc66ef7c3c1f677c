#pragma once
// "Produtos vendidos" (`Tfrmvendas`): the recorded sale lines of a product
// for the customer of the sale, to choose the one the goods come back from.
// "F2 - Nro.Cupom" and "F3 - NFCe Nro." narrow the list (Enter: "Filtrar");
// the cursor starts on the latest line; Enter takes a line with a balance
// ("Produto já devolvido !" otherwise), Esc leaves with nothing.
//
// Thread: user-interface thread.

#include <optional>

#include "devolucao/vendidos.h"
#include "ui/telalista.h"

class QLineEdit;

namespace balcora::devolucao::ui {

class Tfrmvendas : public balcora::ui::TelaLista {
    Q_OBJECT
  public:
    Tfrmvendas(data::Database& banco, data::OperatorPrompt& prompt, const FiltroVendidos& filtro,
               const QString& pasta, QWidget* parent = nullptr);

    // Shows the screen; the chosen line, or nothing.
    static std::optional<data::Row> escolhe(data::Database& banco, data::OperatorPrompt& prompt,
                                            const FiltroVendidos& filtro, const QString& pasta,
                                            QWidget* parent = nullptr);

  protected:
    bool eventFilter(QObject* obj, QEvent* e) override;

  private:
    void filtra();
    void naUltima();

    data::Database& banco_;
    FiltroVendidos filtro_;
    QLineEdit* edtcupom_ = nullptr;
    QLineEdit* edtnfce_ = nullptr;
};

}  // namespace balcora::devolucao::ui
