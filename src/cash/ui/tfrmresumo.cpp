/*
 * Shows a shift summary in two dialogs that share PaineisResumo, the set of grids filled from a
 * ResumoTurno. Tfrmresumo computes one given shift's summary on its first show and fills its grids
 * and value labels. It hands printing, closing and viewing a sale to the callbacks in AcoesResumo.
 * Tfrmturnos lists closed shifts on its first page through turnosfechados, and on its second page
 * computes the selected shift's summary. In both, database and callback steps run through protege
 * with the operator prompt, and resumo_ keeps the last summary for later printing.
 */
#include "cash/ui/tfrmresumo.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "cash/movimento.h"
#include "data/valores.h"
#include "ui/botao.h"
#include "ui/protege.h"

namespace balcora::cash::ui {

namespace {

constexpr char kSemLinha[] = "* * *";
// Alert shown when no shift with a positive number is selected.
constexpr char kSemFechamento[] = "Não há fechamento para calcular !";

// Two-decimal text from Valor2d, trimmed of its padding so it fits the grid cells and labels.
QString dinheiro(double v) { return data::Valor2d(v).trimmed(); }

// A read-only grid that selects whole rows, at most one at a time, with titulos as its column
// headers and its column count.
QTableWidget* grade(const QString& nome, const QStringList& titulos, QWidget* pai) {
    auto* g = new QTableWidget(0, int(titulos.size()), pai);
    g->setObjectName(nome);
    g->setHorizontalHeaderLabels(titulos);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->verticalHeader()->hide();
    g->horizontalHeader()->setStretchLastSection(true);
    // The focused grid in the window colour, an unfocused one in the
    // inactive-border colour; the selected row white on the caption colour.
    g->setStyleSheet(
        "QTableWidget { background: palette(window); } QTableWidget:!focus { background: #d4d0c8; } "
        "QTableWidget::item:selected { color: white; background: #0a246a; }");
    return g;
}

// Replaces the grid's content: the row count is set to the list size, with one item per text, and
// columns listed in direita are right-aligned. The first row is selected, so currentRow is 0
// rather than -1 whenever there is data.
void enche(QTableWidget* g, const std::vector<QStringList>& linhas, const QList<int>& direita = {}) {
    g->setRowCount(int(linhas.size()));
    for (int r = 0; r < int(linhas.size()); ++r)
        for (int c = 0; c < linhas[r].size(); ++c) {
            auto* i = new QTableWidgetItem(linhas[r][c]);
            if (direita.contains(c)) i->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            g->setItem(r, c, i);
        }
    if (!linhas.empty()) g->selectRow(0);
}

// A framed, right-aligned value label, looked up later by its object name.
QLabel* rotulo(const QString& nome, QWidget* pai) {
    auto* l = new QLabel(pai);
    l->setObjectName(nome);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setMinimumWidth(110);
    l->setFrameShape(QFrame::StyledPanel);
    return l;
}

}  // namespace

// The grids are parented to pai but not placed in any layout; each dialog places the ones it
// shows.
PaineisResumo::PaineisResumo(QWidget* pai) {
    formas = grade("gradeformas", {"Forma", "Valor R$"}, pai);
    operacoes = grade("gradeoperacoes", {"Descrição", "Valor R$"}, pai);
    linhas = grade("gradelinhas",
                   {"Data", "Hora", "Forma", "Entrada R$", "Saida R$", "Tipo de Operação", "Venda Nr.",
                    "Descrição do lançamento", "COO", "Operador", "Nome do Operador"},
                   pai);
    cancelados = grade("gradecancelados", {"Código", "Referência", "Descrição", "UN", "Marca / Fábrica", "Qtde"}, pai);
    removidos = grade("graderemovidos",
                      {"Data", "Hora", "Descrição", "Qtde", "Valor R$", "Operador", "Nome do Operador"}, pai);
}

// Rebuilds all five grids from r, one row per entry in the order of r's vectors, so row i of
// linhas matches r.linhas[i].
void PaineisResumo::mostra(const ResumoTurno& r) {
    std::vector<QStringList> f, o, l, c, x;
    for (const TotalForma& t : r.totais) f.push_back({t.forma, dinheiro(t.total)});
    for (const TotalOperacao& t : r.operacoes) o.push_back({t.descricao, dinheiro(t.valor)});
    for (const LinhaResumo& t : r.linhas)
        l.push_back({t.data.toString("dd/MM/yyyy"), t.hora.toString("HH:mm:ss"), t.forma, dinheiro(t.entrada),
                     dinheiro(t.saida), t.operacao, QString::number(t.cupom), t.descricao, t.coo,
                     QString::number(t.operador), t.nome_operador});
    for (const ProdutoCancelado& t : r.cancelados)
        c.push_back({QString::number(t.codigo), t.ref, t.descricao, t.un, t.classe, data::Valor3d(t.qtde).trimmed()});
    for (const ItemRemovido& t : r.removidos)
        x.push_back({t.data.toString("dd/MM/yyyy"), t.hora.toString("HH:mm:ss"), t.descricao,
                     data::Valor3d(t.qtde).trimmed(), dinheiro(t.valor), QString::number(t.operador), t.nome});
    enche(formas, f, {1});
    enche(operacoes, o, {1});
    // The right-aligned columns are the two amounts and the sale number.
    enche(linhas, l, {3, 4, 6});
    enche(cancelados, c, {5});
    enche(removidos, x, {3, 4});
    // Cancellations stand out.
    for (int i = 0; i < int(r.linhas.size()); ++i)
        if (!r.linhas[i].status.isNull() && r.linhas[i].status.toInt() == StatusEstorno)
            for (int col = 0; col < linhas->columnCount(); ++col) {
                linhas->item(i, col)->setForeground(Qt::yellow);
                linhas->item(i, col)->setBackground(Qt::red);
            }
}

// ---------------------------------------------------------------------------
// Tfrmresumo

Tfrmresumo::Tfrmresumo(data::Database& banco, data::OperatorPrompt& prompt, int turno, AcoesResumo acoes,
                       QWidget* parent)
    : QDialog(parent), banco_(banco), prompt_(prompt), turno_(turno), acoes_(std::move(acoes)) {
    setObjectName("frmresumo");
    setWindowTitle("Resumo de terminal");
    auto* raiz = new QVBoxLayout(this);
    titulo_ = new QLabel("Resumo e fechamento de Turno", this);
    titulo_->setObjectName("titulo");
    titulo_->setAlignment(Qt::AlignCenter);
    titulo_->setStyleSheet("font-size: 18px; font-weight: bold; color: navy;");
    raiz->addWidget(titulo_);
    // Created before the layout so that its grids can be added to the columns below.
    paineis_ = new PaineisResumo(this);

    auto* topo = new QHBoxLayout;
    auto* esquerda = new QVBoxLayout;
    esquerda->addWidget(new QLabel("Resumo dos valores em caixa", this));
    esquerda->addWidget(paineis_->formas);
    auto* meio = new QVBoxLayout;
    meio->addWidget(new QLabel("Resumo dos lançamentos", this));
    meio->addWidget(paineis_->operacoes);
    auto* valores = new QGridLayout;
    // Each pair is an object name and a caption; the name is what valor() looks up in calcula.
    const std::pair<const char*, const char*> campos[] = {
        {"lbturno", "Turno Nr."},       {"lbaberto", "Aberto em"},
        {"lbentradas", "Entradas R$"},  {"lbsaidas", "Saídas R$"},
        {"lbsaldo", "Saldo R$"},        {"lbvendas", "Vendas R$"},
        {"lboutras", "Outras operações R$"},
        {"lbqtdreceitas", "Cancelamento de Receitas - Cancelamentos Qtd."},
        {"lbvlreceitas", "Cancelamento de Receitas - Cancelamentos R$"},
        {"lbqtditens", "Cancelamento de Itens - Cancelamentos Qtd."},
        {"lbvlitens", "Cancelamento de Itens - Cancelamentos R$"},
    };
    int r = 0;
    for (const auto& [nome, texto] : campos) {
        valores->addWidget(new QLabel(QString::fromUtf8(texto), this), r, 0);
        // r++ puts each caption and its value label on the next grid row.
        valores->addWidget(rotulo(nome, this), r++, 1);
    }
    topo->addLayout(esquerda, 2);
    topo->addLayout(meio, 2);
    topo->addLayout(valores, 2);
    raiz->addLayout(topo);

    auto* paginas = new QTabWidget(this);
    paginas->setObjectName("paginas");
    paginas->addTab(paineis_->linhas, "Operações");
    paginas->addTab(paineis_->cancelados, "Receitas cancelada (Produtos)");
    paginas->addTab(paineis_->removidos, "Produtos cancelados");
    // Opening the third tab recomputes the whole summary from the database and refills every grid,
    // and resumo_ then holds the fresh figures for printing.
    connect(paginas, &QTabWidget::currentChanged, this, [this](int i) {
        if (i != 2) return;
        balcora::ui::protege(prompt_, [this] {
            resumo_ = resumoturno(banco_, turno_);
            paineis_->mostra(resumo_);
        });
    });
    raiz->addWidget(paginas, 3);

    detalhes_ = new QCheckBox("F2 - Imprimir detalhes", this);
    detalhes_->setObjectName("cbdetalhes");
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(detalhes_);
    const struct {
        const char* texto;
        const char* nome;
        void (Tfrmresumo::*acao)();
    } bs[] = {
        {"F3 - Ver movimento", "btmovimento", &Tfrmresumo::verMovimento},
        {"F5 - Impressão 80mm", "btimprime", &Tfrmresumo::imprime80},
        {"F6 - Encerrar turno", "btencerra", &Tfrmresumo::encerra},
        {"F7 - Impresão Gráfica", "btgrafica", &Tfrmresumo::grafica},
    };
    // Each button runs its member function through protege, the same path as its function key in
    // keyPressEvent.
    for (const auto& b : bs) {
        auto* w = balcora::ui::botao(QString::fromUtf8(b.texto), b.nome, this);
        connect(w, &QPushButton::clicked, this,
                [this, a = b.acao] { balcora::ui::protege(prompt_, [this, a] { (this->*a)(); }); });
        botoes->addWidget(w);
    }
    auto* volta = balcora::ui::botao("ESC - Voltar", "btvolta", this);
    connect(volta, &QPushButton::clicked, this, &QDialog::reject);
    botoes->addWidget(volta);
    raiz->addLayout(botoes);
    resize(1000, 680);
}

// findChild by object name; a name not created in the constructor gives null.
QLabel* Tfrmresumo::valor(const QString& nome) const { return findChild<QLabel*>(nome); }

void Tfrmresumo::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // ativado_ limits the calculation to the first show; later show events do not recompute.
    if (ativado_) return;
    ativado_ = true;
    // Runs after the base showEvent, so the window is on screen while calcula shows its progress
    // in the title.
    balcora::ui::protege(prompt_, [this] { calcula(); });
}

