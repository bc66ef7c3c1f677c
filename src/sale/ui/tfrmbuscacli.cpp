#include "sale/ui/tfrmbuscacli.h"

#include <QDesktopServices>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QUrl>
#include <QVBoxLayout>

#include "sale/ui/tabelalinhas.h"
#include "sale/ui/tfrmfiltro.h"
#include "ui/botao.h"
#include "ui/protege.h"

namespace balcora::sale {

namespace {

using ui::botao;

// The current customer's fields under the grid: caption and field.
const std::pair<const char*, const char*> kDetalhes[] = {
    {"Código", "codigo"},         {"Nome", "nome"},           {"Endereço", "endereco"},
    {"Número", "numero"},         {"Complemento", "complemento"}, {"Bairro", "bairro"},
    {"CEP", "cep"},               {"Cidade", "cidade"},       {"UF", "uf"},
    {"Telefone(s)", "fone"},      {"E-mail", "email"},        {"CPF / CNPJ", "cnpj"},
    {"RG/Insc.Estadual", "ie"},   {"Nome Fantasia", "fantasia"}, {"Página", "pagina"},
    {"Observações", "obs"},
};

const QString kLayout = QStringLiteral("gridbuscacliwq.cnf");
const QString kSemLinha = QStringLiteral("* * *");

}  // namespace

Tfrmbuscacli::Tfrmbuscacli(data::Database& banco, data::OperatorPrompt& prompt, data::Operador& operador,
                           ConfiguracaoBuscaCli configuracao, QWidget* parent)
    : QDialog(parent),
      banco_(banco),
      prompt_(prompt),
      operador_(operador),
      cfg_(std::move(configuracao)),
      logica_(banco) {
    setObjectName("frmbuscacli");
    setWindowTitle(QStringLiteral("Pesquisa no Cadastro de Clientes"));
    auto* layout = new QVBoxLayout(this);

    const TopoBusca topo = topoBusca(QStringLiteral("Procurar por (F12 - Limpar )"), this);
    edtbusca_ = topo.busca;
    rbcodigo_ = opcao(QStringLiteral("F7 - Código"), "rbcodigo", topo.ordem);
    rbnome_ = opcao(QStringLiteral("F8 - Nome"), "rbnome", topo.ordem);
    rbcnpj_ = opcao(QStringLiteral("F9 - CPF / CNPJ"), "rbcnpj", topo.ordem);
    for (auto [rb, o] : {std::pair{rbcodigo_, OrdemCliente::Codigo}, std::pair{rbnome_, OrdemCliente::Nome},
                         std::pair{rbcnpj_, OrdemCliente::Cnpj}}) {
        topo.ordens->addWidget(rb);
        connect(rb, &QRadioButton::clicked, this, [this, o = o] { protege([&] { ordena(o); }); });
    }
    layout->addLayout(topo.topo);

    gridclientes_ = criaGrade(&logica_.grade(), "gridclientes", false, this);
    layout->addWidget(gridclientes_, 1);

    auto* pndetalhes = new QWidget(this);
    pndetalhes->setObjectName("pndetalhes");
    auto* form = new QGridLayout(pndetalhes);
    int i = 0;
    for (const auto& [legenda, campo] : kDetalhes) {
        auto* e = new QLineEdit(pndetalhes);
        e->setObjectName(QStringLiteral("db") + QString::fromLatin1(campo));
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        form->addWidget(new QLabel(QString::fromUtf8(legenda), pndetalhes), i / 4, (i % 4) * 2);
        form->addWidget(e, i / 4, (i % 4) * 2 + 1);
        detalhes_ << qMakePair(QString::fromLatin1(campo), e);
        ++i;
    }
    layout->addWidget(pndetalhes);

    auto* botoes = new QHBoxLayout;
    const std::pair<const char*, const char*> textos[] = {
        {"ENTER - Ok", "btok"},          {"ESC - Voltar", "btvoltar"},     {"INS - Novo", "btnovo"},
        {"F2 - Alterar", "btalterar"},   {"F3 - Historico", "bthistorico"}, {"F10 - Filtragem", "btfiltro"},
        {"F11 - Desfiltrar", "btdesfiltrar"}, {"Página", "btpagina"},
    };
    QList<QPushButton*> bts;
    for (const auto& [texto, nome] : textos) {
        bts << botao(QString::fromUtf8(texto), QString::fromLatin1(nome), this);
        botoes->addWidget(bts.last());
    }
    botoes->addStretch();
    layout->addLayout(botoes);
    const std::function<void()> acoes[] = {
        [this] { escolhe(); },
        [this] {
            escolhido_ = 0;
            reject();
        },
        [this] { novo(); },
        [this] { altera(); },
        [this] {
            if (atual() > 0 && cfg_.ganchos.historico) cfg_.ganchos.historico(atual());
        },
        [this] { filtragem(); },
        [this] {
            logica_.desfiltra(atual());
            posiciona();
        },
        [this] { pagina(); },
    };
    for (int k = 0; k < bts.size(); ++k)
        connect(bts[k], &QPushButton::clicked, this, [this, a = acoes[k]] { protege(a); });
    montaTeclas();
    const auto tecla = [&](int key, int k) { teclas_.liga(key, [this, a = acoes[k]](QObject*) { a(); }); };
    tecla(Qt::Key_Return, 0);
    tecla(Qt::Key_Escape, 1);
    tecla(Qt::Key_Insert, 2);
    tecla(Qt::Key_F2, 3);
    tecla(Qt::Key_F3, 4);
    tecla(Qt::Key_F10, 5);
    tecla(Qt::Key_F11, 6);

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
    connect(gridclientes_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& i) {
                protege([&] {
                    if (i.isValid() && i.row() < 5) carregaAnteriores(logica_.grade(), gridclientes_);
                    mostraAtual();
                });
            });
    connect(gridclientes_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
        if (v == 0) protege([this] { carregaAnteriores(logica_.grade(), gridclientes_); });
    });
    connect(&logica_.grade(), &GradeProdutos::falha, this,
            [this](const QString& m) {
                prompt_.beep();
                prompt_.alerta(QStringLiteral("Não foi possível ler os clientes !"), data::Mensagem, m);
            },
            Qt::QueuedConnection);
    connect(gridclientes_, &QTableView::doubleClicked, this, [this] { protege([this] { escolhe(); }); });
    edtbusca_->installEventFilter(this);
    gridclientes_->installEventFilter(this);
    resize(980, 640);
}

