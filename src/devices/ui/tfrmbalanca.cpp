/*
 * Runs the checkout weighing dialog. The operator enters a product reference, the dialog polls the
 * scale through LeitorBalanca, and each reading goes to Pesagem, which holds the price, total and
 * the decision to sell. Polling is a single-shot timer chain: tick asks for one weight, and the
 * timer is restarted only by recebe, falhou or a refused request, so at most one request is
 * pending. ativa reads the settings and opens the reader after the first show, and done stops the
 * timer and the reader on every close. An event filter on the reference field, weight field and
 * sell button moves focus and triggers the commands.
 */
#include "devices/ui/tfrmbalanca.h"

#include <QFile>
#include <QGridLayout>
#include <QKeyEvent>
#include <QPixmap>
#include <QVBoxLayout>

#include "data/valores.h"
#include "ui/protege.h"

namespace balcora::devices::ui {

namespace {

// The wait for one answer of the scale.
constexpr int kEsperaMs = 500;

// Read-only fields also refuse focus, so Tab and the arrow keys only land on the editable fields
// and the sell button.
QLineEdit* campo(const QString& nome, QWidget* pai, bool leitura) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(nome);
    e->setReadOnly(leitura);
    if (leitura) e->setFocusPolicy(Qt::NoFocus);
    return e;
}

}  // namespace

