#include "sale/ui/tfrmbuscaprod.h"
#include "ui/botao.h"
#include "ui/protege.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "data/database.h"
#include "data/prompt.h"
#include "sale/ui/tabelalinhas.h"
#include "sale/ui/tfrmimagem.h"

namespace balcora::sale {

namespace {

using ui::botao;

QList<Coluna> colunasProdutos(const QStringList& complementos) {
    return {
        {"qtde", QStringLiteral("Qtde"), Formato::Valor3d},
        {"ref", QStringLiteral("Referência")},
        {"descricao", QStringLiteral("Descrição da aplicação do produto")},
        {"venda", QStringLiteral("Preço R$"), Formato::Valor2d},
        {"prateleira", QStringLiteral("Prateleira")},
        {"box", QStringLiteral("Box")},
        {"barra", QStringLiteral("Cod. Barras")},
        {"linha", QStringLiteral("Tipo de Produto")},
        {"ref1", QStringLiteral("Ref.Compl. 1")},
        {"ref2", QStringLiteral("Ref.Compl. 2")},
        {"ref3", QStringLiteral("Ref.Compl. 3")},
        {"ref4", QStringLiteral("Ref.Compl. 4")},
        {"complemento1", complementos.value(0)},
        {"complemento2", complementos.value(1)},
    };
}

QList<Coluna> colunasSimilaresProduto() {
    return {
        {"qtde", QStringLiteral("Qtde"), Formato::Valor3d},
        {"codigo", QStringLiteral("Código"), Formato::Inteiro},
        {"ref", QStringLiteral("Referência")},
        {"venda", QStringLiteral("Preço R$"), Formato::Valor2d},
        {"marca", QStringLiteral("Fábrica/Marca")},
        {"descricao", QStringLiteral("Descrição do Produto")},
        {"linha", QStringLiteral("Linha / Grupo")},
        {"barra", QStringLiteral("Cod.Barras")},
        {"prateleira", QStringLiteral("Prateleira")},
        {"box", QStringLiteral("Box")},
        {"similar", QStringLiteral("Cd.Similar")},
        {"data_ultima_compra", QStringLiteral("Ult.Compra"), Formato::Data},
    };
}

QList<Coluna> colunasEstoques() {
    return {
        {"codigo_filial", QStringLiteral("Filial"), Formato::Inteiro},
        {"nome_filial", QStringLiteral("Nome da filial")},
        {"qtde", QStringLiteral("Estoque"), Formato::Valor3d},
    };
}

const QString kLayoutProdutos = QStringLiteral("gridbuscaprodwq.cnf");
const QString kLayoutSimilares = QStringLiteral("gridbuscaprodsimilarwq.cnf");

}  // namespace

Tfrmbuscaprod::Tfrmbuscaprod(data::Database& banco, data::OperatorPrompt& prompt,
                             ConfiguracaoPesquisa configuracao, QWidget* parent)
    : QDialog(parent),
      banco_(banco),
      prompt_(prompt),
      cfg_(std::move(configuracao)),
      logica_(banco, colunasProdutos(titulosComplementos(banco))) {
    setObjectName("frmbuscaprod");
    setWindowTitle(QStringLiteral("Pesquisa de produtos"));

    auto* layout = new QVBoxLayout(this);

    // Search text and ordering.
    const TopoBusca topo = topoBusca(QStringLiteral("Procurar por ( F12 - Limpar )"), this);
    edtbusca_ = topo.busca;
    rbdescricao_ = opcao(QStringLiteral("F8 - Descrição"), "rbdescricao", topo.ordem);
    rbreferencia_ = opcao(QStringLiteral("F7 - Referência"), "rbreferencia", topo.ordem);
    rbmarca_ = opcao(QStringLiteral("F9 - Marca"), "rbmarca", topo.ordem);
    rbsimilar_ = opcao(QStringLiteral("F6 - Similar"), "rbsimilar", topo.ordem);
    for (auto [rb, o] :
         {std::pair{rbdescricao_, Ordem::Descricao}, std::pair{rbreferencia_, Ordem::Referencia},
          std::pair{rbmarca_, Ordem::Marca}, std::pair{rbsimilar_, Ordem::Similar}}) {
        topo.ordens->addWidget(rb);
        connect(rb, &QRadioButton::clicked, this, [this, o = o] { protege([&] { ordena(o); }); });
    }
    layout->addLayout(topo.topo);

    // The product grid, and the notes box beside it.
    gridprodutos_ = criaGrade(&logica_.grade(), "gridprodutos", true, this);
    memoobs_ = new QPlainTextEdit(this);
    memoobs_->setObjectName("memoobs");
    memoobs_->setReadOnly(true);
    memoobs_->setFocusPolicy(Qt::NoFocus);
    memoobs_->setVisible(cfg_.infosprod);
    gridprodutos_->setMinimumHeight(cfg_.infosprod ? 240 : 298);
    auto* meio = new QHBoxLayout;
    meio->addWidget(gridprodutos_, 3);
    meio->addWidget(memoobs_, 1);
    layout->addLayout(meio, 1);

    // The current product's pages.
    similares_ = new TabelaLinhas(colunasSimilaresProduto(), this);
    estoques_ = new TabelaLinhas(colunasEstoques(), this);
    pgpaginas_ = new QTabWidget(this);
    pgpaginas_->setObjectName("pgpaginas");
    pgpaginas_->setFocusPolicy(Qt::NoFocus);
    gridsimilares_ = criaGrade(similares_, "gridsimilares", true, pgpaginas_);
    gridestoques_ = criaGrade(estoques_, "gridestoques", false, pgpaginas_);
    pgpaginas_->addTab(gridsimilares_, QStringLiteral("Produtos similares"));
    pgpaginas_->addTab(gridestoques_, QStringLiteral("Estoques"));
    pgpaginas_->setMaximumHeight(200);
    layout->addWidget(pgpaginas_);

    auto* botoes = new QHBoxLayout;
    auto* btok = botao(QStringLiteral("ENTER - Ok"), "btok", this);
    auto* btvoltar = botao(QStringLiteral("ESC - Voltar"), "btvoltar", this);
    auto* btobs = botao(QStringLiteral("F2 - Editar observaçoes"), "btobs", this);
    auto* btetiquetas = botao(QStringLiteral("F3 - Etiquetas"), "btetiquetas", this);
    auto* bthistorico = botao(QStringLiteral("CTRL+I - Histórico"), "bthistorico", this);
    auto* btimagem = botao(QStringLiteral("Imagem do Produto"), "btimagem", this);
    for (QPushButton* b : {btok, btvoltar, btobs, btetiquetas, bthistorico, btimagem})
        botoes->addWidget(b);
    botoes->addStretch();
    layout->addLayout(botoes);
    connect(btok, &QPushButton::clicked, this, [this] { escolhe(); });
    connect(btvoltar, &QPushButton::clicked, this, [this] { sai(); });
    connect(btobs, &QPushButton::clicked, this, [this] { protege([this] { observacoes(); }); });
    connect(btetiquetas, &QPushButton::clicked, this, [this] { etiquetas(); });
    connect(bthistorico, &QPushButton::clicked, this, [this] { historico(); });
    connect(btimagem, &QPushButton::clicked, this, [this] { protege([this] { imagem(); }); });

    connect(edtbusca_, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (t == t.toUpper()) return;
        const int cursor = edtbusca_->cursorPosition();
        edtbusca_->setText(t.toUpper());
        edtbusca_->setCursorPosition(cursor);
    });
    connect(edtbusca_, &QLineEdit::textChanged, this, [this](const QString& t) {
        protege([&] {
            logica_.busca(t);
            posiciona();
        });
    });
    connect(gridprodutos_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& atual) {
                protege([&] {
                    if (atual.isValid() && atual.row() < 5) carregaAnteriores();
                    mostraAtual();
                });
            });
    connect(gridprodutos_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
        if (v == 0) protege([this] { carregaAnteriores(); });
    });
    // Shown once the view that asked for the rows is done with its event.
    connect(&logica_.grade(), &GradeProdutos::falha, this, &Tfrmbuscaprod::falhou,
            Qt::QueuedConnection);
    connect(gridprodutos_, &QTableView::doubleClicked, this, [this] { escolhe(); });
    connect(gridsimilares_, &QTableView::doubleClicked, this, [this] { escolheSimilar(); });

    for (QWidget* w : {static_cast<QWidget*>(edtbusca_), static_cast<QWidget*>(gridprodutos_),
                       static_cast<QWidget*>(gridsimilares_), static_cast<QWidget*>(gridestoques_)})
        w->installEventFilter(this);
    montaTeclas();
    resize(980, 620);
}

