#pragma once
// "Clientes devedores": every customer with open entries on the account,
// with the net owed and what is left of the credit limit. Enter or a double
// click chooses the customer; Esc leaves with none; F5 or Ctrl+P prints;
// the grid goes to CSV.
// User-interface thread.

#include "convenio/ui/tfrmconvenio.h"
#include "ui/telalista.h"

namespace balcora::convenio::ui {

class Tfrmdev : public balcora::ui::TelaLista {
    Q_OBJECT
public:
    // The customer chosen; 0 for none.
    static int escolhe(data::OperatorPrompt& prompt, FichaFinanceira& ficha, const AcoesConvenio& acoes,
                       QWidget* parent);
    Tfrmdev(data::OperatorPrompt& prompt, FichaFinanceira& ficha, const AcoesConvenio& acoes, QWidget* parent = nullptr);

private:
    void imprime();

    data::OperatorPrompt& prompt_;
    FichaFinanceira& ficha_;
    AcoesConvenio acoes_;
    Devedores devedores_;
};

}  // namespace balcora::convenio::ui