void Tfrmresumo::passo(const QString& texto) {
    // The red title marks work in progress; calcula puts it back to navy at the end.
    titulo_->setStyleSheet("font-size: 18px; font-weight: bold; color: red;");
    titulo_->setText(texto);
    titulo_->repaint();  // shown at once: the work blocks the event loop
}

void Tfrmresumo::calcula() {
    passo("Calculando Formas de Pagamento...");
    // resumoturno does the database work; the passo texts that follow only label the steps that
    // fill the screen.
    resumo_ = resumoturno(banco_, turno_);
    passo("Calculando cancelamentos...");
    paineis_->mostra(resumo_);
    passo("Calculando operações...");
    const DadosTurno& t = resumo_.turno;
    // When the shift does not exist, its number and opening stay blank while the totals still
    // show.
    valor("lbturno")->setText(t.existe ? QString::number(t.numero) : QString());
    valor("lbaberto")->setText(t.existe ? t.dti.toString("dd/MM/yyyy") + " " + t.hi.toString("HH:mm:ss") : QString());
    valor("lbentradas")->setText(dinheiro(resumo_.entradas));
    valor("lbsaidas")->setText(dinheiro(resumo_.saidas));
    valor("lbsaldo")->setText(dinheiro(resumo_.saldo));
    valor("lbvendas")->setText(dinheiro(resumo_.vendas));
    valor("lboutras")->setText(dinheiro(resumo_.outras));
    passo("Calculando cupons cancelados...");
    valor("lbqtdreceitas")->setText(QString::number(resumo_.cupons_cancelados));
    passo("Calculando valor dos cancelamentos...");
    valor("lbvlreceitas")->setText(dinheiro(resumo_.valor_cancelado));
    valor("lbqtditens")->setText(dinheiro(resumo_.qtde_removidos));
    valor("lbvlitens")->setText(dinheiro(resumo_.valor_removidos));
    titulo_->setStyleSheet("font-size: 18px; font-weight: bold; color: navy;");
    titulo_->setText("Resumo e fechamento de Turno");
    // The forms grid takes the focus once everything is filled, so it gets the focused-grid
    // colour.
    paineis_->formas->setFocus();
}

