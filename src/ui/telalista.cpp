/*
 * A list dialog built by declara from a DeclaracaoLista: either a key-paged search grid (pesquisa)
 * or a fixed table filled from given rows or a query, with buttons and keys declared by the
 * caller. Keys reach the key map through an event filter on the grid, the other grids and the
 * search field. Actions run through protege, so a failure becomes an alert. escolhe accepts with a
 * code and row, sai rejects and clears both, and done saves the grid layouts either way. declara
 * must run before the dialog is shown, because it creates grade_.
 */
#include "ui/telalista.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "ui/botao.h"
#include "ui/grade.h"
#include "ui/protege.h"
#include "ui/topobusca.h"

namespace balcora::ui {

// prompt_ may be null; then actions run unguarded and alerts stay silent.
TelaLista::TelaLista(data::OperatorPrompt* prompt, QWidget* parent) : QDialog(parent), prompt_(prompt) {}

void TelaLista::declara(DeclaracaoLista declaracao) {
    d_ = std::move(declaracao);
    setObjectName(d_.nome);
    setWindowTitle(d_.titulo);
    auto* layout = new QVBoxLayout(this);
    for (QWidget* w : d_.acima) layout->addWidget(w);

    if (d_.pesquisa) {
        modelo_ = &d_.pesquisa->grade();
        const TopoBusca topo = topoBusca(d_.legendaBusca, this);
        busca_ = topo.busca;
        for (int i = 0; i < d_.ordenacoes.size(); ++i) {
            ordens_ << opcao(d_.ordenacoes[i].legenda, d_.ordenacoes[i].nome, topo.ordem);
            topo.ordens->addWidget(ordens_.last());
            // Each sort option's button and its key (montaTeclas) both go through ordena(i).
            connect(ordens_.last(), &QRadioButton::clicked, this, [this, i] { protege([&] { ordena(i); }); });
        }
        layout->addLayout(topo.topo);
    } else {
        modelo_ = new busca::TabelaLinhas(d_.colunas, this);
        // A non-empty query wins over the given rows. The rows are moved out of the declaration,
        // so they are not kept there.
        modelo_->setRows(d_.consulta.sql.isEmpty() ? std::move(d_.linhas)
                                                   : d_.banco->select(d_.consulta.sql, d_.consulta.params));
    }
    grade_ = criaGrade(modelo_, d_.grade, d_.cores, this);
    auto* meio = new QHBoxLayout;
    meio->addWidget(grade_, 3);
    for (QWidget* w : d_.lado) meio->addWidget(w, 1);
    layout->addLayout(meio, 1);
    for (QWidget* w : d_.abaixo) layout->addWidget(w);
    montaBotoes(layout);
    montaTeclas();

    if (d_.pesquisa) montaBusca();
    connect(grade_, &QTableView::doubleClicked, this, [this] { protege([this] { escolhe(); }); });
    // Keys pressed in the grid go to eventFilter and then to the key map.
    grade_->installEventFilter(this);
    for (const auto& [g, arquivo] : d_.outrasGrades) {
        g->installEventFilter(this);
        if (!arquivo.isEmpty()) aplicaLayout(g, arquivo);
    }
    // Applied after criaGrade set the model, whose headers name the fields the layout file
    // matches.
    if (!d_.layout.isEmpty()) aplicaLayout(grade_, d_.layout);
    // A plain list starts on its first row; a paged grid is placed by posiciona once the search
    // runs.
    if (!d_.pesquisa && modelo_->rowCount() > 0) grade_->setCurrentIndex(modelo_->index(0, 0));
    grade_->setFocus();
    resize(d_.tamanho);
}

// The search field follows the typing, the grid the search, and the
// key-paged model reads the rows before its window near the top.
void TelaLista::montaBusca() {
    connect(busca_, &QLineEdit::textEdited, this, [this](const QString& t) {
        // setText emits textChanged, which runs the search, but not textEdited, so this does not
        // loop. Typing "ab" shows "AB" with the cursor still at 2.
        if (t == t.toUpper()) return;
        const int cursor = busca_->cursorPosition();
        busca_->setText(t.toUpper());
        busca_->setCursorPosition(cursor);
    });
    connect(busca_, &QLineEdit::textChanged, this, [this](const QString& t) {
        protege([&] {
            d_.pesquisa->busca(t);
            posiciona();
        });
    });
    connect(grade_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& i) {
        protege([&] {
            // Within the first five rows the earlier rows are read ahead of the operator reaching
            // the top.
            if (i.isValid() && i.row() < 5) carregaAnteriores(d_.pesquisa->grade(), grade_);
            if (d_.aoMover) d_.aoMover();
        });
    });
    connect(grade_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
        if (v == 0) protege([this] { carregaAnteriores(d_.pesquisa->grade(), grade_); });
    });
    // Told once the view that asked for the rows is done with its event.
    connect(
        &d_.pesquisa->grade(), &busca::GradePaginada::falha, this,
        [this](const QString& m) { alerta(d_.falha, m); }, Qt::QueuedConnection);
    // The search field's keys pass through eventFilter too, which leaves Backspace to the field.
    busca_->installEventFilter(this);
}

