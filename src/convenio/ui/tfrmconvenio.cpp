/*
 * The financial card of agreement customers. The selection fields (customer, date range, ID,
 * account status) make up a FiltroFicha. ok() loads the entries for that filter, rebuilds the
 * per-document summary from the shown rows and recomputes the totals. It also shows the command
 * panel only when a customer code is set. Commands go through comando, which refuses unless a list
 * is open and the panel is visible, and most of them call ok() again after changing data. Focus
 * entering any selection field closes the list, so changes to the filter only take effect through
 * a new ok().
 */
#include "convenio/ui/tfrmconvenio.h"

#include <QButtonGroup>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

#include "busca/tabelalinhas.h"
#include "convenio/ui/relatorio.h"
#include "convenio/ui/tfrmdev.h"
#include "convenio/ui/tfrmdescontos.h"
#include "convenio/ui/tfrmedtitem.h"
#include "convenio/ui/tfrmid.h"
#include "data/datas.h"
#include "data/valores.h"
#include "printing/ui/tfrmtipoimpresso.h"
#include "ui/botao.h"
#include "ui/grade.h"
#include "ui/protege.h"

namespace balcora::convenio::ui {

namespace {

// The defaults used when a date field is empty or invalid; they form a range wide enough to take
// the dates in between.
constexpr char kInicio[] = "01/01/1800";
constexpr char kFim[] = "31/12/2099";

QDate leData(const QLineEdit* e, const char* padrao) {
    const QDate d = QDate::fromString(e->text(), "dd/MM/yyyy");
    // Incomplete mask text such as "  /  /    " fails to parse and gives the default.
    return d.isValid() ? d : QDate::fromString(padrao, "dd/MM/yyyy");
}

QLineEdit* total(const QString& nome, QWidget* pai) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(nome);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    e->setAlignment(Qt::AlignRight);
    e->setMaximumWidth(130);
    return e;
}

}  // namespace

