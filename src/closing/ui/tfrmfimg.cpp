#include "closing/ui/tfrmfimg.h"

#include <QCheckBox>
#include <algorithm>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include "closing/ui/campos.h"
#include "ui/protege.h"
#include "ui/tela.h"
#include "closing/ui/tfrmbuscaforma.h"
#include "ui/botao.h"

namespace balcora::closing::ui {

namespace {

bool soDigitos(const QKeyEvent* e) {
    const QString t = e->text();
    return t.size() == 1 && !t.at(0).isDigit() && e->key() != Qt::Key_Backspace && t.at(0).isPrint();
}

}  // namespace

Tfrmfimg::Tfrmfimg(Fechamento& fechamento, EntradaFechamento entrada, QWidget* parent)
    : QDialog(parent), f_(fechamento), entrada_(std::move(entrada)) {
    setObjectName("frmfimg");
    setWindowTitle("Fechamento de venda");
    auto* g = new QGridLayout(this);
    g->setVerticalSpacing(3);  // with the quick plans it must fit the smallest screen
    titulo_ = new QLabel(this);
    titulo_->setObjectName("titulo");
    titulo_->setStyleSheet("font-size: 22px; font-weight: bold;");
    g->addWidget(titulo_, 0, 0, 1, 4);

    valor("edtvenda", "Vlr bruto R$", 1, 0);
    valor("edtminimo", "Valor mínimoR$", 1, 2);
    valor("edtvldesconto_prod", "Descontos em produtos R$", 2, 0);
    valor("edtvljuros", "Encargos R$", 2, 2);
    valor("edtvldesconto", "Total de descontos R$", 3, 0);
    valor("edtvlserv", "Serviços adicionais R$", 3, 2);
    valor("edtdesconto", "Percentual de desconto %", 4, 0);
    valor("edtvlarredondamento", "Arredondamento R$", 4, 2);
    edtvltotal_ = valor("edtvltotal", "Total a pagar R$", 5, 0);
    edtvltotal_->setStyleSheet("font-size: 18px; font-weight: bold;");
    edtpgto_ = valor("edtpgto", "Valor R$", 5, 2);
    edtpgto_->setEnabled(true);
    edtpgto_->setStyleSheet("font-size: 18px; font-weight: bold;");
    valor("edtpagamento", "Pagamentos R$", 6, 0);
    valor("edttroco", "Troco R$", 6, 2);
    valor("edtliquido", "", 7, 0, false);
    valor("edtsaldo", "", 7, 0, false);
    valor("edtvlvale", "", 7, 0, false);
    edtformapgto_ = valor("edtformapgto", "", 7, 0, false);
    edtformapgto_->setAlignment(Qt::AlignLeft);

    auto texto = [this](const char* nome) {
        auto* e = new QLineEdit(this);
        e->setObjectName(nome);
        e->installEventFilter(this);
        return e;
    };
    edtcodigocliente_ = texto("edtcodigocliente");
    edtnomecliente_ = texto("edtnomecliente");
    edtnomecliente_->setEnabled(false);
    edtvendedor_ = texto("edtvendedor");
    edtnomevendedor_ = texto("edtnomevendedor");
    edtnomevendedor_->setEnabled(false);
    edtid_ = texto("edtid");
    edtid_->setMaxLength(13);
    edtchave_ = texto("edtchave");
    edtchave_->setEnabled(false);
    auto* btbuscacli = balcora::ui::botao("...", "btbuscacli", this);
    auto* btbuscafunc = balcora::ui::botao("...", "btbuscafunc", this);
    connect(btbuscacli, &QPushButton::clicked, this,
            [this] { protege([this] { vai(f_.enterCliente({})); }); });
    connect(btbuscafunc, &QPushButton::clicked, this,
            [this] { protege([this] { vai(f_.enterVendedor({})); }); });
    g->addWidget(new QLabel("Cliente", this), 8, 0);
    g->addWidget(edtcodigocliente_, 8, 1);
    g->addWidget(btbuscacli, 8, 2);
    g->addWidget(edtnomecliente_, 8, 3);
    g->addWidget(new QLabel("Vendedor", this), 9, 0);
    g->addWidget(edtvendedor_, 9, 1);
    g->addWidget(btbuscafunc, 9, 2);
    g->addWidget(edtnomevendedor_, 9, 3);
    g->addWidget(new QLabel("Identificador", this), 10, 0);
    g->addWidget(edtid_, 10, 1);
    auto* lbchave = new QLabel("Chave de Acesso da Compra:", this);
    g->addWidget(lbchave, 10, 2);
    g->addWidget(edtchave_, 10, 3);
    lbchave->setVisible(!entrada_.chave.isEmpty());
    edtchave_->setVisible(!entrada_.chave.isEmpty());

    g->addWidget(new QLabel("Parcelamento", this), 11, 0);
    dbgridpgto_ = gradeLista("dbgridpgto", {"Forma", "Valor", "Vencimento"}, this);
    dbgridpgto_->setFocusPolicy(Qt::NoFocus);
    connect(dbgridpgto_, &QTableWidget::cellDoubleClicked, this, [this](int r, int) {
        protege([this, r] {
            f_.mudaVencimento(dbgridpgto_->item(r, 0)->data(Qt::UserRole).toLongLong());
            mostra();
        });
    });
    g->addWidget(dbgridpgto_, 12, 0, 1, 4);

    // The instalment panel.
    painel_ = new QWidget(this);
    painel_->setObjectName("painel");
    auto* pg = new QGridLayout(painel_);
    pg->setContentsMargins(0, 0, 0, 0);
    edtjuros_ = texto("edtjuros");
    edtparcelamento_ = texto("edtparcelamento");
    edtqtde_ = texto("edtqtde");
    edtinicio_ = texto("edtinicio");
    edtprazo_ = texto("edtprazo");
    auto* btbuscapgto = balcora::ui::botao("...", "btbuscapgto", painel_);
    connect(btbuscapgto, &QPushButton::clicked, this,
            [this] { protege([this] { vai(f_.enterPlano({}, edtpgto_->text())); }); });
    const char* legendas[] = {"Juros %", "Parcelamento", "Qtde", "Início", "Prazo"};
    QLineEdit* campos[] = {edtjuros_, edtparcelamento_, edtqtde_, edtinicio_, edtprazo_};
    for (int i = 0; i < 5; ++i) {
        pg->addWidget(new QLabel(legendas[i], painel_), 0, i + (i > 1 ? 1 : 0));
        pg->addWidget(campos[i], 1, i + (i > 1 ? 1 : 0));
        campos[i]->setParent(painel_);
    }
    pg->addWidget(btbuscapgto, 1, 2);
    painel_->hide();
    g->addWidget(painel_, 13, 0, 1, 4);

    pnparcelamento_ = new QWidget(this);
    pnparcelamento_->setObjectName("pnparcelamento");
    auto* pb = new QGridLayout(pnparcelamento_);
    pb->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < 15; ++i) {
        auto* b = balcora::ui::botao({}, QStringLiteral("btforma_%1").arg(i + 1), pnparcelamento_);
        b->hide();
        pb->addWidget(b, i / 5, i % 5);
        btformas_.push_back(b);
        connect(b, &QPushButton::clicked, this, [this, b] {
            protege([this, b] { vai(f_.planoRapido(b->property("codigo").toInt(), edtpgto_->text())); });
        });
    }
    g->addWidget(pnparcelamento_, 14, 0, 1, 4);