void Tfrmbuscacli::montaTeclas() {
    teclas_.liga(Qt::Key_F7, [this](QObject*) { ordena(OrdemCliente::Codigo); })
        .liga(Qt::Key_F8, [this](QObject*) { ordena(OrdemCliente::Nome); })
        .liga(Qt::Key_F9, [this](QObject*) { ordena(OrdemCliente::Cnpj); })
        .liga(Qt::Key_F12, [this](QObject*) { edtbusca_->clear(); })
        .liga(Qt::Key_Backspace, [this](QObject*) {
            QString texto = edtbusca_->text();
            texto.chop(1);
            edtbusca_->setText(texto);
        });
}

void Tfrmbuscacli::abre(const FiltroProdutos& filtro, int codigo_cliente_selecionado) {
    aplicaLayout(gridclientes_, QDir(cfg_.pastatrabalho).filePath(kLayout));
    logica_.abre(filtro, codigo_cliente_selecionado);
    posiciona();
}

void Tfrmbuscacli::done(int r) {
    salvaLayout(gridclientes_, QDir(cfg_.pastatrabalho).filePath(kLayout));
    QDialog::done(r);
}

void Tfrmbuscacli::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    gridclientes_->setFocus();
}

void Tfrmbuscacli::ordena(OrdemCliente ordem) {
    logica_.ordena(ordem, atual());
    posiciona();
}

void Tfrmbuscacli::posiciona() {
    mostraLinhaAtual(logica_.grade(), gridclientes_);
    switch (logica_.ordem()) {
        case OrdemCliente::Codigo:
            rbcodigo_->setChecked(true);
            break;
        case OrdemCliente::Nome:
            rbnome_->setChecked(true);
            break;
        case OrdemCliente::Cnpj:
            rbcnpj_->setChecked(true);
            break;
    }
    mostraAtual();
}

void Tfrmbuscacli::mostraAtual() {
    const QModelIndex i = gridclientes_->currentIndex();
    const data::Row* r = i.isValid() ? &logica_.grade().rows().at(i.row()) : nullptr;
    for (const auto& [campo, e] : detalhes_) e->setText(r ? r->value(campo).toString().trimmed() : QString());
}

