// The two lists of the financial card: by agreement identifier and the
// debtors; and the CSV export they share.
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QStandardPaths>
#include <QStyledItemDelegate>

#include "busca/tabelalinhas.h"

#include "convenio/ui/relatorio.h"
#include "convenio/ui/tfrmdev.h"
#include "convenio/ui/tfrmid.h"
#include "data/valores.h"
#include "printing/ui/tfrmtipoimpresso.h"

namespace balcora::convenio::ui {

namespace {

// Builds rows that all share one column-name list, created once rather than once per row. Each
// QVariantList must follow the order of `nomes`: Tfrmid passes {"codigo", "idconvenio", "debito",
// "credito", "total"} with values {running number, id, debit, credit, total}.
data::Rows linhas(const QStringList& nomes, const std::vector<QVariantList>& valores) {
    const auto n = std::make_shared<const QStringList>(nomes);
    data::Rows r;
    for (const QVariantList& v : valores) r.emplace_back(n, v);
    return r;
}

// A right-aligned, read-only total shown under a list. NoFocus keeps keyboard navigation away from
// it.
QLineEdit* mostrador(const QString& nome, const QString& texto, QWidget* pai) {
    auto* e = new QLineEdit(texto, pai);
    e->setObjectName(nome);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    e->setAlignment(Qt::AlignRight);
    return e;
}

// Valor2d trimmed of surrounding spaces, so labels and CSV cells get just the formatted number.
QString dinheiro(double v) { return data::Valor2d(v).trimmed(); }

// A debtor with nothing left of the credit limit is drawn in red.
class CorDevedor : public QStyledItemDelegate {
public:
    // Keeps the table model so each row's raw `saldo_limite` number can be read directly, not the
    // text the grid shows for it.
    CorDevedor(const busca::TabelaLinhas* modelo, QObject* pai) : QStyledItemDelegate(pai), modelo_(modelo) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        const data::Rows& r = modelo_->rows();
        if (index.row() < int(r.size()) && !(r[std::size_t(index.row())].value("saldo_limite").toDouble() > 0))
            option->palette.setColor(QPalette::Text, Qt::red);
    }

private:
    const busca::TabelaLinhas* modelo_;
};

// An empty message means success, so nothing is shown. Otherwise it beeps, then alerts. The print
// and CSV failures both go through here.
void avisa(data::OperatorPrompt& prompt, const QString& erro) {
    if (erro.isEmpty()) return;
    prompt.beep();
    prompt.alerta(erro, data::Mensagem, "* * *");
}

}  // namespace

// Asks for a file name starting at the desktop; a cancelled dialog returns an empty name and
// nothing is written. Writing goes through `acoes.gravaArquivo` with the text csv() builds from
// the titles and rows, encoded as UTF-8.
void exportaCsv(data::OperatorPrompt& prompt, const AcoesConvenio& acoes, const QStringList& titulos,
                const std::vector<QStringList>& linhas, QWidget* parent) {
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    const QString nome = QFileDialog::getSaveFileName(parent, "Exportar p/CSV (Excel)", desktop, "Arquivos CSV (*.CSV)");
    if (nome.isEmpty()) return;
    // ".csv" is always appended: "dados" becomes "dados.csv", and "dados.CSV" becomes
    // "dados.CSV.csv".
    const QString arquivo = nome + ".csv";
    // A missing callback counts as a failed write, as does a false return.
    if (!acoes.gravaArquivo || !acoes.gravaArquivo(arquivo, csv(titulos, linhas).toUtf8())) {
        avisa(prompt, "Não foi possível gravar " + arquivo);
        return;
    }
    prompt.alerta("Os dados foram exportados para " + arquivo, data::Mensagem, "* * *");
}

// ---- by identifier --------------------------------------------------------

