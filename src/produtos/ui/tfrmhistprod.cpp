/*
 * Builds the product history screen: the product line, the scope, start date and operation filter
 * above the list, and nine turnover figures below it. abre() loads the product and calls
 * recalcula(), which gets the figures from HistoricoProduto and then fills the list through
 * mostra(). filtra() asks for the rows again with a new kind without rebuilding the figures. The
 * scope and filter radio buttons are read by position, so their order in the constructor must
 * match escopo(), filtra() and the key bindings. The start date is reset to today − 180 days
 * whenever it holds no valid date, so the logic always gets a valid start.
 */
#include "produtos/ui/tfrmhistprod.h"

#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>

#include "data/valores.h"
#include "ui/botao.h"
#include "ui/topobusca.h"

namespace balcora::produtos {

namespace {

// The grid's columns as field, heading and format; the operation kind is shown through
// descricao_operacao on its stored number instead of as the number.
QList<busca::Coluna> colunas() {
    using busca::Formato;
    return {
        {"tipo_operacao", QStringLiteral("Tipo de operação"), Formato::Texto,
         [](const data::Row& r) { return descricao_operacao(r.value("tipo_operacao").toInt()); }},
        {"data", QStringLiteral("Data"), Formato::Data},
        {"hora", QStringLiteral("Hora")},
        {"cliente", QStringLiteral("Código"), Formato::Inteiro},
        {"nome_cliente", QStringLiteral("Nome Cliente / Fornecedor")},
        {"qtde_compra", QStringLiteral("Compras"), Formato::Valor3d},
        {"qtde_venda", QStringLiteral("Vendas"), Formato::Valor3d},
        {"qtde_devolucao", QStringLiteral("Decolução"), Formato::Valor3d},
        {"qtde_perdas", QStringLiteral("Perdas"), Formato::Valor3d},
        {"qtde_inventario", QStringLiteral("Inventário"), Formato::Valor3d},
        {"custo", QStringLiteral("Custo R$"), Formato::Valor2d},
        {"venda", QStringLiteral("Vl.Venda R$"), Formato::Valor2d},
        {"desconto", QStringLiteral("Desconto %"), Formato::Valor2d},
        {"vl_desconto", QStringLiteral("Desconto R$"), Formato::Valor2d},
        {"liquido", QStringLiteral("Vl. Líq. R$"), Formato::Valor2d},
        {"total_bruto", QStringLiteral("Total Bruto R$"), Formato::Valor2d},
        {"total_liquido", QStringLiteral("Total Líquido R$"), Formato::Valor2d},
        {"documento", QStringLiteral("Documento")},
        {"numero_venda", QStringLiteral("Venda Nr."), Formato::Inteiro},
        {"numero_compra", QStringLiteral("Compra Nr."), Formato::Inteiro},
        {"numero_devolucao", QStringLiteral("Devolução Nr."), Formato::Inteiro},
        {"numero_perda", QStringLiteral("Perda Nr."), Formato::Inteiro},
        {"numero_inventario", QStringLiteral("Inventário Nro."), Formato::Inteiro},
        {"codigo_atendente", QStringLiteral("Atendente"), Formato::Inteiro},
        {"nome_atendente", QStringLiteral("Nome do Atendente")},
        {"codigo_vendedor", QStringLiteral("Vendedor"), Formato::Inteiro},
        {"nome_vendedor", QStringLiteral("Nome do Vendedor")},
        {"codigo_operador", QStringLiteral("Operador"), Formato::Inteiro},
        {"nome_operador", QStringLiteral("Nome do operador")},
        {"data_entrega", QStringLiteral("Dt.Entrega"), Formato::Data},
        {"data_lcto", QStringLiteral("Dt.Lcto"), Formato::Data},
        {"qtde_estoque", QStringLiteral("Estoque Anterior"), Formato::Valor3d},
        {"obs", QStringLiteral("obs")},
        {"ref", QStringLiteral("Referência")},
        {"descricao", QStringLiteral("Descrição do Produto")},
    };
}

// Each kind of operation in its colour; the selected row as the grid draws it.
class CoresOperacao : public QStyledItemDelegate {
  public:
    CoresOperacao(busca::TabelaLinhas* modelo, QObject* parent) : QStyledItemDelegate(parent), modelo_(modelo) {}

