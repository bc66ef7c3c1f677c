#pragma once
// "Aplicar desconto": the percentage asked for the selection's sale entries.
// User-interface thread.

#include <QDialog>
#include <optional>

#include "data/prompt.h"

class QLineEdit;

namespace balcora::convenio::ui {

class Tfrmdescontos : public QDialog {
    Q_OBJECT
public:
    // The percentage of "ENTER - Ok"; nothing for "ESC".
    static std::optional<double> pergunta(data::OperatorPrompt& prompt, QWidget* parent);
    explicit Tfrmdescontos(QWidget* parent = nullptr);
    QLineEdit* campo() const { return edtdesconto_; }
    double percentual() const;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QLineEdit* edtdesconto_;
};

}  // namespace balcora::convenio::ui
