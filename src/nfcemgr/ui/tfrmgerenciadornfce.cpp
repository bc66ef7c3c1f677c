/*
 * The NFC-e manager's window: a list grid of the notes, with the filter bar above, the command
 * column at the side, and below it the note's items, history, the period's payments and its file
 * names. Each action reads the filter from the fields and calls `GerenciadorNfce`. When the action
 * reports a change, the grid is rebuilt from the manager's notes through `linhaGrade`, and the
 * cursor goes back to the row code that was current. The first show loads the list, and each
 * cursor move refreshes the details. The optional hooks `escolheArquivoXml`, `escolhePasta` and
 * `escolheArquivoCsv` replace the file dialogs when set. The hooks `enviaArquivos` and
 * `enviaEmail` do the sending; when one is empty the operator is told e-mail is not configured.
 */
#include "nfcemgr/ui/tfrmgerenciadornfce.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QVBoxLayout>

#include "data/valores.h"
#include "nfcemgr/ui/tfrmanular.h"
#include "ui/botao.h"
#include "ui/grade.h"

namespace balcora::nfcemgr::ui {

namespace {

using busca::Formato;

// The notes' colours (later rules win): not sent red; voided grey with
// white text; contingency sky blue; cancelled yellow; archived in the
// window frame's colours.
class CoresNotas : public QStyledItemDelegate {
  public:
    CoresNotas(busca::TabelaLinhas* modelo, QObject* parent) : QStyledItemDelegate(parent), modelo_(modelo) {}

  protected:
    // The rules are checked in order, and a later one overwrites an earlier one. A "Número
    // inutilizado" row first gets red text, then white text on grey. A "Cancelada" row keeps the
    // default text on yellow. A number without a note gets red text on light red.
    void initStyleOption(QStyleOptionViewItem* o, const QModelIndex& i) const override {
        QStyledItemDelegate::initStyleOption(o, i);
        // An index beyond the model's rows keeps the default style.
        if (i.row() >= int(modelo_->rows().size())) return;
        const data::Row& r = modelo_->rows().at(i.row());
        const QString s = r.value(QStringLiteral("desc_status_transmissao")).toString();
        const auto fundo = [o](const QColor& c) { o->backgroundBrush = c; };
        const auto letra = [o](const QColor& c) { o->palette.setColor(QPalette::Text, c); };
        if (s != QLatin1String("Transmitida") && s != QStringLiteral("Emitida em contingência") &&
            s != QLatin1String("Cancelada"))
            letra(Qt::red);
        if (s == QStringLiteral("Número inutilizado")) {
            fundo(Qt::gray);
            letra(Qt::white);
        }
        // The first letter is left out so that both "Contingência" and "contingência" match. A
        // status that is not one of the three named above and mentions contingency gets red text
        // on sky blue.
        if (s.contains(QStringLiteral("ontingência"))) fundo(QColor(0xA6, 0xCA, 0xF0));
        if (s == QLatin1String("Cancelada")) fundo(Qt::yellow);
        if (s == QString::fromUtf8(kSemNota)) fundo(QColor(0xFF, 0xE0, 0xE0));
    }

  private:
    busca::TabelaLinhas* modelo_;
};

QLineEdit* campoTexto(const char* nome, QWidget* pai, int largura = 0) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    if (largura) e->setMaximumWidth(largura);
    return e;
}

// Partial or impossible text, such as the 31st of February or the empty mask "  /  /    ", gives
// an invalid QDate, which the callers replace with the month's first or last day.
QDate leData(const QString& t) { return QDate::fromString(t, QStringLiteral("dd/MM/yyyy")); }

}  // namespace