void TelaLista::montaBotoes(QLayout* layout) {
    // With no buttons the keys of montaTeclas still work.
    if (d_.botoes == Botoes::Nenhum) return;
    QList<Comando> comandos = {{QStringLiteral("ENTER - Ok"), QStringLiteral("btok"), 0, {}, [this] { escolhe(); }},
                               {QStringLiteral("ESC - Voltar"), QStringLiteral("btvoltar"), 0, {}, [this] { sai(); }}};
    if (d_.editor.novo)
        comandos << Comando{QStringLiteral("INS - Novo"), QStringLiteral("btnovo"), 0, {},
                            [this] { recarrega(d_.editor.novo(atual())); }};
    if (d_.editor.altera)
        comandos << Comando{QStringLiteral("F2 - Alterar"), QStringLiteral("btalterar"), 0, {},
                            [this] { recarrega(d_.editor.altera(atual())); }};
    comandos += d_.comandos;
    auto* botoes = new QHBoxLayout;
    if (d_.botoes == Botoes::ADireita) botoes->addStretch();
    for (const Comando& c : comandos) {
        // A command with no caption gets no button but keeps its key.
        if (c.legenda.isEmpty()) continue;
        QPushButton* b = botao(c.legenda, c.nome, this);
        botoes->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, faz = c.faz] { protege(faz); });
    }
    if (d_.botoes == Botoes::AEsquerda) botoes->addStretch();
    // declara passes its QVBoxLayout; any other layout here would be cast wrongly.
    static_cast<QVBoxLayout*>(layout)->addLayout(botoes);
}

void TelaLista::montaTeclas() {
    MapaTeclas& t = d_.teclas;
    for (int i = 0; i < d_.ordenacoes.size(); ++i)
        if (d_.ordenacoes[i].tecla) t.liga(d_.ordenacoes[i].tecla, [this, i](QObject*) { ordena(i); });
    if (d_.pesquisa) {
        t.liga(Qt::Key_F12, [this](QObject*) { busca_->clear(); });
        // chopped asks for 0 on an empty text, since it cannot cut more characters than there are.
        t.liga(Qt::Key_Backspace, [this](QObject*) { busca_->setText(busca_->text().chopped(busca_->text().isEmpty() ? 0 : 1)); });
    } else if (!d_.procura.isEmpty()) {
        t.liga(Qt::Key_Backspace, [this](QObject*) { procuraTexto(procura_.chopped(procura_.isEmpty() ? 0 : 1)); });
    }
    if (d_.editor.novo) t.liga(Qt::Key_Insert, [this](QObject*) { recarrega(d_.editor.novo(atual())); });
    if (d_.editor.altera) t.liga(Qt::Key_F2, [this](QObject*) { recarrega(d_.editor.altera(atual())); });
    for (const Comando& c : d_.comandos)
        if (c.tecla) t.liga(c.tecla, c.mods, [faz = c.faz](QObject*) { faz(); });
    // Return and Escape are bound last, so a declared command on the same key wins, because trata
    // runs the first match.
    t.liga(Qt::Key_Return, [this](QObject*) { escolhe(); });
    t.liga(Qt::Key_Escape, [this](QObject*) { sai(); });
}

const data::Row* TelaLista::linhaAtual() const {
    const QModelIndex i = grade_->currentIndex();
    // An index past the model's rows gives no row instead of reading out of range.
    return i.isValid() && i.row() < int(modelo_->rows().size()) ? &modelo_->rows().at(i.row()) : nullptr;
}

int TelaLista::atual() const {
    const QModelIndex i = grade_->currentIndex();
    // 0 means "no row" to the editor callbacks and to recarrega.
    return i.isValid() ? modelo_->codigo(i.row()) : 0;
}

void TelaLista::posiciona() {
    if (!d_.pesquisa) return;
    mostraLinhaAtual(d_.pesquisa->grade(), grade_);
    // value() gives null for an order with no button, so nothing is checked then.
    if (QRadioButton* r = ordens_.value(d_.pesquisa->indiceOrdem())) r->setChecked(true);
    if (d_.aoMover) d_.aoMover();
}

void TelaLista::ordena(int ordem) {
    d_.pesquisa->ordena(ordem, atual());
    posiciona();
}

void TelaLista::primeiro() {
    d_.pesquisa->grade().primeiro();
    posiciona();
}

void TelaLista::ultimo() {
    d_.pesquisa->grade().ultimo();
    posiciona();
}

