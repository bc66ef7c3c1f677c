/*
 * Draws and drives the counter sale's main window. The constructor lays out the toolbar, the item
 * entry fields, the sale grid and the footer, and montaTeclas fills three key tables: one for the
 * code field, one for the other fields, one for the grid. Nothing acts on a sale until liga
 * supplies the VendaAtual and LocalizaProduto, and ligaComandos the customer selection, the log
 * and the settings; until then eventFilter passes everything through. Keys, focus changes and
 * buttons reach the sale logic through eventFilter and the command methods, mostly wrapped in
 * protege. The screen is then redrawn from the logic with mostraVenda, mostraItem and
 * atualizaRodape.
 */
#include "sale/ui/tfrmprinc.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QToolBar>

#include "data/valores.h"
#include "ui/grade.h"
#include "sale/ui/tfrmfuncionarios.h"
#include "ui/protege.h"

namespace balcora::sale {

namespace {

// Matching is by object name, so these fields are right-aligned when created and filtered to
// digits and the comma in teclaCampo; renaming one of them changes how it behaves.
bool campoNumerico(const QLineEdit* e) {
    const QString n = e->objectName();
    return n == "edtqtde" || n == "edtvalor" || n == "edtdescontop" || n == "edtsubtotal" ||
           n == "edtpgto" || n == "edtvlcr";
}

}  // namespace

Tfrmprinc::Tfrmprinc(QWidget* parent) : QMainWindow(parent) {
    setObjectName("frmprinc");
    setWindowTitle("Balcora");
    // The controls are placed from the right edge (organizatela) and need
    // 1004 pixels; the smallest screen has 1024 under a window manager's frame.
    setMinimumSize(1004, 600);

    // The toolbar in its order: a short caption, the hint and the command
    // (none: its screen is not in the terminal yet, the button stays off).
    using Acao = void (Tfrmprinc::*)();
    const struct {
        const char* rotulo;
        const char* dica;
        Acao acao;
    } comandos[] = {
        {"F3 Gaveta", "F3 -  Abrir gaveta", &Tfrmprinc::gaveta},
        {"F8 Balança", "F8 - Acionar tela da balança de pesagem", nullptr},
        {"Repetir", "Repete a última venda identificada", &Tfrmprinc::repeteVenda},
        {"Serviço", "Vender serviço", nullptr},
        {"Convênio", "Controle de convênio", &Tfrmprinc::convenio},
        {"Limpar", "CTRL+L - Cancelar a venda em andamento - Limpar a lista de produtos", &Tfrmprinc::limpa},
        {"F7 Orçamentos",
         "F7 - Acessar a tela de orçamentos arquivados - Carregar para efetuar a venda ou alterar", &Tfrmprinc::orcamentos},
        {"Nº série", "Habita a edição do nº de série", &Tfrmprinc::liberaSerie},
        {"F9 Pré-vendas",
         "F9 - Acessar a tela de pré vendas realizadas, que estejam aguardando a finalização", &Tfrmprinc::preVendas},
        {"Troca", "Troca / Devolução", &Tfrmprinc::troca},
        {"Dev. compra", "Devolução de Compra (para fornecedor)", &Tfrmprinc::devolucaoCompra},
        {"F6 Dados", "F6 - Acionar a tela de dados da venda", &Tfrmprinc::dados},
        {"F12 Vendedor", "F12 - Selecionar vendedor para a operação", &Tfrmprinc::vendedor},
        {"Sangria", "Registrar sangria, suprimento ou despesa", &Tfrmprinc::sangria},
        {"Receitas", "Receitas realizadas", nullptr},
        {"Entrega", "Programar entrega", nullptr},
        {"F4 Conferência", "F4 - Acionar a conferência de pré venda", &Tfrmprinc::conferencia},
        {"Histórico", "Ver histórico do produto", &Tfrmprinc::historico},
        {"Hist. cliente", "Ver histórico do produto por cliente", &Tfrmprinc::histprodcliente},
        {"F5 Finalizar", "F5 - Finalizar operação", &Tfrmprinc::btvistaClick},
        {"F11 Utilitários", "F11 - Acionar a tela de utilitários adicionais", &Tfrmprinc::utilitarios},
    };
    auto* barra = new QToolBar(this);
    barra->setObjectName("barraferramentas");
    barra->setMovable(false);
    int n = 0;
    for (const auto& c : comandos) {
        QAction* a = barra->addAction(QString::fromUtf8(c.rotulo));
        // Actions are named comando1, comando2 and so on in table order, so moving an entry
        // renames every action after it.
        a->setObjectName(QStringLiteral("comando%1").arg(++n));
        a->setToolTip(QString::fromUtf8(c.dica));
        a->setEnabled(c.acao != nullptr);
        if (c.acao)
            connect(a, &QAction::triggered, this, [this, f = c.acao] {
                // A click before liga does nothing; after it, the command runs under protege, so a
                // failure is reported to the operator instead of leaving the slot.
                if (venda_) protege([this, f] { (this->*f)(); });
            });
    }
    addToolBar(barra);

    centro_ = new QWidget(this);
    centro_->setObjectName("centro");
    setCentralWidget(centro_);
    fundo_ = new QLabel(centro_);
    fundo_->setObjectName("fundo");
    fundo_->setScaledContents(true);
    // lower() keeps the background picture beneath every control created after it on the same
    // parent.
    fundo_->lower();

    placatitulo_ = new QWidget(centro_);
    placatitulo_->setObjectName("placatitulo");
    placatitulo_->setAttribute(Qt::WA_StyledBackground);
    titulo_ = new QLabel("Balcora e Vendas", placatitulo_);
    titulo_->setObjectName("titulo");
    titulo_->setAlignment(Qt::AlignCenter);
    // Invalid colours choose the defaults: white letters on #1f3b5a.
    pintaTitulo({}, {});
    logo_ = new QLabel(centro_);
    logo_->setObjectName("logo");
    logo_->setScaledContents(true);

    lbproduto_ = legenda("Produto", centro_);
    lbdescricao_ = legenda("Descrição do produto", centro_);
    lbun_ = legenda("UN", centro_);
    lbqtde_ = legenda("Qtde", centro_);
    lbvalor_ = legenda("Valor R$", centro_);
    lbdescontop_ = legenda("Desconto %", centro_);
    lbsubtotal_ = legenda("Subtotal R$", centro_);

    edtref_ = campo("edtref", centro_, 165);
    edt_serie_ = campo("edt_serie", centro_, 165);
    // The serial field sits exactly on the code field's place and starts hidden; mostraItem shows
    // one or the other.
    edt_serie_->hide();
    edt_serie_->setEnabled(false);
    edtdescricao_ = campo("edtdescricao", centro_, 680);
    edtdescricao_->setMaxLength(60);
    edtdescricao_->setReadOnly(true);
    edtun_ = campo("edtun", centro_, 50);
    edtun_->setEnabled(false);
    edtqtde_ = campo("edtqtde", centro_, 140);
    edtvalor_ = campo("edtvalor", centro_, 150);
    edtvalor_->setReadOnly(true);
    edtdescontop_ = campo("edtdescontop", centro_, 120);
    edtsubtotal_ = campo("edtsubtotal", centro_, 190);
    edtsubtotal_->setReadOnly(true);

    btbusca_ = new QPushButton("...", centro_);
    btbusca_->setObjectName("btbusca");
    btbusca_->setToolTip("(+) Pesquisar produto para vender");
    btbusca_->setFocusPolicy(Qt::NoFocus);
    btbusca_->resize(30, 26);
    connect(btbusca_, &QPushButton::clicked, this, [this] {
        // The search result is applied the same way as the result of Enter in the code field,
        // including focus and redraw.
        if (localiza_) protege([this] { aplicaResultado(localiza_->pesquisaProduto()); });
    });
    btdescricao_ = new QPushButton("...", centro_);
    btdescricao_->setObjectName("btdescricao");
    btdescricao_->setToolTip("Alterar a descrição do item");
    btdescricao_->setFocusPolicy(Qt::NoFocus);
    btdescricao_->setEnabled(false);
    btdescricao_->resize(30, 26);
    connect(btdescricao_, &QPushButton::clicked, this, [this] {
        // The logic decides whether the description may change; only when it agrees is the field
        // opened for typing and focused.
        if (!venda_ || !venda_->podeAlterarDescricao()) return;
        venda_->liberaDescricao();
        edtdescricao_->setReadOnly(false);
        focaCampo(Foco::Descricao);
    });

    pnestoque_ = new QWidget(centro_);
    pnestoque_->setObjectName("pnestoque");
    auto* lbtitestoque = new QLabel("Estoque deste produto", pnestoque_);
    lbtitestoque->move(4, 0);
    lbestoque_ = new QLabel(pnestoque_);
    lbestoque_->setObjectName("lbestoque");
    lbestoque_->setGeometry(4, 18, 150, 26);
    lbestoque_->setStyleSheet("font-size: 18px; font-weight: bold;");
    pnestoque_->resize(160, 46);
    // The stock panel stays hidden until mostraEstoque shows it.
    pnestoque_->hide();

    grade_ = new QTableView(centro_);
    grade_->setObjectName("dbgrid");
    modelo_ = new ModeloGradeVenda(grade_);
    grade_->setModel(modelo_);
    grade_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade_->setSelectionMode(QAbstractItemView::SingleSelection);
    grade_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade_->horizontalHeader()->setSectionsMovable(true);
    grade_->verticalHeader()->hide();
    // Each row is the font's height plus 8 pixels.
    grade_->verticalHeader()->setDefaultSectionSize(grade_->fontMetrics().height() + 8);
    grade_->setWordWrap(false);
    grade_->horizontalHeader()->setDefaultSectionSize(90);
    grade_->setColumnWidth(2, 110);  // Referência
    grade_->setColumnWidth(3, 320);  // Descrição
    grade_->setColumnWidth(4, 40);   // UN
    grade_->setStyleSheet("QTableView::item:selected { color: white; background: palette(highlight); }");
    // Grid keys come to eventFilter and from there to teclasGrade_.
    grade_->installEventFilter(this);
    connect(grade_, &QTableView::doubleClicked, this,
            [this](const QModelIndex& i) { alteraLinha(modelo_->rowid(i.row())); });

    rodape_ = new QWidget(centro_);
    rodape_->setObjectName("rodape");
    auto* btcliente = new QPushButton("...", rodape_);
    btcliente->setObjectName("btcliente");
    btcliente->setToolTip("F2 - Selecionar cliente");
    btcliente->setFocusPolicy(Qt::NoFocus);
    btcliente->setGeometry(8, 22, 30, 26);
    connect(btcliente, &QPushButton::clicked, this, [this] {
        if (venda_) protege([this] { selecionacliente(); });
    });
    auto* lbcliente = new QLabel("F2 - Cliente", rodape_);
    lbcliente->move(44, 2);
    edtcliente_ = new QLineEdit(rodape_);
    edtcliente_->setObjectName("edtcliente");
    edtcliente_->setReadOnly(true);
    edtcliente_->setGeometry(44, 22, 330, 26);
    auto* lbvlcr = new QLabel("Vencimentos R$", rodape_);
    lbvlcr->move(384, 2);
    edtvlcr_ = new QLineEdit(rodape_);
    edtvlcr_->setObjectName("edtvlcr");
    edtvlcr_->setReadOnly(true);
    edtvlcr_->setAlignment(Qt::AlignRight);
    edtvlcr_->setGeometry(384, 22, 130, 26);
    const char* dicas[] = {"Acessar os vencimentos do cliente selecionado",
                           "Realizar pagamento para o cliente"};
    // Both receivables buttons start disabled; ligaVencimentos enables only the ones given an
    // action.
    for (int i = 0; i < 2; ++i) {
        auto* b = new QPushButton("...", rodape_);
        b->setObjectName(QStringLiteral("btvencimentos%1").arg(i + 1));
        b->setToolTip(QString::fromUtf8(dicas[i]));
        b->setFocusPolicy(Qt::NoFocus);
        b->setEnabled(false);
        b->setGeometry(518 + 34 * i, 22, 30, 26);
    }
    lbtotal_ = new QLabel("Total R$", rodape_);
    lbtotal_->setStyleSheet("font-size: 20px; font-weight: bold;");
    edtpgto_ = new QLineEdit(rodape_);
    edtpgto_->setObjectName("edtpgto");
    edtpgto_->setReadOnly(true);
    edtpgto_->setAlignment(Qt::AlignRight);
    edtpgto_->setStyleSheet("font-size: 26px; font-weight: bold;");
    edtpgto_->resize(230, 40);
    // The footer fields also report to eventFilter: their keys go through teclasCampos_, and in
    // fast mode focus on them is sent back to the code field.
    for (QLineEdit* e : {edtcliente_, edtvlcr_, edtpgto_}) e->installEventFilter(this);

    montaTeclas();
    organizatela();
}

// The function keys of each focus zone. Keys of commands whose screens
// come later are not here yet: F8 (scale) in the code field; F9 in the grid.
void Tfrmprinc::montaTeclas() {
    // faz turns a member function into a key action, and nada binds a key to an empty action. sobe
    // and desce pass the focused object to moveFoco as a line edit; a null cast makes moveFoco do
    // nothing.
    const auto faz = [this](void (Tfrmprinc::*acao)()) { return [this, acao](QObject*) { (this->*acao)(); }; };
    const auto nada = [](QObject*) {};
    const auto sobe = [this](QObject* o) { moveFoco(qobject_cast<QLineEdit*>(o), -1); };
    const auto desce = [this](QObject* o) { moveFoco(qobject_cast<QLineEdit*>(o), 1); };

    // The code field.
    teclasCodigo_.liga(Qt::Key_F2, faz(&Tfrmprinc::selecionacliente))
        .liga(Qt::Key_F3, faz(&Tfrmprinc::gaveta))
        .liga(Qt::Key_F4, faz(&Tfrmprinc::conferencia))
        .liga(Qt::Key_F5, faz(&Tfrmprinc::btvistaClick))
        .liga(Qt::Key_F7, faz(&Tfrmprinc::orcamentos))
        .liga(Qt::Key_F9, faz(&Tfrmprinc::preVendas))
        .liga(Qt::Key_F6, faz(&Tfrmprinc::dados))
        .liga(Qt::Key_F10, faz(&Tfrmprinc::consultaPreco))
        .liga(Qt::Key_F11, faz(&Tfrmprinc::utilitarios))
        .liga(Qt::Key_F12, faz(&Tfrmprinc::vendedor))
        .liga(Qt::Key_L, Qt::ControlModifier, faz(&Tfrmprinc::limpa))
        .liga(Qt::Key_Escape, faz(&Tfrmprinc::paraGrade))
        .liga(Qt::Key_Up, sobe)
        .liga(Qt::Key_Down, desce);

    // Description, serial number, quantity, price, discount, line total and
    // the footer's customer, receivables and amount.
    teclasCampos_.liga(Qt::Key_F2, faz(&Tfrmprinc::selecionacliente))
        .liga(Qt::Key_F3, faz(&Tfrmprinc::balanca))
        .liga(Qt::Key_F4, nada)
        .liga(Qt::Key_F5, faz(&Tfrmprinc::btvistaClick))
        .liga(Qt::Key_F6, faz(&Tfrmprinc::dados))
        .liga(Qt::Key_F7, nada)
        .liga(Qt::Key_F8, faz(&Tfrmprinc::orcamentos))
        .liga(Qt::Key_F9, faz(&Tfrmprinc::preVendas))
        .liga(Qt::Key_PageDown, faz(&Tfrmprinc::convenio))
        .liga(Qt::Key_F10, nada)
        .liga(Qt::Key_F11, faz(&Tfrmprinc::utilitarios))
        .liga(Qt::Key_F12, nada)
        .liga(Qt::Key_Escape, faz(&Tfrmprinc::paraGrade))
        .liga(Qt::Key_Up, sobe)
        .liga(Qt::Key_Down, desce);

    // The grid.
    teclasGrade_.liga(Qt::Key_F2, faz(&Tfrmprinc::selecionacliente))
        .liga(Qt::Key_F5, faz(&Tfrmprinc::btvistaClick))
        .liga(Qt::Key_F8, faz(&Tfrmprinc::orcamentos))
        .liga(Qt::Key_F6, faz(&Tfrmprinc::dados))
        .liga(Qt::Key_F10, nada)
        .liga(Qt::Key_F11, faz(&Tfrmprinc::utilitarios))
        .liga(Qt::Key_F12, faz(&Tfrmprinc::repeteVenda))
        .liga(Qt::Key_Escape, faz(&Tfrmprinc::novoItem))
        .liga(Qt::Key_Insert, faz(&Tfrmprinc::novoItem))
        .liga(Qt::Key_Return, faz(&Tfrmprinc::enterGrade))
        .liga(Qt::Key_Delete, faz(&Tfrmprinc::apagaLinha));
}

QLineEdit* Tfrmprinc::campo(const QString& nome, QWidget* pai, int largura) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(nome);
    // Every entry field gets the same height, font and focus colour, and reports its keys and
    // focus changes to eventFilter.
    e->resize(largura, 28);
    e->setStyleSheet("QLineEdit { font-size: 16px; } QLineEdit:focus { background: white; }");
    // The object name is set first because campoNumerico matches on it.
    if (campoNumerico(e)) e->setAlignment(Qt::AlignRight);
    e->installEventFilter(this);
    return e;
}

