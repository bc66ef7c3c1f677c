/*
 * Builds the non-fiscal receiving screen: a filter panel above the titles grid, eight totals and
 * the current title's history below it, and commands on keys and buttons that call ContasReceber.
 * Every command that changes titles or marks ends in aplica. aplica reads the widgets into a
 * FiltroCr, passes it to ContasReceber, refills the grid from its titles, puts the cursor back on
 * the same title number, and then refreshes the totals and the history. The flag entrou_ stays
 * false until the first showEvent has activated the logic and filtered once. Until then, combo
 * changes do not filter.
 */
#include "receber/ui/tfrmcnf.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

#include "data/valores.h"
#include "sale/vendaatual.h"
#include "ui/botao.h"
#include "ui/grade.h"

namespace balcora::receber::ui {

namespace {

using busca::Coluna;
using busca::Formato;

// The titles' colours: paid in green, overdue 30 days or more in red, less
// in maroon; marked rows on cream (paid) or sky blue (open).
class CoresTitulos : public QStyledItemDelegate {
public:
    // Holds the logic by reference and the model by pointer, owning neither; the screen passes
    // itself as parent.
    CoresTitulos(ContasReceber& logica, busca::TabelaLinhas* modelo, QObject* pai)
        : QStyledItemDelegate(pai), logica_(logica), modelo_(modelo) {}

protected:
    // Finds the title through the row's code, which linhas sets to the title number. Rows the
    // logic does not know keep the default style.
    void initStyleOption(QStyleOptionViewItem* o, const QModelIndex& i) const override {
        QStyledItemDelegate::initStyleOption(o, i);
        const Titulo* t = logica_.titulo(modelo_->codigo(i.row()));
        if (!t) return;
        const bool marcado = logica_.marcado(t->nro);
        QColor letra;
        // Paid is tested before lateness, so a paid title that was late still shows green. For an
        // open title, 30 days late shows red, 29 shows maroon and 0 keeps the default colour.
        if (t->baixado) letra = marcado ? QColor(Qt::darkYellow) : QColor(Qt::darkGreen);
        else if (t->atraso >= 30) letra = Qt::red;
        else if (t->atraso > 0) letra = QColor(128, 0, 0);
        // An open title that is not late leaves letra invalid, so the palette's text colour stays
        // as it is.
        if (letra.isValid()) o->palette.setColor(QPalette::Text, letra);
        if (marcado) o->backgroundBrush = t->baixado ? QColor(255, 251, 240) : QColor(166, 202, 240);
    }

private:
    ContasReceber& logica_;
    busca::TabelaLinhas* modelo_;
};

// filtro() reads these combos by index, so each item list must keep its order.
QComboBox* escolha(const QString& nome, const QStringList& itens, QWidget* pai) {
    auto* c = new QComboBox(pai);
    c->setObjectName(nome);
    c->addItems(itens);
    return c;
}

// A largura of 0 leaves the width uncapped.
QLineEdit* campo(const QString& nome, QWidget* pai, int largura = 0) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(nome);
    if (largura) e->setMaximumWidth(largura);
    return e;
}

// The grid's rows: one per title, its code being the title's number.
data::Rows linhas(const std::vector<Titulo>& titulos, const QDate& hoje) {
    // The names are built once and shared by every row. Their order must match the values in the
    // QVariantList below.
    static const auto nomes = std::make_shared<const QStringList>(QStringList{
        "codigo", "forma_pgto", "data", "documento", "vencimento", "valor", "vl_total", "nome", "cliente",
        "atraso", "vl_juro", "vl_multa", "descricao", "dtcalculo", "jurop", "multap", "tipo", "cupom"});
    data::Rows r;
    // Atraso shows the days late when there are any. Otherwise it is blank when the title has a
    // due date, and 0 when it has none. Every row gets hoje as dtcalculo.
    for (const Titulo& t : titulos)
        r.emplace_back(nomes, QVariantList{t.nro, t.forma_pgto, t.data, t.documento, t.vencimento, t.valor,
                                           t.vl_total, t.nome, t.codigo,
                                           t.atraso > 0 ? QVariant(t.atraso)
                                                        : (t.vencimento.isValid() ? QVariant() : QVariant(0)),
                                           t.vl_juro, t.vl_multa, t.descricao, hoje, t.jurop, t.multap, t.tipo,
                                           t.cupom});
    return r;
}

}  // namespace