Tfrmgerenciadornfce::Tfrmgerenciadornfce(GerenciadorNfce& logica, data::OperatorPrompt& prompt, QWidget* parent)
    : TelaLista(&prompt, parent), logica_(logica), prompt_(prompt) {
    // The filter.
    auto* topo = new QWidget(this);
    auto* t = new QGridLayout(topo);
    t->setContentsMargins(0, 0, 0, 0);
    auto* lbtitulo = new QLabel(QStringLiteral("Gerenciamento de NFCe "), topo);
    lbtitulo->setObjectName(QStringLiteral("lbtitulo"));
    lbtitulo->setStyleSheet(QStringLiteral("color: navy; font-weight: bold; font-size: 14pt;"));
    t->addWidget(lbtitulo, 0, 0, 1, 6);
    edtdti_ = campoTexto("edtdti", topo, 110);
    edtdtf_ = campoTexto("edtdtf", topo, 110);
    for (QLineEdit* e : {edtdti_, edtdtf_}) e->setInputMask(QStringLiteral("99/99/9999"));
    edtcodigo_ = campoTexto("edtcodigo", topo, 90);
    edtnome_ = campoTexto("edtnome", topo);
    edtbusca_ = campoTexto("edtbusca", topo, 110);
    // Each caption sits in row 1 and its field in row 2, one column per field (columns 0 to 4).
    // Column 5 holds the products' total.
    const std::pair<const char*, QLineEdit*> campos[] = {{"Dt. Início", edtdti_},
                                                         {"Dt. Fim", edtdtf_},
                                                         {"Destinatário", edtcodigo_},
                                                         {"Nome / Razão social do cliente / Destinatário", edtnome_},
                                                         {"Procurar NF. ", edtbusca_}};
    int col = 0;
    for (const auto& [legenda, e] : campos) {
        t->addWidget(new QLabel(QString::fromUtf8(legenda), topo), 1, col);
        t->addWidget(e, 2, col++);
    }
    auto* rgstatus = new QGroupBox(QStringLiteral("Situação"), topo);
    rgstatus->setObjectName(QStringLiteral("rgstatus"));
    auto* ls = new QHBoxLayout(rgstatus);
    // The buttons must stay in the order of `FiltroNfce::Situacao`, because `filtro()` casts the
    // checked button's index straight to that enum. The same holds for the order buttons and
    // `FiltroNfce::Ordem`. The last button of each group is checked, which gives Todas and by
    // issue date.
    for (const char* s : {"Canceladas", "Enviadas", "Não enviadas", "Todas"}) {
        rgstatus_ << new QRadioButton(QString::fromUtf8(s), rgstatus);
        ls->addWidget(rgstatus_.last());
    }
    rgstatus_.last()->setChecked(true);
    auto* rgordem = new QGroupBox(QStringLiteral("Ordenação"), topo);
    rgordem->setObjectName(QStringLiteral("rgordem"));
    auto* lo = new QHBoxLayout(rgordem);
    for (const char* s : {"Seq.natural", "Número", "Dt.Emissão"}) {
        rgordem_ << new QRadioButton(QString::fromUtf8(s), rgordem);
        lo->addWidget(rgordem_.last());
    }
    rgordem_.last()->setChecked(true);
    t->addWidget(rgstatus, 3, 0, 1, 3);
    t->addWidget(rgordem, 3, 3, 1, 1);
    QPushButton* btaplicar = balcora::ui::botao(QStringLiteral("&Aplicar"), QStringLiteral("btaplicar"), topo);
    t->addWidget(btaplicar, 3, 4);
    edtvlprod_ = campoTexto("edtvlprod", topo, 130);
    edtvlprod_->setReadOnly(true);
    edtvlprod_->setAlignment(Qt::AlignRight);
    t->addWidget(new QLabel(QStringLiteral("Valor dos produtos R$"), topo), 1, 5);
    t->addWidget(edtvlprod_, 2, 5);

    // The note's items and history, the period's payments, the note's files.
    auto* baixo = new QWidget(this);
    auto* b = new QVBoxLayout(baixo);
    b->setContentsMargins(0, 0, 0, 0);
    auto* abas = new QTabWidget(baixo);
    itens_ = new busca::TabelaLinhas({{"codigo", "Código", Formato::Inteiro},
                                      {"ref", "Referência"},
                                      {"descricao", "Descrição", Formato::Texto, {}, 40},
                                      {"un", "UN"},
                                      {"barra", "Cod.Barras"},
                                      {"ncm", "NCM / SH"},
                                      {"qtde", "Qtde", Formato::Valor3d},
                                      {"valor_bruto_unitario", "Valor R$", Formato::Valor2d},
                                      {"desconto_percentual", "Desconto %", Formato::Valor2d},
                                      {"desconto_valor", "Desconto R$", Formato::Valor2d},
                                      {"valor_liquido_unitario", "Líquido Unit.", Formato::Valor2d},
                                      {"valor_bruto_total", "Valor Bruto Total", Formato::Valor2d},
                                      {"valor_liquido_total", "Valor Líquido Total", Formato::Valor2d}},
                                     baixo);
    eventos_ = new busca::TabelaLinhas({{"data", "Data", Formato::Data},
                                        {"hora", "Hora"},
                                        {"cStat", "cStat", Formato::Inteiro},
                                        {"cMotivo", "cMotivo", Formato::Texto, {}, 50},
                                        {"obs", "Operação", Formato::Texto, {}, 30},
                                        {"protocolo", "Protocolo"}},
                                       baixo);
    formas_ = new busca::TabelaLinhas({{"forma", "Forma"}, {"valor", "Valor R$", Formato::Valor2d}}, baixo);
    QTableView* griditens = balcora::ui::criaGrade(itens_, QStringLiteral("griditensnfce"), false, baixo);
    QTableView* gridhistorico = balcora::ui::criaGrade(eventos_, QStringLiteral("gridhistoriconfce"), false, baixo);
    QTableView* gridformas = balcora::ui::criaGrade(formas_, QStringLiteral("gridformasnfce"), false, baixo);
    abas->addTab(griditens, QStringLiteral("Itens"));
    abas->addTab(gridhistorico, QStringLiteral("Histórico"));
    abas->addTab(gridformas, QStringLiteral("Formas de pagamento"));
    abas->setMaximumHeight(200);
    b->addWidget(abas);
    lbarquivos_ = new QLabel(baixo);
    lbarquivos_->setObjectName(QStringLiteral("lbarquivos"));
    lbarquivos_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    b->addWidget(lbarquivos_);

    // The commands, beside the grid.
    auto* lado = new QWidget(this);
    auto* l = new QVBoxLayout(lado);
    l->setContentsMargins(0, 0, 0, 0);
    const auto atual = [this] { return this->atual(); };
    struct Botao {
        const char* legenda;
        const char* nome;
        std::function<void()> faz;
    };
    // Turns a manager action that takes a row code into a button handler. It runs on the current
    // row and reloads the list onto that same code when the action returns true.
    const auto acao = [this](bool (GerenciadorNfce::*f)(int)) {
        return [this, f] { executa([this, f](int c) { return (logica_.*f)(c); }); };
    };
    // For the actions over the whole filter, which take no code: the row that was current before
    // the call is remembered so that `aplica` can put the cursor back on it.
    const auto doFiltro = [this](bool (GerenciadorNfce::*f)()) {
        return [this, f] {
            const int c = this->atual();
            if ((logica_.*f)()) aplica(c);
        };
    };
    const std::function<void()> exportaXml = [this, atual] {
        const int c = atual();
        // `catalogada` tells the operator itself when the note has no catalogued XML, so here the
        // export just stops.
        if (!logica_.catalogada(c)) return;
        const QString proposta = logica_.nomeExportacao(c);
        const QString nome =
            escolheArquivoXml ? escolheArquivoXml(proposta)
                              : QFileDialog::getSaveFileName(this, QStringLiteral("Exportar XML"), proposta,
                                                             QStringLiteral("Arquivos XML (*.xml)"));
        // A cancelled file dialog also returns empty text, so cancelling gives the same beep and
        // "not informed" message.
        if (nome.trimmed().isEmpty()) {
            prompt_.beep();
            prompt_.alerta(QStringLiteral("O nome do arquivo não foi informado !"), data::Mensagem,
                           QStringLiteral("* * *"));
            return;
        }
        logica_.exportaXml(c, nome);
    };
    const std::function<void()> exportaArquivos = [this] {
        const QString pasta = escolhePasta ? escolhePasta()
                                           : QFileDialog::getExistingDirectory(this, QStringLiteral("Exportar arquivos"));
        // A cancelled folder choice does nothing, without a message.
        if (!pasta.isEmpty()) logica_.exportaArquivos(pasta);
    };
    const std::function<void()> exportaCsv = [this] {
        QString nome = escolheArquivoCsv
                           ? escolheArquivoCsv()
                           : QFileDialog::getSaveFileName(
                                 this, QStringLiteral("Exportar p/CSV (Excel)"),
                                 QStandardPaths::writableLocation(QStandardPaths::DesktopLocation),
                                 QStringLiteral("Arquivos CSV (*.CSV)"));
        if (nome.isEmpty()) return;
        // The extension is removed because `exportaCsv` adds ".csv" itself. For example,
        // "NOTAS.CSV" becomes "NOTAS" and is written as "NOTAS.csv".
        if (nome.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive)) nome.chop(4);
        // The titles and cells are taken as the grid displays them, formatted by the model, so the
        // file matches the screen, including the rows of numbers without a note.
        QStringList titulos;
        for (int c = 0; c < modelo()->columnCount(); ++c)
            titulos << modelo()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        std::vector<QStringList> linhas;
        for (int r = 0; r < modelo()->rowCount(); ++r) {
            QStringList v;
            for (int c = 0; c < modelo()->columnCount(); ++c)
                v << modelo()->data(modelo()->index(r, c), Qt::DisplayRole).toString();
            linhas.push_back(v);
        }
        logica_.exportaCsv(nome, titulos, linhas);
    };
    const std::function<void()> contabilidade = [this] {
        const auto p = logica_.pacoteContabilidade();
        // Nothing was packed, so there is nothing to send.
        if (!p) return;
        if (!enviaArquivos) {
            prompt_.beep();
            // Without a sender, the operator is at least told where the zip was written.
            prompt_.alerta(QStringLiteral("O envio de email não está configurado neste terminal !"), data::Mensagem,
                           QStringLiteral("Arquivo gerado: ") + p->zip);
            return;
        }
        // The progress text is shown for the length of the call and cleared afterwards by an empty
        // text.
        prompt_.progresso(QStringLiteral("Enviando email..."));
        // Subject, panel caption, the zip and formas.txt as attachments, and an empty body.
        enviaArquivos({p->assunto, QStringLiteral("XML DE NFCe p/CONTABILIDADE"), {p->zip, p->formas}, {}});
        prompt_.progresso(QString());
    };
    const std::function<void()> email = [this, atual] {
        if (!enviaEmail) {
            prompt_.beep();
            prompt_.alerta(QStringLiteral("O envio de email não está configurado neste terminal !"), data::Mensagem,
                           QStringLiteral("* * *"));
            return;
        }
        const NotaGerenciada* n = logica_.nota(atual());
        // Only a stored note with an authorised file name can be sent. A number without a note, or
        // a note without that file, gets the same message as F8.
        if (!n || n->semNota || n->arquivoEnviado.isEmpty()) {
            prompt_.beep();
            prompt_.alerta(QStringLiteral("O arquivo XML não está catalogado !"), data::Mensagem,
                           QStringLiteral("* * *"));
            return;
        }
        enviaEmail(*n);
    };
    const Botao botoes[] = {
        {"Processar pendências", "btpendencias", doFiltro(&GerenciadorNfce::processaPendencias)},
        {"Processar a pendência", "btpendencia", acao(&GerenciadorNfce::processaPendencia)},
        {"Consulta NFCe s/Prot.", "btsemprotocolo", doFiltro(&GerenciadorNfce::consultaSemProtocolo)},
        {"Consultar tudo", "btconsultartudo", doFiltro(&GerenciadorNfce::consultaTudo)},
        {"Exportar p/CSV (Excel)", "btcsv", exportaCsv},
        {"Enviar XML p/Contab.", "btcontabilidade", contabilidade},
        {"Enviar email", "btemail", email},
        {"Arquivar/Desarquivar", "btarquivar", acao(&GerenciadorNfce::arquiva)},
        {"Inutilizar numeração", "btinutilizar", [this] { abreInutilizacao(); }},
        {"Apagar NFCe", "btapagar", acao(&GerenciadorNfce::apaga)},
    };
    for (const Botao& bt : botoes) {
        QPushButton* p = balcora::ui::botao(QString::fromUtf8(bt.legenda), QString::fromLatin1(bt.nome), lado);
        if (QLatin1String(bt.nome) == QLatin1String("btapagar"))
            p->setToolTip(QStringLiteral("Apagar a NFCe selecionada se esta não foi transmitida nem inutilizada"));
        // `faz` is copied into the connection because `botoes` is a local array that is gone once
        // the constructor returns.
        connect(p, &QPushButton::clicked, this, [this, faz = bt.faz] { protege(faz); });
        l->addWidget(p);
    }
    l->addStretch();

    balcora::ui::DeclaracaoLista d;
    d.nome = QStringLiteral("frmgerenciadornfce");
    d.titulo = QStringLiteral("Gerenciamento de NFCe");
    d.tamanho = QSize(1000, 720);
    d.grade = QStringLiteral("gridnfce");
    d.colunas = {{"nfce_numero", "NFCe Nro.", Formato::Inteiro},
                 {"desc_status_transmissao", "Transmissão", Formato::Texto, {}, 22},
                 {"nfce_data_emissao", "Data", Formato::Data},
                 {"nfce_hora_emissao", "Hora"},
                 {"destinatario_codigo", "Cliente", Formato::Inteiro},
                 {"destinatario_nome", "Nome", Formato::Texto, {}, 30},
                 {"total_vl_prod", "Produtos R$", Formato::Valor2d},
                 {"total_vl_desconto", "Desconto R$", Formato::Valor2d},
                 {"total_vl_arradondamento", "Arredondamento R$", Formato::Valor2d},
                 {"total_vl_descontos", "Descontos R$", Formato::Valor2d},
                 {"NFCE_protocolo", "Protocolo de Aut."},
                 {"nfce_chave", "Chave da NFCe", Formato::Texto, {}, 44},
                 {"numero", "Ordem", Formato::Inteiro}};
    d.layout = QStringLiteral("gridnfce.cnf");
    d.outrasGrades = {{griditens, QStringLiteral("gridnfceitens.cnf")},
                      {gridhistorico, QStringLiteral("gridnfcehistorico.cnf")},
                      {gridformas, QString()}};
    d.acima = {topo};
    d.lado = {lado};
    d.abaixo = {baixo};
    d.botoes = balcora::ui::Botoes::ADireita;
    d.falha = QStringLiteral("Não foi possível ler as NFCe !");
    d.aoEscolher = [](const data::Row&) -> std::optional<int> { return std::nullopt; };
    d.comandos = {
        {"F2 - Consultar", "btconsultar", Qt::Key_F2, {}, acao(&GerenciadorNfce::consulta)},
        {"F5 - DANFCe", "btdanfce", Qt::Key_F5, {}, acao(&GerenciadorNfce::danfce)},
        {"F6 - Cancelar", "btcancelar", Qt::Key_F6, {}, acao(&GerenciadorNfce::cancela)},
        {"F8 - Exportar XML", "btexportar", Qt::Key_F8, {}, exportaXml},
        {"F9 - Exportar arquivos", "btarquivos", Qt::Key_F9, {}, exportaArquivos},
    };
    declara(std::move(d));
    // The delegate colours each row from the status column of the same model the grid shows.
    grade()->setItemDelegate(new CoresNotas(modelo(), this));
    // Each change of the current row reloads the items, the history and the files caption.
    connect(grade()->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { protege([this] { mostraDetalhes(); }); });
    connect(btaplicar, &QPushButton::clicked, this, [this] { protege([this] { aplica(); }); });

    // In the filter fields Enter and Down move on, Up moves back, Esc goes
    // to the grid; a date left invalid gets the month's first or last day.
    const QList<QLineEdit*> ordem{edtdti_, edtdtf_, edtcodigo_, edtnome_, edtbusca_};
    for (int i = 0; i < ordem.size(); ++i) {
        QLineEdit* e = ordem[i];
        // `value` gives null beyond the last field, so Enter on "Procurar NF." applies the filter
        // and moves to the grid instead of moving to another field.
        QLineEdit* proximo = ordem.value(i + 1);
        connect(e, &QLineEdit::returnPressed, this, [this, proximo] {
            if (proximo) {
                proximo->setFocus();
            } else {
                protege([this] { aplica(); });
                grade()->setFocus();
            }
        });
    }
    // With the input mask, a date left blank or incomplete is invalid and is reset to the month's
    // first day; the end date, below, is reset to the month's last day.
    connect(edtdti_, &QLineEdit::editingFinished, this, [this] {
        if (!leData(edtdti_->text()).isValid())
            edtdti_->setText(logica_.filtroInicial().inicio.toString(QStringLiteral("dd/MM/yyyy")));
    });
    connect(edtdtf_, &QLineEdit::editingFinished, this, [this] {
        if (!leData(edtdtf_->text()).isValid())
            edtdtf_->setText(logica_.filtroInicial().fim.toString(QStringLiteral("dd/MM/yyyy")));
    });
    // The first load does not happen here; it waits for the first show.
    const FiltroNfce f = logica_.filtroInicial();
    edtdti_->setText(f.inicio.toString(QStringLiteral("dd/MM/yyyy")));
    edtdtf_->setText(f.fim.toString(QStringLiteral("dd/MM/yyyy")));
}