QLabel* Tfrmprinc::legenda(const QString& texto, QWidget* pai) {
    auto* l = new QLabel(texto, pai);
    l->adjustSize();
    return l;
}

void Tfrmprinc::liga(VendaAtual& venda, LocalizaProduto& localiza) {
    venda_ = &venda;
    localiza_ = &localiza;
    // The price is editable only when the sale's settings allow it.
    edtvalor_->setReadOnly(!venda.config().editarValorDeVenda);
    // The first full draw happens once a sale exists; before liga, mostraVenda and mostraItem
    // return at once.
    mostraVenda();
    mostraItem();
}

void Tfrmprinc::ligaComandos(SelecaoCliente& cliente, link::RegistroAtividades& log, ConfigComandos config) {
    cliente_ = &cliente;
    log_ = &log;
    config_ = config;
}

void Tfrmprinc::mostraEstoque(bool visivel) { pnestoque_->setVisible(visivel); }

// The colours are applied through style sheets; the title plate is addressed by its object name,
// so the rule does not reach its children.
void Tfrmprinc::pintaTitulo(const QColor& letra, const QColor& fundo) {
    titulo_->setStyleSheet("color: " + (letra.isValid() ? letra.name() : QString("white")) +
                           "; font-size: 30px; font-weight: bold;");
    placatitulo_->setStyleSheet("#placatitulo { background-color: " +
                                (fundo.isValid() ? fundo.name() : QString("#1f3b5a")) +
                                "; border-radius: 14px; }");
}