Tfrmcnf::Tfrmcnf(ContasReceber& logica, data::Database& banco, data::OperatorPrompt& prompt,
                 sale::VendaAtual& venda, int cliente, const QString& nome, std::function<int()> buscaCliente,
                 std::function<int()> buscaFuncionario, QWidget* parent)
    : TelaLista(&prompt, parent),
      logica_(logica),
      banco_(banco),
      prompt_(prompt),
      venda_(venda),
      buscaCliente_(std::move(buscaCliente)),
      buscaFuncionario_(std::move(buscaFuncionario)) {
    // The filter.
    auto* topo = new QWidget(this);
    auto* g = new QGridLayout(topo);
    auto* cabeca = new QLabel("Quitação de Contas a Receber", topo);
    cabeca->setObjectName("titulo");
    cabeca->setStyleSheet("font-size: 18px; font-weight: bold; color: navy;");
    g->addWidget(cabeca, 0, 0);
    edtinicio_ = campo("edtinicio", topo, 100);
    edtfim_ = campo("edtfim", topo, 100);
    // The mask takes dd/MM/yyyy. The default range 01/01/1800 to 31/12/2099 leaves the dates
    // unrestricted.
    for (QLineEdit* e : {edtinicio_, edtfim_}) e->setInputMask("99/99/9999");
    edtinicio_->setText("01/01/1800");
    edtfim_->setText("31/12/2099");
    // filtro() casts this index straight to FiltroCr::DataDe, so the items must follow that enum's
    // order.
    cbdata_ = escolha("cbdata", {"Vencimento", "Dt.Pgto", "Emissão", "Sem"}, topo);
    edtcliente_ = campo("edtcliente", topo, 80);
    edtnome_ = campo("edtnome", topo);
    // The name is filled by enterCliente, not typed.
    edtnome_->setReadOnly(true);
    auto* btcliente = balcora::ui::botao("...", "btcliente", topo);
    edtdocumento_ = campo("edtdocumento", topo, 140);
    edtresponsavel_ = campo("edtresponsavel", topo, 80);
    auto* btresponsavel = balcora::ui::botao("...", "btresponsavel", topo);
    // The type codes are not the indexes: filtro() maps index 0..3 to 1, 2, 3 and 0. The default
    // index 3 is "00 - Tudo".
    cbtipo_ = escolha("cbtipo", {"01 - Titulo / Duplicata", "02 - Cheque", "03 - Informal", "00 - Tudo"}, topo);
    cbtipo_->setCurrentIndex(3);
    edtprocura_ = campo("edtprocura", topo);
    // The search text is typed through outraTecla, which feeds every printable key into this
    // field.
    edtprocura_->setReadOnly(true);
    cbmarcacao_ = escolha("cbmarcacao", {"Tudo", "Marcados", "Desmarcados"}, topo);
    cbsituacao_ = escolha("cbsituacao", {"Pendentes", "Recebidas", "Tudo"}, topo);
    cbordem_ = escolha("cbordem", {"F5 - Vencimento", "F7 - Dt.Pgto", "F8 - Emissão", "F9 - Nome"}, topo);
    // Places a caption above its widget. An optional `extra` widget, the "..." button, sits to its
    // right, capped at 30 px.
    const auto par = [topo](const char* texto, QWidget* w, QWidget* extra = nullptr) {
        auto* v = new QVBoxLayout;
        v->addWidget(new QLabel(QString::fromUtf8(texto), topo));
        auto* h = new QHBoxLayout;
        h->addWidget(w);
        if (extra) {
            extra->setMaximumWidth(30);
            h->addWidget(extra);
        }
        v->addLayout(h);
        return v;
    };
    auto* linha1 = new QHBoxLayout;
    linha1->addLayout(par("Data início", edtinicio_));
    linha1->addLayout(par("Data final", edtfim_));
    linha1->addLayout(par("Filtrar por data de", cbdata_));
    linha1->addLayout(par("Cliente", edtcliente_, btcliente));
    // A stretch of 1 gives the name field the spare width.
    linha1->addLayout(par("Nome / Razão social do cliente", edtnome_), 1);
    auto* linha2 = new QHBoxLayout;
    linha2->addLayout(par("Documento", edtdocumento_));
    linha2->addLayout(par("Responsável", edtresponsavel_, btresponsavel));
    linha2->addLayout(par("Tipo de título", cbtipo_));
    linha2->addLayout(par("Marcação", cbmarcacao_));
    linha2->addLayout(par("Situação", cbsituacao_));
    linha2->addLayout(par("Ordenar por", cbordem_));
    linha2->addStretch();
    g->addLayout(linha1, 1, 0);
    g->addLayout(linha2, 2, 0);
    g->addLayout(par("Procurar por - F12 - Limpar", edtprocura_), 3, 0);

    // The totals and the history of the current title.
    auto* baixo = new QWidget(this);
    auto* b = new QGridLayout(baixo);
    const char* legendas[] = {"Juros R$", "Multas R$", "Nominal devedor R$", "Vencido mais de 30 dias R$",
                              "Vencido até 30 dias R$", "A Vencer R$", "Total geral R$",
                              "Total selecionado para pagar R$"};
    // Four totals per pair of rows: the caption goes in row (i/4)*2 and the value in the row
    // below. For example, i=5 puts its caption at row 2, column 1 and its value at row 3, column
    // 1. totais_ keeps the order of the v[] array in aplica.
    for (int i = 0; i < 8; ++i) {
        b->addWidget(new QLabel(QString::fromUtf8(legendas[i]), baixo), (i / 4) * 2, i % 4);
        auto* v = new QLabel("0,00", baixo);
        v->setObjectName(QString("lbtotal%1").arg(i + 1));
        v->setAlignment(Qt::AlignRight);
        v->setStyleSheet("font-weight: bold;");
        b->addWidget(v, (i / 4) * 2 + 1, i % 4);
        totais_ << v;
    }
    modeloHistorico_ = new busca::TabelaLinhas({{"data", "Data", Formato::Data}, {"hora", "Hora"},
                                                {"descricao", "Histórico", Formato::Texto, {}, 60}},
                                               baixo);
    historico_ = balcora::ui::criaGrade(modeloHistorico_, "gridhistorico", false, baixo);
    historico_->setMaximumHeight(120);
    // The history spans all four columns under the totals.
    b->addWidget(historico_, 4, 0, 1, 4);
    // The commands without a key of their own, and the keys of the marks.
    auto* outros = new QHBoxLayout;
    const char* botoes[][2] = {{"F5 - Imprimir título", "btimprimir"},
                               {"Recibo de abatimento", "btrecibo"},
                               {"Parcelas da mesma venda", "btmesmavenda"},
                               {"Parcelas quitadas em grupo", "btgrupo"}};
    // The indexes of extras follow the botoes order. The connections further down use those
    // indexes.
    QList<QPushButton*> extras;
    for (const auto& [texto, nome] : botoes) {
        extras << balcora::ui::botao(QString::fromUtf8(texto), nome, baixo);
        outros->addWidget(extras.last());
    }
    outros->addStretch();
    b->addLayout(outros, 5, 0, 1, 4);
    auto* teclas = new QLabel("CTRL+B - Marcar / Desmarcar    CTRL+A - Selecionar tudo    CTRL+U - Desmarcar tudo    "
                              "CTRL+C - Aplicar a filtragem ao controle de CR",
                              baixo);
    teclas->setObjectName("lbteclas");
    b->addWidget(teclas, 6, 0, 1, 4);

    balcora::ui::DeclaracaoLista d;
    d.nome = "frmcnf";
    d.titulo = "Recebimento não fiscal";
    d.tamanho = QSize(1000, 720);
    d.grade = "gridcr";
    d.colunas = {{"forma_pgto", "Forma Orig."},
                 {"data", "Data", Formato::Data},
                 {"documento", "Documento"},
                 {"vencimento", "Vencimento", Formato::Data},
                 {"valor", "Valor", Formato::Valor2d},
                 {"vl_total", "Vl Vorrigido R$", Formato::Valor2d},
                 {"nome", "Nome do Cliente", Formato::Texto, {}, 30},
                 {"cliente", "Código", Formato::Inteiro},
                 {"atraso", "Atraso", Formato::Inteiro},
                 {"vl_juro", "Juro R$", Formato::Valor2d},
                 {"vl_multa", "Multa R$", Formato::Valor2d},
                 {"descricao", "Descrição do Título"},
                 {"dtcalculo", "Dt.Cálculo", Formato::Data},
                 {"jurop", "Juro %", Formato::Valor2d},
                 {"multap", "Multa %", Formato::Valor2d},
                 {"tipo", "Tipo", Formato::Inteiro},
                 {"cupom", "Receita Nr.", Formato::Inteiro}};
    d.layout = "gridcrwq.cnf";
    d.acima = {topo};
    d.abaixo = {baixo};
    d.falha = "Não foi possível ler os títulos !";
    d.fechaVazio = true;
    // The command lambdas share this to read the current title number.
    const auto atual = [this] { return this->atual(); };
    // Enter and F3: the marked titles go into the sale.
    d.aoEscolher = [this](const data::Row&) -> std::optional<int> {
        // Returns 0 when the marked titles went into the sale, and nothing when they did not.
        if (logica_.carregaMarcados(venda_)) return 0;
        return std::nullopt;
    };
    const auto carrega = [this] {
        // F3 closes the screen only when loading succeeded.
        if (logica_.carregaMarcados(venda_)) sai();
    };
    d.comandos = {
        {"F3 - Carregar marcados", "btcarregar", Qt::Key_F3, {}, carrega},
        {"F2 - Abater de uma conta", "btabater", Qt::Key_F2, {}, [this, atual] {
             const int nro = atual();
             // Re-filters on the same title only when the logic reports that the abatement was
             // made.
             if (logica_.abate(nro)) aplica(nro);
         }},
        {"F6 - Quitar uma conta", "btquitar", Qt::Key_F6, {}, [this, atual] {
             const int nro = atual();
             if (logica_.quita(nro)) aplica(nro);
         }},
        {"F7 - Pagamento por conta", "btporconta", 0, {}, [this, atual] {
             // The customer code is passed as typed. After a payment, the filter is re-applied on
             // the current title.
             if (logica_.porConta(edtcliente_->text())) aplica(atual());
         }},
        {"", "btmarcar", Qt::Key_B, Qt::ControlModifier, [this, atual] {
             const int nro = atual();
             // Re-filters so the colours and the "selected to pay" total show the new mark.
             logica_.alternaMarca(nro);
             aplica(nro);
         }},
        {"", "bttudo", Qt::Key_A, Qt::ControlModifier, [this, atual] {
             logica_.marcaTudo();
             aplica(atual());
         }},
        {"", "btnada", Qt::Key_U, Qt::ControlModifier, [this, atual] {
             logica_.desmarcaTudo();
             aplica(atual());
         }},
        {"", "btfiltrar", Qt::Key_C, Qt::ControlModifier, [this, atual] { aplica(atual()); }},
    };
    // The orderings, the search text.
    const int ordens[] = {Qt::Key_F5, Qt::Key_F7, Qt::Key_F8, Qt::Key_F9};
    // F5, F7, F8 and F9 pick the ordering, and the combo's signal re-filters. Pressing the key of
    // the ordering already chosen changes no index, so nothing happens.
    for (int i = 0; i < 4; ++i) d.teclas.liga(ordens[i], [this, i](QObject*) { cbordem_->setCurrentIndex(i); });
    // F12 empties the search text.
    d.teclas.liga(Qt::Key_F12, [this](QObject*) { digitaProcura({}); });
    d.outraTecla = [this](const QKeyEvent& e) {
        if (e.key() == Qt::Key_Backspace) {
            // Backspace drops the last character. The guard keeps chopped from being asked for
            // more characters than the text has.
            digitaProcura(edtprocura_->text().chopped(edtprocura_->text().isEmpty() ? 0 : 1));
            return true;
        }
        const QString t = e.text();
        // Only one printable character without Ctrl is taken. For example, "a" is appended as "A".
        // Any other key returns false so it can be handled elsewhere. The text counts only at the
        // next aplica.
        if (t.size() != 1 || !t[0].isPrint() || (e.modifiers() & Qt::ControlModifier)) return false;
        digitaProcura(edtprocura_->text() + t.toUpper());
        return true;
    };
    // The declaration is handed over only after every field, command and key is set.
    declara(std::move(d));
    const auto relacionadas = [this](bool mesmaVenda) {
        // When the logic gives a criterion for the related titles, it goes in adicional_, which
        // aplica uses once and then resets. The combos are set to "Tudo", "Tudo" and "Sem" before
        // that single filtering.
        if (auto a = logica_.relacionadas(this->atual(), mesmaVenda)) {
            adicional_ = a;
            entrou_ = false;  // one filtering, after the choices below
            cbmarcacao_->setCurrentIndex(0);
            cbsituacao_->setCurrentIndex(2);
            cbdata_->setCurrentIndex(3);
            entrou_ = true;
            aplica();
        }
    };
    // Both act on the current title number. Errors go through protege.
    connect(extras[0], &QPushButton::clicked, this, [this] { protege([this] { logica_.imprimeTitulo(this->atual()); }); });
    connect(extras[1], &QPushButton::clicked, this, [this] { protege([this] { logica_.reciboAbatimento(this->atual()); }); });
    connect(extras[2], &QPushButton::clicked, this, [this, relacionadas] { protege([&] { relacionadas(true); }); });
    connect(extras[3], &QPushButton::clicked, this, [this, relacionadas] { protege([&] { relacionadas(false); }); });
    // The delegate reads marks and lateness from the logic at each paint, so aplica only has to
    // repaint.
    grade()->setItemDelegate(new CoresTitulos(logica_, modelo(), this));
    // The history follows the current row.
    connect(grade()->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { protege([this] { mostraHistorico(); }); });

    // Choices re-apply the filter once the screen is up.
    for (QComboBox* c : {cbordem_, cbmarcacao_, cbsituacao_, cbdata_})
        connect(c, &QComboBox::currentIndexChanged, this, [this] {
            // Nothing happens before the first show or during the related-titles setup.
            if (entrou_) protege([this] { aplica(this->atual()); });
        });
    connect(edtcliente_, &QLineEdit::returnPressed, this, [this] { protege([this] { enterCliente(); }); });
    // The "..." button forces "0" so enterCliente opens the customer search.
    connect(btcliente, &QPushButton::clicked, this, [this] {
        protege([this] {
            edtcliente_->setText("0");
            enterCliente();
        });
    });
    connect(edtresponsavel_, &QLineEdit::returnPressed, this, [this] { protege([this] { enterResponsavel(); }); });
    // Clearing the field makes enterResponsavel open the employee search.
    connect(btresponsavel, &QPushButton::clicked, this, [this] {
        protege([this] {
            edtresponsavel_->clear();
            enterResponsavel();
        });
    });
    // The name is shown as given, without a lookup. The first filtering uses this code.
    if (cliente > 0) {
        edtcliente_->setText(QString::number(cliente));
        edtnome_->setText(nome);
    }
}

