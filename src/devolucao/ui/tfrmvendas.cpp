/*
 * Builds a TelaLista pick list of one product's sale lines. The product and client labels, the two
 * filter fields, the columns and the first rows are all declared in one DeclaracaoLista. Rows come
 * from produtosVendidos with the filter given at construction; Filtrar, or Enter in a filter
 * field, re-runs the query with the coupon and NFCe numbers added. A line is taken only while its
 * saldo_venda is above 0.0005, and escolhe runs the screen modally and returns the chosen row.
 */
#include "devolucao/ui/tfrmvendas.h"

#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace balcora::devolucao::ui {

Tfrmvendas::Tfrmvendas(data::Database& banco, data::OperatorPrompt& prompt, const FiltroVendidos& filtro,
                       const QString& pasta, QWidget* parent)
    : TelaLista(&prompt, parent), banco_(banco), filtro_(filtro) {
    auto* titulo = new QLabel(QStringLiteral("Produtos vendidos - Selecionar para devolução"), this);
    titulo->setObjectName("lbtitulo");
    // An unknown product code leaves the product label empty.
    const auto p = banco.selectOne("SELECT codigo, ref, un, marca, descricao FROM produtos WHERE codigo=?",
                                   {filtro.produto});
    auto* produto = new QLabel(
        p ? QStringLiteral("Produto: %1  Ref.: %2  UN: %3  Marca: %4  %5")
                .arg(p->value("codigo").toString(), p->value("ref").toString(), p->value("un").toString(),
                     p->value("marca").toString(), p->value("descricao").toString())
          : QString(),
        this);
    produto->setObjectName("lbproduto");
    // The client name is looked up only for a given client; client 0 shows all clients.
    const QString nome =
        filtro.cliente != 0 ? banco.scalar("SELECT nome FROM cliente WHERE codigo=?", {filtro.cliente}).toString()
                            : QString();
    auto* cliente = new QLabel(filtro.cliente != 0 ? QStringLiteral("Cliente: %1 - %2").arg(filtro.cliente).arg(nome)
                                                   : QStringLiteral("Cliente: todos"),
                               this);
    cliente->setObjectName("lbcliente");

    auto* filtros = new QWidget(this);
    auto* h = new QHBoxLayout(filtros);
    h->setContentsMargins(0, 0, 0, 0);
    // One validator keeps both filter fields to digits, empty text included.
    const auto* digitos = new QRegularExpressionValidator(QRegularExpression("[0-9]*"), this);
    edtcupom_ = new QLineEdit(filtros);
    edtcupom_->setObjectName("edtcupom");
    edtcupom_->setValidator(digitos);
    edtnfce_ = new QLineEdit(filtros);
    edtnfce_->setObjectName("edtnfce");
    edtnfce_->setValidator(digitos);
    auto* btfiltrar = new QPushButton(QStringLiteral("Filtrar"), filtros);
    btfiltrar->setObjectName("btfiltrar");
    h->addWidget(new QLabel(QStringLiteral("F2 - Nro.Cupom"), filtros));
    h->addWidget(edtcupom_);
    h->addWidget(new QLabel(QStringLiteral("F3 - NFCe Nro."), filtros));
    h->addWidget(edtnfce_);
    h->addWidget(btfiltrar);
    btfiltrar->setAutoDefault(false);
    // Filtrar runs filtra under protege, like Enter in the fields.
    connect(btfiltrar, &QPushButton::clicked, this, [this] { protege([this] { filtra(); }); });
    // Enter in a filter applies it (and chooses nothing).
    edtcupom_->installEventFilter(this);
    edtnfce_->installEventFilter(this);

    using busca::Formato;
    balcora::ui::DeclaracaoLista d;
    d.nome = "frmvendas";
    d.titulo = QStringLiteral("Produtos vendidos");
    d.tamanho = {900, 520};
    d.grade = "dbgridvendas";
    d.colunas = {{"numero", QStringLiteral("Venda Nr."), Formato::Inteiro},
                 {"data", QStringLiteral("Data"), Formato::Data},
                 {"hora", QStringLiteral("Hora"), Formato::Texto,
                  [](const data::Row& r) { return r.value("hora").toTime().toString("HH:mm:ss"); }},
                 {"qtde", QStringLiteral("Qtde"), Formato::Valor3d},
                 {"ref", QStringLiteral("Referência")},
                 {"descricao", QStringLiteral("Descrição")},
                 {"un", QStringLiteral("UN")},
                 {"liquido_unitario", QStringLiteral("Vl.Liq.Unitário"), Formato::Valor2d},
                 {"valor", QStringLiteral("Valor R$"), Formato::Valor2d},
                 {"desconto", QStringLiteral("Desconto %"), Formato::Valor2d},
                 {"nome_vendedor", QStringLiteral("Vendedor")},
                 {"produtos", QStringLiteral("Vl.Cupom"), Formato::Valor2d},
                 {"arredondamento", QStringLiteral("Arredondamentos R$"), Formato::Valor2d},
                 {"marca", QStringLiteral("Marca / Fábrica")},
                 {"saldo_venda", QStringLiteral("Saldo.Venda"), Formato::Valor3d},
                 {"nome_cliente", QStringLiteral("Nome do Cliente")},
                 {"nfce_numero", QStringLiteral("NFCe Nro."), Formato::Inteiro}};
    // The first rows use the filter as given, with whatever coupon and NFCe numbers it carries.
    d.linhas = produtosVendidos(banco, filtro);
    d.layout = QDir(pasta).filePath("griddevprodvendas.cnf");
    d.falha = QStringLiteral("Falha ao ler as vendas do produto.");
    d.teclas.liga(Qt::Key_F2, [this](QObject*) { edtcupom_->setFocus(); });
    d.teclas.liga(Qt::Key_F3, [this](QObject*) { edtnfce_->setFocus(); });

    d.aoEscolher = [&prompt](const data::Row& r) -> std::optional<int> {
        // saldo_venda is rounded to three decimals, so this threshold takes 0.001 and refuses 0. A
        // refused line gets a beep, an alert and nullopt.
        if (r.value("saldo_venda").toDouble() > 0.0005) return 1;
        prompt.beep();
        prompt.alerta(QStringLiteral("Produto já devolvido !"), data::Mensagem, "* * *");
        return std::nullopt;
    };
    // These widgets are handed to the list to sit above the grid.
    d.acima = {titulo, produto, cliente, filtros};
    declara(std::move(d));
    naUltima();
}