Tfrmbalanca::Tfrmbalanca(Pesagem& pesagem, data::OperatorPrompt& prompt, std::function<ConfigBalanca()> leConfig,
                         QWidget* parent)
    : QDialog(parent), pesagem_(pesagem), prompt_(prompt), leConfig_(std::move(leConfig)) {
    setObjectName("frmbalanca");
    setWindowTitle(QStringLiteral("Aquisição de peso da balança de checkout"));
    auto* layout = new QVBoxLayout(this);
    auto* titulo = new QLabel(QStringLiteral("Pesagem por balança de CHECKOUT"), this);
    titulo->setObjectName("titulo");
    titulo->setAlignment(Qt::AlignCenter);
    titulo->setStyleSheet("font-size: 20px; font-weight: bold;");
    layout->addWidget(titulo);

    auto* g = new QGridLayout;
    layout->addLayout(g);
    edtref_ = campo("edtref", this, false);
    edtdescricao_ = campo("edtdescricao", this, true);
    edtun_ = campo("edtun", this, true);
    edtvalor_ = campo("edtvalor", this, true);
    edtqtde_ = campo("edtqtde", this, false);
    edttotal_ = campo("edttotal", this, true);
    edtmodelobalanca_ = campo("edtmodelobalanca", this, true);
    for (QLineEdit* e : {edtvalor_, edtqtde_, edttotal_}) {
        e->setAlignment(Qt::AlignRight);
        e->setStyleSheet("font-size: 22px; font-weight: bold;");
    }
    g->addWidget(new QLabel(QStringLiteral("Produto"), this), 0, 0);
    g->addWidget(edtref_, 1, 0);
    g->addWidget(new QLabel(QStringLiteral("Descrição"), this), 0, 1, 1, 2);
    g->addWidget(edtdescricao_, 1, 1, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("UN"), this), 0, 3);
    g->addWidget(edtun_, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Preço R$"), this), 2, 0);
    g->addWidget(edtvalor_, 3, 0);
    g->addWidget(new QLabel(QStringLiteral("Peso Kg"), this), 2, 1);
    g->addWidget(edtqtde_, 3, 1);
    g->addWidget(new QLabel(QStringLiteral("Total R$"), this), 2, 2);
    g->addWidget(edttotal_, 3, 2);
    g->addWidget(new QLabel(QStringLiteral("Balança"), this), 2, 3);
    g->addWidget(edtmodelobalanca_, 3, 3);
    // Reading i+1 goes to row 4, column i; the fifth shares column 3 with the fourth until it is
    // moved below.
    for (int i = 0; i < 5; ++i) {
        edtpeso_[i] = campo(QStringLiteral("edtpeso%1").arg(i + 1), this, true);
        edtpeso_[i]->setAlignment(Qt::AlignRight);
        g->addWidget(edtpeso_[i], 4, i < 4 ? i : 3);
    }
    // The fifth reading beside the fourth on a row of its own.
    g->removeWidget(edtpeso_[4]);
    g->addWidget(edtpeso_[4], 5, 0);
    foto_ = new QLabel(this);
    foto_->setObjectName("foto");
    foto_->setFixedSize(200, 150);
    foto_->setAlignment(Qt::AlignCenter);
    foto_->setScaledContents(false);
    // The picture spans rows 0 to 5 in column 4, to the right of every field.
    g->addWidget(foto_, 0, 4, 6, 1);

    status_ = new QLabel(this);
    status_->setObjectName("status");
    layout->addWidget(status_);
    auto* botoes = new QHBoxLayout;
    layout->addLayout(botoes);
    btok_ = new QPushButton(QStringLiteral("&Vender"), this);
    btok_->setObjectName("btok");
    // Neither button is auto-default, so Enter in a field reaches the event filter instead of
    // pressing a button.
    btok_->setAutoDefault(false);
    btvolta_ = new QPushButton(QStringLiteral("ESC - Cancelar"), this);
    btvolta_->setObjectName("btvolta");
    btvolta_->setAutoDefault(false);
    btvolta_->setFocusPolicy(Qt::NoFocus);
    botoes->addStretch();
    botoes->addWidget(btok_);
    botoes->addWidget(btvolta_);
    connect(btok_, &QPushButton::clicked, this, [this] { protege([this] { vender(); }); });
    connect(btvolta_, &QPushButton::clicked, this, [this] { cancela(); });

    // Only these three widgets are filtered, and their order is the focus cycle that moveFoco
    // uses.
    for (QWidget* w : {static_cast<QWidget*>(edtref_), static_cast<QWidget*>(edtqtde_), static_cast<QWidget*>(btok_)})
        w->installEventFilter(this);
    // Every edit of the weight goes to Pesagem. mostraPeso(false) updates the total and readings
    // without rewriting the field being typed in.
    connect(edtqtde_, &QLineEdit::textEdited, this, [this](const QString& t) {
        pesagem_.digitaPeso(t);
        mostraPeso(false);
    });
    // References are kept upper case; the cursor position is restored because setText moves it to
    // the end.
    connect(edtref_, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (t != t.toUpper()) {
            const int c = edtref_->cursorPosition();
            edtref_->setText(t.toUpper());
            edtref_->setCursorPosition(c);
        }
    });

    // Each timeout makes one request; the next comes only after a reply, a failure or a refused
    // request restarts the timer.
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
    connect(&leitor_, &LeitorBalanca::leitura, this, [this](const LeituraPeso& l) { protege([&] { recebe(l); }); });
    connect(&leitor_, &LeitorBalanca::falha, this, [this](const QString& m) { falhou(m); });
}

// Stops polling and releases the reader even when the dialog is destroyed without passing through
// done.
Tfrmbalanca::~Tfrmbalanca() {
    timer_.stop();
    leitor_.desativa();
}

void Tfrmbalanca::protege(const std::function<void()>& acao) { balcora::ui::protege(prompt_, acao); }

void Tfrmbalanca::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // ativada_ makes the activation happen on the first show only, so later shows do not reopen
    // the reader.
    if (ativada_) return;
    ativada_ = true;
    // After the window is up: the alert of a silent scale goes over it.
    QTimer::singleShot(0, this, [this] { protege([this] { ativa(); }); });
}

