/*
 * Shows one recorded sale read from the cupom table as a column of labels, and offers a customer
 * edit and a seller or deliverer change, both of which reload the labels afterwards. kCampos
 * drives both the form rows and valores_, and mostra() reaches each label by its object name. The
 * two action buttons run their work inside balcora::ui::protege with the prompt from Receitas.
 */
#include "receitas/ui/tfrmreceita.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "data/valores.h"
#include "ui/botao.h"
#include "ui/protege.h"

namespace balcora::receitas::ui {

namespace {

// Each entry pairs a label's object name, the key into valores_, with its caption in UTF-8;
// mostra() looks labels up with std::map::operator[], which yields a null pointer for a name not
// listed here, so every name it uses must appear in this table.
const char* const kCampos[][2] = {
    {"lbnumero", "Número"},
    {"lbdata", "Data"},
    {"lbhora", "Hora"},
    {"lbcliente", "Cliente"},
    {"lbprodutos", "Produtos R$"},
    {"lbservicos", "Serviços R$"},
    {"lbdescontos", "Descontos R$"},
    {"lbencargos", "Encargos R$"},
    {"lbdespesas", "Despesas R$"},
    {"lbliquido", "Líquido R$"},
    {"lbdescgeral", "Desc.Geral R$"},
    {"lbvendedor", "Vendedor que realizou a venda"},
    {"lbterminal", "Terminal de emissão"},
    {"lbatendente", "Atendente da venda"},
};

}  // namespace

Tfrmreceita::Tfrmreceita(Receitas& logica, int numero, std::function<void(int)> editaCliente, QWidget* parent)
    : QDialog(parent), logica_(logica), numero_(numero), editaCliente_(std::move(editaCliente)) {
    setObjectName("frmreceita");
    setWindowTitle(QStringLiteral("Receita realizada"));
    auto* raiz = new QVBoxLayout(this);
    auto* titulo = new QLabel(QStringLiteral("Receita Realizada"), this);
    titulo->setObjectName("titulo");
    titulo->setStyleSheet("font-size: 18px; font-weight: bold; color: navy;");
    raiz->addWidget(titulo);
    auto* f = new QFormLayout;
    // Rows appear in table order, and each label starts empty until mostra() fills it.
    for (const auto& c : kCampos) {
        auto* v = new QLabel(this);
        v->setObjectName(c[0]);
        f->addRow(QString::fromUtf8(c[1]), v);
        valores_[c[0]] = v;
    }
    raiz->addLayout(f);
    auto* botoes = new QHBoxLayout;
    auto* btcliente = balcora::ui::botao(QStringLiteral("Editar cadastro do cliente"), "bteditacliente", this);
    auto* btvendedor = balcora::ui::botao(QStringLiteral("Trocar vendedor / Entregador"), "bttrocavendedor", this);
    auto* btvolta = balcora::ui::botao(QStringLiteral("ESC - Voltar"), "btvolta", this);
    botoes->addWidget(btcliente);
    botoes->addWidget(btvendedor);
    botoes->addWidget(btvolta);
    raiz->addLayout(botoes);
    connect(btcliente, &QPushButton::clicked, this,
            [this] { balcora::ui::protege(logica_.prompt(), [this] { this->editaCliente(); }); });
    connect(btvendedor, &QPushButton::clicked, this,
            [this] { balcora::ui::protege(logica_.prompt(), [this] { trocaVendedor(); }); });
    connect(btvolta, &QPushButton::clicked, this, &QDialog::reject);
    // Filled once at construction; the two actions fill it again after they change the sale.
    mostra();
}

void Tfrmreceita::mostra() {
    // The row is read again on every call; when it is missing the labels keep their previous text,
    // which is empty on the first show.
    const auto v = logica_.banco().selectOne("SELECT * FROM cupom WHERE numero=?", {numero_});
    if (!v) return;
    // Money columns are formatted through data::Valor2d and trimmed; a null column converts to 0.
    const auto dinheiro = [&](const char* c) { return data::Valor2d(v->value(c).toDouble()).trimmed(); };
    // Descontos and Desc.Geral both read the desconto column, formatted the same way.
    const double descgeral = v->value("desconto").toDouble();
    valores_["lbnumero"]->setText(QString::number(numero_));
    valores_["lbdata"]->setText(v->value("data").toDate().toString("dd/MM/yyyy"));
    // The stored time is cut to its first 8 characters, hh:mm:ss.
    valores_["lbhora"]->setText(v->value("hora").toString().left(8));
    valores_["lbcliente"]->setText(v->value("codigo").toString() + " - " + v->value("nome_cliente").toString());
    valores_["lbprodutos"]->setText(dinheiro("produtos"));
    valores_["lbservicos"]->setText(dinheiro("servicos"));
    valores_["lbdescontos"]->setText(dinheiro("desconto"));
    valores_["lbencargos"]->setText(dinheiro("encargos"));
    valores_["lbdespesas"]->setText(dinheiro("despesas"));
    valores_["lbliquido"]->setText(dinheiro("total"));
    valores_["lbdescgeral"]->setText(data::Valor2d(descgeral).trimmed());
    valores_["lbvendedor"]->setText(v->value("vendedor").toString() + " - " + v->value("nomevendedor").toString());
    valores_["lbterminal"]->setText(v->value("terminal").toString());
    valores_["lbatendente"]->setText(v->value("atendente").toString() + " - " + v->value("nomeatendente").toString());
}

void Tfrmreceita::editaCliente() {
    // podeEditarCliente gives the customer code, or nothing when the edit is not allowed, in which
    // case nothing else runs.
    const std::optional<int> codigo = logica_.podeEditarCliente(numero_, false);
    if (!codigo) return;
    // The name stored on the sale is refreshed and the labels reloaded even when editaCliente_ is
    // empty.
    if (editaCliente_) editaCliente_(*codigo);
    logica_.atualizaNomeCliente(numero_);
    mostra();
}

void Tfrmreceita::trocaVendedor() {
    // Labels are reloaded only when the change reports true.
    if (logica_.trocaVendedorEntregador(numero_)) mostra();
}

void Tfrmreceita::keyPressEvent(QKeyEvent* e) {
    // Escape closes without any change; every other key goes to QDialog.
    if (e->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(e);
}

}  // namespace balcora::receitas::ui