// The cursor on the latest sale line.
void Tfrmvendas::naUltima() {
    const int n = int(modelo()->rows().size());
    // Rows come ordered by sale number, then item, so row n-1 is the latest; an empty list leaves
    // the cursor alone.
    if (n > 0) grade()->setCurrentIndex(modelo()->index(n - 1, 0));
}

bool Tfrmvendas::eventFilter(QObject* obj, QEvent* e) {
    // Events of every other object go to TelaLista's filter, which keeps its own key handling.
    if (obj != edtcupom_ && obj != edtnfce_) return TelaLista::eventFilter(obj, e);
    if (e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        // Enter is consumed and only refilters. Other events of the two fields go to QDialog's
        // filter, passing over TelaLista's.
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            protege([this] { filtra(); });
            return true;
        }
    }
    return QDialog::eventFilter(obj, e);
}

void Tfrmvendas::filtra() {
    // Product and client stay as given; only the two numbers are replaced. Blank or non-numeric
    // text adds no condition in produtosVendidos.
    FiltroVendidos f = filtro_;
    f.cupom = edtcupom_->text();
    f.nfce = edtnfce_->text();
    modelo()->setRows(produtosVendidos(banco_, f));
    naUltima();
    // Focus returns to the grid so the next Enter can choose a line.
    grade()->setFocus();
}

std::optional<data::Row> Tfrmvendas::escolhe(data::Database& banco, data::OperatorPrompt& prompt,
                                             const FiltroVendidos& filtro, const QString& pasta, QWidget* parent) {
    Tfrmvendas t(banco, prompt, filtro, pasta, parent);
    t.exec();
    // An escolhido() of 0 and a missing chosen row both count as no choice.
    if (t.escolhido() == 0 || !t.escolhida()) return std::nullopt;
    return t.escolhida();
}

}  // namespace balcora::devolucao::ui