void Tfrmprinc::carregaLayout(const QString& arquivo) { ui::aplicaLayout(grade_, arquivo); }

void Tfrmprinc::salvaLayout(const QString& arquivo) { ui::salvaLayout(grade_, arquivo); }

// Controls are placed from the right and bottom edges. With W=1024 the code field lands at x=20,
// and the label row sits at H-330, 27 pixels above the fields at H-303. A window narrower than
// 1004 would push the leftmost controls past the edge, hence the minimum size.
void Tfrmprinc::organizatela() {
    const int W = centro_->width(), H = centro_->height();
    fundo_->setGeometry(0, 0, W, std::max(0, H - 20));
    logo_->setGeometry(10, 8, 160, 70);
    placatitulo_->setGeometry(176, 8, std::max(200, W - 186), 70);
    titulo_->setGeometry(17, 8, std::max(160, W - 220), 54);
    lbproduto_->move(W - 1004, H - 330);
    lbqtde_->move(W - 1004, H - 264);
    lbdescricao_->move(W - 795, H - 330);
    lbun_->move(W - 65, H - 330);
    lbvalor_->move(W - 857, H - 264);
    lbdescontop_->move(W - 699, H - 264);
    lbsubtotal_->move(W - 395, H - 246);
    edtref_->move(W - 1004, H - 303);
    edt_serie_->move(W - 1004, H - 303);
    btbusca_->move(W - 832, H - 303);
    edtdescricao_->move(W - 795, H - 303);
    // W cancels out here, (W-109)-(W-795)-6 = 680, so the description is always 680 wide and ends
    // 6 pixels before its button.
    edtdescricao_->resize(std::max(200, (W - 109) - (W - 795) - 6), 28);
    btdescricao_->move(W - 109, H - 303);
    edtun_->move(W - 65, H - 303);
    edtqtde_->move(W - 1004, H - 234);
    edtvalor_->move(W - 857, H - 234);
    edtdescontop_->move(W - 699, H - 234);
    edtsubtotal_->move(W - 215, H - 249);
    pnestoque_->move(W - 550, lbqtde_->y());
    // Without a logo the grid starts at 296 or at the code field's x, whichever is larger: for
    // W=1280 the code field is at 276, so the grid starts at 296.
    const int esquerda = usaLogo_ ? 10 : std::max(296, edtref_->x());
    // The grid takes what the entry rows leave; for example H=700 gives a height of 267, and never
    // less than 80.
    grade_->setGeometry(esquerda, 88, std::max(200, W - 28 - esquerda), std::max(80, H - 433));
    rodape_->setGeometry(0, H - 64, W, 64);
    lbtotal_->move(W - 400, 18);
    edtpgto_->move(W - 250, 12);
}

