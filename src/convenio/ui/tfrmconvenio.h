#pragma once
// "Ficha financeira" (title "Controle de convênio"): one customer's
// agreement account for a period, its totals and its commands. What the
// commands decide lives in FichaFinanceira; this screen binds its fields,
// keys and dialogs to it.
//
// Created for one use: exec() it. User-interface thread.

#include <QDialog>
#include <functional>

#include "convenio/ficha.h"
#include "printing/impressao.h"

class QLineEdit;
class QLabel;
class QRadioButton;
class QTableView;
class QWidget;

namespace balcora::busca {
class TabelaLinhas;
}

namespace balcora::convenio::ui {

// What the screen opens outside itself.
struct AcoesConvenio {
    std::function<int()> buscaCliente;              // the customer search; 0: none chosen
    std::function<void(int cliente)> cheque;        // "F11 - Cheque": the cheque dialog
    std::function<int()> tipoImpressao;             // the print-type dialog
    printing::Impressao* impressao = nullptr;       // the receipt printer
    bool previa = false;                            // path.preview
    QString pasta;                                  // the working folder (layouts, logo)
    // A whole file written (the CSV exports); false when it could not be.
    std::function<bool(const QString& caminho, const QByteArray& bytes)> gravaArquivo;
};

// "Exportar p/CSV (Excel)": the grid's titles and rows into a file the
// operator names (".csv" appended), then told where it went.
void exportaCsv(data::OperatorPrompt& prompt, const AcoesConvenio& acoes, const QStringList& titulos,
                const std::vector<QStringList>& linhas, QWidget* parent);

class Tfrmconvenio : public QDialog {
    Q_OBJECT
public:
    // `ficha.recebe` takes the payments of F6 and F10. `cliente`: the sale
    // screen's customer (0: none).
    Tfrmconvenio(data::Database& banco, data::OperatorPrompt& prompt, FichaFinanceira& ficha, AcoesConvenio acoes,
                 int cliente, QWidget* parent = nullptr);
    ~Tfrmconvenio() override;

    // "Ok": the selection read again, the summary and the totals.
    void ok();
    FiltroFicha filtro() const;
    const Totais& totais() const { return totais_; }
    const data::Rows& mostrados() const;
    QWidget* comandos() const { return pncomandos_; }
    QTableView* grade() const { return grade_; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void done(int r) override;

private:
    QLineEdit* campo(const QString& nome, int largura);
    void fechaLancamentos();
    void escolheCliente();
    void buscaCliente();
    void mostraTotais();
    void resumo();
    const data::Row* atual() const;
    void foca(Foco f);
    bool podeComandar() const;
    void comando(const std::function<void()>& acao);
    // The commands.
    void altera();
    void novo();
    void apaga();
    void devolve();
    void desconto();
    void resumir();
    void porId();
    void devedores();
    void imprime();
    void fecharConta();
    void abater();
    void cheque();
    void situacao(Situacao s);

    data::Database& banco_;
    data::OperatorPrompt& prompt_;
    FichaFinanceira& ficha_;
    AcoesConvenio acoes_;
    QLineEdit *edtcodigo_, *edtnome_, *edtdti_, *edtdtf_, *edtid_;
    QRadioButton *rbaberto_, *rbquitado_, *rbtudo_;
    QLineEdit *edtcompras_, *edtestornos_, *edtdevolucoes_, *edtpagamentos_, *edtdesconto_, *edtajustes_,
        *edtliquido_;
    busca::TabelaLinhas* modelo_;
    busca::TabelaLinhas* resumo_;
    QTableView* grade_;
    QTableView* graderesumo_;
    QWidget* pncomandos_;
    Totais totais_;
    bool aberto_ = false;
};

}  // namespace balcora::convenio::ui