void TelaLista::recarrega(int codigo) {
    // The editor's code 0 or less means nothing was saved, so the list stays as it is.
    if (codigo <= 0) return;
    if (d_.pesquisa) {
        // The current order is run again, positioned on the saved code.
        d_.pesquisa->ordena(d_.pesquisa->indiceOrdem(), codigo);
        posiciona();
        return;
    }
    // Only a query-filled list is read again; given rows stay. When several rows carry the code,
    // the last one becomes current.
    if (!d_.consulta.sql.isEmpty()) modelo_->setRows(d_.banco->select(d_.consulta.sql, d_.consulta.params));
    for (int i = 0; i < modelo_->rowCount(); ++i)
        if (modelo_->codigo(i) == codigo) grade_->setCurrentIndex(modelo_->index(i, 0));
}

void TelaLista::escolhe() {
    const data::Row* linha = linhaAtual();
    // A row whose code is 0 or less counts as no row.
    if (!linha || modelo_->codigo(grade_->currentIndex().row()) <= 0) {
        if (d_.fechaVazio) {
            escolhido_ = 0;
            accept();
        } else if (!d_.semLinha.isEmpty()) {
            alerta(d_.semLinha);
        }
        return;
    }
    const std::optional<int> codigo =
        d_.aoEscolher ? d_.aoEscolher(*linha) : std::optional<int>(modelo_->codigo(grade_->currentIndex().row()));
    if (!codigo) return;
    escolhido_ = *codigo;
    if (escolhido_ > 0) escolhida_ = *linha;
    accept();
}

void TelaLista::escolheCodigo(int codigo) {
    if (codigo <= 0) {
        if (!d_.semLinha.isEmpty()) alerta(d_.semLinha);
        return;
    }
    escolhido_ = codigo;
    accept();
}

void TelaLista::sai() {
    escolhido_ = 0;
    // Cleared so that a dialog opened again does not report the previous choice.
    escolhida_.reset();
    reject();
}

// The names of a plain list are few and already in order: the first that
// begins with the text is found in the list itself.
void TelaLista::procuraTexto(const QString& texto) {
    // First match in list order on the trimmed, uppercased field; typing "MA" picks the first name
    // starting "MA".
    int achada = -1;
    for (int i = 0; i < modelo_->rowCount() && achada < 0; ++i)
        if (modelo_->rows().at(i).value(d_.procura).toString().trimmed().toUpper().startsWith(texto)) achada = i;
    // With no match the text typed so far is kept, so a wrong key only beeps.
    if (achada < 0) {
        if (prompt_) prompt_->beep();
        return;
    }
    procura_ = texto;
    if (d_.mostraProcura) d_.mostraProcura(procura_);
    // The row changes, the column stays; -1 with no current index becomes 0.
    grade_->setCurrentIndex(modelo_->index(achada, std::max(grade_->currentIndex().column(), 0)));
}

bool TelaLista::digita(QObject* obj, const QKeyEvent& e) {
    if (d_.pesquisa) return digitaNaBusca(busca_, grade_, obj, e);
    if (!d_.procura.isEmpty()) {
        const QString texto = caractereDigitado(e);
        // A key that gives no text goes on to the dialog.
        if (texto.isEmpty()) return false;
        procuraTexto(procura_ + texto.toUpper());
        return true;
    }
    return false;
}

void TelaLista::protege(const std::function<void()>& acao) {
    // The declaration's failure title replaces the default one when given.
    if (prompt_)
        ui::protege(*prompt_, acao, d_.falha.isEmpty() ? kFalhaOperacao : d_.falha);
    else
        acao();
}

void TelaLista::alerta(const QString& texto, const QString& detalhe) {
    if (!prompt_) return;
    prompt_->beep();
    prompt_->alerta(texto, data::Mensagem, detalhe);
}

bool TelaLista::eventFilter(QObject* obj, QEvent* e) {
    if (e->type() != QEvent::KeyPress) return QDialog::eventFilter(obj, e);
    const auto& k = *static_cast<QKeyEvent*>(e);
    // In the search field itself Backspace edits the text.
    if (obj == busca_ && k.key() == Qt::Key_Backspace && k.modifiers() == Qt::NoModifier) return false;
    bool tratada = false;
    protege([&] {
        // In order: the key map, then outraTecla (main grid only), then typing as search text. The
        // first that takes the key stops the rest.
        tratada = d_.teclas.trata(obj, k) || (d_.outraTecla && obj == grade_ && d_.outraTecla(k)) || digita(obj, k);
    });
    return tratada || QDialog::eventFilter(obj, e);
}

void TelaLista::keyPressEvent(QKeyEvent* e) {
    bool tratada = false;
    // Keys reaching the dialog itself, with no child filtering them.
    protege([&] { tratada = d_.teclas.trata(this, *e); });
    if (!tratada) QDialog::keyPressEvent(e);
}

void TelaLista::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Focus goes back to the grid each time the dialog is shown.
    grade_->setFocus();
}

void TelaLista::done(int r) {
    // done ends both accept and reject, so layouts are saved however the dialog closes.
    if (!d_.layout.isEmpty()) salvaLayout(grade_, d_.layout);
    for (const auto& [g, arquivo] : d_.outrasGrades)
        if (!arquivo.isEmpty()) salvaLayout(g, arquivo);
    QDialog::done(r);
}

}  // namespace balcora::ui