void Tfrmprinc::mostraItem() {
    // The item as the logic holds it is copied into the fields. When serieVisivel is set, the
    // serial field replaces the code field in the same place.
    if (!venda_) return;
    const ItemVenda& i = venda_->item();
    edtref_->setText(i.ref);
    edtdescricao_->setText(i.descricao);
    edtdescricao_->setReadOnly(!i.descricao_alterada);
    edtun_->setText(i.un);
    mostraNumeros();
    lbestoque_->setText(i.textoEstoque());
    edtdescontop_->setVisible(i.descontoVisivel);
    lbdescontop_->setVisible(i.descontoVisivel);
    edt_serie_->setVisible(i.serieVisivel);
    edt_serie_->setEnabled(i.serieVisivel);
    edt_serie_->setText(i.serie);
    edtref_->setVisible(!i.serieVisivel);
    lbproduto_->setText(i.legendaCodigo());
    lbproduto_->adjustSize();
    btdescricao_->setEnabled(venda_->podeAlterarDescricao());
    // The price check flag (F10 in fast mode) turns the description caption into a red warning, so
    // the operator sees the next item will be checked, not sold.
    if (i.Venda_Produto_Consulta) {
        lbdescricao_->setText("CONSULTAR PREÇO DE PRODUTO");
        lbdescricao_->setStyleSheet("color: red;");
    } else {
        lbdescricao_->setText("Descrição do produto");
        lbdescricao_->setStyleSheet({});
    }
    lbdescricao_->adjustSize();
}

void Tfrmprinc::mostraVenda() {
    if (!venda_) return;
    // The selected line is remembered by rowid before the model is refilled and selected again
    // only if it is still in the sale.
    const qint64 atual = linhaSelecionada();
    modelo_->mostra(venda_->linhas());
    if (const int l = modelo_->linhaDe(atual); l >= 0) grade_->selectRow(l);
    const TotaisVenda& t = venda_->totais();
    edtpgto_->setText(t.textoTotal());
    // A negative total is shown yellow on red; any other total is black on white.
    edtpgto_->setStyleSheet(t.total < 0 ? "font-size: 26px; font-weight: bold; color: yellow; background: red;"
                                        : "font-size: 26px; font-weight: bold; color: black; background: white;");
    edtcliente_->setText(venda_->Venda_Nome_Cliente);
}

qint64 Tfrmprinc::linhaSelecionada() const {
    const QModelIndex i = grade_->currentIndex();
    // 0 stands for no selection; alteraLinha ignores it, and produtoApontado finds no line for it.
    return i.isValid() ? modelo_->rowid(i.row()) : 0;
}

void Tfrmprinc::focaCampo(Foco foco) {
    QWidget* alvo = edtref_;
    switch (foco) {
        case Foco::Codigo: alvo = edtref_; break;
        case Foco::Descricao: alvo = edtdescricao_; break;
        case Foco::Serie: alvo = edt_serie_; break;
        case Foco::Quantidade: alvo = edtqtde_; break;
        case Foco::Preco: alvo = edtvalor_; break;
        // When the discount field is hidden, the discount step falls to the price field.
        case Foco::Desconto: alvo = edtdescontop_->isVisible() ? edtdescontop_ : edtvalor_; break;
        case Foco::Grade: alvo = grade_; break;
    }
    alvo->setFocus();
    // The whole text is selected so the next keystroke replaces it.
    if (auto* e = qobject_cast<QLineEdit*>(alvo)) e->selectAll();
}

void Tfrmprinc::aplicaResultado(const ResultadoCodigo& r) {
    // The grid is refilled only when the code added a line; otherwise only the item, the customer
    // and the focus change.
    if (r.itemAdicionado) mostraVenda();
    if (r.clienteMudou) {
        edtcliente_->setText(venda_->Venda_Nome_Cliente);
        // A customer card makes its customer the sale's as F2 does.
        protege([&] {
            // aplicaCliente runs only for a customer-card result, but the footer is refreshed for
            // every customer change. This runs under its own protege, so a failure here still lets
            // the item and the focus below update.
            if (cliente_ && r.tipo == ResultadoCodigo::Cliente) cliente_->aplicaCliente(venda_->Venda_Codigo_Cliente);
            atualizaRodape();
        });
    }
    mostraItem();
    focaCampo(r.foco);
}

