#pragma once
// "Impressão de recibo": the receipt of an agreement payment, on the page
// printer ("1 - Gráfico padrão"), the receipt printer ("2 - Mini Impressora
// 80 mm") or as a PDF file ("4 - Salvar PDF"). The keys 1, 2, 4 press those
// buttons; Esc closes. "5 - Enviar email" stays off: there is no e-mail
// screen in the terminal.
// User-interface thread.

#include <QDateTime>
#include <QDialog>
#include <functional>

#include "convenio/recibo.h"
#include "printing/impressao.h"

namespace balcora::convenio::ui {

struct AmbienteRecibo {
    data::Database* banco = nullptr;
    data::OperatorPrompt* prompt = nullptr;
    printing::Impressao* impressao = nullptr;
    bool previa = false;
    QString pasta;  // the working folder (logo.bmp)
    std::function<QDateTime()> agora;
};

class Tfrmreciboconvenio : public QDialog {
    Q_OBJECT
public:
    // The receipt of the payment of movement `movimento`; nothing is shown
    // when it has no agreement credits or its customer is gone.
    static void mostra(const AmbienteRecibo& a, double movimento, int tipo_documento, QWidget* parent);

    Tfrmreciboconvenio(AmbienteRecibo a, ReciboConvenio r, QWidget* parent = nullptr);
    void pressiona(QChar tecla);

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void grafico();
    void mini();
    void pdf();

    AmbienteRecibo a_;
    ReciboConvenio r_;
};

}  // namespace balcora::convenio::ui
