/*
 * Builds the supply, withdrawal and expense dialog and sends each button to one OperacoesCaixa
 * member through executa. executa normalises the amount, builds a Lancamento from the fields and
 * closes the dialog only when the operation returns true. On the first show, ativa fills the
 * read-only operator and authoriser fields from the logic's header and puts the focus on the
 * amount. An event filter on the four editable fields drives the keyboard: Enter and the arrows
 * move through valor, forma, descricao and documento in that order, Escape rejects, and the amount
 * field takes only digits and a comma. Calls into the logic or the form search run inside protege
 * with the operator prompt.
 */
#include "cash/ui/tfrmsuprimento.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

#include "data/valores.h"
#include "ui/botao.h"
#include "ui/protege.h"

namespace balcora::cash::ui {

namespace {

// The object name lets tests and lookups find each field by name; the parent owns the widget.
QLineEdit* campo(const QString& nome, QWidget* pai) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(nome);
    return e;
}

}  // namespace

Tfrmsuprimento::Tfrmsuprimento(OperacoesCaixa& logica, data::OperatorPrompt& prompt, Relogio relogio,
                               std::function<QString()> buscaForma, QWidget* parent)
    : QDialog(parent),
      logica_(logica),
      prompt_(prompt),
      relogio_(std::move(relogio)),
      buscaForma_(std::move(buscaForma)) {
    setObjectName("frmsuprimento");
    setWindowTitle("Suprimento");
    auto* raiz = new QVBoxLayout(this);
    auto* titulo = new QLabel("Operação com valores", this);
    titulo->setObjectName("titulo");
    titulo->setAlignment(Qt::AlignCenter);
    titulo->setStyleSheet("font-size: 18px; font-weight: bold; color: navy;");
    raiz->addWidget(titulo);

    auto* g = new QGridLayout;
    edtvalor_ = campo("edtvalor", this);
    edtvalor_->setAlignment(Qt::AlignRight);
    edtforma_ = campo("edtforma", this);
    auto* btbuscaforma = balcora::ui::botao("...", "btbuscaforma", this);
    edtdescricao_ = campo("edtdescricao", this);
    edtdocumento_ = campo("edtdocumento", this);
    edtoperador_ = campo("edtoperador", this);
    edtnomeoperador_ = campo("edtnomeoperador", this);
    edtautorizou_ = campo("edtautorizou", this);
    edtnomeautorizou_ = campo("edtnomeautorizou", this);
    // Display-only: ativa fills these from the header, and they get no event filter.
    for (QLineEdit* e : {edtoperador_, edtnomeoperador_, edtautorizou_, edtnomeautorizou_}) e->setEnabled(false);
    g->addWidget(new QLabel("Valor R$", this), 0, 0);
    g->addWidget(edtvalor_, 0, 1);
    g->addWidget(new QLabel("Forma", this), 1, 0);
    g->addWidget(edtforma_, 1, 1);
    g->addWidget(btbuscaforma, 1, 2);
    g->addWidget(new QLabel("Descrição", this), 2, 0);
    g->addWidget(edtdescricao_, 2, 1, 1, 3);
    g->addWidget(new QLabel("Documento", this), 3, 0);
    g->addWidget(edtdocumento_, 3, 1);
    g->addWidget(new QLabel("Operador", this), 4, 0);
    g->addWidget(edtoperador_, 4, 1);
    g->addWidget(edtnomeoperador_, 4, 2, 1, 2);
    g->addWidget(new QLabel("Autorizado por", this), 5, 0);
    g->addWidget(edtautorizou_, 5, 1);
    g->addWidget(edtnomeautorizou_, 5, 2, 1, 2);
    raiz->addLayout(g);

    auto* botoes = new QHBoxLayout;
    auto* btok = balcora::ui::botao("&Suprimento", "btok", this);
    auto* btsangria = balcora::ui::botao("S&angria", "btsangria", this);
    auto* btdespesa = balcora::ui::botao("&Despesa", "btdespesa", this);
    auto* btvolta = balcora::ui::botao("ESC - Voltar", "btvolta", this);
    for (QPushButton* b : {btok, btsangria, btdespesa, btvolta}) botoes->addWidget(b);
    raiz->addLayout(botoes);

    // Each button passes a member pointer, so all three operations share the same formatting,
    // clock and close path in executa.
    connect(btok, &QPushButton::clicked, this, [this] { executa(&OperacoesCaixa::suprimento); });
    connect(btsangria, &QPushButton::clicked, this, [this] { executa(&OperacoesCaixa::sangria); });
    connect(btdespesa, &QPushButton::clicked, this, [this] { executa(&OperacoesCaixa::despesa); });
    connect(btvolta, &QPushButton::clicked, this, &QDialog::reject);
    connect(btbuscaforma, &QPushButton::clicked, this, [this] {
        balcora::ui::protege(prompt_, [this] {
            if (buscaForma_) edtforma_->setText(buscaForma_());
        });
    });
    // Only these four fields are filtered, so eventFilter can treat any line edit other than valor
    // and forma as description or document.
    for (QLineEdit* e : {edtvalor_, edtforma_, edtdescricao_, edtdocumento_}) e->installEventFilter(this);
    // textEdited fires only for user edits, not for setText, so upper-casing here cannot loop; the
    // cursor is saved because setText moves it to the end.
    connect(edtdescricao_, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (t != t.toUpper()) {
            const int c = edtdescricao_->cursorPosition();
            edtdescricao_->setText(t.toUpper());
            edtdescricao_->setCursorPosition(c);
        }
    });
}

void Tfrmsuprimento::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // showEvent fires again after a hide or restore; the flag makes activation run once.
    if (ativado_) return;
    ativado_ = true;
    balcora::ui::protege(prompt_, [this] { ativa(); });
}