    cbvale_ = new QCheckBox("F8 - Processar troco como vale", this);
    cbvale_->setObjectName("cbvale");
    cbvale_->hide();

    auto* botoes = new QHBoxLayout;
    auto* btdados = comando("F2 - Dados", "btdados");
    auto* btorcamento = comando("F3 - Orçamento", "btorcamento");
    auto* btdetalhes = comando("F5 - Descontos", "btdetalhes");
    btpre_ = comando("F11 - Pré Venda", "btpre");
    btok_ = comando("F12 - Fim", "btok");
    auto* bttele = comando("Tele Entrega", "bttele");
    auto* btcancela = comando("ESC - Desistir", "btcancela");
    for (QPushButton* b : {btdados, btorcamento, btdetalhes, btpre_, btok_, bttele, btcancela})
        botoes->addWidget(b);
    g->addLayout(botoes, 15, 0, 1, 4);
    connect(btdados, &QPushButton::clicked, this,
            [this] { protege([this] { teclaFuncao(this, Qt::Key_F2); }); });
    connect(btorcamento, &QPushButton::clicked, this,
            [this] { protege([this] { teclaFuncao(this, Qt::Key_F3); }); });
    connect(btdetalhes, &QPushButton::clicked, this,
            [this] { protege([this] { teclaFuncao(this, Qt::Key_F5); }); });
    connect(btpre_, &QPushButton::clicked, this, [this] { protege([this] { pre(); }); });
    connect(btok_, &QPushButton::clicked, this, [this] { protege([this] { finaliza(); }); });
    connect(bttele, &QPushButton::clicked, this, [this] {
        protege([this] {
            const Passo p = f_.teleEntrega();
            mostra();
            vai(p);
        });
    });
    connect(btcancela, &QPushButton::clicked, this, &Tfrmfimg::reject);
}

QLineEdit* Tfrmfimg::valor(const char* nome, const char* legenda, int linha, int coluna, bool visivel) {
    auto* e = campoValor(nome, this);
    e->setEnabled(false);
    e->installEventFilter(this);
    if (visivel) {
        auto* g = static_cast<QGridLayout*>(layout());
        g->addWidget(new QLabel(QString::fromUtf8(legenda), this), linha, coluna);
        g->addWidget(e, linha, coluna + 1);
    } else {
        e->hide();
    }
    return e;
}

