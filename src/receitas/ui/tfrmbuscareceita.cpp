/*
 * Builds the sales search screen: a grid of filter fields above the sales list, and tabs below it
 * showing the current sale's items, summary text, returns, services, payments, expenses,
 * deliveries and delivery address. The constructor declares the list to TelaLista through a
 * DeclaracaoLista, fills in the period, runs aplica and then stands on the sale that was asked
 * for. aplica turns the fields into a FiltroReceitas, writes the normalized period back into the
 * date fields, reloads the cupom rows and reselects the sale that was current. The list's aoMover
 * hook is mostraDetalhes, which reloads every tab for TelaLista::atual(). The sale-level
 * corrections go through logica_ or the acoes_ hooks and then call aplica and posicionaVenda, so
 * the list shows fresh data on the same sale.
 */
#include "receitas/ui/tfrmbuscareceita.h"

#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QVBoxLayout>

#include "busca/tabelalinhas.h"
#include "data/sqltext.h"
#include "data/valores.h"
#include "ui/botao.h"
#include "ui/grade.h"
#include "ui/layoutgrade.h"

namespace balcora::receitas::ui {

namespace {

using busca::Coluna;
using busca::Formato;

const char* const kLinha2 = "* * *";

// Keeps the first 8 characters of the stored time, so "14:32:05.123" shows as "14:32:05". Both the
// Hora column and the first summary line use it.
QVariant horaTexto(const data::Row& r) { return r.value("hora").toString().left(8); }

// With digitos true, a validator limits the field to digits, so toInt on it gives either 0 (when
// empty) or the typed code. Date and identifier fields pass false, because they hold slashes or
// free text.
QLineEdit* campo(const char* nome, QWidget* pai, bool digitos = true) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(nome);
    if (digitos) e->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), e));
    return e;
}

}  // namespace

