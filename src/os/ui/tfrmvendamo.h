#pragma once
// "Venda de serviços" (the sale screen's "Vender serviço"): a loose service
// typed by its code (an empty code opens "Pesquisa em Serviços"), its
// description and value, and the employee who does it; "ENTER - OK" adds
// it to the sale in progress as a service line and clears the fields for
// the next one.
//
// User-interface thread; created for one use.

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <functional>

#include "data/database.h"
#include "data/prompt.h"

namespace balcora::os::ui {

class Tfrmvendamo : public QDialog {
    Q_OBJECT
public:
    struct Ambiente {
        data::Database& banco;
        data::Database& dblocal;
        data::OperatorPrompt& prompt;
        int atendente = 0;  // the sale's attendant
        QString nomeAtendente;
        std::function<int()> buscaServico;     // the service search; 0 for none
        std::function<int()> buscaFuncionario; // the employee search; 0 for none
        std::function<void()> adicionado;      // a line was added (the sale's totals)
    };
    explicit Tfrmvendamo(Ambiente a, QWidget* parent = nullptr);

    void ok();  // "ENTER - OK"

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    bool enterServico();
    bool enterFuncionario();
    void naoEncontrado(QLineEdit* campo);

    Ambiente a_;
    QLineEdit *edtservico_, *edtdescricao_, *edtvalor_, *edtfuncionario_;
    QLabel* lbfuncionario_;
};

}  // namespace balcora::os::ui
