#pragma once
// "Controle de entrega de pedidos": the delivery orders of "Tele Entrega"
// sales, marked by hand or by scanning their ticket, dispatched with a
// deliverer and concluded.
//
// Thread: user-interface thread.

#include <functional>

#include "receitas/entregas.h"
#include "ui/telalista.h"

class QLabel;
class QLineEdit;

namespace balcora::receitas::ui {

class Tfrmentregaped : public balcora::ui::TelaLista {
    Q_OBJECT
public:
    // `documentos`: the finished-sale screen on a sale; `pasta`: the
    // working folder (grid layout).
    // REQUIRES: `logica` outlives the screen.
    Tfrmentregaped(Entregas& logica, data::OperatorPrompt& prompt, std::function<void(int numero)> documentos,
                   const QString& pasta, QWidget* parent = nullptr);

    QLineEdit* campoTicket() const { return edtticket_; }

private:
    void le(int numero);
    bool digita(const QKeyEvent& e);
    void enter();

    Entregas& logica_;
    data::OperatorPrompt& prompt_;
    std::function<void(int)> documentos_;
    QLineEdit* edtticket_;
};

}  // namespace balcora::receitas::ui
