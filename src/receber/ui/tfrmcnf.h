#pragma once
// "Recebimento não fiscal" (`Tfrmcnf`): a customer's receivable titles with
// their corrected values today, the filter above the grid, the totals and
// the title's history below it, and the commands of the receivables screen
// (ContasReceber does the work). Created for one use: exec() it.
//
// User-interface thread.

#include <QStyledItemDelegate>
#include <functional>

#include "receber/recebimentos.h"
#include "ui/telalista.h"

class QComboBox;
class QLabel;
class QLineEdit;

namespace balcora::sale {
class VendaAtual;
}

namespace balcora::receber::ui {

class Tfrmcnf : public balcora::ui::TelaLista {
    Q_OBJECT
public:
    // `cliente`/`nome`: the customer the screen opens with (0: none).
    // `buscaCliente`/`buscaFuncionario`: the searches, giving a code (0: none).
    Tfrmcnf(ContasReceber& logica, data::Database& banco, data::OperatorPrompt& prompt, sale::VendaAtual& venda,
            int cliente, const QString& nome, std::function<int()> buscaCliente,
            std::function<int()> buscaFuncionario, QWidget* parent = nullptr);

    // Applies the filter (CTRL+C), on the title `nro` when it is shown.
    void aplica(int nro = 0);
    QLineEdit* campoCliente() const { return edtcliente_; }
    QLabel* total(int i) const { return totais_.value(i); }

protected:
    void showEvent(QShowEvent* e) override;

private:
    FiltroCr filtro();
    void mostraHistorico();
    void enterCliente();
    void enterResponsavel();
    void digitaProcura(const QString& texto);

    ContasReceber& logica_;
    data::Database& banco_;
    data::OperatorPrompt& prompt_;
    sale::VendaAtual& venda_;
    std::function<int()> buscaCliente_, buscaFuncionario_;
    bool entrou_ = false;
    std::optional<std::pair<QString, QVariant>> adicional_;
    QLineEdit *edtinicio_, *edtfim_, *edtcliente_, *edtnome_, *edtdocumento_, *edtresponsavel_, *edtprocura_;
    QComboBox *cbdata_, *cbtipo_, *cbmarcacao_, *cbsituacao_, *cbordem_;
    QList<QLabel*> totais_;
    QTableView* historico_ = nullptr;
    busca::TabelaLinhas* modeloHistorico_ = nullptr;
};

}  // namespace balcora::receber::ui