int Tfrmbuscacli::atual() const {
    const QModelIndex i = gridclientes_->currentIndex();
    return i.isValid() ? logica_.grade().codigo(i.row()) : 0;
}

void Tfrmbuscacli::escolhe() {
    const int codigo = atual();
    if (codigo <= 0) return;
    alertacliente(banco_, prompt_, codigo, cfg_.lenotas);
    escolhido_ = codigo;
    accept();
}

void Tfrmbuscacli::novo() {
    if (!data::Acesso(banco_, prompt_, operador_).temacesso(200)) {
        prompt_.beep();
        prompt_.alerta(QStringLiteral("Usuário não autorizado a realizar a a operação !"), data::Mensagem, kSemLinha);
        return;
    }
    const int codigo = cfg_.ganchos.novo ? cfg_.ganchos.novo() : 0;
    logica_.ordena(logica_.ordem(), codigo > 0 ? codigo : atual());
    posiciona();
}

void Tfrmbuscacli::altera() {
    const int codigo = atual();
    if (codigo <= 0) return;
    if (codigo == 1) {
        prompt_.beep();
        prompt_.alerta(QStringLiteral("O consumifor não pode ser alterado !"), data::Mensagem, kSemLinha);
        return;
    }
    if (!data::Acesso(banco_, prompt_, operador_).temacesso(200)) {
        prompt_.beep();
        prompt_.alerta(QStringLiteral("Usuário não autorizado a realizar a a operação !(200)"), data::Mensagem,
                       kSemLinha);
        return;
    }
    if (cfg_.ganchos.altera) cfg_.ganchos.altera(codigo);
    logica_.ordena(logica_.ordem(), codigo);
    posiciona();
}

void Tfrmbuscacli::filtragem() {
    Tfrmfiltro dlg(this);
    dlg.exec();
    if (dlg.acao() == Tfrmfiltro::Acao::Aplicar)
        logica_.filtra(filtroCadastro(dlg.filtro()), atual());
    else if (dlg.acao() == Tfrmfiltro::Acao::Limpar)
        logica_.desfiltra(atual());
    else
        return;
    posiciona();
}

void Tfrmbuscacli::pagina() {
    const QModelIndex i = gridclientes_->currentIndex();
    const QString endereco =
        i.isValid() ? logica_.grade().rows().at(i.row()).value("pagina").toString().trimmed() : QString();
    if (endereco.isEmpty()) {
        prompt_.beep();
        prompt_.alerta(QStringLiteral("O cliente selecionado não possui página para navegar !"), data::Mensagem,
                       kSemLinha);
        return;
    }
    const QUrl url(endereco.contains(QStringLiteral("://")) ? endereco : QStringLiteral("http://") + endereco);
    // Only a web page: an address typed in the register never opens a local
    // file or hands itself to another program's scheme.
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))) {
        prompt_.beep();
        prompt_.alerta(QStringLiteral("O cliente selecionado não possui página para navegar !"), data::Mensagem,
                       endereco);
        return;
    }
    if (cfg_.ganchos.navega)
        cfg_.ganchos.navega(url.toString());
    else
        QDesktopServices::openUrl(url);
}


bool Tfrmbuscacli::eventFilter(QObject* obj, QEvent* e) {
    if (e->type() != QEvent::KeyPress) return QDialog::eventFilter(obj, e);
    auto* k = static_cast<QKeyEvent*>(e);
    if (obj == edtbusca_ && k->key() == Qt::Key_Backspace && k->modifiers() == Qt::NoModifier) return false;
    bool tratada = false;
    protege([&] { tratada = teclas_.trata(obj, *k) || digitaNaBusca(edtbusca_, gridclientes_, obj, *k); });
    return tratada || QDialog::eventFilter(obj, e);
}

void Tfrmbuscacli::protege(const std::function<void()>& acao) {
    balcora::ui::protege(prompt_, acao, QStringLiteral("Não foi possível ler os clientes !"));
}

int TelasClienteQt::buscacliente(int atual) {
    Tfrmbuscacli tela(banco_, prompt_, operador_, cfg_, parent_);
    tela.abre({}, atual);
    tela.exec();
    return tela.escolhido();
}

}  // namespace balcora::sale