Tfrmid::Tfrmid(data::Database& banco, data::OperatorPrompt& prompt, FichaFinanceira& ficha,
               const FiltroFicha& filtro, const QString& nome, double liquido, const AcoesConvenio& acoes,
               QWidget* parent)
    : TelaLista(&prompt, parent), banco_(banco), prompt_(prompt), ficha_(ficha), filtro_(filtro), nome_(nome),
      liquido_(liquido), acoes_(acoes) {
    // The rows are kept in a member so the print and the CSV export reuse exactly what the screen
    // shows, without querying again.
    linhas_ = ficha_.porId(filtro_);
    std::vector<QVariantList> v;
    int i = 0;
    // The running number 1, 2, 3… goes into "codigo", which is not among the declared columns, so
    // it only travels in the row data.
    for (const LinhaId& l : linhas_) v.push_back({++i, l.id, l.debito, l.credito, l.total});
    balcora::ui::DeclaracaoLista d;
    d.nome = "frmid";
    d.titulo = "Relação por ID";
    d.tamanho = {560, 420};
    d.grade = "gridid";
    d.colunas = {{"idconvenio", "ID Convênio"},
                 {"debito", "Débito R$", busca::Formato::Valor2d},
                 {"credito", "Crédito R$", busca::Formato::Valor2d},
                 {"total", "Total R$", busca::Formato::Valor2d}};
    d.linhas = linhas({"codigo", "idconvenio", "debito", "credito", "total"}, v);
    // Returns an empty optional for every row, so choosing a row yields no code.
    d.aoEscolher = [](const data::Row&) { return std::optional<int>(); };
    // F5 and the button share imprime. The CSV command has key 0, so it has no shortcut.
    d.comandos = {{"F5 - Imprimir", "btimprimir", Qt::Key_F5, Qt::NoModifier, [this] { imprime(); }},
                  {"Exportar p/CSV (Excel)", "btcsv", 0, Qt::NoModifier, [this] {
                       std::vector<QStringList> l;
                       for (const LinhaId& r : linhas_)
                           l.push_back({r.id, dinheiro(r.debito), dinheiro(r.credito), dinheiro(r.total)});
                       exportaCsv(prompt_, acoes_, {"ID Convênio", "Débito R$", "Crédito R$", "Total R$"}, l, this);
                   }}};
    auto* titulo = new QLabel("Relatório de Convênio", this);
    titulo->setStyleSheet("font-size: 16px; font-weight: bold; color: navy;");
    // The customer label is built once here and does not follow later changes to the filter.
    d.acima = {titulo, new QLabel("Cliente: " + QString::number(filtro_.codigo) + " - " + nome_, this)};
    d.abaixo = {new QLabel("Líquido a pagar R$", this), mostrador("edtliquido", dinheiro(liquido_), this)};
    declara(std::move(d));
}

void Tfrmid::imprime() {
    // Without a `tipoImpressao` callback the choice counts as kVoltar, which matches neither
    // branch, so nothing is printed.
    const int tipo = acoes_.tipoImpressao ? acoes_.tipoImpressao() : printing::ui::Tfrmtipoimpresso::kVoltar;
    if (tipo == printing::ui::Tfrmtipoimpresso::kMiniImpressora) {
        // The mini printer gets the text ficha_ builds from the same rows and the net amount. If
        // no printer object is set, this is silently skipped.
        if (acoes_.impressao) acoes_.impressao->imprimetexto(ficha_.textoPorId(filtro_, nome_, liquido_, linhas_));
    } else if (tipo == printing::ui::Tfrmtipoimpresso::kImpressoraDoSistema) {
        Relatorio r;
        r.titulo = "Relatório de Convênio";
        r.loja = lojaDoSistema(banco_);
        r.logo = QDir(acoes_.pasta).filePath("logo.bmp");
        r.cabecalho = {"Do período de " + filtro_.inicio.toString("dd/MM/yyyy") + " a " +
                           filtro_.fim.toString("dd/MM/yyyy"),
                       "Cliente: " + QString::number(filtro_.codigo) + " - " + nome_};
        r.corpo << "ID Convênio             Débito R$     Crédito R$       Total R$";
        for (const LinhaId& l : linhas_)
            r.corpo << l.id.leftJustified(20, ' ', true) + " " + data::Valor2d(l.debito) + " " +
                           data::Valor2d(l.credito) + " " + data::Valor2d(l.total);
        r.rodape = {"Líquido a pagar R$ " + dinheiro(liquido_)};
        // `ui::imprime` is qualified to call the page-report printer, not this member.
        avisa(prompt_, ui::imprime(r, acoes_.previa, this));
    }
}

// ---- debtors --------------------------------------------------------------

int Tfrmdev::escolhe(data::OperatorPrompt& prompt, FichaFinanceira& ficha, const AcoesConvenio& acoes,
                     QWidget* parent) {
    // Runs the list as a modal dialog and returns escolhido() once it closes;
    // Tfrmconvenio::devedores treats a result ≤ 0 as no choice.
    Tfrmdev d(prompt, ficha, acoes, parent);
    d.exec();
    return d.escolhido();
}