Tfrmconvenio::Tfrmconvenio(data::Database& banco, data::OperatorPrompt& prompt, FichaFinanceira& ficha,
                           AcoesConvenio acoes, int cliente, QWidget* parent)
    : QDialog(parent), banco_(banco), prompt_(prompt), ficha_(ficha), acoes_(std::move(acoes)) {
    setObjectName("frmconvenio");
    setWindowTitle("Ficha financeira");
    resize(1000, 660);
    auto* raiz = new QVBoxLayout(this);
    auto* titulo = new QLabel("Controle de convênio", this);
    titulo->setStyleSheet("font-size: 18px; font-weight: bold; color: navy;");
    raiz->addWidget(titulo);

    // The selection.
    auto* topo = new QGridLayout;
    // Fields made by campo get this dialog's event filter, which handles their Enter keys and
    // closes the list when they take focus.
    edtcodigo_ = campo("edtcodigo", 80);
    auto* btbusca = balcora::ui::botao("...", "btbusca", this);
    connect(btbusca, &QPushButton::clicked, this, [this] { balcora::ui::protege(prompt_, [this] { buscaCliente(); }); });
    edtnome_ = new QLineEdit(this);
    edtnome_->setObjectName("edtnome");
    edtnome_->setReadOnly(true);
    edtnome_->setFocusPolicy(Qt::NoFocus);
    edtdti_ = campo("edtdti", 100);
    edtdtf_ = campo("edtdtf", 100);
    for (QLineEdit* e : {edtdti_, edtdtf_}) e->setInputMask("99/99/9999");
    edtdti_->setText(kInicio);
    edtdtf_->setText(kFim);
    edtid_ = campo("edtid", 140);
    edtid_->setMaxLength(20);
    connect(edtid_, &QLineEdit::textEdited, this, [this](const QString& t) {
        // Upper-cases the ID as it is typed. setText puts the cursor at the end.
        if (t != t.toUpper()) edtid_->setText(t.toUpper());
    });
    topo->addWidget(new QLabel("Cliente", this), 0, 0);
    topo->addWidget(edtcodigo_, 1, 0);
    topo->addWidget(btbusca, 1, 1);
    topo->addWidget(edtnome_, 1, 2);
    topo->addWidget(new QLabel("Data Inicio", this), 0, 3);
    topo->addWidget(edtdti_, 1, 3);
    topo->addWidget(new QLabel("Data Fim", this), 0, 4);
    topo->addWidget(edtdtf_, 1, 4);
    topo->addWidget(new QLabel("ID Convênio", this), 0, 5);
    topo->addWidget(edtid_, 1, 5);
    auto* rgc = new QWidget(this);
    rgc->setObjectName("rgc");
    auto* rl = new QHBoxLayout(rgc);
    rl->setContentsMargins(0, 0, 0, 0);
    rl->addWidget(new QLabel("Status da conta", rgc));
    rbaberto_ = new QRadioButton("F7 - Em aberto", rgc);
    rbquitado_ = new QRadioButton("F8 - Quitado", rgc);
    rbtudo_ = new QRadioButton("F9 - Tudo", rgc);
    auto* grupo = new QButtonGroup(rgc);
    for (QRadioButton* b : {rbaberto_, rbquitado_, rbtudo_}) {
        b->setFocusPolicy(Qt::NoFocus);
        grupo->addButton(b);
        rl->addWidget(b);
        // Clicking a status reloads straight away, through protege.
        connect(b, &QRadioButton::clicked, this, [this] { balcora::ui::protege(prompt_, [this] { ok(); }); });
    }
    rbaberto_->setChecked(true);
    auto* btok = balcora::ui::botao("Ok", "btok", this);
    connect(btok, &QPushButton::clicked, this, [this] { balcora::ui::protege(prompt_, [this] { ok(); }); });
    rl->addWidget(btok);
    topo->addWidget(rgc, 2, 0, 1, 6);
    raiz->addLayout(topo);

    // The entries and the per-document summary.
    modelo_ = new busca::TabelaLinhas(
        {{"data", "Data", busca::Formato::Data, {}, 11},
         {"descricao", "Descrição", busca::Formato::Texto, {}, 30},
         {"debito", "Débito", busca::Formato::Valor2d},
         {"credito", "Crédito", busca::Formato::Valor2d},
         {"vl_desconto", "Desconto $", busca::Formato::Valor2d, [](const data::Row& r) { return descontoLancamento(r); }},
         {"liquido", "Líquido", busca::Formato::Valor2d, [](const data::Row& r) { return liquidoLancamento(r); }},
         {"desconto", "Desconto %", busca::Formato::Valor2d},
         {"documento", "Documento"},
         {"idconvenio", "ID Convênio"},
         {"ref", "Referência"},
         {"qtde", "Qtde", busca::Formato::Valor3d},
         {"tipo_lancamento", "Tipo de Lançamento", busca::Formato::Texto,
          [](const data::Row& r) { return nomeTipo(r.value("tipo_lancamento")); }}},
        this);
    grade_ = balcora::ui::criaGrade(modelo_, "dbgridficha", false, this);
    grade_->installEventFilter(this);
    // A double-click edits the row only when comando allows it.
    connect(grade_, &QTableView::doubleClicked, this, [this] { comando([this] { altera(); }); });
    resumo_ = new busca::TabelaLinhas({{"documento", "Documento"},
                                       {"operacao", "Operação", busca::Formato::Texto, {}, 20},
                                       {"debito", "Débito R$", busca::Formato::Valor2d},
                                       {"credito", "Crédito", busca::Formato::Valor2d}},
                                      this);
    graderesumo_ = balcora::ui::criaGrade(resumo_, "gridresumo", false, this);
    graderesumo_->setFocusPolicy(Qt::NoFocus);
    auto* meio = new QHBoxLayout;
    meio->addWidget(grade_, 3);
    meio->addWidget(graderesumo_, 2);
    raiz->addLayout(meio, 1);
    balcora::ui::aplicaLayout(grade_, QDir(acoes_.pasta).filePath("gridconvenio.cnf"));

    // The totals.
    auto* totais = new QGridLayout;
    // `campos` and `nomes` are parallel by index, with 7 entries each, matching the loop bound.
    const std::pair<const char*, QLineEdit**> campos[] = {
        {"Compras (Débitos) R$", &edtcompras_}, {"Cheques devolvidos / Estornos R$", &edtestornos_},
        {"(-)Devoluções R$", &edtdevolucoes_},  {"Pagamentos R$", &edtpagamentos_},
        {"(-)Desconto R$", &edtdesconto_},      {"Ajustes R$", &edtajustes_},
        {"Líquido R$", &edtliquido_}};
    const char* nomes[] = {"edtcompras", "edtestornos", "edtdevolucoes", "edtpagamentos",
                           "edtdesconto", "edtajustes", "edtliquido"};
    for (int i = 0; i < 7; ++i) {
        *campos[i].second = total(nomes[i], this);
        totais->addWidget(new QLabel(QString::fromUtf8(campos[i].first), this), 0, i);
        totais->addWidget(*campos[i].second, 1, i);
    }
    edtliquido_->setStyleSheet("font-weight: bold;");
    raiz->addLayout(totais);

    // The command panel, shown only for one customer.
    pncomandos_ = new QWidget(this);
    pncomandos_->setObjectName("pncomandos");
    auto* pc = new QGridLayout(pncomandos_);
    pc->setContentsMargins(0, 0, 0, 0);
    const std::pair<const char*, void (Tfrmconvenio::*)()> botoes[] = {
        {"ENTER - Alterar", &Tfrmconvenio::altera},   {"INS- Novo", &Tfrmconvenio::novo},
        {"DEL - Apagar", &Tfrmconvenio::apaga},       {"F2 - Convênio", &Tfrmconvenio::porId},
        {"F3 - Devedores", &Tfrmconvenio::devedores}, {"F5 - Imprimir", &Tfrmconvenio::imprime},
        {"F6 - Fechar conta", &Tfrmconvenio::fecharConta}, {"F10 - Abater", &Tfrmconvenio::abater},
        {"F11 - Cheque", &Tfrmconvenio::cheque},      {"Devolver ítem", &Tfrmconvenio::devolve},
        {"Aplicar desconto", &Tfrmconvenio::desconto}, {"Resumir lançamentos", &Tfrmconvenio::resumir},
        {"Imprimir resumo", &Tfrmconvenio::resumo}};
    int i = 0;
    for (const auto& [texto, acao] : botoes) {
        auto* b = balcora::ui::botao(QString::fromUtf8(texto), QString("bt%1").arg(i), pncomandos_);
        // Each button calls its member through comando. Names run bt0…bt12, and the layout puts 7
        // per row: i = 8 lands at row 1, column 1.
        connect(b, &QPushButton::clicked, this, [this, f = acao] { comando([this, f] { (this->*f)(); }); });
        pc->addWidget(b, i / 7, i % 7);
        ++i;
    }
    raiz->addWidget(pncomandos_);
    // Hidden until ok() runs with a non-zero customer code.
    pncomandos_->setVisible(false);
    auto* volta = balcora::ui::botao("ESC - Voltar", "btvolta", this);
    connect(volta, &QPushButton::clicked, this, &QDialog::reject);
    raiz->addWidget(volta);

    // The sale screen's customer, when there is one.
    if (cliente > 0) {
        if (const auto nome = ficha_.nomeCliente(cliente)) {
            edtcodigo_->setText(QString::number(cliente));
            edtnome_->setText(*nome);
            ok();
        }
    }
    // `aberto_` is true here only if ok() ran above.
    if (!aberto_) edtcodigo_->setFocus();
}