void Tfrmprinc::enterCodigo() {
    if (!localiza_) return;
    // Enter in the code field: the typed text goes to LocalizaProduto, and its result decides what
    // is shown and where focus goes.
    aplicaResultado(localiza_->edtrefEnter(edtref_->text()));
}

void Tfrmprinc::adiciona() {
    Adicao a;
    try {
        a = venda_->adicionaItem();
    } catch (...) {
        // The item as the logic holds it now: still in the fields when its
        // line was not written, cleared when it was.
        mostraItem();
        // The failure is rethrown so the protege around the key reports it; the fields have
        // already been redrawn.
        throw;
    }
    venda_->fechaSerie();  // after the line took the serial number
    // A written line and TituloSumiu both go back to the code field; a line refused for the
    // minimum price goes back to the price so the operator can raise it.
    switch (a) {
        case Adicao::Gravada:
        case Adicao::TituloSumiu:
            mostraVenda();
            mostraItem();
            focaCampo(Foco::Codigo);
            break;
        case Adicao::RecusadaMinimo:
            mostraVenda();
            mostraItem();
            focaCampo(Foco::Preco);
            break;
    }
}

void Tfrmprinc::alteraLinha(qint64 rowid) {
    if (!venda_ || rowid == 0) return;
    // Only when the logic loads that line into the item is it shown, with focus on the quantity.
    if (venda_->produto(rowid)) {
        mostraItem();
        focaCampo(Foco::Quantidade);
    }
}

void Tfrmprinc::moveFoco(QLineEdit* campo, int direcao) {
    // The entry fields in the order Up and Down walk them.
    QList<QLineEdit*> ordem = {edtref_, edtdescricao_, edtqtde_, edtvalor_, edtdescontop_};
    // The serial field stands in the code field's slot, so Up and Down from it move as if from the
    // code field.
    if (campo == edt_serie_) campo = edtref_;
    int i = ordem.indexOf(campo);
    // A field outside the list, such as the footer's, keeps its focus.
    if (i < 0) return;
    for (int passo = 0; passo < ordem.size(); ++passo) {
        i = (i + direcao + ordem.size()) % ordem.size();
        if (ordem[i]->isVisible() && ordem[i]->isEnabled()) break;
    }
    ordem[i]->setFocus();
    ordem[i]->selectAll();
}

void Tfrmprinc::saiDeCampo(QLineEdit* campo) {
    if (!venda_) return;
    // Each field's text goes to the logic, and saiCampo then recalculates the item; the
    // description counts only while it is editable. The serial number is stored with no
    // recalculation.
    if (campo == edtref_) {
        venda_->digitaCodigo(edtref_->text());
        venda_->saiCampo(Campo::Codigo);
    } else if (campo == edtqtde_) {
        venda_->digitaQuantidade(edtqtde_->text());
        venda_->saiCampo(Campo::Quantidade);
    } else if (campo == edtvalor_) {
        venda_->digitaPreco(edtvalor_->text());
        venda_->saiCampo(Campo::Preco);
    } else if (campo == edtdescontop_) {
        venda_->digitaDesconto(edtdescontop_->text());
        venda_->saiCampo(Campo::Desconto);
    } else if (campo == edtdescricao_ && !edtdescricao_->isReadOnly()) {
        venda_->saiDescricao(edtdescricao_->text());
        venda_->saiCampo(Campo::Descricao);
    } else if (campo == edt_serie_) {
        venda_->digitaSerie(edt_serie_->text());
        return;
    } else {
        return;
    }
    // The logic may have changed the numbers or the description, for example a new quantity
    // changing the subtotal, so both are shown again.
    mostraNumeros();
    edtdescricao_->setText(venda_->item().descricao);
    edtdescricao_->setReadOnly(!venda_->item().descricao_alterada);
}

// The item's recalculated numbers into their fields.
void Tfrmprinc::mostraNumeros() {
    const ItemVenda& i = venda_->item();
    edtqtde_->setText(i.textoQtde());
    edtvalor_->setText(i.textoValor());
    edtdescontop_->setText(i.textoDescontop());
    edtsubtotal_->setText(i.textoSubtotal());
}

// The screen kit's guard around every key, button, focus change and
// activation: a failure is told, and the grid and the total show again
// what the sale holds (as far as the database still answers).
void Tfrmprinc::ligaVencimentos(std::function<void()> vencimentos, std::function<void()> pagamento) {
    const std::function<void()> acoes[] = {std::move(vencimentos), std::move(pagamento)};
    for (int i = 0; i < 2; ++i) {
        // Buttons are found by the names the constructor gave them (btvencimentos1 for
        // receivables, btvencimentos2 for payment); one with an empty action stays disabled, and a
        // click runs its action under protege.
        auto* b = rodape_->findChild<QPushButton*>(QStringLiteral("btvencimentos%1").arg(i + 1));
        if (!b || !acoes[i]) continue;
        b->setEnabled(true);
        connect(b, &QPushButton::clicked, this, [this, acao = acoes[i]] { protege(acao); });
    }
}

// The sale, the item and the footer as they stand after a command.
void Tfrmprinc::reexibe() {
    // Order matters only for reading: the grid and total first, then the item, then the customer
    // footer.
    mostraVenda();
    mostraItem();
    atualizaRodape();
}

void Tfrmprinc::protege(const std::function<void()>& acao) {
    // Before liga there is no prompt to report through, so the action runs unguarded.
    if (!venda_) {
        acao();
        return;
    }
    // When ui::protege reports the action did not complete, the grid and total are redrawn from
    // the database; if that fails too, the screen keeps its old contents.
    if (ui::protege(venda_->prompt(), acao)) return;
    try {
        mostraVenda();
    } catch (...) {
        // The database is still away: the screen keeps what it showed.
    }
}

void Tfrmprinc::mostraRodape(const ResultadoCliente& r) {
    edtcliente_->setText(venda_->Venda_Nome_Cliente);
    edtvlcr_->setText(r.vencimentos);
    // The footer keeps terminal_cliente_finalizar_ from the last customer result, next to the name
    // and the receivables.
    terminal_cliente_finalizar_ = r.terminal_cliente_finalizar;
}

void Tfrmprinc::atualizaRodape() {
    if (!venda_ || !cliente_) return;
    // Nothing is done until both the sale and the customer selection are linked.
    protege([this] { mostraRodape(cliente_->rodape()); });
}