Tfrmdev::Tfrmdev(data::OperatorPrompt& prompt, FichaFinanceira& ficha, const AcoesConvenio& acoes, QWidget* parent)
    : TelaLista(&prompt, parent), prompt_(prompt), ficha_(ficha), acoes_(acoes) {
    // Read once: the lines plus the overall total, limit and balance shown in the fields below.
    devedores_ = ficha_.devedores();
    std::vector<QVariantList> v;
    for (const Devedor& l : devedores_.linhas)
        v.push_back({l.codigo, l.nome, l.fone, l.limite, l.total, l.liquido, l.saldo_limite});
    balcora::ui::DeclaracaoLista d;
    d.nome = "frmdev";
    d.titulo = "Listagem de clientes devedores";
    d.tamanho = {760, 480};
    d.grade = "griddev";
    d.colunas = {{"codigo", "Código", busca::Formato::Inteiro},
                 {"nome", "Nome do cliente", busca::Formato::Texto, {}, 34},
                 {"fone", "Telefone"},
                 {"limite", "Limite R$", busca::Formato::Valor2d},
                 {"total", "Total R$", busca::Formato::Valor2d},
                 {"liquido", "Líquido R$", busca::Formato::Valor2d},
                 {"saldo_limite", "Saldo do limite R$", busca::Formato::Valor2d}};
    d.linhas = linhas({"codigo", "nome", "fone", "limite", "total", "liquido", "saldo_limite"}, v);
    d.comandos = {{"F5 - Imprimir", "btimprimir", Qt::Key_F5, Qt::NoModifier, [this] { imprime(); }},
                  {"", "", Qt::Key_P, Qt::ControlModifier, [this] { imprime(); }},
                  {"Exportar CSV (Excel)", "btcsv", 0, Qt::NoModifier, [this] {
                       std::vector<QStringList> l;
                       for (const Devedor& r : devedores_.linhas)
                           l.push_back({QString::number(r.codigo), r.nome, r.fone, dinheiro(r.limite),
                                        dinheiro(r.total), dinheiro(r.liquido), dinheiro(r.saldo_limite)});
                       exportaCsv(prompt_, acoes_,
                                  {"Código", "Nome do cliente", "Telefone", "Limite R$", "Total R$", "Líquido R$",
                                   "Saldo do limite R$"},
                                  l, this);
                   }}};
    auto* titulo = new QLabel("Clientes devedores", this);
    titulo->setStyleSheet("font-size: 16px; font-weight: bold; color: navy;");
    d.acima = {titulo};
    d.abaixo = {new QLabel("Total R$", this), mostrador("edttotal", dinheiro(devedores_.total), this),
                new QLabel("Limite para venda a prazo R$", this),
                mostrador("edtlimite", dinheiro(devedores_.limite), this),
                new QLabel("Saldo para vender a prazo R$", this),
                mostrador("edtsaldo", dinheiro(devedores_.saldo), this)};
    declara(std::move(d));
    // Installed after declara(d). The delegate looks up the model's rows by the index's row, so
    // the red marking follows the rows as loaded.
    grade()->setItemDelegate(new CorDevedor(modelo(), grade()));
}

void Tfrmdev::imprime() {
    const int tipo = acoes_.tipoImpressao ? acoes_.tipoImpressao() : printing::ui::Tfrmtipoimpresso::kVoltar;
    if (tipo == printing::ui::Tfrmtipoimpresso::kMiniImpressora) {
        if (acoes_.impressao) acoes_.impressao->imprimetexto(ficha_.textoDevedores(devedores_));
    } else if (tipo == printing::ui::Tfrmtipoimpresso::kImpressoraDoSistema) {
        Relatorio r;
        r.titulo = "RELACAO DE CLIENTES DEVEDORES";
        r.corpo << "Codigo Nome do cliente devedor                          Valor";
        // The code is left-padded to 6 characters ("7" becomes "7" plus 5 spaces). The name is cut
        // or padded to 43, and the net amount is right-justified in 10. The value column prints
        // `liquido`, not `total`.
        for (const Devedor& v : devedores_.linhas)
            r.corpo << QString::number(v.codigo).leftJustified(6) + " " + v.nome.leftJustified(43, ' ', true) + " " +
                           dinheiro(v.liquido).rightJustified(10);
        r.rodape = {"Total R$ " + dinheiro(devedores_.total), "Limite para venda a prazo R$ " + dinheiro(devedores_.limite),
                    "Saldo para vender a prazo R$ " + dinheiro(devedores_.saldo)};
        // Print failures are reported through avisa; success is silent.
        avisa(prompt_, ui::imprime(r, acoes_.previa, this));
    }
}

}  // namespace balcora::convenio::ui