void Tfrmresumo::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
        case Qt::Key_Escape: reject(); return;
        // The check box is read by imprime80 and encerra when they run.
        case Qt::Key_F2: detalhes_->toggle(); return;
        case Qt::Key_F3: balcora::ui::protege(prompt_, [this] { verMovimento(); }); return;
        case Qt::Key_F5: balcora::ui::protege(prompt_, [this] { imprime80(); }); return;
        case Qt::Key_F6: balcora::ui::protege(prompt_, [this] { encerra(); }); return;
        case Qt::Key_F7: balcora::ui::protege(prompt_, [this] { grafica(); }); return;
        default: QDialog::keyPressEvent(e);
    }
}

void Tfrmresumo::verMovimento() {
    const int i = paineis_->linhas->currentRow();
    // The row index is used against resumo_.linhas, which mostra filled in the same order. No
    // current row, or a line without a sale, gives 0.
    const int cupom = i >= 0 && i < int(resumo_.linhas.size()) ? resumo_.linhas[i].cupom : 0;
    if (cupom <= 0) {
        prompt_.beep();
        prompt_.alerta("O lançamento selecionado não é proveniente de venda !", data::Mensagem, kSemLinha);
        return;
    }
    // Checked in this order: no sale, then prevenda set, then no verVenda callback; each case has
    // its own alert.
    if (acoes_.prevenda) {
        prompt_.beep();
        prompt_.alerta("O balcora não está habilitado para essa operação !", data::Mensagem, kSemLinha);
        return;
    }
    if (!acoes_.verVenda) {
        prompt_.beep();
        prompt_.alerta("A tela de vendas realizadas ainda não está disponível !", data::Mensagem, kSemLinha);
        return;
    }
    acoes_.verVenda(cupom);
}