// F2: the code field's text names the customer (a document typed there is
// no product: it leaves the field); no text opens the customer search.
void Tfrmprinc::selecionacliente() {
    if (!cliente_) return;
    protege([this] {
        const ResultadoCliente r = cliente_->selecionacliente(edtref_->text());
        // A customer chosen from typed text clears the code field both on the screen and in the
        // logic, so the text is not read later as a product code.
        if (r.escolhido && !edtref_->text().isEmpty()) {
            edtref_->clear();
            venda_->digitaCodigo({});
        }
        mostraRodape(r);
    });
}

void Tfrmprinc::gaveta() {
    if (abreGaveta) abreGaveta();
    // Focus returns to the code field whether or not a drawer action is set.
    focaCampo(Foco::Codigo);
}

void Tfrmprinc::balanca() {
    // A model number of 0 or less means no checkout scale is configured; the operator hears a beep
    // and gets the alert instead of the scale screen.
    if (config_.Balanca_Checkout_modelo <= 0) {
        venda_->prompt().beep();
        venda_->prompt().alerta("Nenhume modelo de balança de checkout selecionado !", data::Mensagem, "* * *");
    } else if (abreBalanca) {
        abreBalanca();
    }
}

// F5: the checks of finalizaVenda, the closing screen (or the returns
// screen), and the sale shown again as it came back.
void Tfrmprinc::btvistaClick() {
    GanchosFinalizar ganchos;
    // The closing hook records the order number and pre-sale id before finaliza runs, so that
    // screen can read them.
    ganchos.fechamento = [this](int os, const QString& id) {
        numero_os_carregada_ = os;
        idPreVenda_ = id;
        if (finaliza) finaliza();
    };
    ganchos.devolucoes = devolucoes;
    // The number returned by finalizaVenda overwrites the one the hook set; on a failure it keeps
    // the hook's value.
    protege([&] { numero_os_carregada_ = finalizaVenda(*venda_, config_, edtref_->text(), ganchos).numero_os_carregada; });
    // The sale is redrawn even after a failure, since the closing may have changed part of it.
    reexibe();
    focaCampo(Foco::Codigo);
}

void Tfrmprinc::dados() {
    if (abreDados) protege(abreDados);
    // The grid and footer are redrawn even when no data screen is set.
    mostraVenda();
    atualizaRodape();
}

// The item's product while one is being typed, otherwise the grid line's
// (0 when none, and for a line that is not a product when `soProduto`).
int Tfrmprinc::produtoApontado(bool soProduto) {
    // A typed code counts only while the grid does not have focus, so a code left in the field
    // does not hide the selected line from grid commands.
    if (!edtref_->text().trimmed().isEmpty() && !grade_->hasFocus()) return venda_->item().Venda_Produto_Codigo;
    const qint64 id = linhaSelecionada();
    for (const LinhaGrade& l : venda_->linhas())
        if (l.rowid == id)
            return soProduto && l.dados.value("tipo").toInt() != 0 ? 0 : l.dados.value("codigo").toInt();
    return 0;
}

void Tfrmprinc::histprodcliente() {
    const int produto = produtoApontado(false);
    // A code of 0 or less means there is no product to show; the operator hears a beep and gets an
    // alert.
    if (produto <= 0) {
        venda_->prompt().beep();
        venda_->prompt().alerta("Não é possível ver o histórico deste produto !", data::Mensagem, "* * *");
        return;
    }
    if (historicoProdutoCliente) historicoProdutoCliente(produto);
}

void Tfrmprinc::sangria() {
    if (abreSangria) protege(abreSangria);
}

// The item comes back as the chosen sold line (quantity to edit), or cleared.
void Tfrmprinc::troca() {
    if (abreTroca) protege(abreTroca);
    reexibe();
    // A return item goes to its quantity; anything else goes back to the code field.
    focaCampo(venda_->item().Venda_Produto_Devolucao ? Foco::Quantidade : Foco::Codigo);
}

// Lines of a purchase may have been added to the sale.
void Tfrmprinc::devolucaoCompra() {
    if (abreDevolucaoCompra) protege(abreDevolucaoCompra);
    reexibe();
    focaCampo(Foco::Codigo);
}

// The agreement account may settle through the closing screen and changes
// the sale's customer: shown again after.
void Tfrmprinc::convenio() {
    if (abreConvenio) protege(abreConvenio);
    mostraVenda();
    atualizaRodape();
}

// The utilities work on the sale too (losses, service orders): shown again after.
void Tfrmprinc::utilitarios() {
    if (abreUtilitarios) protege(abreUtilitarios);
    reexibe();
}

void Tfrmprinc::historico() {
    const int codigo = produtoApontado(true);
    // The product must also still exist in produtos; otherwise the same alert as for no product.
    if (codigo <= 0 || !venda_->banco().selectOne("SELECT codigo FROM produtos WHERE codigo=?", {codigo})) {
        venda_->prompt().beep();
        venda_->prompt().alerta("Não é possível ver o histórico deste produto !", data::Mensagem, "* * *");
        return;
    }
    if (abreHistorico) abreHistorico(codigo);
}

// F10, fast mode: the price check before each item, on or off.
void Tfrmprinc::consultaPreco() {
    // Outside fast mode F10 only warns; in fast mode each press flips the flag, and mostraItem
    // shows its state.
    if (!venda_->config().rapido()) {
        venda_->prompt().beep();
        venda_->prompt().alerta("Consulta de preço não habilitada para este modo de operação do módulo !",
                                data::Mensagem, "* * *");
        return;
    }
    venda_->item().Venda_Produto_Consulta = !venda_->item().Venda_Produto_Consulta;
    mostraItem();
}

void Tfrmprinc::vendedor() {
    protege([this] {
        // An injected chooser takes precedence; without one, the employee list is shown.
        const int codigo = escolheVendedor ? escolheVendedor()
                                           : Tfrmfuncionarios::escolhe(venda_->banco(), venda_->prompt(), this);
        if (codigo > 0) defineVendedor(*venda_, codigo);
    });
    focaCampo(Foco::Codigo);
}

// "Repete a última venda identificada": the lines of that sale, then F5.
void Tfrmprinc::repeteVenda() {
    // The result starts at SemIdentificacao, so a failure inside protege returns early, as a sale
    // with nothing to repeat does.
    ResultadoRepete r = ResultadoRepete::SemIdentificacao;
    protege([&] { r = repeteultimavenda(*venda_, edtref_->text()); });
    if (r != ResultadoRepete::Repetida) return;
    mostraItem();
    mostraVenda();
    atualizaRodape();
    // A repeated sale goes straight on to finalization, as F5 would.
    btvistaClick();
}