// Closes any previous reader, reads fresh settings and opens the reader. The timer starts even
// when opening failed, so tick keeps retrying. Warnings are appended to the status, for example
// "Fazendo a leitura do peso (aviso)", and logged. A failure alerts the operator with the reader's
// error.
void Tfrmbalanca::ativa() {
    timer_.stop();
    leitor_.desativa();
    const ConfigBalanca c = leConfig_();
    edtmodelobalanca_->setText(nomeModeloBalanca(c.modelo));
    timer_.setInterval(c.intervalo);
    const bool ok = leitor_.ativa(c);
    timer_.start();
    if (ok) {
        status_->setText(QStringLiteral("Fazendo a leitura do peso"));
        for (const QString& aviso : leitor_.avisos()) {
            status_->setText(status_->text() + QStringLiteral(" (") + aviso + u')');
            if (registra) registra(aviso);
            qWarning().noquote() << "balcora: balança:" << aviso;
        }
    } else {
        status_->setText(QStringLiteral("Erro na comunicação com a balança"));
        qWarning().noquote() << "balcora: balança:" << leitor_.erro();
        if (registra) registra(leitor_.erro());
        prompt_.alerta(QStringLiteral("A balança de checkout não está respondendo !"), data::Mensagem,
                       leitor_.erro());
    }
    mostraProduto();
    // Starts from a zero weight; the sell decision Pesagem returns for it is ignored here.
    pesagem_.recebePeso(0);
    mostraPeso(true);
    // Focus goes to the weight field if a product is already chosen, otherwise to the reference
    // field.
    if (pesagem_.codigoProduto() != 0)
        edtqtde_->setFocus();
    else
        edtref_->setFocus();
}

// While hidden, tick returns and leaves the timer stopped. A request that is accepted leaves the
// timer stopped until recebe or falhou; a refused one restarts it to retry after the interval.
void Tfrmbalanca::tick() {
    if (!isVisible()) return;
    // A port that went away (a USB adapter pulled out) is opened again.
    if (!leitor_.ativo()) {
        const ConfigBalanca c = leConfig_();
        leitor_.ativa(c);
    }
    // pedePeso waits at most kEsperaMs for the answer.
    if (leitor_.pedePeso(kEsperaMs)) {
        status_->setText(QStringLiteral("Comunicando com a balança."));
    } else {
        status_->setText(QStringLiteral("Erro na comunicação com a balança."));
        timer_.start();
    }
}

void Tfrmbalanca::recebe(const LeituraPeso& l) {
    // Restarts polling first, so the chain continues whatever the reading was.
    timer_.start();
    switch (l.estado) {
    case EstadoPeso::Estavel: status_->setText(QStringLiteral("Comunicando com a balança.")); break;
    case EstadoPeso::Instavel: status_->setText(QStringLiteral("Peso instável")); break;
    case EstadoPeso::Sobrecarga: status_->setText(QStringLiteral("Sobrecarga na balança")); break;
    case EstadoPeso::Negativo: status_->setText(QStringLiteral("Peso negativo")); break;
    case EstadoPeso::Ilegivel: status_->setText(QStringLiteral("Erro na comunicação com a balança.")); break;
    }
    // Unreadable readings only change the status. Unstable, overload and negative readings still
    // go to Pesagem, and when it decides to sell, vender closes the dialog.
    if (l.estado == EstadoPeso::Ilegivel) return;
    const bool vende = pesagem_.recebePeso(l.kg);
    mostraPeso(true);
    if (vende) vender();
}

void Tfrmbalanca::falhou(const QString& motivo) {
    status_->setText(QStringLiteral("Erro na comunicação com a balança."));
    qDebug().noquote() << "balcora: balança:" << motivo;
    // The timer restarts only while the dialog is visible, so a closed dialog stops polling.
    if (isVisible()) timer_.start();
}

void Tfrmbalanca::entraProduto() {
    // Found fills the fields and moves focus to Vender so Enter sells. Not found clears the
    // reference. Desistiu only returns focus to the reference field.
    switch (pesagem_.entraProduto(edtref_->text())) {
    case Pesagem::Busca::Achado:
        mostraProduto();
        mostraPeso(true);
        btok_->setFocus();
        break;
    case Pesagem::Busca::NaoAchado:
        edtref_->clear();
        mostraProduto();
        mostraPeso(true);
        edtref_->setFocus();
        break;
    case Pesagem::Busca::Desistiu:
        edtref_->setFocus();
        break;
    }
}

