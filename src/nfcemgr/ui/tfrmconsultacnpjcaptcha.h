#pragma once
// `Tfrmconsultacnpjcaptcha` ("Consulta CNPJ"): the federal revenue's public
// company consult asks a person to prove they are not a robot, so the
// terminal does not read that page itself: it shows the page's address, with
// the CNPJ typed, for the operator to open in a browser and copy what is
// needed into the register. Nothing is filled in from it.
//
// User-interface thread only.

#include <QDialog>

class QLineEdit;

namespace balcora::nfcemgr::ui {

// The federal revenue's company consult page.
inline constexpr char kEnderecoConsultaCnpj[] =
    "https://solucoes.receita.fazenda.gov.br/servicos/cnpjreva/cnpjreva_solicitacao.asp";

class Tfrmconsultacnpjcaptcha : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmconsultacnpjcaptcha(const QString& cnpj = {}, QWidget* parent = nullptr);

    QLineEdit* cnpj() const { return edtcnpj_; }
    QLineEdit* endereco() const { return edtendereco_; }

private:
    QLineEdit *edtcnpj_, *edtendereco_;
};

}  // namespace balcora::nfcemgr::ui