void Tfrmprinc::limpa() {
    if (!log_) return;
    // The local emptying can still fail after the shop's database took the
    // removed items: told like any other failure, never out of the key event.
    ResultadoLimpar r = ResultadoLimpar::Falhou;
    protege([&] { r = limpar(*venda_, *log_, 0, reabrePreVenda); });
    // Any result other than Limpa leaves the screen as it was.
    if (r != ResultadoLimpar::Limpa) return;
    mostraVenda();
    mostraItem();
    // The receivables and the stock label are cleared after mostraItem, so the stock label stays
    // empty even if the fresh item has stock text.
    edtvlcr_->clear();
    lbestoque_->clear();
    atualizaRodape();
    if (vendaLimpa) vendaLimpa();
    focaCampo(Foco::Codigo);
}

// Pre-sales, quotes and the conference load or empty the sale: shown again after.
void Tfrmprinc::carrega(const std::function<void()>& abre) {
    if (abre) protege(abre);
    // The code field is cleared on the screen and in the logic whether or not anything was loaded.
    edtref_->clear();
    venda_->digitaCodigo({});
    reexibe();
    focaCampo(Foco::Codigo);
}

void Tfrmprinc::preVendas() { carrega(abrePreVendas); }

void Tfrmprinc::orcamentos() { carrega(abreOrcamentos); }

void Tfrmprinc::conferencia() {
    if (abreConferencia) protege(abreConferencia);
    reexibe();
    focaCampo(Foco::Codigo);
}

void Tfrmprinc::fechamentoDireto() {
    // The last order number is the largest osnro in the local venda table; an empty table gives
    // NULL, which becomes -1.
    const QVariant os = venda_->dblocal().scalar(QStringLiteral("SELECT max(osnro) FROM venda"));
    numero_os_carregada_ = os.isNull() ? -1 : os.toInt();
    idPreVenda_.clear();
    if (finaliza) finaliza();
    // The sale is totalled again and redrawn after the closing screen.
    venda_->soma(true);
    reexibe();
}

void Tfrmprinc::liberaSerie() {
    // When the logic refuses, nothing changes and focus stays where it was.
    if (!venda_->podeLiberarSerie()) return;
    venda_->liberaSerie();
    mostraItem();
    focaCampo(Foco::Serie);
}

void Tfrmprinc::paraGrade() { focaCampo(Foco::Grade); }

void Tfrmprinc::novoItem() {
    venda_->novoprod();
    mostraItem();
    focaCampo(Foco::Codigo);
}

// Enter in the grid: the line back into the item for change; in fast mode
// only a fresh item.
void Tfrmprinc::enterGrade() {
    // In fast mode, Enter in the grid starts a new item instead of editing the selected line.
    if (venda_->config().rapido()) novoItem();
    else alteraLinha(linhaSelecionada());
}

void Tfrmprinc::apagaLinha() {
    try {
        // Only DatabaseError is caught and reported here; any other exception goes on to the
        // protege in eventFilter.
        if (venda_->apagaLinha(linhaSelecionada())) mostraVenda();
    } catch (const data::DatabaseError& erro) {
        venda_->prompt().beep();
        venda_->prompt().alerta("Não foi possível apagar o ítem !", data::Mensagem, erro.message());
    }
}

bool Tfrmprinc::teclaCampo(QLineEdit* campo, QKeyEvent* e) {
    // Keys bound in the field's table are handled first; this returns true for a key to be
    // swallowed and false to let the field type it.
    if ((campo == edtref_ ? teclasCodigo_ : teclasCampos_).trata(campo, *e)) return true;
    // What is left is typing and Enter, field by field.
    const int k = e->key();
    const bool rapido = venda_->config().rapido();
    const bool enter = k == Qt::Key_Return || k == Qt::Key_Enter;
    if (campo == edtref_) {
        // Ctrl+Enter in the code field is swallowed and does nothing.
        if (enter && (e->modifiers() & Qt::ControlModifier)) return true;
        if (enter) {
            enterCodigo();
            return true;
        }
        const QString t = e->text();
        // An apostrophe is never typed in the code field, and a comma becomes a point: "1,5" is
        // entered as "1.5".
        if (t == "'") return true;
        if (t == ",") {
            edtref_->insert(".");
            return true;
        }
        // The operators count only after some text: typing "*" after "3" hands '*' and "3" to
        // teclaPreparacao. NaoTratada lets the character be typed, and Pesquisa opens the product
        // search.
        if (t.size() == 1 && QString("*-=/+").contains(t) && !edtref_->text().isEmpty()) {
            switch (venda_->teclaPreparacao(t.at(0), edtref_->text())) {
                case Preparo::NaoTratada: return false;
                case Preparo::Tratada:
                    mostraItem();
                    edtref_->clear();
                    return true;
                case Preparo::Pesquisa:
                    edtref_->clear();
                    aplicaResultado(localiza_->pesquisaProduto());
                    return true;
            }
        }
        return false;
    }
    if (campo == edt_serie_) {
        if (enter) {
            venda_->digitaSerie(edt_serie_->text());
            focaCampo(Foco::Quantidade);
            return true;
        }
        return false;
    }
    if (campo == edtdescricao_) {
        if (enter) {
            focaCampo(Foco::Quantidade);
            return true;
        }
        const QString t = e->text();
        // Quotes are refused in the description; every other character is typed.
        return t == "'" || t == "\"";
    }
    if (campoNumerico(campo)) {
        if (enter) {
            saiDeCampo(campo);
            // Enter walks quantity, price, discount, then adds the item. In fast mode a return
            // item is added straight from the price, and Enter in the line total or the footer
            // amount also adds.
            if (campo == edtqtde_) focaCampo(Foco::Preco);
            else if (campo == edtvalor_) {
                if (rapido && venda_->item().Venda_Produto_Devolucao) adiciona();
                else focaCampo(Foco::Desconto);
            } else if (campo == edtdescontop_ || campo == edtsubtotal_ || campo == edtpgto_) {
                adiciona();
            }
            return true;
        }
        // Only digits, the comma and Backspace reach a number field.
        const QString t = e->text();
        // Editing and navigation keys pass through to the field.
        if (k == Qt::Key_Backspace || k == Qt::Key_Delete || k == Qt::Key_Left || k == Qt::Key_Right ||
            k == Qt::Key_Home || k == Qt::Key_End || k == Qt::Key_Tab || k == Qt::Key_Backtab)
            return false;
        // A point becomes a comma, so "12.5" is entered as "12,5".
        if (t == ".") {
            campo->insert(",");
            return true;
        }
        if (t.size() == 1 && (t.at(0).isDigit() || t == ",")) return false;
        // Keys with no text pass, while any other printable character is swallowed.
        return !t.isEmpty();  // any other character is not typed
    }
    return false;
}

