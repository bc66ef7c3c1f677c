#pragma once
// "Receita realizada": one recorded sale, opened from the finished-sale
// screen or the receivables, with the seller change and the customer edit.
//
// Thread: user-interface thread.

#include <QDialog>
#include <functional>

#include "receitas/receitas.h"

class QLabel;

namespace balcora::receitas::ui {

class Tfrmreceita : public QDialog {
    Q_OBJECT
public:
    // `editaCliente` opens the customer register on a code.
    // REQUIRES: `logica` outlives the screen.
    Tfrmreceita(Receitas& logica, int numero, std::function<void(int codigo)> editaCliente,
                QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void mostra();
    void editaCliente();
    void trocaVendedor();

    Receitas& logica_;
    int numero_;
    std::function<void(int)> editaCliente_;
    std::map<QString, QLabel*> valores_;
};

}  // namespace balcora::receitas::ui