// Runs once. entrou_ is set only after the logic is activated and the first filtering done, so
// later shows return at once.
void Tfrmcnf::showEvent(QShowEvent* e) {
    TelaLista::showEvent(e);
    if (entrou_) return;
    protege([this] {
        logica_.ativa();
        aplica();
        entrou_ = true;
    });
}

FiltroCr Tfrmcnf::filtro() {
    FiltroCr f;
    f.inicio = edtinicio_->text();
    f.fim = edtfim_->text();
    f.dataDe = FiltroCr::DataDe(cbdata_->currentIndex());
    f.cliente = edtcliente_->text();
    f.documento = edtdocumento_->text();
    f.responsavel = edtresponsavel_->text();
    // The clamp turns an index of -1 (nothing chosen) into 0, which is type 1. Index 3 gives 0,
    // meaning every type.
    const int tipos[] = {1, 2, 3, 0};
    f.tipo = tipos[std::clamp(cbtipo_->currentIndex(), 0, 3)];
    f.procura = edtprocura_->text();
    f.marcacao = FiltroCr::Marcacao(cbmarcacao_->currentIndex());
    f.situacao = FiltroCr::Situacao(cbsituacao_->currentIndex());
    f.ordem = FiltroCr::Ordem(cbordem_->currentIndex());
    return f;
}

