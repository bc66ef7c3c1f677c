#pragma once
// The label screen "Configuração da etiquetadora", opened by the product
// search (F3) on its current product: the product's data, the quantity
// "F3 - Qtde." (digits only), the model list and the label printer with
// its "..." choice, and the buttons "&Imprimir etiqueta(s)", "&Imprimir 1
// etiqueta p/produto todo cadastro", "Imprimir etiquetas gráficas" and
// "ESC - Cancelar". The rules are Etiquetadora's; this screen only copies
// its fields in and out.
//
// In the quantity field Enter prints, Esc cancels, Up and Down move to the
// previous and next control.
//
// Created for one use. User-interface thread.

#include <QDialog>
#include <functional>

#include "etiquetas/etiquetadora.h"

class QComboBox;
class QLineEdit;

namespace balcora::etiquetas::ui {

// What the screen opens besides itself; an empty member uses the real one.
struct TelasEtiquetadora {
    // The printer choice with `atual` preselected; empty: none chosen.
    std::function<QString(const QString& atual)> escolheImpressora;
    // The graphical labels' preview.
    std::function<void(const std::vector<EtiquetaGrafica>&)> mostraGraficas;
};

class Tfrmetiquetadora : public QDialog {
    Q_OBJECT
  public:
    Tfrmetiquetadora(Etiquetadora& logica, data::OperatorPrompt& prompt, TelasEtiquetadora telas = {},
                     QWidget* parent = nullptr);

  protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

  private:
    void btimprimirClick();
    void bttodosClick();
    void btgraficasClick();
    void btimpressoraClick();

    Etiquetadora& logica_;
    data::OperatorPrompt& prompt_;
    TelasEtiquetadora telas_;
    QLineEdit* edtqtde_;
    QComboBox* cbetq_etiqueta_;
    QLineEdit* edtetq_impressora_nome_;
};

}  // namespace balcora::etiquetas::ui