// With no product, only description and price are cleared. The picture is loaded as JPG first,
// then by detected format, and scaled into the 200x150 frame keeping its aspect ratio. The local
// file is deleted even if loading failed.
void Tfrmbalanca::mostraProduto() {
    const auto& p = pesagem_.produto();
    foto_->clear();
    if (!p) {
        edtdescricao_->clear();
        edtvalor_->setText(Pesagem::formata(0));
        return;
    }
    edtref_->setText(p->value("ref").toString());
    edtdescricao_->setText(p->value("descricao").toString());
    edtun_->setText(p->value("un").toString());
    edtvalor_->setText(Pesagem::formata(pesagem_.preco()));
    if (baixaFoto) {
        const QString arquivo = baixaFoto(pesagem_.codigoProduto());
        if (!arquivo.isEmpty()) {
            QPixmap imagem;
            if (imagem.load(arquivo, "JPG") || imagem.load(arquivo))
                foto_->setPixmap(imagem.scaled(foto_->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
            QFile::remove(arquivo);
        }
    }
}

// A negative reading marks an empty slot and shows as a blank field. campoPeso false leaves the
// weight field alone while the operator types.
void Tfrmbalanca::mostraPeso(bool campoPeso) {
    if (campoPeso) edtqtde_->setText(Pesagem::formata(pesagem_.peso()).trimmed());
    edttotal_->setText(Pesagem::formata(pesagem_.total()).trimmed());
    for (int i = 0; i < 5; ++i) {
        const double l = pesagem_.leituras()[i];
        edtpeso_[i]->setText(l < 0 ? QString() : Pesagem::formata(l).trimmed());
    }
}

void Tfrmbalanca::vender() {
    // When Pesagem refuses, the dialog stays open with focus on the reference; otherwise confirmar
    // is set and the dialog accepted.
    if (!pesagem_.vender()) {
        edtref_->setFocus();
        return;
    }
    confirmar = true;
    accept();
}

void Tfrmbalanca::cancela() {
    confirmar = false;
    reject();
}

// Accept, reject and Escape all pass here, so the timer and reader are stopped before the dialog
// ends.
void Tfrmbalanca::done(int r) {
    timer_.stop();
    leitor_.desativa();
    QDialog::done(r);
}

void Tfrmbalanca::moveFoco(QWidget* campo, int direcao) {
    QWidget* ordem[] = {edtref_, edtqtde_, btok_};
    for (int i = 0; i < 3; ++i)
        if (ordem[i] == campo) {
            // Adding 3 keeps the index non-negative; for example, Up from the reference field
            // gives (0 - 1 + 3) % 3 = 2, the sell button. Widgets not in the list are ignored.
            ordem[(i + direcao + 3) % 3]->setFocus();
            return;
        }
}

bool Tfrmbalanca::eventFilter(QObject* o, QEvent* e) {
    if (e->type() != QEvent::KeyPress) return QDialog::eventFilter(o, e);
    auto* k = static_cast<QKeyEvent*>(e);
    auto* w = static_cast<QWidget*>(o);
    switch (k->key()) {
    case Qt::Key_Escape:
        cancela();
        return true;
    case Qt::Key_Up:
        moveFoco(w, -1);
        return true;
    case Qt::Key_Down:
        moveFoco(w, 1);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter looks up the product from the reference field, moves from the weight field to the
        // button, and sells from the button.
        if (o == edtref_) protege([this] { entraProduto(); });
        else if (o == edtqtde_) btok_->setFocus();
        else protege([this] { vender(); });
        return true;
    default:
        break;
    }
    // In the weight field, digits, comma and Backspace pass through unchanged, and Ctrl
    // combinations are left to the field. Any other printable key inserts a comma and pushes the
    // new text to Pesagem, so typing 1, then a point, then 5 gives "1,5".
    if (o == edtqtde_ && !k->text().isEmpty() && !(k->modifiers() & Qt::ControlModifier)) {
        const QChar c = k->text().at(0);
        if (c.isDigit() || c == u',' || k->key() == Qt::Key_Backspace) return false;
        // Any other key is the decimal comma: the numeric keypad's point
        // included.
        edtqtde_->insert(QStringLiteral(","));
        pesagem_.digitaPeso(edtqtde_->text());
        mostraPeso(false);
        return true;
    }
    return QDialog::eventFilter(o, e);
}

}  // namespace balcora::devices::ui
