#pragma once
// The wait for the TEF client: shown (application-modal, so the closing
// screen takes no keys meanwhile) while the exchange looks for the answer,
// with the amount and the seconds gone by. "ESC - Desistir" (or Esc, or
// closing the window) asks first - the card may already have been charged -
// and, when the operator confirms, ends the wait at the next look.
//
// Lives for one or more exchanges; user-interface thread. REQUIRES:
// `prompt` outlives the dialog.

#include <QDialog>

#include "data/prompt.h"
#include "tef/clientetef.h"

class QLabel;
class QPushButton;

namespace balcora::tef::ui {

class Tfrmesperatef : public QDialog, public EsperaTef {
    Q_OBJECT
public:
    explicit Tfrmesperatef(data::OperatorPrompt& prompt, QWidget* parent = nullptr);

    void comeca(double valor) override;
    bool continua(qint64 decorridoMs) override;
    void termina() override;

    bool desistiu() const { return desistiu_; }
    // The give-up question, as the button asks it.
    void pedeDesistencia();

public slots:
    void reject() override;  // Esc and the window's close: the give-up question

private:
    data::OperatorPrompt& prompt_;
    bool desistiu_ = false;
    bool perguntando_ = false;
    QLabel* lbvalor_ = nullptr;
    QLabel* lbtempo_ = nullptr;
    QPushButton* btdesistir_ = nullptr;
};

}  // namespace balcora::tef::ui
