#pragma once
// The sale screen: the terminal's main window. It binds the entry fields,
// the sale grid and the footer to the sale in progress (VendaAtual) and
// the product lookup (LocalizaProduto); what a key does is decided there,
// the screen only moves texts and the focus.
//
// Keyboard first: each field's keys go through eventFilter(); the layout
// follows organizatela() at every activation and resize.

#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTableView>
#include <functional>

#include "sale/localizaproduto.h"
#include "sale/vendaatual.h"
#include "sale/ui/tfrmprinc_grade.h"

namespace balcora::sale {

class Tfrmprinc : public QMainWindow {
    Q_OBJECT
public:
    explicit Tfrmprinc(QWidget* parent = nullptr);

    // Hands the sale and its lookup to the screen (both outlive it) and
    // shows them. REQUIRES: called once, before the window is shown.
    void liga(VendaAtual& venda, LocalizaProduto& localiza);

    // Runs every time the window becomes the active one (start-up checks,
    // the one-time login...). Set by whoever starts the terminal.
    std::function<void()> aoAtivar;
    // Runs when the window closes (the exit log line).
    std::function<void()> aoFechar;
    // Toolbar and function-key commands that live outside the sale screen.
    std::function<void()> abreGaveta;  // F3 in the code field, "F3 -  Abrir gaveta"
    std::function<void()> finaliza;    // F5, "F5 - Finalizar operação": the closing screen

    QLabel* titulo() const { return titulo_; }
    QWidget* placatitulo() const { return placatitulo_; }
    QLabel* logo() const { return logo_; }
    QLabel* fundo() const { return fundo_; }
    QTableView* grade() const { return grade_; }
    // The heading caption ("Balcora e Vendas", or the pre-sale one).
    void defineTitulo(const QString& texto) { titulo_->setText(texto); }
    void mostraEstoque(bool visivel);  // WQ_mostrar_custo_no_WQ
    // The heading's colours ("cores.xml"); an invalid colour keeps the
    // screen's own.
    void pintaTitulo(const QColor& letra, const QColor& fundo);
    // The sale grid's columns from and to a layout file ("gridwq.cnf").
    void carregaLayout(const QString& arquivo);
    void salvaLayout(const QString& arquivo);
    void usaLogoNaTela(bool usa) { usaLogo_ = usa; organizatela(); }

    // Positions the controls for the window's size.
    void organizatela();
    // The item's and the sale's state into the fields, grid and footer.
    void mostraItem();
    void mostraVenda();
    void focaCampo(Foco foco);

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void resizeEvent(QResizeEvent* evento) override;
    void changeEvent(QEvent* evento) override;
    void showEvent(QShowEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;

private:
    QLineEdit* campo(const QString& nome, QWidget* pai, int largura);
    QLabel* legenda(const QString& texto, QWidget* pai);
    bool teclaCampo(QLineEdit* campo, QKeyEvent* e);
    bool teclaGrade(QKeyEvent* e);
    void saiDeCampo(QLineEdit* campo);
    void mostraNumeros();
    void enterCodigo();
    void finalizaVenda();
    void adiciona();
    void aplicaResultado(const ResultadoCodigo& r);
    void alteraLinha(qint64 rowid);
    void moveFoco(QLineEdit* campo, int direcao);
    qint64 linhaSelecionada() const;

    VendaAtual* venda_ = nullptr;
    LocalizaProduto* localiza_ = nullptr;
    bool usaLogo_ = false;
    bool mostrada_ = false;  // shown once: the first activation was asked for

    QWidget* centro_;
    QLabel* fundo_;
    QWidget* placatitulo_;
    QLabel* titulo_;
    QLabel* logo_;
    QLabel *lbproduto_, *lbdescricao_, *lbun_, *lbqtde_, *lbvalor_, *lbdescontop_, *lbsubtotal_;
    QLineEdit *edtref_, *edt_serie_, *edtdescricao_, *edtun_, *edtqtde_, *edtvalor_,
        *edtdescontop_, *edtsubtotal_;
    QPushButton *btbusca_, *btdescricao_;
    QWidget* pnestoque_;
    QLabel* lbestoque_;
    QTableView* grade_;
    ModeloGradeVenda* modelo_;
    QWidget* rodape_;
    QLineEdit *edtcliente_, *edtvlcr_, *edtpgto_;
    QLabel* lbtotal_;
};

}  // namespace balcora::sale