void Tfrmresumo::imprime80() {
    if (acoes_.imprime80)
        acoes_.imprime80(linhasresumo(resumo_, {acoes_.terminal, acoes_.relogio(), detalhes_->isChecked(), true}));
}

void Tfrmresumo::grafica() {
    // Prints resumo_ as last computed, which opening the third tab may have refreshed.
    if (acoes_.imprimeGrafico) acoes_.imprimeGrafico(resumo_);
}

void Tfrmresumo::encerra() {
    // The dialog closes only when the encerra callback exists and returns true; encerrado_ is set
    // before accept.
    if (!acoes_.encerra || !acoes_.encerra(resumo_, detalhes_->isChecked())) return;
    encerrado_ = true;
    accept();
}

// ---------------------------------------------------------------------------
// Tfrmturnos

Tfrmturnos::Tfrmturnos(data::Database& banco, data::OperatorPrompt& prompt, AcoesResumo acoes, QWidget* parent)
    : QDialog(parent), banco_(banco), prompt_(prompt), acoes_(std::move(acoes)) {
    // Page 1 holds the filter and the list of shifts, page 2 the summary of the row chosen there.
    setObjectName("frmturnos");
    setWindowTitle("Turnos fechados");
    auto* raiz = new QVBoxLayout(this);
    auto* titulo = new QLabel("Fechamentos realizados", this);
    titulo->setAlignment(Qt::AlignCenter);
    titulo->setStyleSheet("font-size: 18px; font-weight: bold; color: navy;");
    raiz->addWidget(titulo);
    paginas_ = new QTabWidget(this);
    paginas_->setObjectName("paginas");
    raiz->addWidget(paginas_);

    // Page 1: the filter and the shifts.
    auto* p1 = new QWidget(paginas_);
    auto* l1 = new QVBoxLayout(p1);
    auto* filtro = new QGridLayout;
    // Every edit gets this dialog as its event filter, so eventFilter handles Enter, Escape, F2,
    // F5, date correction and the digits-only operator field.
    const auto edita = [this, p1](const char* nome, const char* mascara = nullptr) {
        auto* e = new QLineEdit(p1);
        e->setObjectName(nome);
        if (mascara) e->setInputMask(mascara);
        e->installEventFilter(this);
        return e;
    };
    // The input mask lets only digits into the day, month and year slots.
    edtinicio_ = edita("edtinicio", "99/99/9999");
    edtfim_ = edita("edtfim", "99/99/9999");
    edtoperador_ = edita("edtoperador");
    edtnomeoperador_ = edita("edtnomeoperador");
    // The operator's name is filled in only from funcion, after Enter on the code field.
    edtnomeoperador_->setEnabled(false);
    edtterminal_ = edita("edtterminal");
    edtloja_ = edita("edtloja");
    edtcaixa_ = edita("edtcaixa");
    filtro->addWidget(new QLabel("Dt.Inícial", p1), 0, 0);
    filtro->addWidget(edtinicio_, 1, 0);
    filtro->addWidget(new QLabel("Dt.Final", p1), 0, 1);
    filtro->addWidget(edtfim_, 1, 1);
    filtro->addWidget(new QLabel("Operador", p1), 0, 2);
    filtro->addWidget(edtoperador_, 1, 2);
    filtro->addWidget(new QLabel("Nome do operador", p1), 0, 3);
    filtro->addWidget(edtnomeoperador_, 1, 3);
    filtro->addWidget(new QLabel("Terminal", p1), 0, 4);
    filtro->addWidget(edtterminal_, 1, 4);
    filtro->addWidget(new QLabel("Loja", p1), 0, 5);
    filtro->addWidget(edtloja_, 1, 5);
    filtro->addWidget(new QLabel("Caixa", p1), 0, 6);
    filtro->addWidget(edtcaixa_, 1, 6);
    auto* aplica = balcora::ui::botao("&Aplicar", "btaplicar", p1);
    connect(aplica, &QPushButton::clicked, this, [this] { aplicar(); });
    filtro->addWidget(aplica, 1, 7);
    filtro->addWidget(new QLabel("F10 - Opções de filtragem", p1), 2, 0, 1, 3);
    l1->addLayout(filtro);
    grade_ = ui::grade("gradeturnos",
                   {"Nro.", "Dt. Abertura", "Hora Abertura", "Dt Fechamento", "Hora Fechamento", "Saldo R$",
                    "Operador", "Nome do Operador", "Loja", "Caixa", "Série", "Terminal", "Entrada R$",
                    "Saida R$", "COO Inicial", "COO Final"},
                   p1);
    // The grid also goes through eventFilter: Enter opens the summary, F10 jumps to the filter and
    // Esc closes.
    grade_->installEventFilter(this);
    // A double-click switches to page 2, whose currentChanged handler computes the summary.
    connect(grade_, &QTableWidget::cellDoubleClicked, this, [this] { paginas_->setCurrentIndex(1); });
    l1->addWidget(grade_);
    paginas_->addTab(p1, "&1 - Turnos");

    // Page 2: the summary of the selected shift.
    auto* p2 = new QWidget(paginas_);
    auto* l2 = new QVBoxLayout(p2);
    paineis_ = new PaineisResumo(p2);
    auto* valores = new QGridLayout;
    const std::pair<QLabel**, const char*> campos[] = {
        {&lbentradas_, "Entradas R$"}, {&lbsaidas_, "Saídas R$"}, {&lbsaldo_, "Saldo R$"},
        {&lbvendas_, "Vendas R$"},     {&lboutras_, "Outras operações R$"},
        {&lbabertura_, "Data da abertura"}, {&lbhora_, "Hora da abertura"},
    };
    int c = 0;
    for (const auto& [alvo, texto] : campos) {
        valores->addWidget(new QLabel(QString::fromUtf8(texto), p2), 0, c);
        *alvo = rotulo(QString("lb%1").arg(c), p2);
        valores->addWidget(*alvo, 1, c++);
    }
    l2->addLayout(valores);
    auto* meio = new QHBoxLayout;
    meio->addWidget(paineis_->operacoes);
    meio->addWidget(paineis_->formas);
    l2->addLayout(meio);
    // The closed shift's lines show their document instead of the type.
    for (int col : {5, 9, 10}) paineis_->linhas->setColumnHidden(col, true);
    l2->addWidget(paineis_->linhas);
    // The cancellation grids are parented to page 2 but not laid out, so they stay hidden.
    paineis_->cancelados->hide();
    paineis_->removidos->hide();
    auto* rodape = new QHBoxLayout;
    detalhes_ = new QCheckBox("F2 - Imprimir detalhes", p2);
    detalhes_->setObjectName("cbdetalhes");
    rodape->addWidget(detalhes_);
    auto* imprime = balcora::ui::botao("F5 - &Imprimir resumo", "btimprime", p2);
    connect(imprime, &QPushButton::clicked, this, [this] { balcora::ui::protege(prompt_, [this] { imprimeResumo(); }); });
    rodape->addWidget(imprime);
    l2->addLayout(rodape);
    paginas_->addTab(p2, "&2 - Resumo de Fechamento");

    // Going back to page 1 re-runs the filter; going to page 2 computes the selected shift, or
    // alerts when there is none.
    connect(paginas_, &QTabWidget::currentChanged, this, [this](int i) {
        balcora::ui::protege(prompt_, [this, i] {
            if (i == 0)
                aplicar();
            else
                abreResumo();
        });
    });
    auto* volta = balcora::ui::botao("ESC - Voltar", "btvolta", this);
    connect(volta, &QPushButton::clicked, this, &QDialog::reject);
    raiz->addWidget(volta, 0, Qt::AlignRight);
    resize(1000, 680);
}

