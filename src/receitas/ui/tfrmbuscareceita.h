#pragma once
// "Pesquisa em receitas": the recorded sales of a period (of the open shift
// unless the terminal processes every sale), everything about the current
// one on tabs, and the corrections: cancel ("DEL - Estornar"), change the
// seller, reprint the documents, edit the customer, schedule an item's
// delivery and the delivery address.
//
// Thread: user-interface thread.

#include <QDate>
#include <functional>
#include <optional>

#include "receitas/receitas.h"
#include "receitas/ui/tfrmenderecoentrega.h"
#include "ui/telalista.h"

class QLabel;
class QLineEdit;
class QTabWidget;

namespace balcora::busca {
class TabelaLinhas;
}

namespace balcora::receitas::ui {

// What the search opens in other subsystems and the terminal's settings.
struct AcoesBuscaReceita {
    bool geral = false;  // path.WQ_Processar_Receitas_Geral
    int turno = 0;       // the open shift
    QString pasta;       // the working folder (grid layouts)
    std::function<QDate()> hoje;
    std::function<void(int numero)> documentos;      // the finished-sale screen on a sale
    std::function<void(int codigo)> editaCliente;    // the customer register
    std::function<std::optional<int>()> escolheCliente;
};

class Tfrmbuscareceita : public balcora::ui::TelaLista {
    Q_OBJECT
public:
    // `numero_da_receita_para_abrir`: the sale to stand on (0: none).
    // REQUIRES: `logica` outlives the screen; its escolheFuncionario and
    // programa hooks are set.
    Tfrmbuscareceita(Receitas& logica, AcoesBuscaReceita acoes, int numero_da_receita_para_abrir,
                     QWidget* parent = nullptr);

    // "&Aplicar": the sales read again with the fields' filter.
    void aplica();

protected:
    bool eventFilter(QObject* obj, QEvent* e) override;

private:
    void mostraDetalhes();
    void posicionaVenda(int numero);
    void buscaNumero();
    void buscaNfce();
    void estorna();
    void trocaVendedor();
    void documentos();
    void editaCliente();
    void programaEntrega();
    void cancelaEntrega();
    void salvaEndereco();
    bool cancelada(int numero);
    void enterEm(QObject* campo);
    void saiData(QLineEdit* campo);

    Receitas& logica_;
    AcoesBuscaReceita acoes_;
    QLabel* titulo_;
    QLineEdit *edtdti_, *edtdtf_, *edtcodigo_, *edtatendente_, *edtvendedor_, *edtfilial_;
    QLineEdit* edtid_[4];
    QLineEdit *edtnumero_, *edtbuscanfce_;
    QLabel *lbcliente_, *lbatendente_, *lbvendedor_;
    QTabWidget* abas_;
    QLabel* dados_;
    busca::TabelaLinhas *itens_, *devolvidos_, *servicos_, *pagamentos_, *despesas_, *entregas_;
    QTableView *gradeItens_, *gradeEntregas_;
    CamposEndereco* endereco_;
};

}  // namespace balcora::receitas::ui