void Tfrmgerenciadornfce::showEvent(QShowEvent* e) {
    TelaLista::showEvent(e);
    // `entrou_` makes only the first show load the list, so showing the window again keeps the
    // operator's filter result and cursor.
    if (entrou_) return;
    entrou_ = true;
    protege([this] { aplica(); });
}

// Finds a field by its object name, for example "edtbusca". It returns null when no field has that
// name.
QLineEdit* Tfrmgerenciadornfce::campo(const char* nome) const {
    return findChild<QLineEdit*>(QString::fromLatin1(nome));
}

FiltroNfce Tfrmgerenciadornfce::filtro() const {
    const FiltroNfce inicial = logica_.filtroInicial();
    FiltroNfce f;
    f.inicio = leData(edtdti_->text());
    f.fim = leData(edtdtf_->text());
    // Each invalid date is replaced on its own, so a valid start date is kept even when the end
    // date falls back to the month's last day.
    if (!f.inicio.isValid()) f.inicio = inicial.inicio;
    if (!f.fim.isValid()) f.fim = inicial.fim;
    f.destinatario = edtcodigo_->text();
    f.nome = edtnome_->text();
    f.busca = edtbusca_->text();
    // The checked button's index becomes the enum value. With no button checked, the defaults
    // Todas and by issue date stay.
    for (int i = 0; i < rgstatus_.size(); ++i)
        if (rgstatus_[i]->isChecked()) f.situacao = FiltroNfce::Situacao(i);
    for (int i = 0; i < rgordem_.size(); ++i)
        if (rgordem_[i]->isChecked()) f.ordem = FiltroNfce::Ordem(i);
    return f;
}

