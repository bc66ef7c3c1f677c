#pragma once
// `Tfrmanular` ("Inutilização de numeração"): the operator's voiding of an
// NFC-e number, or of a range ("até", empty for one number). The reason
// must hold more than 15 characters and a number must be typed, else a beep
// and "Falta dados para realizar a operação !!". "&Inutilizar" hands the
// numbers and the typed reason to `inutiliza` (which asks the authority,
// shows its answer and writes the rows) and the screen closes.
//
// User-interface thread only.

#include <QDialog>
#include <functional>

#include "data/prompt.h"

class QLineEdit;

namespace balcora::nfcemgr::ui {

class Tfrmanular : public QDialog {
    Q_OBJECT
public:
    using Inutiliza = std::function<bool(qint64 inicio, qint64 fim, const QString& justificativa)>;
    // `numero`: the number proposed (0: none).
    Tfrmanular(data::OperatorPrompt& prompt, Inutiliza inutiliza, qint64 numero = 0, QWidget* parent = nullptr);

    QLineEdit* motivo() const { return edtmotivo_; }
    QLineEdit* numero() const { return edtnumeroi_; }
    QLineEdit* ate() const { return edtnumerof_; }
    void inutilizar();  // "&Inutilizar"

protected:
    bool eventFilter(QObject* obj, QEvent* e) override;

private:
    data::OperatorPrompt& prompt_;
    Inutiliza inutiliza_;
    QLineEdit *edtmotivo_, *edtnumeroi_, *edtnumerof_;
};

}  // namespace balcora::nfcemgr::ui