// The filter is read fresh from the widgets at each call.
void Tfrmcnf::aplica(int nro) {
    FiltroCr f = filtro();
    logica_.aplicaFiltro(f, adicional_);
    // The related-titles criterion counts for one filtering only.
    adicional_.reset();
    // Writes the filter's dates back to the fields, so the fields show whatever aplicaFiltro left
    // in f.
    edtinicio_->setText(f.inicio);
    edtfim_->setText(f.fim);
    modelo()->setRows(linhas(logica_.titulos(), venda_.relogio().hoje()));
    // The row stays 0 (the first) when nro is 0 or not in the grid. If the same code appears
    // twice, the last match wins.
    int linha = 0;
    for (int i = 0; i < modelo()->rowCount(); ++i)
        if (modelo()->codigo(i) == nro) linha = i;
    // An empty grid gets no current index.
    if (modelo()->rowCount() > 0) grade()->setCurrentIndex(modelo()->index(linha, 0));
    const TotaisCr& t = logica_.totais();
    const double v[] = {t.juros, t.multas, t.nominal, t.vencido30, t.vencidoAte30, t.aVencer, t.total,
                        t.selecionado};
    for (int i = 0; i < 8; ++i) totais_[i]->setText(data::Valor2d(v[i]).trimmed());
    // Forces a repaint so the delegate's colours follow new marks even when the rows did not
    // change.
    grade()->viewport()->update();
    // Runs last because it reads the current row set above.
    mostraHistorico();
}