void Tfrmgerenciadornfce::aplica(int codigo) {
    logica_.aplica(filtro());
    data::Rows linhas;
    for (const NotaGerenciada& n : logica_.notas()) linhas.push_back(linhaGrade(n));
    modelo()->setRows(std::move(linhas));
    edtvlprod_->setText(data::Valor2d(logica_.totalProdutos()).trimmed());
    formas_->setRows(logica_.formas());
    // On the note asked for, else on the last one.
    int linha = modelo()->rowCount() - 1;
    for (int i = 0; i < modelo()->rowCount(); ++i)
        if (codigo != 0 && modelo()->codigo(i) == codigo) linha = i;
    // On an empty list `linha` is -1, and no current index is set.
    if (linha >= 0) grade()->setCurrentIndex(modelo()->index(linha, 0));
    grade()->setFocus();
    mostraDetalhes();
}

void Tfrmgerenciadornfce::mostraDetalhes() {
    const NotaGerenciada* n = logica_.nota(atual());
    // A number without a note has no `nfce` row, so its items and history are read with 0 instead
    // of a row key.
    const int numero = n && !n->semNota ? n->numero : 0;
    itens_->setRows(logica_.itens(numero));
    eventos_->setRows(logica_.eventos(numero));
    if (!n) {
        lbarquivos_->clear();
    } else if (n->semNota) {
        lbarquivos_->setText(QStringLiteral("Número %1 tomado pela venda %2 sem NFCe gravada: inutilize-o.")
                                 .arg(n->nfce_numero)
                                 .arg(n->venda));
    } else {
        lbarquivos_->setText(QStringLiteral("XML gerado: %1     XML autorizado: %2")
                                 .arg(n->arquivoNaoEnviado, n->arquivoEnviado));
    }
}

