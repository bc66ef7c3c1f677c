#pragma once
// The discount dialog "Descontos": the sale's general discount as a
// percentage, a value or the net wanted (closing/descontos.h works each
// field out from the one just left). Enter and Down go to the next field,
// Up to the previous one; Enter in "Líquido R$" or "ENTER - Ok" confirms;
// ESC leaves without a change.
//
// Created for one use: exec() it, then read resultado() — the fields as
// confirmed (the net chosen is `liquido`), nullopt after ESC.
// Thread: user-interface thread only.

#include <QDialog>
#include <optional>

#include "closing/descontos.h"
#include "ui/mapateclas.h"

class QLineEdit;

namespace balcora::closing {

class Tfrmdetalhes : public QDialog {
    Q_OBJECT
public:
    // The closing screen's gross, discount % and discount value.
    Tfrmdetalhes(double bruto, double percentual, double valor, QWidget* parent = nullptr);

    const std::optional<CamposDesconto>& resultado() const { return resultado_; }

    // Opens the dialog; the confirmed fields, nullopt after ESC.
    static std::optional<CamposDesconto> pergunta(double bruto, double percentual, double valor,
                                                  QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* obj, QEvent* e) override;

private:
    QLineEdit* campo(const char* nome);
    void sai(QObject* campo);  // the field's rule, on leaving it
    void mostra();
    void confirma();

    CamposDesconto c_;
    std::optional<CamposDesconto> resultado_;
    QLineEdit* edtbruto_;
    QLineEdit* edtdesconto_;
    QLineEdit* edtvldesconto_;
    QLineEdit* edtliquido_;
    balcora::ui::MapaTeclas teclas_;
};

}  // namespace balcora::closing
