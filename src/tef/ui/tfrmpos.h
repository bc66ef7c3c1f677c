#pragma once
// The typed-card dialog ("Digitação dos dados da transação por cartão"):
// the operator types the data of a card payment made on a stand-alone card
// machine - the integrator's CNPJ, the brand, the authorisation number and
// whether it went through TEF (F2) or POS (F3). The checks are validaPos's;
// this class binds the fields and keys.
//
// Keys: Enter moves CNPJ → brand → authorisation → OK; Esc cancels from
// anywhere; F2 chooses TEF and F3 POS from any field. The brand list opens
// when it gets the focus and ignores typed letters; CNPJ and authorisation
// take digits only. The field being typed in is white, the others grey.
//
// Created for one use; user-interface thread. REQUIRES: `prompt` outlives
// the dialog.

#include <QDate>
#include <QDialog>
#include <optional>

#include "data/database.h"
#include "data/prompt.h"
#include "tef/pos.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace balcora::tef::ui {

class Tfrmpos : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmpos(data::OperatorPrompt& prompt, QWidget* parent = nullptr);

    // The form, the amount and the opening values (DadosPos::daForma).
    void carrega(const QString& forma, double valor, const DadosPos& inicial);

    bool definido() const { return definido_; }
    DadosPos dados() const;  // what is typed now

protected:
    bool eventFilter(QObject* obj, QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void ok();
    void cancela();
    void realca(QWidget* campo, bool ativo);
    void abreLista();

    data::OperatorPrompt& prompt_;
    bool definido_ = false;

    QLineEdit* edtforma_ = nullptr;
    QLineEdit* edtpgto_ = nullptr;
    QLineEdit* edtcnpj_ = nullptr;
    QComboBox* cbcartao_ = nullptr;
    QLineEdit* edtautorizacao_ = nullptr;
    QRadioButton* rbtef_ = nullptr;
    QRadioButton* rbpos_ = nullptr;
    QPushButton* btok_ = nullptr;
    QPushButton* btcancela_ = nullptr;
};

// Opens the dialog for form `forma` and amount `valor` with the form's
// opening values, and when the operator confirms appends the payment line
// to `venda1` (lancaPos) and returns what was typed; nullopt when cancelled.
std::optional<DadosPos> digitapos(data::Database& banco, data::Database& dblocal,
                                  data::OperatorPrompt& prompt, const QString& forma, double valor,
                                  QWidget* parent, const QDate& hoje);

}  // namespace balcora::tef::ui
