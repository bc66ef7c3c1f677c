#include "closing/ui/tfrmdadosvenda.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "ui/protege.h"
#include "closing/ui/tfrmlistacadastro.h"
#include "sale/vendaatual.h"
#include "ui/botao.h"

namespace balcora::closing {

namespace {

// Texts are typed in upper case, the e-mail in lower case.
void caixa(QLineEdit* e, bool alta) {
    QObject::connect(e, &QLineEdit::textEdited, e, [e, alta](const QString& t) {
        const QString c = alta ? t.toUpper() : t.toLower();
        if (c == t) return;
        const int pos = e->cursorPosition();
        e->setText(c);
        e->setCursorPosition(pos);
    });
}

}  // namespace

QLineEdit* Tfrmdadosvenda::campo(const char* nome, QString* texto) {
    auto* e = new QLineEdit(this);
    e->setObjectName(nome);
    e->installEventFilter(this);
    if (texto) {
        campos_.emplace_back(e, texto);
        caixa(e, texto != &logica_.campos().email);
    } else {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
    }
    return e;
}

Tfrmdadosvenda::Tfrmdadosvenda(DadosVenda& logica, QWidget* parent)
    : QDialog(parent), logica_(logica) {
    setObjectName("frmdadosvenda");
    setWindowTitle(QStringLiteral("Dados adicionais para finalização da venda"));
    CamposDadosVenda& c = logica_.campos();

    auto* titulo = new QLabel(QStringLiteral("Dados para encerramento de venda"), this);
    titulo->setObjectName("titulo");
    QFont f = titulo->font();
    f.setPointSize(f.pointSize() + 4);
    f.setBold(true);
    titulo->setFont(f);

    auto grupo = [this](const QString& nome) {
        auto* g = new QGroupBox(nome, this);
        return std::pair{g, new QGridLayout(g)};
    };
    auto poe = [](QGridLayout* l, int linha, int col, const QString& legenda, QWidget* w,
                  int largura = 1) {
        l->addWidget(new QLabel(legenda), linha, col);
        l->addWidget(w, linha + 1, col, 1, largura);
    };

    auto [gcli, lcli] = grupo(QStringLiteral("Cliente"));
    auto* edtcodigo = campo("edtcodigo", &c.codigo);
    edtcodigo->setMaxLength(20);
    edtcodigo->setValidator(new QRegularExpressionValidator(QRegularExpression("\\d*"), edtcodigo));
    poe(lcli, 0, 0, QStringLiteral("F2 - Código"), edtcodigo);
    poe(lcli, 0, 1, QStringLiteral("F8 - Nome do Cliente"), campo("edtnome", &c.nome), 3);
    poe(lcli, 2, 0, QStringLiteral("CPF / CNPJ"), campo("edtcnpj", &c.cnpj));
    poe(lcli, 2, 1, QStringLiteral("RG / Insc. Estadual"), campo("edtie", &c.ie));
    poe(lcli, 4, 0, QStringLiteral("Endereço"), campo("edtendereco", &c.endereco), 2);
    poe(lcli, 4, 2, QStringLiteral("Número"), campo("edtnumero", &c.numero));
    poe(lcli, 4, 3, QStringLiteral("Complemento"), campo("edtcomplemento", &c.complemento));
    poe(lcli, 6, 0, QStringLiteral("Bairro"), campo("edtbairro", &c.bairro));
    poe(lcli, 6, 1, QStringLiteral("CEP"), campo("edtcep", &c.cep));
    poe(lcli, 6, 2, QStringLiteral("Cidade"), campo("edtcidade", &c.cidade));
    poe(lcli, 6, 3, QStringLiteral("UF"), campo("edtuf", &c.uf));
    poe(lcli, 8, 0, QStringLiteral("Telefone( s )"), campo("edtfone", &c.fone), 2);
    poe(lcli, 8, 2, QStringLiteral("E-mail para emissão de NFe"), campo("edtemail", &c.email), 2);

    auto [gfunc, lfunc] = grupo(QStringLiteral("Vendedor"));
    poe(lfunc, 0, 0, QStringLiteral("F6 - Código"), campo("edtfunc", &c.func));
    poe(lfunc, 0, 1, QStringLiteral("Nome"), campo("edtnomefunc", nullptr), 3);

    auto [gent, lent] = grupo(QStringLiteral("F3 - Endereço de entrega"));
    poe(lent, 0, 0, QStringLiteral("Endereço"), campo("edtenderecoentrega", &c.enderecoentrega), 2);
    poe(lent, 0, 2, QStringLiteral("Bairro"), campo("edtbairroentrega", &c.bairroentrega));
    poe(lent, 0, 3, QStringLiteral("Cidade"), campo("edtcidadeentrega", &c.cidadeentrega));
    poe(lent, 2, 0, QStringLiteral("Observação"), campo("edtobsentrega", &c.obsentrega), 4);

    auto [gid, lid] = grupo(QStringLiteral("F5 - Identificação"));
    for (int k = 0; k < 4; ++k) {
        const QByteArray nome = "edtid" + QByteArray::number(k + 1);
        auto* e = campo(nome.constData(), &c.id[k]);
        legendasId_[k] = new QLabel(gid);
        lid->addWidget(legendasId_[k], 0, k);
        lid->addWidget(e, 1, k);
    }

    auto [gserv, lserv] = grupo(QStringLiteral("Serviço"));
    auto* edtserv = campo("edtserv", &c.serv);
    edtserv->setValidator(new QRegularExpressionValidator(QRegularExpression("\\d*"), edtserv));
    poe(lserv, 0, 0, QStringLiteral("F9 - Serviço"), edtserv);
    poe(lserv, 0, 1, QStringLiteral("Descrição"), campo("edtdescricaoserv", nullptr), 2);
    auto* edtvalorserv = campo("edtvalorserv", &c.valorserv);
    edtvalorserv->setValidator(
        new QRegularExpressionValidator(QRegularExpression("[0-9.,]*"), edtvalorserv));
    poe(lserv, 0, 3, QStringLiteral("Valor R$"), edtvalorserv);

    btok_ = ui::botao(QStringLiteral("ENTER - OK"), "btok", this);
    btok_->setFocusPolicy(Qt::StrongFocus);  // "focus OK": Enter there writes
    btok_->installEventFilter(this);
    auto* btvoltar = ui::botao(QStringLiteral("ESC - Voltar"), "btvoltar", this);
    auto* btlimpar = ui::botao(QStringLiteral("&Limpar dados do cliente"), "btlimpar", this);
    auto* btsalvar = ui::botao(QStringLiteral("&Salvar cadastro do cliente"), "btsalvar", this);
    btsalvar->hide();
    auto* btcarregar = ui::botao(QStringLiteral("F7 - Carregar do cadastro "), "btcarregar", this);
    auto* btcep = ui::botao(QStringLiteral("F10 - Consultar endereço"), "btcep", this);
    lent->addWidget(btcarregar, 4, 0, 1, 2);
    lcli->addWidget(btcep, 10, 0, 1, 2);
    lcli->addWidget(btlimpar, 10, 2, 1, 2);

    // Two columns, so that the dialog fits the smallest screen: the
    // customer and the seller; the delivery, identification and service.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(titulo);
    auto* colunas = new QHBoxLayout;
    auto* esquerda = new QVBoxLayout;
    auto* direita = new QVBoxLayout;
    for (QWidget* g : {gcli, gfunc}) esquerda->addWidget(g);
    for (QWidget* g : {gent, gid, gserv}) direita->addWidget(g);
    esquerda->addStretch();
    direita->addStretch();
    colunas->addLayout(esquerda, 3);
    colunas->addLayout(direita, 2);
    layout->addLayout(colunas);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(btsalvar);
    botoes->addStretch();
    botoes->addWidget(btok_);
    botoes->addWidget(btvoltar);
    layout->addLayout(botoes);

    auto acao = [this](FocoDados (DadosVenda::*f)()) {
        return [this, f](QObject*) {
            balcora::ui::protege(logica_.prompt(), [this, f] {
                le();
                const FocoDados foco = (logica_.*f)();
                mostra();
                foca(foco, nullptr);
            });
        };
    };
    auto vai = [this](const char* nome) {
        return [this, nome](QObject*) { findChild<QLineEdit*>(nome)->setFocus(); };
    };
    teclas_.liga(Qt::Key_F2, vai("edtcodigo"))
        .liga(Qt::Key_F3, vai("edtenderecoentrega"))
        .liga(Qt::Key_F5, vai("edtid1"))
        .liga(Qt::Key_F6, vai("edtfunc"))
        .liga(Qt::Key_F7, acao(&DadosVenda::carregaEndereco))
        .liga(Qt::Key_F8, vai("edtnome"))
        .liga(Qt::Key_F9, vai("edtserv"))
        .liga(Qt::Key_F10, acao(&DadosVenda::consultaEndereco))
        .liga(Qt::Key_Return, [this](QObject* o) { enter(o); })
        .liga(Qt::Key_Down, [this](QObject* o) { anda(o, 1); })
        .liga(Qt::Key_Up, [this](QObject* o) { anda(o, -1); })
        .liga(Qt::Key_Escape, [this](QObject*) { reject(); });
    connect(btok_, &QPushButton::clicked, this, [this] { balcora::ui::protege(logica_.prompt(), [this] { ok(); }); });
    connect(btvoltar, &QPushButton::clicked, this, &QDialog::reject);
    connect(btlimpar, &QPushButton::clicked, this, [this] {
        le();
        logica_.limpaCliente();
        mostra();
    });
    connect(btcarregar, &QPushButton::clicked, this, [f = acao(&DadosVenda::carregaEndereco)] { f(nullptr); });
    connect(btcep, &QPushButton::clicked, this, [f = acao(&DadosVenda::consultaEndereco)] { f(nullptr); });

    destinos_ = {{FocoDados::Codigo, edtcodigo},
                 {FocoDados::Nome, findChild<QLineEdit*>("edtnome")},
                 {FocoDados::Cnpj, findChild<QLineEdit*>("edtcnpj")},
                 {FocoDados::Numero, findChild<QLineEdit*>("edtnumero")},
                 {FocoDados::Funcionario, findChild<QLineEdit*>("edtfunc")},
                 {FocoDados::Servico, edtserv},
                 {FocoDados::ValorServico, edtvalorserv},
                 {FocoDados::Ok, btok_}};
}

bool Tfrmdadosvenda::abre(sale::VendaAtual& venda, Consumidor consumidor,
                          PesquisasDadosVenda pesquisas, QWidget* parent) {
    data::Database& banco = venda.banco();
    if (!pesquisas.funcionarios)
        pesquisas.funcionarios = [&banco, parent] { return Tfrmlistacadastro::funcionario(banco, parent); };
    if (!pesquisas.servicos)
        pesquisas.servicos = [&banco, parent] { return Tfrmlistacadastro::servico(banco, parent); };
    DadosVenda logica(venda, std::move(consumidor), std::move(pesquisas));
    Tfrmdadosvenda tela(logica, parent);
    return tela.exec() == QDialog::Accepted;
}

void Tfrmdadosvenda::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (ativou_) return;
    ativou_ = true;
    balcora::ui::protege(logica_.prompt(), [this] {
        const FocoDados foco = logica_.ativa();
        for (int k = 0; k < 4; ++k) legendasId_[k]->setText(logica_.legendaId(k));
        mostra();
        foca(foco, nullptr);
    });
}

