#pragma once
// "Ordem de Serviço" (heading "Abertura de Ordem de Serviço"): the register
// of a new service order. The customer is found by CPF/CNPJ (Enter) or the
// customer search; the object by its first identifier (the "..." beside
// it, with "Objetos para manutenção" when several match); the contact from
// the customer's contacts. "&Salvar" records the order (os::salvaOS), shows
// its number and closes.
//
// User-interface thread; created for one use.

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <array>
#include <functional>

#include "data/database.h"
#include "data/prompt.h"

namespace balcora::os::ui {

class Tfrmos : public QDialog {
    Q_OBJECT
public:
    struct Ambiente {
        data::Database& banco;
        data::OperatorPrompt& prompt;
        QString pastaTrabalho;
        QDate hoje;
        std::function<int()> buscaCliente;      // 0 for none
        std::function<int()> buscaFuncionario;  // 0 for none
    };
    explicit Tfrmos(Ambiente a, QWidget* parent = nullptr);

    // The order saved; 0 when none was.
    int numero() const { return numero_; }
    void salva();          // "&Salvar"
    void buscaObjeto();    // "..." beside the first identifier
    void buscaContato();   // "..." beside the contact
    void enterDocumento(); // Enter in CPF/CNPJ
    void defineCliente(int codigo);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void mostraLegendasObjeto();
    void mostraLegendasTipoOS();
    void escolheNoCombo(QComboBox* c, int codigo);

    Ambiente a_;
    int numero_ = 0;
    int cliente_ = 0;
    QLineEdit* edtdata_;
    QComboBox *cbsituacao_, *cbtipoos_, *cbtipoobjeto_;
    std::array<QLabel*, 5> lbid_;
    std::array<QLineEdit*, 5> edtid_;
    std::array<QLabel*, 3> lbidcl_;
    std::array<QLineEdit*, 3> edtidcl_;
    QLineEdit *edtcnpj_, *edtcodigo_, *edtnome_, *edtie_, *edtfone_, *edtcep_, *edtendereco_, *edtnumero_,
        *edtcomplemento_, *edtbairro_, *edtcidade_, *edtuf_, *edtemail_;
    QLineEdit *edtnomecontato_, *edtfonecontato_, *edtemailcontato_;
    QLineEdit* edtfuncion_;
    QLabel* lbfuncion_;
    QPlainTextEdit* edtobs_;
};

}  // namespace balcora::os::ui
