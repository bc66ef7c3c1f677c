#pragma once
// The sale-data dialog "Dados adicionais para finalização da venda": binds
// its fields and keys to closing::DadosVenda. Keys in every field: F2 the
// customer code, F3 the delivery address, F5 the first identification
// field, F6 the seller, F7 the customer's address as the delivery address,
// F8 the customer name, F9 the service, F10 the postal-code search; Enter
// and Down the next field, Up the previous one; ESC leaves without writing.
// Enter in the customer, seller and service codes runs their lookups;
// Enter on "ENTER - OK" (or in the last field) writes the sale.
//
// Created for one use: exec() it; Accepted when OK wrote a customer.
// Thread: user-interface thread only.

#include <QDialog>
#include <QLineEdit>
#include <map>
#include <vector>

#include "closing/dadosvenda.h"
#include "ui/mapateclas.h"

class QLabel;
class QPushButton;

namespace balcora::closing {

class Tfrmdadosvenda : public QDialog {
    Q_OBJECT
public:
    // REQUIRES: `logica` outlives the dialog.
    explicit Tfrmdadosvenda(DadosVenda& logica, QWidget* parent = nullptr);

    // Opens the dialog on `venda` with the employee and service lists of
    // this folder (plus the searches in `pesquisas` that are set); true
    // when OK closed it.
    static bool abre(sale::VendaAtual& venda, Consumidor consumidor,
                     PesquisasDadosVenda pesquisas = {}, QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* obj, QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    QLineEdit* campo(const char* nome, QString* texto);
    void le();
    void mostra();
    void foca(FocoDados foco, QObject* origem);
    void anda(QObject* origem, int passo);
    void enter(QObject* origem);
    void ok();

    DadosVenda& logica_;
    bool ativou_ = false;
    // Each field and the text of CamposDadosVenda behind it, in the order
    // Enter and the arrows walk them.
    std::vector<std::pair<QLineEdit*, QString*>> campos_;
    std::map<FocoDados, QWidget*> destinos_;
    QLabel* legendasId_[4] = {};
    QPushButton* btok_ = nullptr;
    balcora::ui::MapaTeclas teclas_;
};

}  // namespace balcora::closing