// The code is read before the action, so the cursor returns to that row even when the action
// changes the list.
void Tfrmgerenciadornfce::executa(const std::function<bool(int)>& acao) {
    const int c = atual();
    if (acao(c)) aplica(c);
}

void Tfrmgerenciadornfce::abreInutilizacao() {
    const NotaGerenciada* n = logica_.nota(atual());
    // The current row's NFC-e number is proposed only when it could still need voiding: a number
    // without a note, or a note that was neither transmitted, nor issued in contingency, nor
    // already voided. Otherwise the field starts empty.
    const qint64 proposto =
        n && (n->semNota || (!n->transmitida && !n->contingencia && !n->inutilizada)) ? n->nfce_numero : 0;
    // `Tfrmanular` does not read the callback's result, so the callback records it here, and the
    // list is reloaded only after a voiding succeeded.
    bool feito = false;
    Tfrmanular tela(
        prompt_,
        [this, &feito](qint64 inicio, qint64 fim, const QString& justificativa) {
            feito = logica_.inutiliza(inicio, fim, justificativa);
            return feito;
        },
        proposto, this);
    // `exec` blocks until the dialog closes, so the callback's reference to `feito` is valid for
    // as long as it can be called.
    tela.exec();
    if (feito) aplica();
}

}  // namespace balcora::nfcemgr::ui