Tfrmconvenio::~Tfrmconvenio() = default;

QLineEdit* Tfrmconvenio::campo(const QString& nome, int largura) {
    auto* e = new QLineEdit(this);
    e->setObjectName(nome);
    e->setMaximumWidth(largura);
    e->installEventFilter(this);
    return e;
}

FiltroFicha Tfrmconvenio::filtro() const {
    FiltroFicha f;
    f.inicio = leData(edtdti_, kInicio);
    f.fim = leData(edtdtf_, kFim);
    f.id = edtid_->text().trimmed();
    // Text that is not a number gives code 0, which means no customer.
    f.codigo = edtcodigo_->text().trimmed().toInt();
    // Quitado or Tudo when their radio is checked; otherwise EmAberto.
    f.situacao = rbquitado_->isChecked() ? Situacao::Quitado : rbtudo_->isChecked() ? Situacao::Tudo
                                                                                     : Situacao::EmAberto;
    return f;
}

const data::Rows& Tfrmconvenio::mostrados() const { return modelo_->rows(); }

void Tfrmconvenio::ok() {
    const FiltroFicha f = filtro();
    modelo_->setRows(ficha_.lancamentos(f));
    aberto_ = true;
    resumo();
    mostraTotais();
    pncomandos_->setVisible(f.codigo != 0);
    grade_->setFocus();
    if (modelo_->rowCount() > 0) grade_->selectRow(0);
}