  protected:
    void initStyleOption(QStyleOptionViewItem* o, const QModelIndex& i) const override {
        QStyledItemDelegate::initStyleOption(o, i);
        // A row index past the model's rows keeps the default look instead of reading out of
        // range.
        if (i.row() >= int(modelo_->rows().size())) return;
        QColor cor;
        switch (modelo_->rows().at(i.row()).value("tipo_operacao").toInt()) {
            case OpCompra: cor = QColor(0xC0, 0xDC, 0xC0); break;  // money green
            case OpDevolucao: cor = QColor(Qt::yellow); break;
            case OpPerda: cor = QColor(Qt::red); break;
            case OpInventario: cor = QColor(0xA6, 0xCA, 0xF0); break;  // sky blue
            // Sales and any other kind keep the background the style gives them.
            default: return;
        }
        o->backgroundBrush = cor;
    }

  private:
    busca::TabelaLinhas* modelo_;
};

// Any text that is not a full dd/MM/yyyy date, such as a half-typed masked field, gives an invalid
// QDate, which the callers test.
QDate lerData(const QString& texto) { return QDate::fromString(texto, QStringLiteral("dd/MM/yyyy")); }

}  // namespace

Tfrmhistprod::Tfrmhistprod(data::Database& banco, data::Database& dblocal, data::OperatorPrompt& prompt,
                           QString pastatrabalho, QDate hoje, QWidget* parent)
    : TelaLista(&prompt, parent), logica_(banco, dblocal, prompt), banco_(banco), hoje_(hoje) {
    auto* topo = new QWidget(this);
    auto* grade = new QGridLayout(topo);
    grade->setContentsMargins(0, 0, 0, 0);
    lbproduto_ = new QLabel(topo);
    lbproduto_->setObjectName("lbproduto");
    lbproduto_->setStyleSheet("font-weight: bold;");
    grade->addWidget(lbproduto_, 0, 0, 1, 4);

    auto* tipo = new QGroupBox(QStringLiteral("Tipo de histórico"), topo);
    auto* tl = new QHBoxLayout(tipo);
    // This order fixes the indexes escopo() reads: 1 is Similares, 2 is Composição.
    for (const auto& [texto, nome] : {std::pair{"Individual", "rbindividual"}, {"Similares", "rbsimilares"},
                                      {"Composição", "rbcomposicao"}}) {
        escopos_ << ui::opcao(QString::fromUtf8(texto), nome, tipo);
        tl->addWidget(escopos_.last());
    }
    escopos_.first()->setChecked(true);
    grade->addWidget(tipo, 1, 0);

    auto* inicio = new QWidget(topo);
    auto* il = new QHBoxLayout(inicio);
    il->addWidget(new QLabel(QStringLiteral("F10 - Início da análise"), inicio));
    edtinicio_ = new QLineEdit(inicio);
    edtinicio_->setObjectName("edtinicio");
    edtinicio_->setInputMask(QStringLiteral("99/99/9999"));
    edtinicio_->setMaximumWidth(110);
    edtinicio_->installEventFilter(this);
    il->addWidget(edtinicio_);
    QPushButton* recalcular = ui::botao(QStringLiteral("&Recalcular"), "btrecalcular", inicio);
    connect(recalcular, &QPushButton::clicked, this, [this] { protege([this] { recalcula(); }); });
    il->addWidget(recalcular);
    grade->addWidget(inicio, 1, 1);

    auto* operacao = new QGroupBox(QStringLiteral("Operação"), topo);
    auto* ol = new QHBoxLayout(operacao);
    const std::pair<const char*, const char*> ops[] = {{"F2 - Vendas", "rbvendas"},      {"F3 - Compras", "rbcompras"},
                                                       {"F5 - Devoluções", "rbdevolucoes"}, {"F6 - Perdas", "rbperdas"},
                                                       {"F7 - Inventário", "rbinventario"}, {"F8 - Tudo", "rbtudo"}};
    for (int i = 0; i < 6; ++i) {
        operacoes_ << ui::opcao(QString::fromUtf8(ops[i].first), ops[i].second, operacao);
        ol->addWidget(operacoes_.last());
        // Button i sends kind i + 1 for the first five and 0 for "F8 - Tudo"; e.g. "F5 -
        // Devoluções" at i = 2 sends 3, the same value the F5 key passes to filtra().
        const int tipo = i < 5 ? i + 1 : 0;
        connect(operacoes_.last(), &QRadioButton::clicked, this, [this, tipo] { protege([=, this] { filtra(tipo); }); });
    }
    // "F8 - Tudo" starts checked, matching the initial filtro_ of 0.
    operacoes_.last()->setChecked(true);
    grade->addWidget(operacao, 2, 0, 1, 2);

    auto* rodape = new QWidget(this);
    auto* fl = new QGridLayout(rodape);
    fl->setContentsMargins(0, 0, 0, 0);
    const std::pair<const char*, const char*> figs[] = {
        {"Estoque", "lbestoque"},          {"Custo R$", "lbcusto"},
        {"Venda R$", "lbvenda"},           {"Qtd. Compra", "lbcomprado"},
        {"Qtd. Vendida", "lbvendido"},     {"Período de dias", "lbperiodo"},
        {"Média diária", "lbmediadiaria"}, {"Tempo de autonomia do estoque para este ítem", "lbautonomia"},
        {"Média mensal", "lbmediamensal"}};
    // Three figures per row, each as a caption and its value: n = 4 ("Qtd. Vendida") goes to row
    // 1, caption in column 2, value in column 3.
    int n = 0;
    for (const auto& [texto, nome] : figs) {
        auto* valor = new QLabel(rodape);
        valor->setObjectName(nome);
        valor->setStyleSheet("font-weight: bold;");
        fl->addWidget(new QLabel(QString::fromUtf8(texto), rodape), n / 3, (n % 3) * 2);
        fl->addWidget(valor, n / 3, (n % 3) * 2 + 1);
        // Keyed by object name; recalcula() looks the labels up by these same names.
        figurasLb_[QString::fromLatin1(nome)] = valor;
        ++n;
    }

    ui::DeclaracaoLista d;
    d.nome = "frmhistprod";
    d.titulo = QStringLiteral("Histórico de Produtos");
    d.tamanho = {1000, 640};
    d.grade = "gridhistprod";
    d.colunas = colunas();
    d.layout = QDir(pastatrabalho).filePath(QStringLiteral("gridhistprodcad.cnf"));
    d.falha = QStringLiteral("Não foi possível montar o histórico do produto !");
    d.botoes = ui::Botoes::Nenhum;
    // The F keys pass the same kinds as the "Operação" buttons.
    d.teclas.liga(Qt::Key_F2, [this](QObject*) { filtra(1); })
        .liga(Qt::Key_F3, [this](QObject*) { filtra(2); })
        .liga(Qt::Key_F5, [this](QObject*) { filtra(3); })
        .liga(Qt::Key_F6, [this](QObject*) { filtra(4); })
        .liga(Qt::Key_F7, [this](QObject*) { filtra(5); })
        .liga(Qt::Key_F8, [this](QObject*) { filtra(0); })
        .liga(Qt::Key_F10, [this](QObject*) { edtinicio_->setFocus(); edtinicio_->selectAll(); })
        .liga(Qt::Key_Return, [](QObject*) {});  // "ENTER - Abrir movimento": nothing to open
    d.acima = {topo};
    d.abaixo = {rodape};
    declara(std::move(d));

    // The foot: the list's own buttons.
    auto* botoes = new QHBoxLayout;
    QPushButton* abrir = ui::botao(QStringLiteral("ENTER - Abrir movimento"), "btabrir", this);
    // "ENTER - Abrir movimento" and "Exportar p/CSV (Excel)" are shown disabled; only "ESC -
    // Voltar" acts.
    abrir->setEnabled(false);
    QPushButton* voltar = ui::botao(QStringLiteral("ESC - Voltar"), "btvoltar", this);
    connect(voltar, &QPushButton::clicked, this, [this] { sai(); });
    QPushButton* csv = ui::botao(QStringLiteral("Exportar p/CSV (Excel)"), "btcsv", this);
    csv->setEnabled(false);
    botoes->addWidget(abrir);
    botoes->addWidget(voltar);
    botoes->addStretch();
    botoes->addWidget(csv);
    static_cast<QVBoxLayout*>(layout())->addLayout(botoes);
    // The delegate reads the kinds from the same model the grid displays, so its row numbers agree
    // with the grid's.
    TelaLista::grade()->setItemDelegate(new CoresOperacao(modelo(), this));
}

// Read by position as laid out in the constructor; with neither of the other two checked the scope
// is Individual.
Escopo Tfrmhistprod::escopo() const {
    if (escopos_[1]->isChecked()) return Escopo::Similares;
    if (escopos_[2]->isChecked()) return Escopo::Composicao;
    return Escopo::Individual;
}

void Tfrmhistprod::abre(int codigo) {
    codigo_ = codigo;
    // codigo_ is stored first because recalcula() builds for it.
    const TCadastro_prod p = cadastroproduto(banco_, codigo);
    lbproduto_->setText(QStringLiteral("%1  %2  %3  %4  %5")
                            .arg(p.codigo)
                            .arg(p.ref, p.descricao, p.un, p.marca));
    // Each opening starts from today − 180 days, whatever the field held before.
    edtinicio_->setText(hoje_.addDays(-180).toString(QStringLiteral("dd/MM/yyyy")));
    recalcula();
}

// An impossible start date becomes today − 180 days.
void Tfrmhistprod::confereInicio() {
    if (!lerData(edtinicio_->text()).isValid())
        edtinicio_->setText(hoje_.addDays(-180).toString(QStringLiteral("dd/MM/yyyy")));
}

void Tfrmhistprod::recalcula() {
    confereInicio();
    // confereInicio() just above guarantees that a valid start date reaches the logic.
    figuras_ = logica_.recalcula(codigo_, escopo(), lerData(edtinicio_->text()), hoje_);
    // Incremented once per build and exposed by builds().
    ++builds_;
    figurasLb_["lbestoque"]->setText(data::Valor2d(figuras_.estoque));
    figurasLb_["lbcusto"]->setText(data::Valor2d(figuras_.custo));
    figurasLb_["lbvenda"]->setText(data::Valor2d(figuras_.venda));
    figurasLb_["lbcomprado"]->setText(data::Valor2d(figuras_.comprado));
    figurasLb_["lbvendido"]->setText(data::Valor2d(figuras_.vendido));
    figurasLb_["lbperiodo"]->setText(data::Valor2d(figuras_.periodo));
    figurasLb_["lbmediadiaria"]->setText(data::Valor2d(figuras_.mediadiaria));
    figurasLb_["lbautonomia"]->setText(data::Valor2d(figuras_.autonomia));
    figurasLb_["lbmediamensal"]->setText(data::Valor2d(figuras_.mediamensal));
    // After a build the list shows the rows from the start date.
    filtro_ = 0;
    operacoes_.last()->setChecked(true);
    mostra();
    TelaLista::grade()->setFocus();
}

void Tfrmhistprod::filtra(int tipo) {
    filtro_ = tipo;
    // Maps the kind back to its button: 0 → index 5 ("F8 - Tudo"), 2 → index 1 ("F3 - Compras"),
    // so a key press also moves the radio mark.
    operacoes_[tipo == 0 ? 5 : tipo - 1]->setChecked(true);
    mostra();
}

void Tfrmhistprod::mostra() {
    // The rows are fetched again with the current filter and the date in the field, replacing what
    // the model held.
    modelo()->setRows(logica_.linhas(filtro_, lerData(edtinicio_->text())));
    // The first row is selected so keys act on the list at once; an empty result leaves no current
    // row.
    if (modelo()->rowCount() > 0) TelaLista::grade()->setCurrentIndex(modelo()->index(0, 0));
}

bool Tfrmhistprod::eventFilter(QObject* obj, QEvent* e) {
    if (obj == edtinicio_) {
        // Corrected on focus loss, but the event is not consumed, so the focus still moves.
        if (e->type() == QEvent::FocusOut) confereInicio();
        if (e->type() == QEvent::KeyPress) {
            const int k = static_cast<QKeyEvent*>(e)->key();
            if (k == Qt::Key_Return || k == Qt::Key_Enter) {
                // Consumed, so the list's own Enter binding never sees a key typed in the date.
                protege([this] { recalcula(); });
                return true;
            }
            if (k == Qt::Key_Escape) {
                // Consumed, so the Esc that leaves the screen is not run from the date field.
                TelaLista::grade()->setFocus();
                return true;
            }
        }
        return false;
    }
    // Every other object, the grid included, gets the list screen's handling.
    return TelaLista::eventFilter(obj, e);
}

}  // namespace balcora::produtos
