/*
 * Shows the stored pre-sales in a TelaLista grid with two detail grids under it. The screen keeps
 * two pieces of state, the status filter filtro_ and the typed search text texto_. Every change to
 * either goes through le, which asks BuscaPre for the rows again, puts the cursor on a record and
 * refreshes the item and payment grids through mostraDetalhes. The grid's key table holds all
 * commands; the buttons replay their key into the grid's event filter, so a click and a key take
 * the same path. Choosing a record hands its number back to TelaLista through aoEscolher.
 */
#include "presale/ui/tfrmbuscapre.h"

#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QStyledItemDelegate>

#include "ui/botao.h"
#include "ui/grade.h"

namespace balcora::presale::ui {

namespace {

// The record grid's colours: taken records bold red, reopened ("A") in the
// normal colour, other open records and quotes navy, approved records not
// taken bold green on light green.
class CoresPre : public QStyledItemDelegate {
public:
    // The delegate reads the status straight from the row list of modelo, so it must share the
    // grid's model.
    CoresPre(busca::TabelaLinhas* modelo, QObject* pai) : QStyledItemDelegate(pai), modelo_(modelo) {}
    void initStyleOption(QStyleOptionViewItem* o, const QModelIndex& i) const override {
        QStyledItemDelegate::initStyleOption(o, i);
        // The row bound check keeps a view row past the end of the current row list from indexing
        // out of range.
        if (i.row() >= int(modelo_->rows().size())) return;
        const data::Row& r = modelo_->rows().at(i.row());
        const QString s = r.value("status").toString();
        // The tests run in order: a "B" record is red even when its check was approved, and only
        // then does approval turn a row green.
        if (s == "B") {
            o->font.setBold(true);
            o->palette.setColor(QPalette::Text, Qt::red);
        } else if (r.value("Conferencia_Aprovada").toBool()) {
            o->font.setBold(true);
            o->palette.setColor(QPalette::Text, Qt::darkGreen);
            o->backgroundBrush = QColor(0xCC, 0xFF, 0xCC);
        } else if (s != "A") {
            o->palette.setColor(QPalette::Text, QColor(0, 0, 128));
        }
    }

private:
    busca::TabelaLinhas* modelo_;
};

// The index of each caption is cast to FiltroStatus and used to pick status_, so this order must
// match the enum's values.
const char* const kStatus[] = {"F2 - Pré Vendas Abertas", "F3 - Pré Vendas finalizadas", "F8 - Orçamentos abertos",
                               "F9 - Orçamentos finalizados", "CTRL+T - Tudo"};
}

Tfrmbuscapre::Tfrmbuscapre(BuscaPre& busca, data::OperatorPrompt& prompt, const QString& pastaTrabalho,
                           FiltroStatus inicial, int numero_pre_venda,
                           std::function<void(int numero, bool orcamento)> imprime, QWidget* parent)
    : TelaLista(&prompt, parent), busca_(busca), prompt_(prompt), imprime_(std::move(imprime)), filtro_(inicial) {
    auto* titulo = new QLabel(QStringLiteral("Pesquisa em PRÉ VENDAS"), this);
    titulo->setObjectName("lbtitulo");
    titulo->setStyleSheet("font-size: 18px; font-weight: bold;");
    auto* topo = new QWidget(this);
    auto* ht = new QHBoxLayout(topo);
    auto* procura = new QLabel(QStringLiteral("Procurar por"), topo);
    edtbusca_ = new QLabel(topo);
    edtbusca_->setObjectName("edtbusca");
    edtbusca_->setFrameShape(QFrame::StyledPanel);
    edtbusca_->setMinimumWidth(260);
    auto* grupo = new QGroupBox(QStringLiteral("Status da pre venda"), topo);
    auto* hg = new QGridLayout(grupo);
    for (int i = 0; i < 5; ++i) {
        auto* r = new QRadioButton(QString::fromUtf8(kStatus[i]), grupo);
        r->setObjectName(QStringLiteral("rbstatus%1").arg(i));
        // No focus, so arrow keys and typing stay with the record grid.
        r->setFocusPolicy(Qt::NoFocus);
        connect(r, &QRadioButton::clicked, this, [this, i] { protege([&] { filtra(FiltroStatus(i)); }); });
        // Three buttons a row: indexes 0 to 2 on the first row, 3 and 4 on the second.
        hg->addWidget(r, i / 3, i % 3);
        status_ << r;
    }
    ht->addWidget(procura);
    ht->addWidget(edtbusca_);
    ht->addWidget(grupo, 1);

    itens_ = new busca::TabelaLinhas(
        {{"ref", QStringLiteral("Referência")},
         {"descricao", QStringLiteral("Descrição")},
         {"un", "UN"},
         {"qtde", "Qtde", busca::Formato::Valor3d},
         {"valor", "Valor R$", busca::Formato::Valor2d},
         {"descontop", "Descontos %", busca::Formato::Valor2d},
         {"liquidou", QStringLiteral("Líquido"), busca::Formato::Valor2d},
         {"liquido", QStringLiteral("Tot.Líquido"), busca::Formato::Valor2d},
         {"marca", QStringLiteral("Marca / Fábrica")}},
        this);
    pagamentos_ = new busca::TabelaLinhas({{"forma", "Forma"},
                                            {"valor", "Valor R$", busca::Formato::Valor2d},
                                            {"venc", "Vencim.", busca::Formato::Data}},
                                           this);
    auto* detalhes = new QWidget(this);
    auto* hd = new QHBoxLayout(detalhes);
    hd->setContentsMargins(0, 0, 0, 0);
    QTableView* gradeItens = balcora::ui::criaGrade(itens_, "dbgriditens", false, detalhes);
    QTableView* gradePgto = balcora::ui::criaGrade(pagamentos_, "dbgridpgto", false, detalhes);
    gradeItens->setFocusPolicy(Qt::NoFocus);
    gradePgto->setFocusPolicy(Qt::NoFocus);
    hd->addWidget(gradeItens, 3);
    hd->addWidget(gradePgto, 1);
    detalhes->setMinimumHeight(160);

    auto* botoes = new QWidget(this);
    auto* hb = new QGridLayout(botoes);
    int nb = 0;
    const struct {
        const char* texto;
        const char* nome;
        int tecla;
    } comandos[] = {{"ENTER - Carregar", "btcarregar", Qt::Key_Return}, {"ESC  - Cancelar", "btcancelar", Qt::Key_Escape},
                    {"DEL - Apagar", "btapagar", Qt::Key_Delete},        {"F5 - Imprimir", "btimprimir", Qt::Key_F5},
                    {"F6 - Reativar", "btreativar", Qt::Key_F6},        {"F7 - Limpar fechadas", "btlimpar", Qt::Key_F7}};
    for (const auto& c : comandos) {
        QPushButton* b = balcora::ui::botao(QString::fromUtf8(c.texto), c.nome, botoes);
        hb->addWidget(b, nb / 3, nb % 3);
        ++nb;
        // A click builds the key press of its command and sends it to the grid's event filter, so
        // it runs the same binding as pressing the key.
        connect(b, &QPushButton::clicked, this, [this, tecla = c.tecla] {
            QKeyEvent e(QEvent::KeyPress, tecla, Qt::NoModifier);
            eventFilter(grade(), &e);
        });
    }

    balcora::ui::DeclaracaoLista d;
    d.nome = "frmbuscapre";
    d.titulo = QStringLiteral("Pesquisa em PRÉ VENDAS");
    d.tamanho = {1000, 620};
    d.grade = "dbgrid";
    d.colunas = {{"numero", QStringLiteral("Número"), busca::Formato::Inteiro},
                 {"id", "Identificador"},
                 {"data", "Data", busca::Formato::Data},
                 {"hora", "Hora"},
                 {"codigo_cliente", QStringLiteral("Código"), busca::Formato::Inteiro},
                 {"nome", "Nome do Cliente"},
                 {"vlbruto", "Valor R$", busca::Formato::Valor2d},
                 {"vldescontos", "Descontos R$", busca::Formato::Valor2d},
                 {"vl_descontos_geral", "Desc.Venda", busca::Formato::Valor2d},
                 {"vl_liquido_geral", QStringLiteral("Líquido R$"), busca::Formato::Valor2d},
                 {"vendedor", "Vendedor", busca::Formato::Inteiro},
                 {"nome_vendedor", "Nome do Vendedor"},
                 {"atendente", "Atendente", busca::Formato::Inteiro},
                 {"nome_atendente", "Nome do Atendente"},
                 {"situacao", QStringLiteral("Situação"), busca::Formato::Texto,
                  [](const data::Row& r) { return QVariant(situacao(r.value("status"))); }}};
    // The first load uses an empty search text. Later loads go through le with texto_.
    d.linhas = busca_.linhas(filtro_, {}, true);
    d.layout = QDir(pastaTrabalho).filePath("gridbuscaprewq.cnf");
    d.falha = QStringLiteral("Não foi possível ler as pré vendas !");
    d.botoes = balcora::ui::Botoes::Nenhum;
    d.acima = {titulo, topo};
    d.abaixo = {detalhes, botoes};
    d.teclas.liga(Qt::Key_F2, [this](QObject*) { filtra(FiltroStatus::Abertas); })
        .liga(Qt::Key_F3, [this](QObject*) { filtra(FiltroStatus::Finalizadas); })
        .liga(Qt::Key_F8, [this](QObject*) { filtra(FiltroStatus::OrcamentosAbertos); })
        .liga(Qt::Key_F9, [this](QObject*) { filtra(FiltroStatus::OrcamentosFinalizados); })
        .liga(Qt::Key_T, Qt::ControlModifier, [this](QObject*) { filtra(FiltroStatus::Tudo); })
        .liga(Qt::Key_Backspace, [this](QObject*) { digitaBusca(texto_.chopped(texto_.isEmpty() ? 0 : 1)); })
        .liga(Qt::Key_Delete, [this](QObject*) {
            // After a deletion the list is read again and the cursor goes to the last row.
            if (busca_.apaga(linhaAtual())) le(0);
        })
        .liga(Qt::Key_F5, [this](QObject*) {
            const data::Row* r = linhaAtual();
            if (!r) {
                prompt_.beep();
                prompt_.alerta(QStringLiteral("Não foi selecionado pre venda para imprimir !!"), data::Mensagem,
                               QStringLiteral("* * *"));
                return;
            }
            // Only status "O" is passed as a quote. The caller's imprime receives the number and
            // that flag.
            if (imprime_) imprime_(r->value("numero").toInt(), r->value("status").toString() == "O");
        })
        .liga(Qt::Key_F6, [this](QObject*) {
            // After a reactivation the list is read again, staying on the same record number.
            if (busca_.reativa(linhaAtual())) le(atual());
        })
        .liga(Qt::Key_F7, [this](QObject*) {
            QList<int> numeros;
            // Every row now shown, under the current filter and search text, is offered.
            // limpaFechadas decides which of them it removes.
            for (const data::Row& r : modelo()->rows()) numeros << r.value("numero").toInt();
            if (busca_.limpaFechadas(numeros)) le(0);
        });
    d.outraTecla = [this](const QKeyEvent& e) {
        const QString t = e.text();
        // Accepts one character from space (32) to 'z' (122), so '{', '~' and accented letters
        // such as 'ç' are refused. Ctrl and Alt combinations are left to other bindings by
        // returning false.
        if (t.size() != 1 || t.at(0).unicode() < 32 || t.at(0).unicode() > 122) return false;
        if (e.modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
        // The text is kept upper-case; typing "a" then "b" gives "AB", and each key reads the rows
        // again.
        digitaBusca(texto_ + t.toUpper());
        return true;
    };
    d.aoEscolher = [this](const data::Row& r) -> std::optional<int> {
        // A failed carregar returns 0, a record podeEscolher refuses returns nothing, and any
        // other record returns its number.
        if (!busca_.carregar()) return 0;
        if (!busca_.podeEscolher(r)) return std::nullopt;
        return r.value("numero").toInt();
    };
    d.aoMover = [this] { protege([this] { mostraDetalhes(); }); };
    declara(std::move(d));
    // The bound check keeps a filter value with no radio button from indexing past status_.
    if (int(filtro_) < status_.size()) status_[int(filtro_)]->setChecked(true);
    grade()->setItemDelegate(new CoresPre(modelo(), grade()));
    ativacao_ = false;
    // The record asked for, or the last one.
    const int n = modelo()->rowCount();
    // Starts on the last row. A matching number moves it there, and when numbers repeat the last
    // match wins. With numero_pre_venda at 0 or below the search is skipped, and with no rows
    // linha is -1 and nothing is selected. Example: three rows, number not found, so row 2 is
    // current.
    int linha = n - 1;
    for (int i = 0; i < n && numero_pre_venda > 0; ++i)
        if (modelo()->codigo(i) == numero_pre_venda) linha = i;
    if (linha >= 0) grade()->setCurrentIndex(modelo()->index(linha, 0));
    // The handler is connected after the first selection, so the explicit mostraDetalhes call
    // below fills the detail grids for it.
    connect(grade()->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { protege([this] { mostraDetalhes(); }); });
    mostraDetalhes();
}

void Tfrmbuscapre::filtra(FiltroStatus filtro) {
    filtro_ = filtro;
    // Checks the matching radio button, so the buttons agree with filters chosen by the F keys.
    // The search text is kept.
    if (int(filtro) < status_.size()) status_[int(filtro)]->setChecked(true);
    le(0);
}

void Tfrmbuscapre::digitaBusca(const QString& texto) {
    texto_ = texto;
    edtbusca_->setText(texto_);
    le(0);
}

// The rows again; on record `numero`, or the last.
void Tfrmbuscapre::le(int numero) {
    modelo()->setRows(busca_.linhas(filtro_, texto_));
    const int n = modelo()->rowCount();
    int linha = n - 1;
    for (int i = 0; i < n && numero > 0; ++i)
        if (modelo()->codigo(i) == numero) linha = i;
    // When the current index ends up the same, currentChanged does not fire, so mostraDetalhes is
    // called here to refresh the details after the new read.
    if (linha >= 0) grade()->setCurrentIndex(modelo()->index(linha, 0));
    mostraDetalhes();
}

void Tfrmbuscapre::mostraDetalhes() {
    const int numero = atual();
    // A number of 0 or below from atual means no record is current, so both detail grids are
    // emptied.
    if (numero <= 0) {
        itens_->limpa();
        pagamentos_->limpa();
        return;
    }
    itens_->setRows(busca_.prevendas().itens(numero));
    pagamentos_->setRows(busca_.prevendas().pagamentos(numero));
}

}  // namespace balcora::presale::ui