// Only clears the entry rows. The summary grid and the total fields keep their last values until
// the next ok().
void Tfrmconvenio::fechaLancamentos() {
    if (!aberto_) return;
    aberto_ = false;
    modelo_->limpa();
}

void Tfrmconvenio::resumo() {
    std::vector<QVariantList> linhas;
    data::Rows rows;
    // One column-name list shared by every summary row, in the order of the values below.
    const auto nomes = std::make_shared<const QStringList>(QStringList{"documento", "operacao", "debito", "credito"});
    for (const LinhaDocumento& l : resumoDocumentos(modelo_->rows()))
        rows.emplace_back(nomes, QVariantList{l.documento, l.operacao, l.debito, l.credito});
    resumo_->setRows(std::move(rows));
}

void Tfrmconvenio::mostraTotais() {
    // Kept in `totais_` for later commands (porId, fecharConta, abater, the text statement), which
    // use the totals of the last load.
    totais_ = ficha_.soma(filtro());
    edtcompras_->setText(data::Valor2d(totais_.compras).trimmed());
    edtestornos_->setText(data::Valor2d(totais_.estornos).trimmed());
    edtdevolucoes_->setText(data::Valor2d(totais_.devolucoes).trimmed());
    edtpagamentos_->setText(data::Valor2d(totais_.pagamentos).trimmed());
    edtdesconto_->setText(data::Valor2d(totais_.desconto).trimmed());
    edtajustes_->setText(data::Valor2d(totais_.ajustes).trimmed());
    edtliquido_->setText(data::Valor2d(totais_.liquido).trimmed());
}

// Returns nullptr when the list is closed or there is no valid current row. Callers copy the row
// before acting, so the copy stays valid even if the rows are reloaded during the call.
const data::Row* Tfrmconvenio::atual() const {
    const int r = grade_->currentIndex().row();
    if (!aberto_ || r < 0 || r >= int(modelo_->rows().size())) return nullptr;
    return &modelo_->rows()[std::size_t(r)];
}

void Tfrmconvenio::foca(Foco f) {
    switch (f) {
        case Foco::Codigo: edtcodigo_->setFocus(); break;
        case Foco::Id: edtid_->setFocus(); break;
        case Foco::Grade: grade_->setFocus(); break;
        case Foco::Nenhum: break;
    }
}

// A command needs an open list and the panel, which is visible only when a customer code was
// loaded.
bool Tfrmconvenio::podeComandar() const { return aberto_ && pncomandos_->isVisible(); }

void Tfrmconvenio::comando(const std::function<void()>& acao) {
    if (!podeComandar()) return;
    balcora::ui::protege(prompt_, acao);
}