QLineEdit* Tfrmturnos::campo(const QString& nome) const { return findChild<QLineEdit*>(nome); }

void Tfrmturnos::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (ativado_) return;
    ativado_ = true;
    // Only the first show fills the list; later ones keep the filter and rows as they are.
    balcora::ui::protege(prompt_, [this] { aplicar(); });
}

// Rewrites both date fields as dd/MM/yyyy, putting back the month bound when the text does not
// parse, so the fields show the dates actually queried.
void Tfrmturnos::corrigeDatas() {
    const QDate hoje = acoes_.relogio().date();
    edtinicio_->setText(datainicial(edtinicio_->text(), hoje).toString("dd/MM/yyyy"));
    edtfim_->setText(datafinal(edtfim_->text(), hoje).toString("dd/MM/yyyy"));
}

void Tfrmturnos::aplicar() {
    // The dates are corrected before they are read, so the query and the fields agree.
    corrigeDatas();
    const FiltroTurnos f{edtinicio_->text(), edtfim_->text(), edtoperador_->text(), edtterminal_->text(),
                         edtloja_->text(), edtcaixa_->text()};
    std::vector<QStringList> linhas;
    for (const data::Row& t : turnosfechados(banco_, f, acoes_.relogio().date()))
        linhas.push_back({t.value("numero").toString(), t.value("dti").toDate().toString("dd/MM/yyyy"),
                          t.value("hi").toTime().toString("HH:mm:ss"),
                          t.value("dtf").toDate().toString("dd/MM/yyyy"),
                          t.value("hf").toTime().toString("HH:mm:ss"), dinheiro(t.value("saldo").toDouble()),
                          t.value("codigo").toString(), t.value("nome").toString(), t.value("loja").toString(),
                          t.value("caixa").toString(), t.value("serie").toString(), t.value("terminal").toString(),
                          dinheiro(t.value("entrada").toDouble()), dinheiro(t.value("saida").toDouble()),
                          t.value("cooi").toString(), t.value("coof").toString()});
    // The right-aligned columns are the number, balance, entry and exit.
    enche(grade_, linhas, {0, 5, 12, 13});
}

