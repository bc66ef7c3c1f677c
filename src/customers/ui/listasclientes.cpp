/*
 * Three modal list screens. Each one fills a ui::DeclaracaoLista and hands it to declara, and each
 * has a static escolhe that runs exec() and reads the choice afterwards. The CEP screen asks an
 * injected ConsultaCep callback and keeps the returned addresses beside the grid rows. The city
 * screen lists the cidades table through SQL, and the sales history screen refills its grid from
 * vendasProdutoCliente on demand. EnterNoCampo lets a field above a grid run its own action on
 * Enter, instead of the list's choice.
 */
#include "customers/ui/listasclientes.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

#include "data/textos.h"
#include "ui/botao.h"

namespace balcora::customers {

namespace {

const QString kSemLinha = QStringLiteral("* * *");

// A single column list shared by every address row; its order must match the QVariantList built in
// consulta.
std::shared_ptr<const QStringList> nomesEndereco() {
    static const auto nomes = std::make_shared<const QStringList>(
        QStringList{"codigo", "cep", "logradouro", "numero", "complemento", "bairro", "cidade", "uf"});
    return nomes;
}

// Enter in a field of the list's heading runs `acao` instead of choosing.
class EnterNoCampo : public QObject {
  public:
    // Parented to the field it filters, so it is destroyed together with that field.
    EnterNoCampo(QObject* pai, std::function<void()> acao) : QObject(pai), acao_(std::move(acao)) {}
    bool eventFilter(QObject* obj, QEvent* e) override {
        if (e->type() == QEvent::KeyPress) {
            const int k = static_cast<QKeyEvent*>(e)->key();
            if (k == Qt::Key_Return || k == Qt::Key_Enter) {
                acao_();
                // Returning true swallows the key, so the screen's own Enter handling never sees
                // it.
                return true;
            }
        }
        return QObject::eventFilter(obj, e);
    }