// An empty field opens the customer search, and a cancelled search does nothing. Prefixing "0"
// makes empty or odd text parse as a number: "12" becomes "012", which is 12. An unknown code
// clears both fields and returns focus to the code. A known code is rewritten in plain form
// ("0012" shows as "12"), and focus moves to the start date.
void Tfrmconvenio::escolheCliente() {
    const QString t = edtcodigo_->text().trimmed();
    if (t.isEmpty()) {
        const int c = acoes_.buscaCliente ? acoes_.buscaCliente() : 0;
        if (c <= 0) return;
        edtcodigo_->setText(QString::number(c));
    }
    const int codigo = ("0" + edtcodigo_->text().trimmed()).toInt();
    const auto nome = ficha_.nomeCliente(codigo);
    if (!nome) {
        prompt_.beep();
        prompt_.alerta("Cliente não encontrado !!", data::Mensagem, "* * *");
        edtcodigo_->clear();
        edtnome_->clear();
        edtcodigo_->setFocus();
        return;
    }
    edtcodigo_->setText(QString::number(codigo));
    edtnome_->setText(*nome);
    edtdti_->setFocus();
}

// Closes the list first. A cancelled search or an unknown customer leaves the fields as they were;
// a found customer is loaded at once.
void Tfrmconvenio::buscaCliente() {
    fechaLancamentos();
    const int c = acoes_.buscaCliente ? acoes_.buscaCliente() : 0;
    if (c <= 0) return;
    const auto nome = ficha_.nomeCliente(c);
    if (!nome) return;
    edtcodigo_->setText(QString::number(c));
    edtnome_->setText(*nome);
    ok();
}

// ---- commands -------------------------------------------------------------

void Tfrmconvenio::altera() {
    const FiltroFicha f = filtro();
    const data::Row* r = atual();
    // ficha_ decides whether the current row, possibly null, may be edited under this filter.
    if (!ficha_.podeAlterar(f, r)) return;
    const data::Row linha = *r;
    // Reloads only when the editor reports a change, but the totals are refreshed either way.
    if (Tfrmedtitem::edita(ficha_, f.codigo, &linha, this)) ok();
    mostraTotais();
}

void Tfrmconvenio::novo() {
    // A null row asks the editor for a new entry for this customer.
    if (Tfrmedtitem::edita(ficha_, filtro().codigo, nullptr, this)) ok();
    mostraTotais();
}

void Tfrmconvenio::apaga() {
    const data::Row* r = atual();
    if (!r) return;
    const data::Row linha = *r;
    // Reloads only when the deletion went through.
    if (ficha_.apaga(filtro(), linha)) ok();
}

void Tfrmconvenio::devolve() {
    const data::Row* r = atual();
    if (!r) return;
    const data::Row linha = *r;
    if (ficha_.devolveItem(linha)) ok();
}

void Tfrmconvenio::desconto() {
    const FiltroFicha f = filtro();
    if (!ficha_.podeAplicarDesconto(f)) return;
    // An empty answer counts as cancelled, and nothing is applied.
    const auto p = Tfrmdescontos::pergunta(prompt_, this);
    if (p && ficha_.aplicaDesconto(f, *p)) ok();
}

void Tfrmconvenio::resumir() {
    if (!ficha_.resumir(filtro())) return;
    ok();
    // After summarising, the reload selects the last row rather than the first.
    if (modelo_->rowCount() > 0) grade_->selectRow(modelo_->rowCount() - 1);
}

void Tfrmconvenio::porId() {
    const FiltroFicha f = filtro();
    if (!ficha_.podeListarId(f, totais_)) return;
    // Uses the net amount from the last loaded totals and the name currently shown.
    Tfrmid tela(banco_, prompt_, ficha_, f, edtnome_->text(), totais_.liquido, acoes_, this);
    tela.exec();
}

void Tfrmconvenio::devedores() {
    // A result ≤ 0 means no debtor was chosen. An unknown name shows as empty, but the customer is
    // still loaded.
    const int c = Tfrmdev::escolhe(prompt_, ficha_, acoes_, this);
    if (c <= 0) return;
    const auto nome = ficha_.nomeCliente(c);
    edtcodigo_->setText(QString::number(c));
    edtnome_->setText(nome.value_or(QString()));
    ok();
}