void Tfrmbuscaprod::montaTeclas() {
    teclas_.liga(Qt::Key_F6, [this](QObject*) { ordena(Ordem::Similar); })
        .liga(Qt::Key_F7, [this](QObject*) { ordena(Ordem::Referencia); })
        .liga(Qt::Key_F8, [this](QObject*) { ordena(Ordem::Descricao); })
        .liga(Qt::Key_F9, [this](QObject*) { ordena(Ordem::Marca); })
        .liga(Qt::Key_F5,
              [this](QObject*) {
                  pgpaginas_->setCurrentWidget(gridsimilares_);
                  gridsimilares_->setFocus();
                  if (!gridsimilares_->currentIndex().isValid() && similares_->rowCount() > 0)
                      gridsimilares_->setCurrentIndex(similares_->index(0, 0));
              })
        .liga(Qt::Key_F2, [this](QObject*) { observacoes(); })
        .liga(Qt::Key_F3, [this](QObject*) { etiquetas(); })
        .liga(Qt::Key_E, Qt::ControlModifier, [this](QObject*) { historico(); })
        .liga(Qt::Key_I, Qt::ControlModifier, [this](QObject*) { historico(); })
        .liga(Qt::Key_J, Qt::ControlModifier, [this](QObject*) { historico(); })
        .liga(Qt::Key_F12, [this](QObject*) { edtbusca_->clear(); })
        .liga(Qt::Key_Backspace,
              [this](QObject*) {
                  QString texto = edtbusca_->text();
                  texto.chop(1);
                  edtbusca_->setText(texto);
              })
        .liga(Qt::Key_Home, Qt::ControlModifier,
              [this](QObject*) {
                  logica_.grade().primeiro();
                  posiciona();
              })
        .liga(Qt::Key_End, Qt::ControlModifier,
              [this](QObject*) {
                  logica_.grade().ultimo();
                  posiciona();
              })
        .liga(Qt::Key_Return,
              [this](QObject* origem) {
                  if (origem == gridsimilares_)
                      escolheSimilar();
                  else
                      escolhe();
              })
        .liga(Qt::Key_Escape, [this](QObject*) { sai(); });
}