void Tfrmcnf::mostraHistorico() {
    const int nro = atual();
    // The history comes from cr1 for the current title in date and time order. When there is no
    // title, the grid is emptied.
    modeloHistorico_->setRows(nro > 0 ? banco_.select("SELECT numero AS codigo, data, hora, descricao FROM cr1 "
                                                      "WHERE numero=? ORDER BY data, hora",
                                                      {nro})
                                      : data::Rows{});
}

// Only sets the text. The filtering happens at the next aplica.
void Tfrmcnf::digitaProcura(const QString& texto) {
    edtprocura_->setText(texto);
}

void Tfrmcnf::enterCliente() {
    const QString t = edtcliente_->text().trimmed();
    int codigo = t.toInt();
    // "0" or "*" opens the customer search. Any other text is taken as a code: toInt gives 0 for
    // non-numbers, and " 012 " gives 12.
    if (t == "0" || t == "*") codigo = buscaCliente_ ? buscaCliente_() : 0;
    // A search that gives nothing clears both fields.
    if (codigo <= 0 && (t == "0" || t == "*")) {
        edtcliente_->clear();
        edtnome_->clear();
        return;
    }
    const auto c = banco_.selectOne("SELECT codigo, nome FROM cliente WHERE codigo=?", {codigo});
    // An unknown code beeps, alerts and clears both fields.
    if (!c) {
        prompt_.beep();
        prompt_.alerta("O cadastro não foi encontrado !", data::Mensagem, "* * *");
        edtcliente_->clear();
        edtnome_->clear();
        return;
    }
    // Rewrites the code in its plain form, for example "012" as "12", then moves on to the
    // document.
    edtcliente_->setText(QString::number(codigo));
    edtnome_->setText(c->value("nome").toString());
    edtdocumento_->setFocus();
}

void Tfrmcnf::enterResponsavel() {
    // The search opens only when the field is empty and a search was given. A result of 0 or less
    // leaves the field empty.
    if (edtresponsavel_->text().trimmed().isEmpty() && buscaFuncionario_) {
        const int f = buscaFuncionario_();
        if (f > 0) edtresponsavel_->setText(QString::number(f));
    }
}

}  // namespace balcora::receber::ui
