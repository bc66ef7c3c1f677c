#pragma once
// "Cadastramento de Cheques" (title "Controle de convênio - Abatimento com
// cheque de terceiros"): cheques of another issuer taken on the customer's
// account, several in a row. Enter or Down moves on, Up back, F2 ticks the
// one-day delay, F5 opens the payment forms, Esc closes.
// User-interface thread.

#include <QDialog>
#include <functional>

#include "convenio/cheque.h"

class QCheckBox;
class QLineEdit;
class QTableView;

namespace balcora::busca {
class TabelaLinhas;
}

namespace balcora::convenio::ui {

class Tfrmcadcheque : public QDialog {
    Q_OBJECT
public:
    // `buscaForma`: the payment forms' search, the form chosen (empty:
    // none); `pasta`: the working folder (the grid's layout file).
    Tfrmcadcheque(CadastroCheque& cadastro, data::OperatorPrompt& prompt, const platform::Relogio& relogio,
                  std::function<QString()> buscaForma, QString pasta, QWidget* parent = nullptr);

    QLineEdit* campo(const QString& nome) const;
    void salva();
    // The movement of the last cheque saved; 0 when none.
    double ultimo() const { return ultimo_; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void done(int r) override;

private:
    void formata();
    void emitente();
    void forma();
    void limpa();

    CadastroCheque& cadastro_;
    data::OperatorPrompt& prompt_;
    const platform::Relogio& relogio_;
    std::function<QString()> buscaForma_;
    QString pasta_;
    QLineEdit *edtforma_, *edtcnpj_, *edtie_, *edtnome_, *edtendereco_, *edtbairro_, *edtcidade_, *edtfone_,
        *edtdata_, *edtdescricao_, *edtdocumento_, *edtvalor_, *edtvencimento_, *edtcodigobanco_, *edtbanco_;
    QCheckBox* cbdata_;
    busca::TabelaLinhas* modelo_;
    QTableView* grade_;
    QWidget* btsalvar_;
    double ultimo_ = 0;
};

}  // namespace balcora::convenio::ui
