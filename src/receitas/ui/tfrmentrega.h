#pragma once
// "Programação de Entrega": the date, the time and whether to deliver, for
// every place that schedules a delivery.
//
// Thread: user-interface thread.

#include <QDialog>
#include <optional>

#include "receitas/receitas.h"

class QCalendarWidget;
class QCheckBox;
class QLineEdit;

namespace balcora::receitas::ui {

class Tfrmentrega : public QDialog {
    Q_OBJECT
public:
    Tfrmentrega(const Programacao& inicial, QWidget* parent = nullptr);
    // The values confirmed with "ENTER - Ok"; nothing after "ESC - Voltar".
    static std::optional<Programacao> pergunta(const Programacao& inicial, QWidget* parent);

    bool definiu() const { return definiu_; }
    Programacao valores() const;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void ok();

    QLineEdit* edtdtentrega_;
    QLineEdit* edthoraentrega_;
    QCalendarWidget* calendario_;
    QCheckBox* cbentregar_;
    bool definiu_ = false;
};

}  // namespace balcora::receitas::ui