bool Tfrmprinc::teclaGrade(QKeyEvent* e) { return teclasGrade_.trata(grade_, *e); }

bool Tfrmprinc::eventFilter(QObject* objeto, QEvent* evento) {
    // Before liga every event goes to the default handling.
    if (!venda_) return QMainWindow::eventFilter(objeto, evento);
    if (evento->type() == QEvent::KeyPress) {
        auto* e = static_cast<QKeyEvent*>(evento);
        auto* c = qobject_cast<QLineEdit*>(objeto);
        // Key handling covers only the grid and the line edits; other widgets get their keys
        // normally.
        if (objeto != grade_ && !c) return QMainWindow::eventFilter(objeto, evento);
        bool tratada = true;  // a key whose action failed is not typed
        // A key whose action failed stays swallowed, because tratada keeps its true.
        protege([&] { tratada = objeto == grade_ ? teclaGrade(e) : teclaCampo(c, e); });
        return tratada;
    } else if (evento->type() == QEvent::FocusOut) {
        // Leaving a line edit commits its text to the logic, the same as saiDeCampo after Enter.
        if (auto* c = qobject_cast<QLineEdit*>(objeto)) protege([this, c] { saiDeCampo(c); });
    } else if (evento->type() == QEvent::FocusIn && venda_->config().rapido()) {
        // Fast mode: the code field is the only one typed into.
        const bool devolucao = venda_->item().Venda_Produto_Devolucao;
        // The unit field is always sent back to the code field; the other fields are sent back
        // only when the item is not a return.
        if (objeto == edtun_ || (!devolucao && (objeto == edtdescricao_ || objeto == edtqtde_ ||
                                                objeto == edtvalor_ || objeto == edtdescontop_ ||
                                                objeto == edtsubtotal_ || objeto == edtcliente_ ||
                                                objeto == edtvlcr_ || objeto == edtpgto_)))
            QMetaObject::invokeMethod(this, [this] { focaCampo(Foco::Codigo); }, Qt::QueuedConnection);
    }
    return QMainWindow::eventFilter(objeto, evento);
}

void Tfrmprinc::resizeEvent(QResizeEvent* evento) {
    QMainWindow::resizeEvent(evento);
    // Controls follow every resize, because their places depend on the window's width and height.
    organizatela();
}

// Sees every modal dialog of the program close.
class Tfrmprinc::VigiaDialogos : public QObject {
public:
    // Filters events for the whole application and has the main window as parent, so it is deleted
    // with it.
    explicit VigiaDialogos(Tfrmprinc& tela) : QObject(&tela), tela_(tela) { qApp->installEventFilter(this); }
    bool eventFilter(QObject* objeto, QEvent* evento) override {
        if (evento->type() == QEvent::Hide && objeto->isWidgetType()) {
            auto* d = qobject_cast<QDialog*>(objeto);
            // Any modal QDialog being hidden is reported; returning false never consumes the
            // event.
            if (d && d->isModal()) tela_.dialogoFechou();
        }
        return false;
    }

private:
    Tfrmprinc& tela_;
};

void Tfrmprinc::ativa() {
    // ativando_ stops a second entry while aoAtivar runs, for example when a dialog it opens
    // closes and dialogoFechou fires.
    if (!aoAtivar || ativando_) return;
    ativando_ = true;
    organizatela();
    protege(aoAtivar);
    ativando_ = false;
}

// The last modal screen over this one closed: this screen is the active
// one again, now, whatever the window system says later.
void Tfrmprinc::dialogoFechou() {
    // Only after the first show, outside ativa, and while this window is visible.
    if (!mostrada_ || ativando_ || !isVisible()) return;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != this && w->isVisible() && w->isModal()) return;
    // The flag tells changeEvent that the coming activation has already been handled, so it only
    // rearranges the controls.
    ativacaoAdiantada_ = true;
    ativa();
}

void Tfrmprinc::changeEvent(QEvent* evento) {
    QMainWindow::changeEvent(evento);
    // Each activation of this window runs ativa, unless dialogoFechou already ran it.
    if (evento->type() == QEvent::ActivationChange && isActiveWindow() && aoAtivar) {
        if (ativacaoAdiantada_) {
            ativacaoAdiantada_ = false;
            organizatela();
            return;
        }
        ativa();
    }
}

void Tfrmprinc::showEvent(QShowEvent* evento) {
    QMainWindow::showEvent(evento);
    // The first activation does not wait for a window manager to make the
    // window active: a counter terminal may run without one.
    if (!mostrada_ && aoAtivar) {
        // The first show creates the watcher once and queues ativa, so it runs after the window
        // has appeared.
        mostrada_ = true;
        if (!vigia_) vigia_ = new VigiaDialogos(*this);
        QMetaObject::invokeMethod(this, [this] { ativa(); }, Qt::QueuedConnection);
    }
}

// The operator closing the window with a sale on the screen is asked first
// (the lines stay in `venda` for the next start either way); a close the
// terminal decides itself (encerra) is not.
void Tfrmprinc::closeEvent(QCloseEvent* evento) {
    if (!encerrando_ && venda_) {
        bool temVenda = true;  // a database that does not answer: ask anyway
        try {
            // Any std::exception from the count leaves temVenda true, so the question is asked.
            temVenda = venda_->quantidadeLinhas() > 0;
        } catch (const std::exception&) {
        }
        if (temVenda && !venda_->prompt().alerta(QStringLiteral("Há uma venda em andamento. Deseja encerrar o módulo ?!"),
                                                 data::Pergunta,
                                                 QStringLiteral("Os ítens ficam guardados para a próxima entrada."))) {
            // The window stays open, with focus back on the code field.
            evento->ignore();
            focaCampo(Foco::Codigo);
            return;
        }
    }
    // encerrando_ is set before aoFechar, so any later close in this shutdown skips the question.
    encerrando_ = true;
    if (aoFechar) protege(aoFechar);
    QMainWindow::closeEvent(evento);
}

void Tfrmprinc::encerra() {
    // The flag makes closeEvent close without asking, even with lines in the sale.
    encerrando_ = true;
    close();
}

}  // namespace balcora::sale