void Tfrmdadosvenda::le() {
    for (auto& [e, t] : campos_) *t = e->text();
}

void Tfrmdadosvenda::mostra() {
    for (auto& [e, t] : campos_) e->setText(*t);
    findChild<QLineEdit*>("edtnomefunc")->setText(logica_.campos().nomefunc);
    findChild<QLineEdit*>("edtdescricaoserv")->setText(logica_.campos().descricaoserv);
}

void Tfrmdadosvenda::foca(FocoDados foco, QObject* origem) {
    if (foco == FocoDados::Proximo) return anda(origem, 1);
    const auto d = destinos_.find(foco);
    if (d == destinos_.end()) return;
    d->second->setFocus();
    if (auto* e = qobject_cast<QLineEdit*>(d->second)) e->selectAll();
}

// The next (or previous) field in the walking order; after the last one
// comes "ENTER - OK".
void Tfrmdadosvenda::anda(QObject* origem, int passo) {
    const int n = int(campos_.size());
    int i = n;
    for (int k = 0; k < n; ++k)
        if (campos_[k].first == origem) i = k;
    i += passo;
    if (i >= n) return btok_->setFocus();
    campos_[std::max(i, 0)].first->setFocus();
}

void Tfrmdadosvenda::enter(QObject* origem) {
    using F = FocoDados (DadosVenda::*)();
    static const std::map<QString, F> lookups = {{"edtcodigo", &DadosVenda::enterCodigo},
                                                 {"edtfunc", &DadosVenda::enterFuncionario},
                                                 {"edtserv", &DadosVenda::enterServico}};
    if (origem == btok_) return ok();
    const auto l = origem ? lookups.find(origem->objectName()) : lookups.end();
    if (l == lookups.end()) return anda(origem, 1);
    le();
    const FocoDados foco = (logica_.*(l->second))();
    mostra();
    foca(foco, origem);
}

void Tfrmdadosvenda::ok() {
    le();
    FocoDados foco = FocoDados::Fica;
    const bool fecha = logica_.ok(foco);
    mostra();
    if (fecha) return accept();
    foca(foco, nullptr);
}

bool Tfrmdadosvenda::eventFilter(QObject* obj, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        bool tratada = true;  // a failed action swallows its key
        balcora::ui::protege(logica_.prompt(), [&] { tratada = teclas_.trata(obj, *static_cast<QKeyEvent*>(e)); });
        if (tratada) return true;
    }
    return QDialog::eventFilter(obj, e);
}

}  // namespace balcora::closing