void Tfrmbuscaprod::abre(const FiltroProdutos& filtro, Ordem ordem, int atual) {
    aplicaLayout(gridprodutos_, QDir(cfg_.pastatrabalho).filePath(kLayoutProdutos));
    aplicaLayout(gridsimilares_, QDir(cfg_.pastatrabalho).filePath(kLayoutSimilares));
    logica_.abre(filtro, ordem, atual);
    posiciona();
}

void Tfrmbuscaprod::done(int r) {
    salvaLayout(gridprodutos_, QDir(cfg_.pastatrabalho).filePath(kLayoutProdutos));
    salvaLayout(gridsimilares_, QDir(cfg_.pastatrabalho).filePath(kLayoutSimilares));
    QDialog::done(r);
}

void Tfrmbuscaprod::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    gridprodutos_->setFocus();
}

void Tfrmbuscaprod::ordena(Ordem ordem) {
    logica_.ordena(ordem, atual());
    posiciona();
}

// The grid shows the row the logic settled on, and the ordering choice the
// ordering in use.
void Tfrmbuscaprod::posiciona() {
    mostraLinhaAtual(logica_.grade(), gridprodutos_);
    switch (logica_.ordem()) {
        case Ordem::Descricao:
            rbdescricao_->setChecked(true);
            break;
        case Ordem::Referencia:
            rbreferencia_->setChecked(true);
            break;
        case Ordem::Marca:
            rbmarca_->setChecked(true);
            break;
        case Ordem::Similar:
            rbsimilar_->setChecked(true);
            break;
    }
    mostraAtual();
}

// The pages and the notes box follow the current product.
void Tfrmbuscaprod::mostraAtual() {
    const int codigo = atual();
    if (codigo == mostrado_) return;
    mostrado_ = codigo;
    similares_->setRows(codigo > 0 ? similaresDe(banco_, codigo) : data::Rows{});
    estoques_->setRows(codigo > 0 ? estoquesDe(banco_, codigo) : data::Rows{});
    if (cfg_.infosprod)
        memoobs_->setPlainText(codigo > 0 && cfg_.arquivos.lenotas
                                   ? cfg_.arquivos.lenotas(arquivoObs(codigo))
                                   : QString());
}

void Tfrmbuscaprod::carregaAnteriores() { sale::carregaAnteriores(logica_.grade(), gridprodutos_); }

