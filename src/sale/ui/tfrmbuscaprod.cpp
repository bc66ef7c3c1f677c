#include "sale/ui/tfrmbuscaprod.h"

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QTabWidget>

#include "sale/ui/tfrmimagem.h"
#include "ui/grade.h"

namespace balcora::sale {

namespace {

QList<busca::Coluna> colunasProdutos(const QStringList& complementos) {
    return {
        {"qtde", QStringLiteral("Qtde"), busca::Formato::Valor3d},
        {"ref", QStringLiteral("Referência")},
        {"descricao", QStringLiteral("Descrição da aplicação do produto")},
        {"venda", QStringLiteral("Preço R$"), busca::Formato::Valor2d},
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

QList<busca::Coluna> colunasSimilaresProduto() {
    return {
        {"qtde", QStringLiteral("Qtde"), busca::Formato::Valor3d},
        {"codigo", QStringLiteral("Código"), busca::Formato::Inteiro},
        {"ref", QStringLiteral("Referência")},
        {"venda", QStringLiteral("Preço R$"), busca::Formato::Valor2d},
        {"marca", QStringLiteral("Fábrica/Marca")},
        {"descricao", QStringLiteral("Descrição do Produto")},
        {"linha", QStringLiteral("Linha / Grupo")},
        {"barra", QStringLiteral("Cod.Barras")},
        {"prateleira", QStringLiteral("Prateleira")},
        {"box", QStringLiteral("Box")},
        {"similar", QStringLiteral("Cd.Similar")},
        {"data_ultima_compra", QStringLiteral("Ult.Compra"), busca::Formato::Data},
    };
}

QList<busca::Coluna> colunasEstoques() {
    return {
        {"codigo_filial", QStringLiteral("Filial"), busca::Formato::Inteiro},
        {"nome_filial", QStringLiteral("Nome da filial")},
        {"qtde", QStringLiteral("Estoque"), busca::Formato::Valor3d},
    };
}

}  // namespace

Tfrmbuscaprod::Tfrmbuscaprod(data::Database& banco, data::OperatorPrompt& prompt,
                             ConfiguracaoPesquisa configuracao, QWidget* parent)
    : TelaLista(&prompt, parent),
      banco_(banco),
      prompt_(prompt),
      cfg_(std::move(configuracao)),
      logica_(banco, colunasProdutos(titulosComplementos(banco))) {
    // The notes box beside the grid; the current product's pages under it.
    memoobs_ = new QPlainTextEdit(this);
    memoobs_->setObjectName("memoobs");
    memoobs_->setReadOnly(true);
    memoobs_->setFocusPolicy(Qt::NoFocus);
    memoobs_->setVisible(cfg_.infosprod);
    similares_ = new busca::TabelaLinhas(colunasSimilaresProduto(), this);
    estoques_ = new busca::TabelaLinhas(colunasEstoques(), this);
    pgpaginas_ = new QTabWidget(this);
    pgpaginas_->setObjectName("pgpaginas");
    pgpaginas_->setFocusPolicy(Qt::NoFocus);
    gridsimilares_ = ui::criaGrade(similares_, "gridsimilares", true, pgpaginas_);
    QTableView* gridestoques = ui::criaGrade(estoques_, "gridestoques", false, pgpaginas_);
    pgpaginas_->addTab(gridsimilares_, QStringLiteral("Produtos similares"));
    pgpaginas_->addTab(gridestoques, QStringLiteral("Estoques"));
    pgpaginas_->setMaximumHeight(200);
    connect(gridsimilares_, &QTableView::doubleClicked, this, [this] { similar(); });

    ui::DeclaracaoLista d;
    d.nome = "frmbuscaprod";
    d.titulo = QStringLiteral("Pesquisa de produtos");
    d.tamanho = {980, 620};
    d.grade = "gridprodutos";
    d.cores = true;
    d.pesquisa = &logica_;
    d.legendaBusca = QStringLiteral("Procurar por ( F12 - Limpar )");
    d.ordenacoes = {{QStringLiteral("F8 - Descrição"), "rbdescricao", Qt::Key_F8},  // Ordem
                    {QStringLiteral("F7 - Referência"), "rbreferencia", Qt::Key_F7},
                    {QStringLiteral("F9 - Marca"), "rbmarca", Qt::Key_F9},
                    {QStringLiteral("F6 - Similar"), "rbsimilar", Qt::Key_F6}};
    d.layout = QDir(cfg_.pastatrabalho).filePath(QStringLiteral("gridbuscaprodwq.cnf"));
    d.outrasGrades = {{gridsimilares_, QDir(cfg_.pastatrabalho).filePath(QStringLiteral("gridbuscaprodsimilarwq.cnf"))},
                      {gridestoques, QString()}};
    d.falha = QStringLiteral("Não foi possível ler os produtos !");
    d.semLinha = QStringLiteral("Não foi selecionado propduto !");
    d.teclas
        .liga(Qt::Key_F5,
              [this](QObject*) {
                  pgpaginas_->setCurrentWidget(gridsimilares_);
                  gridsimilares_->setFocus();
                  if (!gridsimilares_->currentIndex().isValid() && similares_->rowCount() > 0)
                      gridsimilares_->setCurrentIndex(similares_->index(0, 0));
              })
        .liga(Qt::Key_E, Qt::ControlModifier, [this](QObject*) { historico(); })
        .liga(Qt::Key_J, Qt::ControlModifier, [this](QObject*) { historico(); })
        .liga(Qt::Key_Home, Qt::ControlModifier, [this](QObject*) { primeiro(); })
        .liga(Qt::Key_End, Qt::ControlModifier, [this](QObject*) { ultimo(); })
        .liga(Qt::Key_Return, [this](QObject* origem) { origem == gridsimilares_ ? similar() : escolhe(); });
    d.comandos = {
        {QStringLiteral("F2 - Editar observaçoes"), "btobs", Qt::Key_F2, {}, [this] { observacoes(); }},
        {QStringLiteral("F3 - Etiquetas"), "btetiquetas", Qt::Key_F3, {}, [this] { etiquetas(); }},
        {QStringLiteral("CTRL+I - Histórico"), "bthistorico", Qt::Key_I, Qt::ControlModifier, [this] { historico(); }},
        {QStringLiteral("Imagem do Produto"), "btimagem", 0, {}, [this] { imagem(); }},
    };
    d.aoMover = [this] { mostraAtual(); };
    d.lado = {memoobs_};
    d.abaixo = {pgpaginas_};
    declara(std::move(d));
    grade()->setMinimumHeight(cfg_.infosprod ? 240 : 298);
}

void Tfrmbuscaprod::abre(const FiltroProdutos& filtro, Ordem ordem, int atual) {
    logica_.abre(filtro, ordem, atual);
    posiciona();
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

void Tfrmbuscaprod::similar() {
    const QModelIndex i = gridsimilares_->currentIndex();
    escolheCodigo(i.isValid() ? similares_->codigo(i.row()) : 0);
}

void Tfrmbuscaprod::etiquetas() {
    const int codigo = atual();
    if (codigo <= 0) {
        prompt_.alerta(QStringLiteral("Produto não selecionado para impressão da etiqueta !"),
                       data::Mensagem, QStringLiteral("* * *"));
        return;
    }
    if (cfg_.ganchos.etiquetas)
        cfg_.ganchos.etiquetas(codigo, qtdeEtiqueta(linhaAtual()->value(QStringLiteral("qtde")).toDouble()),
                               logica_.grade().filtro(), logica_.grade().colunaOrdem());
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

}  // namespace balcora::sale