Tfrmbuscareceita::Tfrmbuscareceita(Receitas& logica, AcoesBuscaReceita acoes, int numero_da_receita_para_abrir,
                                   QWidget* parent)
    : TelaLista(&logica.prompt(), parent), logica_(logica), acoes_(std::move(acoes)) {
    titulo_ = new QLabel(QStringLiteral("Pesquisa em Receitas"), this);
    titulo_->setObjectName("titulo");
    titulo_->setStyleSheet("font-size: 16px; font-weight: bold; color: navy;");

    auto* filtros = new QWidget(this);
    auto* g = new QGridLayout(filtros);
    g->setContentsMargins(0, 0, 0, 0);
    edtdti_ = campo("edtdti", filtros, false);
    edtdtf_ = campo("edtdtf", filtros, false);
    // The mask makes an empty date read as "  /  /    ". QDate::fromString rejects that, and
    // saiData and periodoReceitas then supply the date instead.
    for (QLineEdit* d : {edtdti_, edtdtf_}) d->setInputMask("99/99/9999");
    edtcodigo_ = campo("edtcodigo", filtros);
    edtatendente_ = campo("edtatendente", filtros);
    edtvendedor_ = campo("edtvendedor", filtros);
    edtfilial_ = campo("edtfilial", filtros);
    lbcliente_ = new QLabel(filtros);
    lbcliente_->setObjectName("lbnomecliente");
    lbatendente_ = new QLabel(filtros);
    lbatendente_->setObjectName("lbnomeatendente");
    lbvendedor_ = new QLabel(filtros);
    lbvendedor_->setObjectName("lbnomevendedor");
    g->addWidget(new QLabel(QStringLiteral("Dt.Inícial"), filtros), 0, 0);
    g->addWidget(edtdti_, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Dt.Final"), filtros), 0, 2);
    g->addWidget(edtdtf_, 0, 3);
    g->addWidget(new QLabel(QStringLiteral("Filial"), filtros), 0, 4);
    g->addWidget(edtfilial_, 0, 5);
    g->addWidget(new QLabel(QStringLiteral("Cliente"), filtros), 1, 0);
    g->addWidget(edtcodigo_, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Nome do Cliente"), filtros), 1, 2);
    g->addWidget(lbcliente_, 1, 3, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Atendente"), filtros), 2, 0);
    g->addWidget(edtatendente_, 2, 1);
    g->addWidget(lbatendente_, 2, 2);
    g->addWidget(new QLabel(QStringLiteral("Vendedor"), filtros), 2, 3);
    g->addWidget(edtvendedor_, 2, 4);
    g->addWidget(lbvendedor_, 2, 5);
    const char* const ids[] = {"1º Identificador", "2º Identificador", "3º Identificador", "4º Identificador"};
    for (int k = 0; k < 4; ++k) {
        edtid_[k] = campo(QString("edtid%1").arg(k + 1).toUtf8().constData(), filtros, false);
        // The 4th identifier takes up to 60 characters and the first three up to 30.
        edtid_[k]->setMaxLength(k == 3 ? 60 : 30);
        // Pairs of identifiers share a row: k=0 goes to row 3, columns 0–1; k=1 to row 3, columns
        // 2–3; k=2 to row 4, columns 0–1; k=3 to row 4, columns 2–3. Column 5 of row 4 is left for
        // the Aplicar button.
        g->addWidget(new QLabel(QString::fromUtf8(ids[k]), filtros), 3 + k / 2, (k % 2) * 2);
        g->addWidget(edtid_[k], 3 + k / 2, (k % 2) * 2 + 1);
    }
    auto* btaplicar = balcora::ui::botao(QStringLiteral("&Aplicar"), "btaplicar", filtros);
    g->addWidget(btaplicar, 4, 5);
    connect(btaplicar, &QPushButton::clicked, this, [this] { protege([this] { aplica(); }); });
    edtnumero_ = campo("edtnumero", filtros);
    edtbuscanfce_ = campo("edtbuscanfce", filtros);
    g->addWidget(new QLabel(QStringLiteral("F11 - Venda Nr.:"), filtros), 5, 0);
    g->addWidget(edtnumero_, 5, 1);
    g->addWidget(new QLabel(QStringLiteral("F9 - NFCe Nr.:"), filtros), 5, 2);
    g->addWidget(edtbuscanfce_, 5, 3);
    // Routes Enter, Esc and focus-out in every filter field to eventFilter, which dispatches Enter
    // to enterEm and corrects the dates when they lose focus.
    for (QLineEdit* e : {edtdti_, edtdtf_, edtcodigo_, edtatendente_, edtvendedor_, edtfilial_, edtid_[0], edtid_[1],
                         edtid_[2], edtid_[3], edtnumero_, edtbuscanfce_})
        e->installEventFilter(this);

    // The tabs of the current sale.
    abas_ = new QTabWidget(this);
    abas_->setObjectName("abas");
    // The sale's details under the sales, leaving room for the commands.
    abas_->setMaximumHeight(190);
    // Creates the model with the screen as its parent and stores it through the reference, which
    // is how members such as itens_ and entregas_ get set. The grid gets the screen's event
    // filter, so Esc in it goes back to the first tab and to the sales list.
    const auto novaGrade = [this](busca::TabelaLinhas*& modelo, QList<Coluna> colunas, const char* nome) {
        modelo = new busca::TabelaLinhas(std::move(colunas), this);
        QTableView* v = balcora::ui::criaGrade(modelo, nome, false, this);
        v->installEventFilter(this);
        return v;
    };
    // The items query also selects c.item without showing it as a column; programaEntrega reads it
    // from the row to name the item.
    gradeItens_ = novaGrade(itens_,
                        {{"produto", QStringLiteral("Código"), Formato::Inteiro},
                         {"ref", QStringLiteral("Referência")},
                         {"descricao", QStringLiteral("Descrição")},
                         {"un", QStringLiteral("UN")},
                         {"qtde", QStringLiteral("Qtde"), Formato::Valor3d},
                         {"valor", QStringLiteral("Preço R$"), Formato::Valor2d},
                         {"desconto", QStringLiteral("Desconto %"), Formato::Valor2d},
                         {"qtde_devolvida", QStringLiteral("Qtde.Devolvida"), Formato::Valor3d}},
                        "dbgriditens");
    abas_->addTab(gradeItens_, QStringLiteral("&1 - Receitas realizadas"));
    dados_ = new QLabel(this);
    dados_->setObjectName("lbdados");
    dados_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    dados_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    abas_->addTab(dados_, QStringLiteral("&2 - Dados da receita"));
    abas_->addTab(novaGrade(devolvidos_,
                        {{"codigo", QStringLiteral("Código"), Formato::Inteiro},
                         {"ref", QStringLiteral("Referência")},
                         {"descricao", QStringLiteral("Descrição")},
                         {"qtde", QStringLiteral("Qtde"), Formato::Valor3d},
                         {"valor", QStringLiteral("Valor R$"), Formato::Valor2d},
                         {"total", QStringLiteral("Total R$"), Formato::Valor2d}},
                        "dbgriddevolvidos"),
                  QStringLiteral("&3 - Produtos devolvidos nesta receita"));
    abas_->addTab(novaGrade(servicos_,
                        {{"codigo", QStringLiteral("Código"), Formato::Inteiro},
                         {"descricao", QStringLiteral("Descrição")},
                         {"qtde", QStringLiteral("Qtde"), Formato::Valor3d},
                         {"valor", QStringLiteral("Valor R$"), Formato::Valor2d},
                         {"vlliquido", QStringLiteral("Líquido R$"), Formato::Valor2d}},
                        "dbgridservicos"),
                  QStringLiteral("&4 - Serviços da receita"));
    abas_->addTab(novaGrade(pagamentos_,
                        {{"forma", QStringLiteral("Forma")},
                         {"venc", QStringLiteral("Vencimento"), Formato::Data},
                         {"valor", QStringLiteral("Valor R$"), Formato::Valor2d},
                         {"dup", QStringLiteral("Documento")}},
                        "dbgridpagamentos"),
                  QStringLiteral("&5 - Pgtos/ Parcelamento"));
    abas_->addTab(novaGrade(despesas_,
                        {{"codigo", QStringLiteral("Código"), Formato::Inteiro},
                         {"descricao", QStringLiteral("Descrição")},
                         {"qtde", QStringLiteral("Qtde"), Formato::Valor3d},
                         {"total", QStringLiteral("Total R$"), Formato::Valor2d}},
                        "dbgriddespesas"),
                  QStringLiteral("&6 - Despesas ( OS )"));
    auto* entrega = new QWidget(this);
    auto* ve = new QVBoxLayout(entrega);
    gradeEntregas_ = novaGrade(entregas_,
                           {{"ref", QStringLiteral("Referência")},
                            {"descricao", QStringLiteral("Descrição")},
                            {"qtde", QStringLiteral("Qtde"), Formato::Valor3d},
                            {"data_para_entregar", QStringLiteral("Data da Entrega"), Formato::Data},
                            {"hora_para_entrega", QStringLiteral("Hora da Entrega"), Formato::Texto,
                             [](const data::Row& r) { return r.value("hora_para_entrega").toString().left(8); }},
                            {"status", QStringLiteral("Status")}},
                           "dbgridentrega");
    ve->addWidget(gradeEntregas_);
    auto* be = new QHBoxLayout;
    auto* btprograma = balcora::ui::botao(QStringLiteral("Programar a entrega do produto"), "btprogramar", entrega);
    auto* btcancela = balcora::ui::botao(QStringLiteral("Cancelar entrega do ítem"), "btcancelaentrega", entrega);
    be->addWidget(btprograma);
    be->addWidget(btcancela);
    ve->addLayout(be);
    connect(btprograma, &QPushButton::clicked, this, [this] { protege([this] { programaEntrega(); }); });
    connect(btcancela, &QPushButton::clicked, this, [this] { protege([this] { cancelaEntrega(); }); });
    abas_->addTab(entrega, QStringLiteral("Entrega"));
    auto* pagEndereco = new QWidget(this);
    auto* va = new QVBoxLayout(pagEndereco);
    endereco_ = new CamposEndereco(pagEndereco);
    va->addWidget(endereco_);
    auto* btsalvar = balcora::ui::botao(QStringLiteral("Salvar"), "btsalvarendereco", pagEndereco);
    va->addWidget(btsalvar);
    va->addStretch();
    connect(btsalvar, &QPushButton::clicked, this, [this] { protege([this] { salvaEndereco(); }); });
    abas_->addTab(pagEndereco, QStringLiteral("Endereço de Entrega"));

    balcora::ui::DeclaracaoLista d;
    d.nome = "frmbuscareceita";
    d.titulo = QStringLiteral("Pesquisa em receitas");
    d.tamanho = {1000, 720};
    d.grade = "dbgridcupom";
    d.colunas = {{"numero", QStringLiteral("Número"), Formato::Inteiro},
                 {"data", QStringLiteral("Data"), Formato::Data},
                 {"hora", QStringLiteral("Hora"), Formato::Texto, horaTexto},
                 {"cliente", QStringLiteral("Cliente"), Formato::Inteiro},
                 {"nome_cliente", QStringLiteral("Nome do Cliente")},
                 {"total", QStringLiteral("Total R$"), Formato::Valor2d},
                 {"nomevendedor", QStringLiteral("Vendedor")},
                 {"nomeatendente", QStringLiteral("Atendente")},
                 {"terminal", QStringLiteral("Terminal")},
                 {"nfce_numero", QStringLiteral("NFCe Nr."), Formato::Inteiro},
                 {"cancelada", QStringLiteral("Situação"), Formato::Texto,
                  [](const data::Row& r) { return r.value("estornado").toBool() ? QStringLiteral("CANCELADA") : QString(); }}};
    // The list and items grid layouts are files in acoes_.pasta, so the column arrangement follows
    // the working folder.
    d.layout = QDir(acoes_.pasta).filePath("gridcupombuscareceitawq.cnf");
    d.outrasGrades = {{gradeItens_, QDir(acoes_.pasta).filePath("gridprodcupombuscareceitawq.cnf")}};
    d.falha = QStringLiteral("Falha ao ler as receitas.");
    d.comandos = {
        {QStringLiteral("DEL - Estornar"), "btestornar", Qt::Key_Delete, Qt::NoModifier, [this] { estorna(); }},
        {QStringLiteral("F3 - Trocar vendedor"), "bttrocavendedor", Qt::Key_F3, Qt::NoModifier,
         [this] { trocaVendedor(); }},
        {QStringLiteral("F5 - Documentos"), "btdocumentos", Qt::Key_F5, Qt::NoModifier, [this] { documentos(); }},
        {QStringLiteral("F6 - Editar cad. do Cliente"), "bteditacliente", Qt::Key_F6, Qt::NoModifier,
         [this] { editaCliente(); }},
    };
    // Ctrl+P opens the documents the same way F5 does. F9, F11 and F10 move focus to the NFCe
    // search, the sale-number search and the start date.
    d.teclas.liga(Qt::Key_P, Qt::ControlModifier, [this](QObject*) { documentos(); });
    d.teclas.liga(Qt::Key_F9, [this](QObject*) { edtbuscanfce_->setFocus(); });
    d.teclas.liga(Qt::Key_F11, [this](QObject*) { edtnumero_->setFocus(); });
    d.teclas.liga(Qt::Key_F10, [this](QObject*) { edtdti_->setFocus(); });
    // Enter on a sale chooses nothing: the screen is for looking and correcting.
    d.aoEscolher = [](const data::Row&) { return std::optional<int>(); };
    // Runs whenever the list's current row changes, so the tabs always show the sale under the
    // cursor.
    d.aoMover = [this] { mostraDetalhes(); };
    d.acima = {titulo_, filtros};
    d.abaixo = {abas_};
    declara(std::move(d));

    // Opening: the current month, the sale asked for.
    titulo_->setText(QStringLiteral("Processando filtragem no Banco de Dados"));
    titulo_->setStyleSheet("font-size: 16px; font-weight: bold; color: red;");
    // The acoes_.hoje hook, when set, replaces the system date. aplica and saiData use the same
    // rule.
    const QDate hoje = acoes_.hoje ? acoes_.hoje() : QDate::currentDate();
    // An empty FiltroReceitas lets periodoReceitas choose the opening period from today alone.
    const auto [inicio, fim] = periodoReceitas({}, hoje);
    edtdti_->setText(inicio.toString("dd/MM/yyyy"));
    edtdtf_->setText(fim.toString("dd/MM/yyyy"));
    // Runs before posicionaVenda, because the requested sale can only be found among rows that
    // have already been loaded.
    protege([this] { aplica(); });
    if (numero_da_receita_para_abrir > 0) posicionaVenda(numero_da_receita_para_abrir);
    // The title goes back to its normal text and colour only after the first load. While aplica
    // runs, the red "Processando" text is the one set.
    titulo_->setText(QStringLiteral("Pesquisa em Receitas"));
    titulo_->setStyleSheet("font-size: 16px; font-weight: bold; color: navy;");
    grade()->setFocus();
}

void Tfrmbuscareceita::aplica() {
    FiltroReceitas f;
    // An empty or partly filled mask gives an invalid QDate. periodoReceitas receives it and
    // returns the period that is actually used.
    f.inicio = QDate::fromString(edtdti_->text(), "dd/MM/yyyy");
    f.fim = QDate::fromString(edtdtf_->text(), "dd/MM/yyyy");
    f.geral = acoes_.geral;
    f.turno = acoes_.turno;
    // Empty code fields give 0 here, because of toInt on "".
    f.cliente = edtcodigo_->text().toInt();
    f.atendente = edtatendente_->text().toInt();
    f.vendedor = edtvendedor_->text().toInt();
    f.filial = edtfilial_->text().toInt();
    for (int k = 0; k < 4; ++k) f.id[k] = edtid_[k]->text().trimmed();
    const QDate hoje = acoes_.hoje ? acoes_.hoje() : QDate::currentDate();
    const auto [inicio, fim] = periodoReceitas(f, hoje);
    // Writes the period actually used back into the date fields, so what the operator sees matches
    // the query.
    edtdti_->setText(inicio.toString("dd/MM/yyyy"));
    edtdtf_->setText(fim.toString("dd/MM/yyyy"));
    const busca::Filtro c = filtroReceitas(logica_.banco(), f, hoje);
    // Read before setRows replaces the rows, so the same sale can be found again afterwards. A
    // value of 0 means no sale was current.
    const int atual = TelaLista::atual();
    // The sale number is selected twice, once as codigo and once as numero. The estornado flag
    // goes through data::isTrue, so the Situação column and the summary can read it with toBool.
    modelo()->setRows(logica_.banco().select(
        "SELECT numero AS codigo, numero, data, hora, codigo AS cliente, nome_cliente, produtos, servicos, desconto, "
        "encargos, despesas, arredondamento, total, vendedor, nomevendedor, atendente, nomeatendente, terminal, "
        "nfce_numero, movimento, chave_compra, " +
            data::isTrue("estornado") + " AS estornado FROM cupom WHERE " + c.condicao + " ORDER BY data, numero",
        c.params));
    // If the old sale is no longer in the result, posicionaVenda leaves the selection wherever
    // setRows left it. The first row is chosen only when no sale was current before.
    if (atual > 0) posicionaVenda(atual);
    else if (modelo()->rowCount() > 0) grade()->setCurrentIndex(modelo()->index(0, 0));
    // Called unconditionally, so the tabs follow the new rows even when posicionaVenda found
    // nothing.
    mostraDetalhes();
}

void Tfrmbuscareceita::posicionaVenda(int numero) {
    // Linear search by sale number. When no row matches, neither the selection nor the tabs
    // change.
    for (int i = 0; i < modelo()->rowCount(); ++i)
        if (modelo()->codigo(i) == numero) {
            grade()->setCurrentIndex(modelo()->index(i, 0));
            mostraDetalhes();
            return;
        }
}

void Tfrmbuscareceita::mostraDetalhes() {
    data::Database& b = logica_.banco();
    const int n = TelaLista::atual();
    // The LEFT JOIN on cupom14 gives 0 returned quantity for items with no return record. The LEFT
    // JOIN on produtos keeps items whose product is missing, with empty reference and description.
    itens_->setRows(b.select(
        "SELECT c.item, c.codigo AS produto, p.ref, p.descricao, p.un, c.qtde, c.valor, c.desconto, "
        "coalesce(d.qtde_devolvida,0) AS qtde_devolvida FROM cupom1 c LEFT JOIN produtos p ON p.codigo=c.codigo "
        "LEFT JOIN cupom14 d ON d.numero=c.numero AND d.item=c.item WHERE c.numero=? ORDER BY c.item",
        {n}));
    // Every tab is reloaded even when n is 0 or less, so with no current sale the queries for
    // numero=n normally leave the grids empty.
    devolvidos_->setRows(b.select("SELECT * FROM cupom5 WHERE numero=?", {n}));
    servicos_->setRows(b.select("SELECT * FROM cupom3 WHERE numero=?", {n}));
    pagamentos_->setRows(b.select("SELECT * FROM cupom2 WHERE numero=? ORDER BY dup", {n}));
    despesas_->setRows(b.select("SELECT * FROM cupom4 WHERE numero=?", {n}));
    entregas_->setRows(b.select("SELECT * FROM cupom11 WHERE numero=? ORDER BY item", {n}));
    endereco_->mostra(logica_.endereco(n));
    const data::Row* r = linhaAtual();
    // Only the summary text needs the list row itself. Without one, or without a positive number,
    // it is cleared while the grids keep what was just loaded.
    if (!r || n <= 0) {
        dados_->clear();
        return;
    }
    // Formats a money column with two decimals and trims the padding, for inlining in the
    // sentences below.
    const auto v = [&](const char* c) { return data::Valor2d(r->value(c).toDouble()).trimmed(); };
    QStringList L;
    L << QStringLiteral("Receita Nr.: %1   %2 %3   Terminal: %4")
             .arg(n)
             .arg(r->value("data").toDate().toString("dd/MM/yyyy"), horaTexto(*r).toString(),
                  r->value("terminal").toString());
    L << QStringLiteral("Produtos R$ %1   Serviços R$ %2   Descontos R$ %3   Encargos R$ %4   Despesas R$ %5")
             .arg(v("produtos"), v("servicos"), v("desconto"), v("encargos"), v("despesas"));
    L << QStringLiteral("Arredondamento R$ %1   Líquido R$ %2").arg(v("arredondamento"), v("total"));
    L << QStringLiteral("Vendedor: %1 %2   Atendente: %3 %4")
             .arg(r->value("vendedor").toString(), r->value("nomevendedor").toString(),
                  r->value("atendente").toString(), r->value("nomeatendente").toString());
    // cupom9 holds up to four identifiers for the sale, each with its own label in descricao_idK.
    // Only the filled ones are listed, each as "label value".
    if (const auto id = b.selectOne("SELECT * FROM cupom9 WHERE numero=?", {n}))
        for (int k = 1; k <= 4; ++k) {
            const QString t = id->value(QString("id%1").arg(k)).toString();
            if (!t.isEmpty()) L << id->value(QString("descricao_id%1").arg(k)).toString() + " " + t;
        }
    if (const auto c = b.selectOne("SELECT * FROM cliente WHERE codigo=?", {r->value("cliente")})) {
        L << QStringLiteral("Cliente: %1 %2").arg(c->value("codigo").toString(), c->value("nome").toString());
        // simplified() collapses the gaps left by empty parts; for example, "Rua A 12  Centro"
        // with an empty complement becomes "Rua A 12 Centro".
        L << (c->value("endereco").toString() + " " + c->value("numero").toString() + " " +
              c->value("complemento").toString() + " " + c->value("bairro").toString())
                 .simplified();
        L << (c->value("cidade").toString() + " " + c->value("uf").toString() + " " + c->value("fone").toString())
                 .simplified();
    }
    const EnderecoEntrega e = logica_.endereco(n);
    // A delivery line appears only when an address is stored. The other parts of the line may be
    // empty, and simplified() closes their gaps.
    if (!e.endereco.isEmpty())
        L << QStringLiteral("Entrega: %1 %2 %3 %4").arg(e.endereco, e.bairro, e.cidade, e.observacao).simplified();
    if (r->value("estornado").toBool()) L << QStringLiteral("RECEITA CANCELADA");
    dados_->setText(L.join("\n"));
}

bool Tfrmbuscareceita::cancelada(int numero) {
    // Returns true, after a beep and an alert, when logica_.podeEstornar refuses the sale. Callers
    // then stop.
    if (!logica_.podeEstornar(numero)) {
        logica_.prompt().beep();
        logica_.prompt().alerta(QStringLiteral("A receita foi cancelada !"), data::Mensagem, kLinha2);
        return true;
    }
    return false;
}

void Tfrmbuscareceita::estorna() {
    const int n = TelaLista::atual();
    // Only a reported cancellation reloads. aplica reselects the current sale, and posicionaVenda
    // then stands on n explicitly and refreshes the tabs.
    if (logica_.estorna(n)) {
        aplica();
        posicionaVenda(n);
    }
}

void Tfrmbuscareceita::trocaVendedor() {
    const int n = TelaLista::atual();
    if (n <= 0) return;
    if (logica_.trocaVendedor(n)) {
        aplica();
        posicionaVenda(n);
    }
}

void Tfrmbuscareceita::documentos() {
    const int n = TelaLista::atual();
    // Stops without a current sale, on a sale that cancelada rejects, or when the documents hook
    // is not set. After the hook returns, the list is always reloaded.
    if (n <= 0 || cancelada(n) || !acoes_.documentos) return;
    acoes_.documentos(n);
    aplica();
    posicionaVenda(n);
}

void Tfrmbuscareceita::editaCliente() {
    const int n = TelaLista::atual();
    if (n <= 0) return;
    // Yields the customer code to edit, or nothing when logica_ refuses. The list is refreshed
    // only if the stored customer name changed.
    const std::optional<int> codigo = logica_.podeEditarCliente(n, true);
    if (!codigo) return;
    if (acoes_.editaCliente) acoes_.editaCliente(*codigo);
    if (logica_.atualizaNomeCliente(n)) {
        aplica();
        posicionaVenda(n);
    }
}

void Tfrmbuscareceita::programaEntrega() {
    const int n = TelaLista::atual();
    const int i = gradeItens_->currentIndex().row();
    // Uses the selected row of the items grid, not of the sales list. It stops when nothing is
    // selected or the index is outside the loaded rows.
    if (n <= 0 || i < 0 || i >= int(itens_->rows().size())) return;
    // Reloading only the tabs is enough, because a delivery change does not touch the sales list.
    if (logica_.programaEntregaItem(n, itens_->rows()[i].value("item").toLongLong())) mostraDetalhes();
}

void Tfrmbuscareceita::cancelaEntrega() {
    const int n = TelaLista::atual();
    const int i = gradeEntregas_->currentIndex().row();
    // With no delivery row selected, item 0 is passed, and logica_.cancelaEntregaItem decides what
    // happens.
    const qint64 item = i >= 0 && i < int(entregas_->rows().size()) ? entregas_->rows()[i].value("item").toLongLong()
                                                                    : 0;
    if (logica_.cancelaEntregaItem(n, item)) mostraDetalhes();
}

void Tfrmbuscareceita::salvaEndereco() {
    const int n = TelaLista::atual();
    if (n <= 0) return;
    // Saves whatever the address fields hold. mostraDetalhes then shows the stored address again
    // in both the fields and the summary.
    logica_.salvaEndereco(n, endereco_->valores());
    mostraDetalhes();
}

void Tfrmbuscareceita::buscaNumero() {
    // An empty field gives 0, which matches only a sale numbered 0.
    const int n = edtnumero_->text().toInt();
    for (int i = 0; i < modelo()->rowCount(); ++i)
        if (modelo()->codigo(i) == n) {
            posicionaVenda(n);
            grade()->setFocus();
            return;
        }
    logica_.prompt().beep();
    logica_.prompt().alerta(QStringLiteral("Numero de movimento não encontrado !"), data::Mensagem, kLinha2);
}

void Tfrmbuscareceita::buscaNfce() {
    const int nota = edtbuscanfce_->text().toInt();
    for (const data::Row& r : modelo()->rows())
        if (nota > 0 && r.value("nfce_numero").toInt() == nota) {
            posicionaVenda(r.value("numero").toInt());
            grade()->setFocus();
            return;
        }
    logica_.prompt().beep();
    logica_.prompt().alerta(QStringLiteral("NFCe não não encontrada !"), data::Mensagem, kLinha2);
}

// Enter in the filter fields: the lookups of customer, attendant and seller
// (the search when empty), the two number searches, the filter applied.
void Tfrmbuscareceita::enterEm(QObject* c) {
    data::Database& b = logica_.banco();
    data::OperatorPrompt& p = logica_.prompt();
    // Shared by the customer, attendant and seller fields. An empty field opens the escolhe
    // chooser, and the chosen code is written into the field before the name is looked up.
    const auto procura = [&](QLineEdit* e, QLabel* nome, const char* tabela, const char* falta,
                             const std::function<std::optional<int>()>& escolhe) {
        if (e->text().isEmpty()) {
            // With no chooser, or when it is cancelled, the field stays empty and nothing is
            // looked up.
            if (!escolhe) return;
            const std::optional<int> codigo = escolhe();
            if (!codigo) return;
            e->setText(QString::number(*codigo));
        }
        // Looks up the name by the code in the given table. Attendant and seller both use funcion.
        const QVariant n = b.scalar(QString("SELECT nome FROM ") + tabela + " WHERE codigo=?", {e->text().toInt()});
        // An unknown code keeps its text in the field but clears the name label, so the filter
        // still uses that code.
        if (n.isNull()) {
            p.beep();
            p.alerta(QString::fromUtf8(falta), data::Mensagem, kLinha2);
            nome->clear();
            return;
        }
        nome->setText(n.toString());
    };
    if (c == edtnumero_) return buscaNumero();
    if (c == edtbuscanfce_) return buscaNfce();
    if (c == edtcodigo_)
        return procura(edtcodigo_, lbcliente_, "cliente", "O cliente solicitado não foi encontrado !",
                       acoes_.escolheCliente);
    if (c == edtatendente_)
        return procura(edtatendente_, lbatendente_, "funcion", "O atendente solicitado não foi encontrado !",
                       logica_.escolheFuncionario);
    if (c == edtvendedor_)
        return procura(edtvendedor_, lbvendedor_, "funcion", "O vendedor solicitado não foi encontrado !",
                       logica_.escolheFuncionario);
    // Enter in any other field — the dates, the branch or the identifiers — applies the filter.
    aplica();
}

// A date that does not read becomes today − 60 days (start) or today (end).
void Tfrmbuscareceita::saiData(QLineEdit* e) {
    // A partly filled mask such as "12/__/____" is invalid and gets replaced. A complete, valid
    // date is left as typed.
    if (QDate::fromString(e->text(), "dd/MM/yyyy").isValid()) return;
    const QDate hoje = acoes_.hoje ? acoes_.hoje() : QDate::currentDate();
    e->setText((e == edtdti_ ? hoje.addDays(-60) : hoje).toString("dd/MM/yyyy"));
}

bool Tfrmbuscareceita::eventFilter(QObject* obj, QEvent* e) {
    auto* edit = qobject_cast<QLineEdit*>(obj);
    // Handles only line edits inside this screen's window. Their events then go to
    // QDialog::eventFilter, not to TelaLista::eventFilter.
    if (edit && edit->parent() && edit->window() == this) {
        if (e->type() == QEvent::KeyPress) {
            const int k = static_cast<QKeyEvent*>(e)->key();
            if (k == Qt::Key_Return || k == Qt::Key_Enter) {
                // Enter is consumed here, so it never reaches the dialog's default button
                // handling.
                protege([this, obj] { enterEm(obj); });
                return true;
            }
            if (k == Qt::Key_Escape) {
                grade()->setFocus();
                return true;
            }
        }
        // Corrects the date on leaving the field and does not consume the event, so the focus
        // change still happens.
        if (e->type() == QEvent::FocusOut && (edit == edtdti_ || edit == edtdtf_)) saiData(edit);
        return QDialog::eventFilter(obj, e);
    }
    // Entering the sales grid empties both number searches; Esc in a
    // detail grid goes back to the first tab.
    if (obj == grade() && e->type() == QEvent::FocusIn) {
        edtnumero_->clear();
        edtbuscanfce_->clear();
    }
    auto* view = qobject_cast<QTableView*>(obj);
    // Applies only to the detail grids built by novaGrade, because they are the only other table
    // views given this filter.
    if (view && view != grade() && e->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
        abas_->setCurrentIndex(0);
        grade()->setFocus();
        return true;
    }
    return TelaLista::eventFilter(obj, e);
}

}  // namespace balcora::receitas::ui
