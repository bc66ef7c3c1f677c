#pragma once
// The print-type choice: "1 - Mini impressora 80mm" (0), "3 - Impressora do
// windows" (2) or "ESC - Voltar" (99). The keys "a", "c" and ESC act like
// the buttons.
//
// Created for one use; user-interface thread.

#include <QDialog>

namespace balcora::printing::ui {

class Tfrmtipoimpresso : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMiniImpressora = 0;
    static constexpr int kImpressoraDoSistema = 2;
    static constexpr int kVoltar = 99;

    explicit Tfrmtipoimpresso(QWidget* parent = nullptr);
    int tipo_de_impresso() const { return tipo_de_impresso_; }

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void escolhe(int tipo);
    int tipo_de_impresso_ = kVoltar;
};

}  // namespace balcora::printing::ui