int Tfrmturnos::selecionado() const {
    const int r = grade_->currentRow();
    // The shift number comes from the text of column 0; no current row, or text that is not a
    // number, gives 0.
    return r >= 0 && grade_->item(r, 0) ? grade_->item(r, 0)->text().toInt() : 0;
}

bool Tfrmturnos::calculaSelecionado() {
    const int turno = selecionado();
    if (turno <= 0) {
        prompt_.beep();
        prompt_.alerta(kSemFechamento, data::Mensagem, kSemLinha);
        return false;
    }
    // resumo_ is replaced only when a shift is selected; otherwise the previous summary stays.
    resumo_ = resumoturno(banco_, turno);
    return true;
}

void Tfrmturnos::abreResumo() {
    if (!calculaSelecionado()) return;
    paineis_->mostra(resumo_);
    lbentradas_->setText(dinheiro(resumo_.entradas));
    lbsaidas_->setText(dinheiro(resumo_.saidas));
    lbsaldo_->setText(dinheiro(resumo_.saldo));
    lbvendas_->setText(dinheiro(resumo_.vendas));
    lboutras_->setText(dinheiro(resumo_.outras));
    lbabertura_->setText(resumo_.turno.dti.toString("dd/MM/yyyy"));
    lbhora_->setText(resumo_.turno.hi.toString("HH:mm:ss"));
}

