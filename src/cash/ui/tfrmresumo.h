#pragma once
// The shift summary screens. `Tfrmresumo` ("Resumo de terminal") shows the
// open shift: totals by form and by operation, the amounts, the movement
// lines, the products of cancelled sales and the items removed from sales;
// it prints the summary (40 columns or the page report) and is where the
// shift is closed ("F6 - Encerrar turno"). `Tfrmturnos` ("Turnos fechados")
// lists closed shifts and shows and reprints the summary of one.
//
// What the buttons do beyond showing is handed in (AcoesResumo), so the
// screens know no printer and no other screen. Created for one use:
// exec() it. User-interface thread.

#include <QDateTime>
#include <QDialog>
#include <functional>

#include "cash/resumo.h"
#include "cash/turnos.h"
#include "data/database.h"
#include "data/prompt.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class QTableWidget;

namespace balcora::cash::ui {

struct AcoesResumo {
    std::function<QDateTime()> relogio;
    std::function<void(const QStringList&)> imprime80;       // the receipt printer
    std::function<void(const ResumoTurno&)> imprimeGrafico;  // the page report
    // The print-type choice of the closed shifts: 0 the receipt printer,
    // 2 the page printer, anything else nothing.
    std::function<int()> tipoImpressao;
    std::function<void(int cupom)> verVenda;  // the recorded sale; empty: not in the terminal yet
    bool prevenda = false;                    // path.WQ_prevenda
    // "F6 - Encerrar turno": true when the shift was closed.
    std::function<bool(const ResumoTurno&, bool detalhes)> encerra;
    QString terminal;  // the terminal line of the 40-column print
    std::function<int()> buscaFuncionario;  // the employees' list; 0 for none
};

// The grids both screens share.
class PaineisResumo {
public:
    explicit PaineisResumo(QWidget* pai);
    void mostra(const ResumoTurno& r);
    QTableWidget *formas, *operacoes, *linhas, *cancelados, *removidos;
};

class Tfrmresumo : public QDialog {
    Q_OBJECT
public:
    Tfrmresumo(data::Database& banco, data::OperatorPrompt& prompt, int turno, AcoesResumo acoes,
               QWidget* parent = nullptr);

    const ResumoTurno& resumo() const { return resumo_; }
    bool encerrado() const { return encerrado_; }
    QLabel* titulo() const { return titulo_; }
    QCheckBox* detalhes() const { return detalhes_; }
    QLabel* valor(const QString& nome) const;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void calcula();
    void passo(const QString& texto);
    void verMovimento();
    void imprime80();
    void encerra();
    void grafica();

    data::Database& banco_;
    data::OperatorPrompt& prompt_;
    int turno_;
    AcoesResumo acoes_;
    ResumoTurno resumo_;
    bool encerrado_ = false;
    bool ativado_ = false;
    QLabel* titulo_;
    QCheckBox* detalhes_;
    PaineisResumo* paineis_;
};

class Tfrmturnos : public QDialog {
    Q_OBJECT
public:
    Tfrmturnos(data::Database& banco, data::OperatorPrompt& prompt, AcoesResumo acoes,
               QWidget* parent = nullptr);

    QLineEdit* campo(const QString& nome) const;
    QTableWidget* grade() const { return grade_; }
    QTabWidget* paginas() const { return paginas_; }
    const ResumoTurno& resumo() const { return resumo_; }

    void aplicar();          // "&Aplicar"
    void abreResumo();       // page "&2 - Resumo de Fechamento"
    void imprimeResumo();    // "F5 - &Imprimir resumo"

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    int selecionado() const;
    bool calculaSelecionado();
    void corrigeDatas();

    data::Database& banco_;
    data::OperatorPrompt& prompt_;
    AcoesResumo acoes_;
    ResumoTurno resumo_;
    bool ativado_ = false;
    QTabWidget* paginas_;
    QLineEdit *edtinicio_, *edtfim_, *edtoperador_, *edtnomeoperador_, *edtterminal_, *edtloja_, *edtcaixa_;
    QTableWidget* grade_;
    QCheckBox* detalhes_;
    PaineisResumo* paineis_;
    QLabel *lbentradas_, *lbsaidas_, *lbsaldo_, *lbvendas_, *lboutras_, *lbabertura_, *lbhora_;
};

}  // namespace balcora::cash::ui