QPushButton* Tfrmfimg::comando(const char* texto, const char* nome) {
    return balcora::ui::botao(QString::fromUtf8(texto), nome, this);
}

QLineEdit* Tfrmfimg::campo(const char* nome) const { return findChild<QLineEdit*>(nome); }

void Tfrmfimg::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    if (!f_.entrou())
        QMetaObject::invokeMethod(this, [this] { protege([this] { ativa(); }); }, Qt::QueuedConnection);
}

// The screen takes its final size after it is shown (the quick plans, the
// texts): each time, it is kept whole on the screen.
void Tfrmfimg::resizeEvent(QResizeEvent* evento) {
    QDialog::resizeEvent(evento);
    balcora::ui::mantemNaTela(this);
}

void Tfrmfimg::ativa() {
    const std::vector<Plano> planos = f_.ativa();
    for (std::size_t i = 0; i < btformas_.size(); ++i) {
        const bool usado = i < planos.size();
        btformas_[i]->setVisible(usado);
        btformas_[i]->setEnabled(usado && f_.pagamentoHabilitado());
        if (usado) {
            btformas_[i]->setText(planos[i].descricao);
            btformas_[i]->setProperty("codigo", planos[i].codigo);
        }
    }
    pnparcelamento_->setVisible(!planos.empty());
    // 535 pixels high without quick plans, 715 with them, but never more
    // than the smallest screen leaves under a window manager's title bar.
    resize(width(), std::min(planos.empty() ? 535 : 715, balcora::ui::kAreaUtil.height()));
    const Passo p = f_.inicia(entrada_);
    mostra();
    vai(p);
}

void Tfrmfimg::mostra() {
    const ValoresFechamento& v = f_.valores();
    const std::pair<const char*, double> valores[] = {
        {"edtvenda", v.bruto},          {"edtminimo", v.minimo},
        {"edtvldesconto_prod", v.desconto_prod}, {"edtvljuros", v.juros},
        {"edtvldesconto", v.vldesconto}, {"edtvlserv", v.vlserv},
        {"edtdesconto", v.desconto},    {"edtvlarredondamento", v.arredondamento},
        {"edtvltotal", v.total},        {"edtpgto", v.pgto},
        {"edtpagamento", v.pagamento},  {"edttroco", v.troco},
        {"edtliquido", v.liquido},      {"edtsaldo", v.saldo},
        {"edtvlvale", v.vlvale}};
    for (const auto& [nome, x] : valores) campo(nome)->setText(textoValor(x));
    titulo_->setText(f_.titulo());
    edtformapgto_->setText(f_.formapgto());
    cbvale_->setChecked(f_.cbvale());
    edtcodigocliente_->setText(f_.clienteCodigo());
    edtnomecliente_->setText(f_.clienteNome());
    edtvendedor_->setText(f_.vendedorCodigo());
    edtnomevendedor_->setText(f_.vendedorNome());
    edtid_->setText(f_.id());
    edtchave_->setText(f_.chave());
    edtpgto_->setEnabled(f_.pagamentoHabilitado());
    edtvltotal_->setEnabled(f_.totalEditavel());
    btok_->setVisible(!f_.lancarPreVenda());

    const auto linhas = f_.pagamentos();
    dbgridpgto_->setRowCount(int(linhas.size()));
    for (int r = 0; r < int(linhas.size()); ++r) {
        auto* forma = new QTableWidgetItem(linhas[r].forma);
        forma->setData(Qt::UserRole, linhas[r].rowid);
        dbgridpgto_->setItem(r, 0, forma);
        dbgridpgto_->setItem(r, 1, new QTableWidgetItem(textoValor(linhas[r].valor)));
        dbgridpgto_->setItem(r, 2, new QTableWidgetItem(linhas[r].venc.toString("dd/MM/yyyy")));
    }

    const PainelParcelas& p = f_.painel();
    painel_->setVisible(p.visivel);
    edtjuros_->setText(textoValor(p.juros));
    edtparcelamento_->setText(p.plano);
    edtqtde_->setText(QString::number(p.qtde));
    edtinicio_->setText(QString::number(p.inicio));
    edtprazo_->setText(QString::number(p.prazo));
}