void Tfrmconvenio::imprime() {
    // As in the lists: without a `tipoImpressao` callback the choice counts as kVoltar, and
    // nothing prints.
    const int tipo = acoes_.tipoImpressao ? acoes_.tipoImpressao() : printing::ui::Tfrmtipoimpresso::kVoltar;
    const FiltroFicha f = filtro();
    if (tipo == printing::ui::Tfrmtipoimpresso::kMiniImpressora) {
        if (!acoes_.impressao) return;
        // The mini printer's statement uses the last loaded totals and the printer's own model.
        acoes_.impressao->imprimetexto(ficha_.extrato(f, edtnome_->text(), totais_, acoes_.impressao->modelo()));
    } else if (tipo == printing::ui::Tfrmtipoimpresso::kImpressoraDoSistema) {
        Relatorio r;
        r.titulo = "Listagem de venda por CONVÊNIO";
        r.loja = lojaDoSistema(banco_);
        r.logo = QDir(acoes_.pasta).filePath("logo.bmp");
        r.cabecalho = {"Data de Inicial: " + f.inicio.toString("dd/MM/yyyy") +
                           "   Data final: " + f.fim.toString("dd/MM/yyyy"),
                       "Cliente: " + QString::number(f.codigo) + " " + edtnome_->text(), "ID Convênio " + f.id};
        // Fixed-width columns: the description is cut or padded to 36 characters, the document to
        // 13 and the reference to 11, so the body lines up in the fixed-pitch font.
        r.corpo << "Data       Descrição do lançamento                Débito    Crédito Desc.% Documento     "
                   "   Qtde Referência  Vl.Líq. R$";
        for (const data::Row& l : modelo_->rows())
            r.corpo << l.value("data").toDate().toString("dd/MM/yyyy") + " " +
                           l.value("descricao").toString().leftJustified(36, ' ', true) + " " +
                           data::ValorCurto2d(l.value("debito").toDouble()) + " " +
                           data::ValorCurto2d(l.value("credito").toDouble()) + " " +
                           data::Valor2d(l.value("desconto").toDouble()).trimmed().rightJustified(6) + " " +
                           l.value("documento").toString().leftJustified(13, ' ', true) + " " +
                           data::Valor3d(l.value("qtde").toDouble()).trimmed().rightJustified(6) + " " +
                           l.value("ref").toString().leftJustified(11, ' ', true) + " " +
                           data::ValorCurto2d(liquidoLancamento(l));
        // The footer copies the total fields' text, that is, the values from the last
        // mostraTotais.
        r.rodape = {"Vendas R$ " + edtcompras_->text() + "   Ch.Dev./Estornos R$ " + edtestornos_->text() +
                        "   Devoluções R$ " + edtdevolucoes_->text(),
                    "Pagamentos R$ " + edtpagamentos_->text() + "   Descontos R$ " + edtdesconto_->text() +
                        "   Ajustes R$ " + edtajustes_->text(),
                    "Líquido a pagar R$ " + edtliquido_->text()};
        const QString erro = ui::imprime(r, acoes_.previa, this);
        if (!erro.isEmpty()) {
            prompt_.beep();
            prompt_.alerta(erro, data::Mensagem, "* * *");
        }
    }
}

void Tfrmconvenio::fecharConta() {
    // Nenhum means the close went through and the list is reloaded. Any other value names the
    // field to focus, and the list is not reloaded.
    const Foco f = ficha_.fecharConta(filtro(), totais_, modelo_->rows());
    if (f != Foco::Nenhum) return foca(f);
    ok();
}

void Tfrmconvenio::abater() {
    const Foco f = ficha_.abater(filtro(), totais_);
    if (f != Foco::Nenhum) return foca(f);
    // After an abatement the list is reloaded only if the customer still exists; otherwise the
    // dialog closes.
    if (ficha_.nomeCliente(filtro().codigo))
        ok();
    else
        reject();
}

void Tfrmconvenio::cheque() {
    const int c = filtro().codigo;
    // Code 0 means no customer is selected, so the cheque callback is not reached.
    if (c == 0) {
        prompt_.beep();
        prompt_.alerta("Cliente não selecionado !", data::Mensagem, "* * *");
        edtcodigo_->setFocus();
        return;
    }
    if (acoes_.cheque) acoes_.cheque(c);
    // Reloads after the callback returns, whether or not anything was recorded.
    ok();
}

