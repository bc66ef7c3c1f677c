#pragma once
// "Relatório de Convênio": the open entries of the customer's period summed
// by agreement identifier. Esc closes; F5 prints; the grid goes to CSV.
// User-interface thread.

#include "convenio/ui/tfrmconvenio.h"
#include "ui/telalista.h"

namespace balcora::convenio::ui {

class Tfrmid : public balcora::ui::TelaLista {
    Q_OBJECT
public:
    Tfrmid(data::Database& banco, data::OperatorPrompt& prompt, FichaFinanceira& ficha, const FiltroFicha& filtro,
           const QString& nome, double liquido, const AcoesConvenio& acoes, QWidget* parent = nullptr);

private:
    void imprime();

    data::Database& banco_;
    data::OperatorPrompt& prompt_;
    FichaFinanceira& ficha_;
    FiltroFicha filtro_;
    QString nome_;
    double liquido_;
    AcoesConvenio acoes_;
    std::vector<LinhaId> linhas_;
};

}  // namespace balcora::convenio::ui
