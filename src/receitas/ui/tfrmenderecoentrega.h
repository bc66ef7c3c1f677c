#pragma once
// "Endereço de entrega": the delivery address of a recorded sale, saved
// with "Salvar".
//
// Thread: user-interface thread.

#include <QDialog>

#include "receitas/receitas.h"

class QLineEdit;

namespace balcora::receitas::ui {

// The four fields of a delivery address, for the dialog and the search's tab.
class CamposEndereco : public QWidget {
    Q_OBJECT
public:
    explicit CamposEndereco(QWidget* parent = nullptr);
    void mostra(const EnderecoEntrega& e);
    EnderecoEntrega valores() const;

private:
    QLineEdit *endereco_, *bairro_, *cidade_, *obs_;
};

class Tfrmenderecoentrega : public QDialog {
    Q_OBJECT
public:
    // REQUIRES: `logica` outlives the dialog.
    Tfrmenderecoentrega(Receitas& logica, int numero, QWidget* parent = nullptr);

private:
    Receitas& logica_;
    int numero_;
    CamposEndereco* campos_;
};

}  // namespace balcora::receitas::ui
