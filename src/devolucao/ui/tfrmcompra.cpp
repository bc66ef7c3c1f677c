/*
 * Shows a dialog of purchases in a date range, with a second grid for the items of the selected
 * purchase, where the operator marks items and confirms with OK. A search fills the purchase grid
 * from devolucao::compras. Each move of the purchase cursor reloads the item grid from the
 * ComprasLancadas logic. Marking one item (button or Space on the item grid), marking from an item
 * onward, and OK call the logic with the purchase and item under the cursors, then reload the
 * items so their colours follow the new state. Every user action runs through acao, and the grid
 * layouts are read from the working folder at construction and written back when the dialog
 * closes.
 */
#include "devolucao/ui/tfrmcompra.h"

#include <QCheckBox>
#include <QColor>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "busca/tabelalinhas.h"
#include "ui/grade.h"
#include "ui/protege.h"

namespace balcora::devolucao::ui {

namespace {

using busca::Formato;

// Rows drawn by their state: a purchase returned whole, an item returned
// (orange, which wins) or marked (sky blue).
class LinhasPintadas : public busca::TabelaLinhas {
  public:
    using TabelaLinhas::TabelaLinhas;
    QVariant data(const QModelIndex& index, int role) const override {
        // The row is checked against rows_ before indexing, since the view may ask for a row the
        // current rows do not hold; any other role or row falls through to the base table.
        if (role == Qt::BackgroundRole && index.row() < int(rows_.size())) {
            const data::Row& r = rows_[index.row()];
            if (r.value("devolvida_completa").toBool() || r.value("devolvido").toBool()) return QColor(255, 140, 0);
            if (r.value("marca").toBool()) return QColor(166, 202, 240);
        }
        return TabelaLinhas::data(index, role);
    }
};

}  // namespace

Tfrmcompra::Tfrmcompra(ComprasLancadas& logica, data::Database& banco, data::OperatorPrompt& prompt,
                       std::function<std::optional<int>()> buscaFornecedor, const QDate& hoje,
                       const QString& pasta, QWidget* parent)
    : QDialog(parent),
      logica_(logica),
      banco_(banco),
      prompt_(prompt),
      buscaFornecedor_(std::move(buscaFornecedor)),
      pasta_(pasta) {
    setObjectName("frmcompra");
    setWindowTitle(QStringLiteral("Compras Lançadas"));
    resize(980, 620);
    auto* v = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    auto campo = [this](const char* nome) {
        auto* e = new QLineEdit(this);
        e->setObjectName(nome);
        return e;
    };
    edtdti_ = campo("edtdti");
    // The input mask fixes the text to the dd/MM/yyyy shape that buscar parses; a half-filled
    // field gives an invalid QDate there.
    edtdti_->setInputMask("99/99/9999");
    edtdtf_ = campo("edtdtf");
    edtdtf_->setInputMask("99/99/9999");
    edtbuscanro_ = campo("edt_buscanro");
    edtnrofornecedor_ = campo("edt_nro_fornecedor");
    // The default period starts thirty days before hoje and ends on hoje.
    edtdti_->setText(hoje.addDays(-30).toString("dd/MM/yyyy"));
    edtdtf_->setText(hoje.toString("dd/MM/yyyy"));
    auto* btfornecedor = new QPushButton("...", this);
    btfornecedor->setObjectName("btfornecedor");
    auto* btbuscar = new QPushButton(QStringLiteral("Buscar"), this);
    btbuscar->setObjectName("btbuscar");
    g->addWidget(new QLabel(QStringLiteral("Data de inicio"), this), 0, 0);
    g->addWidget(edtdti_, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Data fim"), this), 0, 2);
    g->addWidget(edtdtf_, 0, 3);
    g->addWidget(new QLabel(QStringLiteral("Busca por número"), this), 1, 0);
    g->addWidget(edtbuscanro_, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Busca por Fornecedor"), this), 1, 2);
    g->addWidget(edtnrofornecedor_, 1, 3);
    g->addWidget(btfornecedor, 1, 4);
    g->addWidget(btbuscar, 1, 5);
    v->addLayout(g);

    // numero is the field compraAtual returns for the current row; the colours come from
    // devolvida_completa, devolvido and marca, which the rows carry without being columns.
    modeloCompras_ = new LinhasPintadas(
        {{"numero", QStringLiteral("Nro sequencial"), Formato::Inteiro},
         {"documento", QStringLiteral("Nro Doc.")},
         {"emissao", QStringLiteral("Emissão"), Formato::Data},
         {"data", QStringLiteral("Data"), Formato::Data},
         {"ICMS_VlNF", QStringLiteral("Valor NF"), Formato::Valor2d},
         {"ICMS_VlDesconto", QStringLiteral("Valor Desconto"), Formato::Valor2d},
         {"codigo", QStringLiteral("Código"), Formato::Inteiro},
         {"fornecedor", QStringLiteral("Fornecedor")},
         {"chave", QStringLiteral("Chave")}},
        this);
    dbcompras_ = balcora::ui::criaGrade(modeloCompras_, "dbcompras", false, this);
    // Item rows come from logica_.itens; their item field is what itemAtual hands to alterna and
    // marcaDesde.
    modeloItens_ = new LinhasPintadas({{"item", QStringLiteral("Item"), Formato::Inteiro},
                                       {"codigo", QStringLiteral("Código"), Formato::Inteiro},
                                       {"ref", QStringLiteral("Ref")},
                                       {"descricao", QStringLiteral("Descrição")},
                                       {"un", QStringLiteral("UN")},
                                       {"qtde", QStringLiteral("QTDE"), Formato::Valor3d},
                                       {"custo", QStringLiteral("Custo"), Formato::Valor2d},
                                       {"margem", QStringLiteral("Margem"), Formato::Valor2d},
                                       {"venda", QStringLiteral("Venda"), Formato::Valor2d}},
                                      this);
    dbprodcompras_ = balcora::ui::criaGrade(modeloItens_, "dbprodcompras", false, this);
    v->addWidget(dbcompras_, 3);
    v->addWidget(dbprodcompras_, 2);
    // The saved grid layouts are applied once both grids exist; done writes them back to the same
    // two files.
    balcora::ui::aplicaLayout(dbcompras_, QDir(pasta_).filePath("gridcomprano_wq.cnf"));
    balcora::ui::aplicaLayout(dbprodcompras_, QDir(pasta_).filePath("gridprodcomprano_wq.cnf"));

    auto* h = new QHBoxLayout;
    cbdevolvefinanceiro_ = new QCheckBox(QStringLiteral("Extornar Financeiro"), this);
    cbdevolvefinanceiro_->setObjectName("cb_devolve_financeiro");
    auto* btmarca = new QPushButton(QStringLiteral("Espaçador - (Des)Marcar produto"), this);
    btmarca->setObjectName("btmarca");
    auto* bttodos = new QPushButton(QStringLiteral("Marcar TODOS produtos"), this);
    bttodos->setObjectName("btmarcatodos");
    auto* btok = new QPushButton(QStringLiteral("OK"), this);
    btok->setObjectName("btok");
    h->addWidget(cbdevolvefinanceiro_);
    h->addStretch();
    h->addWidget(btmarca);
    h->addWidget(bttodos);
    h->addWidget(btok);
    v->addLayout(h);
    // With autoDefault off, a focused button does not become the dialog's default, so Enter in a
    // field does not click it.
    for (QPushButton* b : {btfornecedor, btbuscar, btmarca, bttodos, btok}) b->setAutoDefault(false);

    connect(btbuscar, &QPushButton::clicked, this, [this] { acao([this] { buscar(); }); });
    connect(btfornecedor, &QPushButton::clicked, this, [this] {
        acao([this] {
            if (!buscaFornecedor_) return;
            if (const auto c = buscaFornecedor_(); c && *c > 0) edtnrofornecedor_->setText(QString::number(*c));
        });
    });
    connect(btmarca, &QPushButton::clicked, this, [this] { acao([this] { alterna(); }); });
    connect(bttodos, &QPushButton::clicked, this, [this] { acao([this] { marcaTodos(); }); });
    connect(btok, &QPushButton::clicked, this, [this] { acao([this] { ok(); }); });
    // Each change of the current purchase row reloads the item grid.
    connect(dbcompras_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { acao([this] { mostraItens(); }); });
    // The filter catches Space on the item grid; see eventFilter.
    dbprodcompras_->installEventFilter(this);
    // The dialog opens already filled with the purchases of the default period.
    acao([this] { buscar(); });
}

// Every action is run through balcora::ui::protege with the operator prompt.
void Tfrmcompra::acao(const std::function<void()>& f) { balcora::ui::protege(prompt_, f); }

int Tfrmcompra::compraAtual() const {
    // 0 stands for no purchase: no current row, or a row past the end of the model; mostraItens
    // then shows no items.
    const int r = dbcompras_->currentIndex().row();
    if (r < 0 || r >= int(modeloCompras_->rows().size())) return 0;
    return modeloCompras_->rows()[r].value("numero").toInt();
}

qint64 Tfrmcompra::itemAtual() const {
    const int r = dbprodcompras_->currentIndex().row();
    // The same rule holds for items: 0 means no item, and alterna and marcaTodos then skip the
    // logic.
    if (r < 0 || r >= int(modeloItens_->rows().size())) return 0;
    return modeloItens_->rows()[r].value("item").toLongLong();
}

void Tfrmcompra::buscar() {
    FiltroCompras f;
    f.inicio = QDate::fromString(edtdti_->text(), "dd/MM/yyyy");
    f.fim = QDate::fromString(edtdtf_->text(), "dd/MM/yyyy");
    f.numero = edtbuscanro_->text();
    // A blank or non-numeric supplier field gives 0 from toInt.
    f.fornecedor = edtnrofornecedor_->text().trimmed().toInt();
    modeloCompras_->setRows(devolucao::compras(banco_, f));
    // The first purchase becomes current. The explicit mostraItens after it still covers an empty
    // result, where no cursor move happens and the item grid must be emptied.
    if (!modeloCompras_->rows().empty()) dbcompras_->setCurrentIndex(modeloCompras_->index(0, 0));
    mostraItens();
}

void Tfrmcompra::mostraItens() {
    // The item row is read before the reload so the cursor can keep its position. With the cursor
    // on row 7 and five items after the reload, clamp puts it on row 4; with no cursor (-1) it
    // goes to row 0.
    const int linha = dbprodcompras_->currentIndex().row();
    const int numero = compraAtual();
    // No purchase (0) gives an empty item list without calling the logic.
    modeloItens_->setRows(numero ? logica_.itens(numero) : data::Rows{});
    if (!modeloItens_->rows().empty())
        dbprodcompras_->setCurrentIndex(
            modeloItens_->index(std::clamp(linha, 0, int(modeloItens_->rows().size()) - 1), 0));
}

void Tfrmcompra::alterna() {
    // Toggles the mark of the item under the cursor, then reloads so the row colour shows the new
    // state.
    if (const qint64 item = itemAtual()) logica_.alterna(compraAtual(), item);
    mostraItens();
}

void Tfrmcompra::marcaTodos() {
    // marcaDesde gets the purchase and the item under the cursor as its starting point.
    if (const qint64 item = itemAtual()) logica_.marcaDesde(compraAtual(), item);
    mostraItens();
}

void Tfrmcompra::ok() {
    // The dialog closes as accepted only when the logic's ok returns true; otherwise it stays
    // open. The checkbox tells the logic whether to reverse the financial part.
    if (logica_.ok(compraAtual(), cbdevolvefinanceiro_->isChecked())) accept();
}

bool Tfrmcompra::eventFilter(QObject* o, QEvent* e) {
    // Space on the item grid toggles the mark and is consumed, so the table does not also act on
    // it.
    if (o == dbprodcompras_ && e->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(e)->key() == Qt::Key_Space) {
        acao([this] { alterna(); });
        return true;
    }
    return QDialog::eventFilter(o, e);
}

// accept and reject both end in QDialog::done, so the layouts are saved however the dialog is
// closed.
void Tfrmcompra::done(int r) {
    balcora::ui::salvaLayout(dbcompras_, QDir(pasta_).filePath("gridcomprano_wq.cnf"));
    balcora::ui::salvaLayout(dbprodcompras_, QDir(pasta_).filePath("gridprodcomprano_wq.cnf"));
    QDialog::done(r);
}

}  // namespace balcora::devolucao::ui