void Tfrmturnos::imprimeResumo() {
    if (!calculaSelecionado()) return;
    // A missing callback gives -1. 0 sends the 80 mm lines, 2 the page report, and any other value
    // prints nothing.
    const int tipo = acoes_.tipoImpressao ? acoes_.tipoImpressao() : -1;
    if (tipo == 0 && acoes_.imprime80)
        acoes_.imprime80(linhasresumo(resumo_, {{}, acoes_.relogio(), detalhes_->isChecked(), false}));
    else if (tipo == 2 && acoes_.imprimeGrafico)
        acoes_.imprimeGrafico(resumo_);
}

bool Tfrmturnos::eventFilter(QObject* o, QEvent* e) {
    // Leaving a date field corrects it; returning false lets the focus change go on.
    if (e->type() == QEvent::FocusOut && (o == edtinicio_ || o == edtfim_)) {
        corrigeDatas();
        return false;
    }
    if (e->type() != QEvent::KeyPress) return QDialog::eventFilter(o, e);
    auto* k = static_cast<QKeyEvent*>(e);
    const int tecla = k->key();
    const bool enter = tecla == Qt::Key_Return || tecla == Qt::Key_Enter;
    // F5 and F2 are caught first, before the per-widget rules, but only while page 2 is current.
    if (tecla == Qt::Key_F5 && paginas_->currentIndex() == 1) {
        balcora::ui::protege(prompt_, [this] { imprimeResumo(); });
        return true;
    }
    if (tecla == Qt::Key_F2 && paginas_->currentIndex() == 1) {
        detalhes_->toggle();
        return true;
    }
    // Keys on the grid other than these three are left to the grid itself.
    if (o == grade_) {
        if (enter) {
            paginas_->setCurrentIndex(1);
            return true;
        }
        if (tecla == Qt::Key_F10) {
            edtinicio_->setFocus();
            return true;
        }
        if (tecla == Qt::Key_Escape) {
            reject();
            return true;
        }
        return false;
    }
    if (o == edtoperador_) {
        const QString t = k->text();
        if (enter) {
            balcora::ui::protege(prompt_, [this] {
                QString codigo = edtoperador_->text().trimmed();
                if (codigo.isEmpty()) {
                    edtterminal_->setFocus();
                    return;
                }
                // Code 0 opens the employee search. A chosen code replaces it; no choice clears
                // the field and stops there.
                if (codigo == "0") {
                    const int escolhido = acoes_.buscaFuncionario ? acoes_.buscaFuncionario() : 0;
                    edtoperador_->setText(escolhido > 0 ? QString::number(escolhido) : QString());
                    edtnomeoperador_->clear();
                    if (escolhido <= 0) return;
                    codigo = edtoperador_->text();
                }
                // Looks up the code typed or chosen; the name field and focus change only when
                // funcion has it.
                const auto nome = banco_.selectOne("SELECT nome FROM funcion WHERE codigo=?", {codigo.toInt()});
                if (!nome) {
                    prompt_.beep();
                    prompt_.alerta("O atendente solicitado não foi encontrado !", data::Mensagem, kSemLinha);
                    edtoperador_->clear();
                    edtnomeoperador_->clear();
                    return;
                }
                edtnomeoperador_->setText(nome->value("nome").toString());
                edtterminal_->setFocus();
            });
            return true;
        }
        // Backspace, Tab and keys without text pass through. Any other text is eaten unless it is
        // a single digit, so only digits reach the field.
        if (tecla == Qt::Key_Backspace || tecla == Qt::Key_Tab || t.isEmpty()) return false;
        return !(t.size() == 1 && t[0].isDigit());
    }
    // On the other edits, Enter moves to the next field and Esc closes the dialog.
    if (enter) {
        focusNextChild();
        return true;
    }
    if (tecla == Qt::Key_Escape) {
        reject();
        return true;
    }
    return false;
}

}  // namespace balcora::cash::ui