void Tfrmfimg::vai(Passo passo) {
    if (passo == Passo::Fecha) {
        saindo_ = true;
        accept();
        return;
    }
    mostra();
    QLineEdit* alvo = nullptr;
    switch (passo) {
        case Passo::Nada: return;
        case Passo::Pagamento:
        case Passo::Fim: alvo = edtpgto_; break;
        case Passo::FinalizaAutomatico:
            QMetaObject::invokeMethod(
                this, [this] { protege([this] { f_.lancarPreVenda() ? pre() : finaliza(); }); },
                Qt::QueuedConnection);
            return;
        case Passo::Cliente: alvo = edtcodigocliente_; break;
        case Passo::Vendedor: alvo = edtvendedor_; break;
        case Passo::Identificador: alvo = edtid_; break;
        case Passo::TotalOperacao: alvo = edtvltotal_; break;
        case Passo::PlanoCodigo: alvo = edtparcelamento_; break;
        case Passo::PlanoInicio: alvo = edtinicio_; break;
        case Passo::Fecha: return;
    }
    if (alvo && alvo->isEnabled()) {
        alvo->setFocus();
        alvo->selectAll();
    }
}

void Tfrmfimg::finaliza() {
    if (!btok_->isVisible()) return;
    vai(f_.finaliza());
}

void Tfrmfimg::pre() {
    f_.defineId(edtid_->text());
    vai(f_.preVenda());
}

void Tfrmfimg::reject() {
    if (saindo_) return QDialog::reject();
    bool desistiu = false;
    protege([this, &desistiu] { desistiu = f_.desiste(); });
    if (!desistiu) return;
    saindo_ = true;
    QDialog::reject();
}

void Tfrmfimg::protege(const std::function<void()>& acao) { balcora::ui::protege(f_.prompt(), acao); }

bool Tfrmfimg::teclaFuncao(QObject* objeto, int tecla) {
    switch (tecla) {
        case Qt::Key_F2: vai(f_.dados()); return true;
        case Qt::Key_F3:
            f_.defineId(edtid_->text());
            vai(f_.orcamento());
            return true;
        case Qt::Key_F5: vai(f_.descontos()); return true;
        case Qt::Key_F8: f_.alternaVale(); mostra(); return true;
        case Qt::Key_F11: pre(); return true;
        case Qt::Key_F12: finaliza(); return true;
        case Qt::Key_Escape:
            if (objeto && painel_->isAncestorOf(qobject_cast<QWidget*>(objeto))) {
                f_.fechaPainel();
                vai(Passo::Pagamento);
            } else {
                reject();
            }
            return true;
        case Qt::Key_Up: focusPreviousChild(); return true;
        case Qt::Key_Down: focusNextChild(); return true;
        default: return false;
    }
}

bool Tfrmfimg::teclaCampo(QLineEdit* c, QKeyEvent* e) {
    if (teclaFuncao(c, e->key())) return true;
    const bool enter = ehEnter(e);
    if (c == edtpgto_) {
        if (enter) {
            vai(f_.enterPagamento(edtpgto_->text()));
            return true;
        }
        const QString t = e->text();
        if (t.size() == 1 && t.at(0).isLetter()) {
            vai(f_.atalho(t.at(0), edtpgto_->text()));
            return true;
        }
        return filtraValor(c, e);
    }
    if (c == edtcodigocliente_) {
        if (enter) vai(f_.enterCliente(c->text()));
        return enter || soDigitos(e);
    }
    if (c == edtvendedor_) {
        if (enter) vai(f_.enterVendedor(c->text()));
        return enter || soDigitos(e);
    }
    if (c == edtid_) {
        if (enter) vai(f_.enterId(c->text()));
        else if (!e->text().isEmpty() && e->text() != e->text().toUpper()) {
            c->insert(e->text().toUpper());
            return true;
        }
        return enter;
    }
    if (c == edtvltotal_) {
        if (enter) vai(f_.saiTotal(c->text()));
        return enter || filtraValor(c, e);
    }
    if (c == edtparcelamento_) {
        if (enter) vai(f_.enterPlano(c->text(), edtpgto_->text()));
        return enter || soDigitos(e);
    }
    if (c == edtinicio_ || c == edtqtde_ || c == edtprazo_ || c == edtjuros_) {
        if (enter) {
            if (c == edtinicio_)
                vai(f_.enterInicio(edtqtde_->text().toInt(), edtinicio_->text().toInt(),
                                   edtprazo_->text().toInt(), leCampo(edtjuros_), edtpgto_->text()));
            else
                focusNextChild();
            return true;
        }
        return c == edtjuros_ ? filtraValor(c, e) : soDigitos(e);
    }
    if (enter) {
        focusNextChild();
        return true;
    }
    return filtraValor(c, e);
}

bool Tfrmfimg::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() == QEvent::KeyPress)
        if (auto* c = qobject_cast<QLineEdit*>(objeto)) {
            bool tratada = true;  // a failed action swallows its key
            protege([&] { tratada = teclaCampo(c, static_cast<QKeyEvent*>(evento)); });
            return tratada;
        }
    return QDialog::eventFilter(objeto, evento);
}

}  // namespace balcora::closing::ui