int Tfrmbuscaprod::atual() const {
    const QModelIndex i = gridprodutos_->currentIndex();
    return i.isValid() ? logica_.grade().codigo(i.row()) : 0;
}

double Tfrmbuscaprod::qtdeAtual() const {
    const QModelIndex i = gridprodutos_->currentIndex();
    if (!i.isValid()) return 0;
    return logica_.grade().rows().at(i.row()).value(QStringLiteral("qtde")).toDouble();
}

void Tfrmbuscaprod::escolhe() { escolheCodigo(atual()); }

void Tfrmbuscaprod::escolheSimilar() {
    const QModelIndex i = gridsimilares_->currentIndex();
    escolheCodigo(i.isValid() ? similares_->codigo(i.row()) : 0);
}

void Tfrmbuscaprod::escolheCodigo(int codigo) {
    if (codigo <= 0) {
        prompt_.beep();
        prompt_.alerta(QStringLiteral("Não foi selecionado propduto !"), data::Mensagem,
                       QStringLiteral("* * *"));
        return;
    }
    escolhido_ = codigo;
    accept();
}

void Tfrmbuscaprod::sai() {
    escolhido_ = 0;
    reject();
}

void Tfrmbuscaprod::etiquetas() {
    const int codigo = atual();
    if (codigo <= 0) {
        prompt_.alerta(QStringLiteral("Produto não selecionado para impressão da etiqueta !"),
                       data::Mensagem, QStringLiteral("* * *"));
        return;
    }
    if (cfg_.ganchos.etiquetas) cfg_.ganchos.etiquetas(codigo, qtdeEtiqueta(qtdeAtual()));
}

void Tfrmbuscaprod::observacoes() {
    const int codigo = atual();
    if (codigo <= 0 || !cfg_.ganchos.editaobservacoes) return;
    cfg_.ganchos.editaobservacoes(codigo);
    mostrado_ = -1;  // the notes (and the search text) may have changed
    mostraAtual();
}

void Tfrmbuscaprod::historico() {
    const int codigo = atual();
    if (codigo > 0 && cfg_.ganchos.historico) cfg_.ganchos.historico(codigo);
}

void Tfrmbuscaprod::imagem() {
    const ImagemProduto img = buscaImagem(banco_, atual(), cfg_.arquivos.baixaimagem);
    if (!img.erro.isEmpty()) {
        prompt_.alerta(img.erro, data::Mensagem, QStringLiteral("* * *"));
        return;
    }
    {
        Tfrmimagem viewer(this);
        if (viewer.carrega(img.caminho)) {
            viewer.setWindowTitle(img.titulo);
            viewer.exec();
        } else {
            prompt_.alerta(QStringLiteral("Foto inexistente ou corrompida !"), data::Mensagem,
                           QStringLiteral("* * *"));
        }
    }
    QFile::remove(img.caminho);
}

bool Tfrmbuscaprod::digitaNaBusca(QObject* obj, QKeyEvent* e) {
    return sale::digitaNaBusca(edtbusca_, gridprodutos_, obj, *e);
}

bool Tfrmbuscaprod::eventFilter(QObject* obj, QEvent* e) {
    if (e->type() != QEvent::KeyPress) return QDialog::eventFilter(obj, e);
    auto* k = static_cast<QKeyEvent*>(e);
    if (obj == edtbusca_ && k->key() == Qt::Key_Backspace && k->modifiers() == Qt::NoModifier)
        return false;
    bool tratada = false;
    protege([&] { tratada = teclas_.trata(obj, *k) || digitaNaBusca(obj, k); });
    return tratada || QDialog::eventFilter(obj, e);
}

void Tfrmbuscaprod::keyPressEvent(QKeyEvent* e) {
    bool tratada = false;
    protege([&] { tratada = teclas_.trata(this, *e); });
    if (!tratada) QDialog::keyPressEvent(e);
}

// A database that fails under the screen (a server gone) is told to the
// operator, and the screen stays as it was.
void Tfrmbuscaprod::protege(const std::function<void()>& acao) {
    balcora::ui::protege(prompt_, acao, QStringLiteral("Não foi possível ler os produtos !"));
}

void Tfrmbuscaprod::falhou(const QString& mensagem) {
    prompt_.beep();
    prompt_.alerta(QStringLiteral("Não foi possível ler os produtos !"), data::Mensagem, mensagem);
}

}  // namespace balcora::sale