void Tfrmsuprimento::ativa() {
    const CabecalhoSuprimento c = logica_.ativa();
    // A header with turno zero leaves every field as it is and gives no focus.
    if (!c.turno) return;
    edtoperador_->setText(QString::number(c.operador));
    edtnomeoperador_->setText(c.nomeoperador);
    edtautorizou_->setText(QString::number(c.autorizou));
    edtnomeautorizou_->setText(c.nomeautorizou);
    // Zero in the two-decimal format, selected so the first keystroke replaces it.
    edtvalor_->setText(data::Valor2d(0).trimmed());
    edtforma_->setText(c.forma);
    edtvalor_->setFocus();
    edtvalor_->selectAll();
}

Lancamento Tfrmsuprimento::lancamento() const {
    Lancamento l;
    try {
        // Text that cannot be parsed becomes 0 instead of an error; the operation decides whether
        // 0 is accepted.
        l.valor = data::arredondaABNT(data::LeValor(edtvalor_->text()), 2);
    } catch (const data::ValorInvalido&) {
        l.valor = 0;
    }
    l.forma = edtforma_->text().trimmed();
    l.descricao = edtdescricao_->text().trimmed();
    l.documento = edtdocumento_->text().trimmed();
    return l;
}

void Tfrmsuprimento::formataValor() {
    try {
        // Rewrites the amount in the two-decimal format, or zero when it cannot be read; runs on
        // focus-out of any filtered field and before every operation.
        edtvalor_->setText(data::Valor2d(data::LeValor(edtvalor_->text())).trimmed());
    } catch (const data::ValorInvalido&) {
        edtvalor_->setText(data::Valor2d(0).trimmed());
    }
}

void Tfrmsuprimento::executa(bool (OperacoesCaixa::*operacao)(const Lancamento&, const QDateTime&)) {
    balcora::ui::protege(prompt_, [this, operacao] {
        // Formatting first makes the field show the amount lancamento reads; the clock is read at
        // the moment of execution, and on false the dialog stays open.
        formataValor();
        if ((logica_.*operacao)(lancamento(), relogio_())) accept();
    });
}

void Tfrmsuprimento::move(QLineEdit* de, int direcao) {
    const QList<QLineEdit*> ordem{edtvalor_, edtforma_, edtdescricao_, edtdocumento_};
    // Steps outside the list are ignored: Down from documento (3 + 1 = 4) and Up from valor (0 − 1
    // = −1) leave the focus where it is.
    const int i = ordem.indexOf(de) + direcao;
    if (i >= 0 && i < ordem.size()) ordem[i]->setFocus();
}

bool Tfrmsuprimento::eventFilter(QObject* o, QEvent* e) {
    auto* campo = qobject_cast<QLineEdit*>(o);
    if (!campo) return QDialog::eventFilter(o, e);
    if (e->type() == QEvent::FocusOut) {
        // Any of the four fields losing focus reformats the amount; returning false lets Qt finish
        // the focus change.
        formataValor();
        return false;
    }
    if (e->type() != QEvent::KeyPress) return false;
    auto* k = static_cast<QKeyEvent*>(e);
    const int tecla = k->key();
    const bool enter = tecla == Qt::Key_Return || tecla == Qt::Key_Enter;
    if (tecla == Qt::Key_Escape) {
        reject();
        return true;
    }
    if (campo == edtvalor_) {
        if (enter) {
            move(campo, 1);
            return true;
        }
        const QString t = k->text();
        // A typed period is inserted as a comma instead.
        if (t == ".") {
            edtvalor_->insert(",");
            return true;
        }
        // Editing and navigation keys, and keys that produce no text (Delete, Home, function
        // keys), pass through unchanged.
        if (tecla == Qt::Key_Backspace || tecla == Qt::Key_Tab || tecla == Qt::Key_Backtab ||
            tecla == Qt::Key_Left || tecla == Qt::Key_Right || t.isEmpty())
            return false;
        // Any other character is swallowed unless it is a single digit or a comma.
        return !(t.size() == 1 && (t[0].isDigit() || t[0] == ','));
    }
    if (campo == edtforma_) {
        if (enter) {
            // Enter on an empty form opens the search and moves on only if something was chosen;
            // with no search set, an empty form keeps the focus.
            balcora::ui::protege(prompt_, [this, campo] {
                if (edtforma_->text().trimmed().isEmpty() && buscaForma_) {
                    edtforma_->setText(buscaForma_());
                    if (!edtforma_->text().isEmpty()) move(campo, 1);
                } else if (!edtforma_->text().trimmed().isEmpty()) {
                    move(campo, 1);
                }
            });
            return true;
        }
        if (tecla == Qt::Key_Up || tecla == Qt::Key_Down) {
            move(campo, tecla == Qt::Key_Up ? -1 : 1);
            return true;
        }
        const QString t = k->text();
        // A single letter with a Latin-1 code is a shortcut: the whole field becomes
        // formaDoAtalho's answer, and an empty answer keeps the focus here.
        if (t.size() == 1 && t[0].isLetter() && t[0].toLatin1() != 0) {
            balcora::ui::protege(prompt_, [this, campo, letra = t[0]] {
                edtforma_->setText(logica_.formaDoAtalho(letra));
                if (!edtforma_->text().isEmpty()) move(campo, 1);
            });
            return true;
        }
        return false;
    }
    // Description and document.
    if (enter || tecla == Qt::Key_Down) {
        move(campo, 1);
        return true;
    }
    if (tecla == Qt::Key_Up) {
        move(campo, -1);
        return true;
    }
    // In description and document only a double quote is swallowed; every other key passes.
    return k->text() == "\"";
}

}  // namespace balcora::cash::ui