  private:
    std::function<void()> acao_;
};

}  // namespace

// ----- Tfrmbuscacep -----

Tfrmbuscacep::Tfrmbuscacep(data::OperatorPrompt& prompt, ConsultaCep pergunta, const QString& cep, const QString& uf,
                           QWidget* parent)
    : TelaLista(&prompt, parent), consulta_(std::move(pergunta)), uf_(uf) {
    auto* topo = new QWidget(this);
    auto* lt = new QHBoxLayout(topo);
    lt->addWidget(new QLabel(QStringLiteral("CEP"), topo));
    edtcep_ = new QLineEdit(cep.trimmed(), topo);
    edtcep_->setObjectName("edtcep");
    edtcep_->setMaxLength(9);
    // Enter in the CEP field repeats the lookup with the text as it is now.
    edtcep_->installEventFilter(new EnterNoCampo(edtcep_, [this] { consulta(); }));
    lt->addWidget(edtcep_);
    lt->addStretch();

    ui::DeclaracaoLista d;
    d.nome = "frmbuscacep";
    d.titulo = QStringLiteral("Pesquisa em endereço");
    d.tamanho = {760, 360};
    d.grade = "gridenderecos";
    d.colunas = {{"cep", QStringLiteral("CEP")},           {"logradouro", QStringLiteral("Endereço")},
                 {"numero", QStringLiteral("Número")},     {"complemento", QStringLiteral("Complemento")},
                 {"bairro", QStringLiteral("Bairro")},     {"cidade", QStringLiteral("Cidade")},
                 {"uf", QStringLiteral("UF")}};
    d.linhas = {};
    d.acima = {topo};
    declara(std::move(d));
    // A CEP passed in is looked up at once. Focus stays on the field only when that found nothing,
    // since consulta otherwise moves it to the grid.
    if (!edtcep_->text().isEmpty()) consulta();
    if (enderecos_.empty()) edtcep_->setFocus();
}

void Tfrmbuscacep::consulta() {
    // Earlier results are dropped first, so a failed lookup leaves the grid empty.
    enderecos_.clear();
    data::Rows linhas;
    const QString cep = data::somentenumeros(edtcep_->text());
    // Without exactly 8 digits, or without a callback, the grid is emptied and nothing is asked.
    if (cep.size() == 8 && consulta_) {
        protege([&] {
            const link::TEndereco e = consulta_(cep, uf_);
            if (!e.definido) return;
            enderecos_.push_back(e);
            // Codigo 1 ties this single row to enderecos_[0], the entry endereco() reaches through
            // escolhido() − 1.
            linhas.emplace_back(nomesEndereco(), QVariantList{1, e.cep, e.logradouro, e.numero, e.complemento,
                                                              e.bairro, e.cidade, e.uf});
        });
    }
    modelo()->setRows(linhas);
    if (!linhas.empty()) {
        grade()->setCurrentIndex(modelo()->index(0, 0));
        grade()->setFocus();
    }
}

std::optional<link::TEndereco> Tfrmbuscacep::endereco() const {
    const int i = escolhido() - 1;
    // Nothing chosen (escolhido() of 0 or less), or an index outside enderecos_, gives nullopt.
    if (i < 0 || i >= int(enderecos_.size())) return std::nullopt;
    return enderecos_[size_t(i)];
}

std::optional<link::TEndereco> Tfrmbuscacep::escolhe(data::OperatorPrompt& prompt, ConsultaCep consulta,
                                                     const QString& cep, const QString& uf, QWidget* parent) {
    // The screen lives on the stack, so its choice is read after exec() returns and before it is
    // destroyed.
    Tfrmbuscacep tela(prompt, std::move(consulta), cep, uf, parent);
    tela.exec();
    return tela.endereco();
}

// ----- Tfrmbuscacidades -----

Tfrmbuscacidades::Tfrmbuscacidades(data::Database& banco, data::OperatorPrompt& prompt, const QString& cidade,
                                   QWidget* parent)
    : TelaLista(&prompt, parent) {
    auto* procura = new QLabel(this);
    procura->setObjectName("edtprocura");
    procura->setFrameShape(QFrame::StyledPanel);
    ui::DeclaracaoLista d;
    d.nome = "frmbuscacidades";
    d.titulo = QStringLiteral("Pesquisa na tabela de cidades");
    d.tamanho = {520, 480};
    d.grade = "gridcidades";
    d.colunas = {{"cidade", QStringLiteral("Cidade")}, {"uf", QStringLiteral("UF")}, {"id", QStringLiteral("Código")}};
    d.banco = &banco;
    // The list's rows are numbered in the list's order: `cidades` has no key.
    const QString ordem = banco.ordemTexto("cidade") + ", uf";
    QString sql = "SELECT row_number() OVER (ORDER BY " + ordem + ") AS codigo, cidade, uf, id FROM cidades";
    QVariantList params;
    if (!cidade.trimmed().isEmpty()) {
        // An exact, case-insensitive match on the whole name, which returns that name in every
        // state where it is registered.
        sql += " WHERE upper(cidade) = ?";
        params << cidade.trimmed().toUpper();
    }
    d.consulta = {sql + " ORDER BY " + ordem, params};
    d.procura = QStringLiteral("cidade");
    // The label above the grid shows the text typed for the incremental search.
    d.mostraProcura = [procura](const QString& texto) { procura->setText(texto); };
    d.falha = QStringLiteral("Não foi possível ler as cidades !");
    d.acima = {new QLabel(QStringLiteral("Procurar por"), this), procura};
    declara(std::move(d));
}

std::optional<std::pair<QString, QString>> Tfrmbuscacidades::escolhe(data::Database& banco,
                                                                     data::OperatorPrompt& prompt,
                                                                     const QString& cidade, QWidget* parent) {
    Tfrmbuscacidades tela(banco, prompt, cidade, parent);
    tela.exec();
    const auto& r = tela.escolhida();
    // Esc, or no current row, gives nullopt; the chosen city and UF are trimmed.
    if (tela.escolhido() <= 0 || !r) return std::nullopt;
    return std::pair{r->value("cidade").toString().trimmed(), r->value("uf").toString().trimmed()};
}

// ----- Tfrmhistprodcli -----

Tfrmhistprodcli::Tfrmhistprodcli(data::Database& banco, data::OperatorPrompt& prompt, int produto, int cliente,
                                 const QDate& hoje, std::function<int()> pesquisaCliente, QWidget* parent)
    : TelaLista(&prompt, parent),
      banco_(banco),
      prompt_(prompt),
      produto_(produto),
      pesquisaCliente_(std::move(pesquisaCliente)) {
    auto* titulo = new QLabel(QStringLiteral("HISTÓRICO DE VENDA"), this);
    titulo->setObjectName("lbtitulo");
    auto* topo = new QWidget(this);
    auto* lt = new QHBoxLayout(topo);
    // A missing product leaves the heading with empty fields and only the separators.
    const auto p = banco.selectOne("SELECT codigo, ref, descricao, un, marca FROM produtos WHERE codigo = ?", {produto});
    const auto t = [&](const char* c) { return p ? p->value(c).toString().trimmed() : QString(); };
    auto* lbproduto = new QLabel(t("codigo") + QStringLiteral("  ") + t("ref") + QStringLiteral("  ") + t("descricao") +
                                     QStringLiteral("  ") + t("un") + QStringLiteral("  ") + t("marca"),
                                 topo);
    lbproduto->setObjectName("lbproduto");
    auto* datas = new QWidget(this);
    auto* ld = new QHBoxLayout(datas);
    edtcliente_ = new QLineEdit(cliente > 0 ? QString::number(cliente) : QString(), datas);
    edtcliente_->setObjectName("edtcliente");
    edtnomecliente_ = new QLineEdit(datas);
    edtnomecliente_->setObjectName("edtnomecliente");
    edtnomecliente_->setReadOnly(true);
    edtnomecliente_->setFocusPolicy(Qt::NoFocus);
    auto* btcliente = ui::botao(QStringLiteral("..."), "btbuscacli", datas);
    // The default window runs from 90 days before today to today, in the dd/MM/yyyy form executa
    // parses.
    edtinicio_ = new QLineEdit(hoje.addDays(-90).toString(QStringLiteral("dd/MM/yyyy")), datas);
    edtinicio_->setObjectName("edtinicio");
    edtinicio_->setInputMask(QStringLiteral("99/99/9999;_"));
    edtfim_ = new QLineEdit(hoje.toString(QStringLiteral("dd/MM/yyyy")), datas);
    edtfim_->setObjectName("edtfim");
    edtfim_->setInputMask(QStringLiteral("99/99/9999;_"));
    auto* btexecutar = ui::botao(QStringLiteral("Executar"), "btexecutar", datas);
    ld->addWidget(new QLabel(QStringLiteral("Cliente"), datas));
    ld->addWidget(edtcliente_);
    ld->addWidget(btcliente);
    ld->addWidget(edtnomecliente_, 1);
    ld->addWidget(new QLabel(QStringLiteral("Data início"), datas));
    ld->addWidget(edtinicio_);
    ld->addWidget(new QLabel(QStringLiteral("Data Fim"), datas));
    ld->addWidget(edtfim_);
    ld->addWidget(btexecutar);
    lt->addWidget(lbproduto);
    for (QLineEdit* e : {edtcliente_, edtinicio_, edtfim_})
        e->installEventFilter(new EnterNoCampo(e, [this] { executa(); }));
    connect(btexecutar, &QPushButton::clicked, this, [this] { protege([this] { executa(); }); });
    connect(btcliente, &QPushButton::clicked, this, [this] {
        // A missing search callback, or a search that returns 0 or less, leaves the field
        // unchanged and runs nothing.
        const int c = pesquisaCliente_ ? pesquisaCliente_() : 0;
        if (c <= 0) return;
        edtcliente_->setText(QString::number(c));
        protege([this] { executa(); });
    });

    ui::DeclaracaoLista d;
    d.nome = "frmhistprodcli";
    d.titulo = QStringLiteral("Histórico de venda de produto");
    d.tamanho = {900, 480};
    d.grade = "gridhistprodcli";
    d.colunas = {{"data", QStringLiteral("Data"), busca::Formato::Data},
                 {"produto", QStringLiteral("Código"), busca::Formato::Inteiro},
                 {"ref", QStringLiteral("Referência")},
                 {"descricao", QStringLiteral("Descrição")},
                 {"un", QStringLiteral("UN")},
                 {"barra", QStringLiteral("Código de barras")},
                 {"qtde", QStringLiteral("Qtde"), busca::Formato::Valor3d},
                 {"venda", QStringLiteral("Valor R$"), busca::Formato::Valor2d}};
    d.linhas = {};
    // Returning no code means Enter never closes the screen with a choice.
    d.aoEscolher = [](const data::Row&) { return std::optional<int>(); };  // a list to read, not to choose from
    d.botoes = ui::Botoes::Nenhum;
    d.acima = {titulo, topo, datas};
    declara(std::move(d));
    if (cliente > 0) protege([this] { executa(); });
}

void Tfrmhistprodcli::executa() {
    // Non-numeric text gives 0, which counts as not found without querying.
    const int cliente = edtcliente_->text().trimmed().toInt();
    const QVariant nome = cliente > 0 ? banco_.scalar("SELECT nome FROM cliente WHERE codigo = ?", {cliente}) : QVariant();
    // An unknown customer or a null name clears both the name and the grid, so earlier sales never
    // stay under another customer's code.
    if (!nome.isValid() || nome.isNull()) {
        prompt_.beep();
        prompt_.alerta(QStringLiteral("Cliente não encontrado !!"), data::Mensagem, kSemLinha);
        edtnomecliente_->clear();
        modelo()->setRows({});
        return;
    }
    edtnomecliente_->setText(nome.toString().trimmed());
    // A date left incomplete in its mask gives an invalid QDate, which is passed on as it is.
    const QDate inicio = QDate::fromString(edtinicio_->text(), QStringLiteral("dd/MM/yyyy"));
    const QDate fim = QDate::fromString(edtfim_->text(), QStringLiteral("dd/MM/yyyy"));
    modelo()->setRows(vendasProdutoCliente(banco_, cliente, produto_, inicio, fim));
}

}  // namespace balcora::customers