void Tfrmconvenio::situacao(Situacao s) {
    (s == Situacao::Quitado ? rbquitado_ : s == Situacao::Tudo ? rbtudo_ : rbaberto_)->setChecked(true);
    ok();
}

// ---- keys -----------------------------------------------------------------

bool Tfrmconvenio::eventFilter(QObject* o, QEvent* e) {
    // Any filtered widget other than the grid closes the list as it takes focus, even when just
    // moving through the fields. An invalid date is reset to its default when the field loses
    // focus.
    if (e->type() == QEvent::FocusIn && o != grade_) fechaLancamentos();
    if (e->type() == QEvent::FocusOut && (o == edtdti_ || o == edtdtf_)) {
        auto* c = static_cast<QLineEdit*>(o);
        if (!data::datavalida(c->text())) c->setText(o == edtdti_ ? kInicio : kFim);
    }
    if (e->type() != QEvent::KeyPress) return QDialog::eventFilter(o, e);
    auto* k = static_cast<QKeyEvent*>(e);
    const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
    bool tratada = true;
    // On the grid, commands go through comando, F7–F9 change the status directly, and Esc moves to
    // the start date, which closes the list. In the selection fields, F3 opens the debtors without
    // comando, Esc closes the dialog, and Enter moves from code to start date, then end date, and
    // back to code. Enter on the ID runs ok().
    balcora::ui::protege(prompt_, [&] {
        if (o == grade_) {
            switch (k->key()) {
                case Qt::Key_Return:
                case Qt::Key_Enter: comando([this] { altera(); }); break;
                case Qt::Key_Insert: comando([this] { novo(); }); break;
                case Qt::Key_Delete: comando([this] { apaga(); }); break;
                case Qt::Key_F2: comando([this] { porId(); }); break;
                case Qt::Key_F3: comando([this] { devedores(); }); break;
                case Qt::Key_F5: comando([this] { imprime(); }); break;
                case Qt::Key_F6: comando([this] { fecharConta(); }); break;
                case Qt::Key_F7: situacao(Situacao::EmAberto); break;
                case Qt::Key_F8: situacao(Situacao::Quitado); break;
                case Qt::Key_F9: situacao(Situacao::Tudo); break;
                case Qt::Key_F10: comando([this] { abater(); }); break;
                case Qt::Key_F11: comando([this] { cheque(); }); break;
                case Qt::Key_Escape: edtdti_->setFocus(); break;
                default: tratada = false;
            }
            return;
        }
        if (k->key() == Qt::Key_F3) return devedores();
        if (k->key() == Qt::Key_Escape) return reject();
        if (k->key() == Qt::Key_F7) return situacao(Situacao::EmAberto);
        if (k->key() == Qt::Key_F8) return situacao(Situacao::Quitado);
        if (k->key() == Qt::Key_F9) return situacao(Situacao::Tudo);
        if (!enter) {
            tratada = false;
            return;
        }
        if (o == edtcodigo_) return escolheCliente();
        if (o == edtdti_) return edtdtf_->setFocus();
        if (o == edtdtf_) return edtcodigo_->setFocus();
        if (o == edtid_) return ok();
        tratada = false;
    });
    // Keys not handled here go on to the base filter and then the widget.
    return tratada || QDialog::eventFilter(o, e);
}

void Tfrmconvenio::keyPressEvent(QKeyEvent* e) {
    // Covers Esc when the key does not pass through the filter.
    if (e->key() == Qt::Key_Escape) return reject();
    QDialog::keyPressEvent(e);
}

void Tfrmconvenio::done(int r) {
    // Saves the grid layout on every close, to the same file read in the constructor.
    balcora::ui::salvaLayout(grade_, QDir(acoes_.pasta).filePath("gridconvenio.cnf"));
    QDialog::done(r);
}

}  // namespace balcora::convenio::ui
