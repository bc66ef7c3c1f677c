#include "closing/ui/telasfechamentoqt.h"

#include <QDateEdit>
#include <QDialog>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "closing/ui/tfrmbuscaforma.h"
#include "closing/ui/tfrmentrada.h"
#include "closing/ui/tfrmpgtovale.h"
#include "closing/ui/tfrmtaxa.h"

namespace balcora::closing::ui {

namespace {

// The date dialog: Enter confirms, ESC gives nothing.
class Tfrmdata : public QDialog {
public:
    Tfrmdata(const QString& titulo, const QDate& proposta, QWidget* pai) : QDialog(pai) {
        setObjectName("frmdata");
        setWindowTitle(titulo);
        edit_ = new QDateEdit(proposta.isValid() ? proposta : QDate::currentDate(), this);
        edit_->setObjectName("edtdata");
        edit_->setDisplayFormat("dd/MM/yyyy");
        edit_->setCalendarPopup(true);
        (new QVBoxLayout(this))->addWidget(edit_);
        edit_->setFocus();
    }
    QDate data() const { return edit_->date(); }

protected:
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) accept();
        else QDialog::keyPressEvent(e);
    }

private:
    QDateEdit* edit_;
};

}  // namespace

TelasFechamentoQt::TelasFechamentoQt(data::Database& banco, data::Database& dblocal,
                                     data::OperatorPrompt& prompt, const platform::Relogio& relogio,
                                     QWidget* pai)
    : banco_(banco), dblocal_(dblocal), prompt_(prompt), relogio_(relogio), pai_(pai) {}

std::optional<QString> TelasFechamentoQt::buscaForma() {
    Tfrmbuscaforma d(Forma::todas(banco_), prompt_, pai_);
    d.exec();
    if (!d.escolhida()) return std::nullopt;
    return d.escolhida()->descricao;
}

std::optional<int> TelasFechamentoQt::buscaPlano() {
    Tfrmbuscapgto d(Plano::todos(banco_), pai_);
    d.exec();
    if (!d.escolhido()) return std::nullopt;
    return d.escolhido()->codigo;
}

double TelasFechamentoQt::taxa(double valor, double taxa) {
    Tfrmtaxa d(valor, taxa, prompt_, pai_);
    d.exec();
    return d.taxa();
}

std::optional<ValeCompras> TelasFechamentoQt::pagamentoVale(const QString& forma) {
    Tfrmpgtovale d(forma, banco_, prompt_, pai_);
    d.exec();
    return d.vale();
}

std::optional<std::vector<Parcela>> TelasFechamentoQt::entrada(const Plano& plano, double valor) {
    const double juro = banco_.scalar("SELECT juro FROM sistema").toDouble();
    Tfrmentrada d(plano, valor, relogio_.hoje(), juro, banco_, dblocal_,
                  [this](const QString& t, const QDate& p) { return data(t, p); }, pai_);
    d.exec();
    return d.parcelas();
}

std::optional<QDate> TelasFechamentoQt::data(const QString& titulo, const QDate& proposta) {
    Tfrmdata d(titulo, proposta, pai_);
    if (d.exec() != QDialog::Accepted) return std::nullopt;
    return d.data();
}

std::optional<int> TelasFechamentoQt::buscaCliente() {
    return pesquisaCliente ? pesquisaCliente() : std::nullopt;
}

std::optional<int> TelasFechamentoQt::buscaFuncionario() {
    return pesquisaFuncionario ? pesquisaFuncionario() : std::nullopt;
}

}  // namespace balcora::closing::ui
