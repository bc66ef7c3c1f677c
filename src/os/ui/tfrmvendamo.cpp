/*
 * Shows a form for adding one loose service to the sale in progress. Every field is filtered by
 * the dialog, so Enter walks service, value, then employee, and Esc closes it. The service and
 * employee codes are looked up in a_.banco, and an empty code calls the matching search callback
 * instead. ok() checks the code and value, builds a ServicoVendido with the attendant from the
 * Ambiente, and passes it to vendeServico on a_.dblocal. It then calls a_.adicionado and clears
 * the fields, so the dialog stays open for the next service.
 */
#include "os/ui/tfrmvendamo.h"

#include <QGridLayout>
#include <QKeyEvent>

#include "data/valores.h"
#include "os/ordemservico.h"
#include "ui/botao.h"
#include "ui/protege.h"

namespace balcora::os::ui {

Tfrmvendamo::Tfrmvendamo(Ambiente a, QWidget* parent) : QDialog(parent), a_(std::move(a)) {
    setObjectName("frmvendamo");
    setWindowTitle(QStringLiteral("Venda de serviços"));
    auto* g = new QGridLayout(this);
    auto* titulo = new QLabel(QStringLiteral("Venda de serviços"), this);
    titulo->setStyleSheet("font-size: 18px; font-weight: bold;");
    g->addWidget(titulo, 0, 0, 1, 3);
    // Each field gets the dialog as its event filter, so Enter and Esc reach eventFilter before
    // the QLineEdit handles them.
    const auto campo = [this](const QString& nome) {
        auto* e = new QLineEdit(this);
        e->setObjectName(nome);
        e->installEventFilter(this);
        return e;
    };
    edtservico_ = campo("edtservico");
    edtdescricao_ = campo("edtdescricao");
    edtdescricao_->setMaxLength(60);
    edtvalor_ = campo("edtvalor");
    edtfuncionario_ = campo("edtfuncionario");
    lbfuncionario_ = new QLabel(this);
    lbfuncionario_->setObjectName("lbfuncionario");
    g->addWidget(new QLabel(QStringLiteral("Serviço"), this), 1, 0);
    g->addWidget(edtservico_, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Descrição do serviço"), this), 2, 0);
    g->addWidget(edtdescricao_, 2, 1, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Valor R$"), this), 3, 0);
    g->addWidget(edtvalor_, 3, 1);
    g->addWidget(new QLabel(QStringLiteral("Funcionário / Colaborador que executa o serviço"), this), 4, 0, 1, 3);
    g->addWidget(edtfuncionario_, 5, 1);
    g->addWidget(lbfuncionario_, 5, 2);
    auto* btok = balcora::ui::botao(QStringLiteral("ENTER - OK"), "btok", this);
    auto* btvolta = balcora::ui::botao(QStringLiteral("ESC - Voltar"), "btvolta", this);
    g->addWidget(btok, 6, 1);
    g->addWidget(btvolta, 6, 2);
    // The button runs ok() through balcora::ui::protege with the prompt, the same way the Enter
    // path in eventFilter does.
    connect(btok, &QPushButton::clicked, this, [this] { balcora::ui::protege(a_.prompt, [this] { ok(); }); });
    connect(btvolta, &QPushButton::clicked, this, &QDialog::reject);
    resize(620, 260);
}

// Clears and refocuses the field after the alert so the operator can type the code again at once.
void Tfrmvendamo::naoEncontrado(QLineEdit* campo) {
    a_.prompt.beep();
    a_.prompt.alerta(QStringLiteral("O cadastro solicitado não foi encontrado !"), data::Mensagem, "* * *");
    campo->clear();
    campo->setFocus();
}

// Enter in "Serviço": an empty field opens the service search.
bool Tfrmvendamo::enterServico() {
    // Non-numeric text gives 0 here and is not empty, so it goes to the lookup as it stands rather
    // than to the search.
    int codigo = edtservico_->text().trimmed().toInt();
    if (edtservico_->text().trimmed().isEmpty()) {
        // A search that returns 0 or less, or a missing callback, returns false and leaves the
        // fields as they were.
        codigo = a_.buscaServico ? a_.buscaServico() : 0;
        activateWindow();  // the keys come back here after the search
        if (codigo <= 0) return false;
    }
    const auto s = servico(a_.banco, codigo);
    if (!s) {
        naoEncontrado(edtservico_);
        edtdescricao_->clear();
        edtvalor_->clear();
        return false;
    }
    // Writes the code back as a plain number, so " 007" becomes "7".
    edtservico_->setText(QString::number(codigo));
    edtdescricao_->setText(s->value("descricao").toString());
    edtvalor_->setText(data::Valor2d(s->value("valor").toDouble()).trimmed());
    return true;
}

bool Tfrmvendamo::enterFuncionario() {
    int codigo = edtfuncionario_->text().trimmed().toInt();
    if (edtfuncionario_->text().trimmed().isEmpty()) {
        codigo = a_.buscaFuncionario ? a_.buscaFuncionario() : 0;
        activateWindow();
        if (codigo <= 0) return false;
    }
    const auto f = a_.banco.selectOne("SELECT codigo, nome FROM funcion WHERE codigo=?", {codigo});
    if (!f) {
        naoEncontrado(edtfuncionario_);
        lbfuncionario_->clear();
        return false;
    }
    edtfuncionario_->setText(QString::number(codigo));
    lbfuncionario_->setText(f->value("nome").toString());
    return true;
}

void Tfrmvendamo::ok() {
    // The description and value are read from the fields as they stand, so the operator may edit
    // what the lookup filled in.
    const int codigo = edtservico_->text().trimmed().toInt();
    if (codigo <= 0) {
        a_.prompt.beep();
        a_.prompt.alerta(QStringLiteral("Falta dados para salvar o registro !"), data::Mensagem, "* * *");
        edtservico_->setFocus();
        return;
    }
    const double valor = data::LeValor(edtvalor_->text());
    if (!data::valorAdmissivel(valor)) {
        a_.prompt.beep();
        a_.prompt.alerta(QStringLiteral("Valor inválido !"), data::Mensagem, "* * *");
        edtvalor_->setFocus();
        return;
    }
    ServicoVendido s;
    s.codigo = codigo;
    s.descricao = edtdescricao_->text();
    s.valor = data::arredondaABNT(valor, 2);
    s.atendente = a_.atendente;
    s.nomeAtendente = a_.nomeAtendente;
    // The employee is optional: an empty field gives code 0 and the label's current text as the
    // name.
    s.funcionario = edtfuncionario_->text().trimmed().toInt();
    s.nomeFuncionario = lbfuncionario_->text();
    // The line is written to the local database, not to a_.banco where the services and employees
    // are looked up.
    vendeServico(a_.dblocal, s);
    if (a_.adicionado) a_.adicionado();
    for (QLineEdit* e : {edtservico_, edtdescricao_, edtvalor_, edtfuncionario_}) e->clear();
    lbfuncionario_->clear();
    edtservico_->setFocus();
}

bool Tfrmvendamo::eventFilter(QObject* o, QEvent* e) {
    if (e->type() != QEvent::KeyPress) return QDialog::eventFilter(o, e);
    const int k = static_cast<QKeyEvent*>(e)->key();
    if (k == Qt::Key_Escape) {
        reject();
        return true;
    }
    // Keys other than Enter and Esc go on to normal handling, so typing still works.
    if (k != Qt::Key_Return && k != Qt::Key_Enter) return QDialog::eventFilter(o, e);
    balcora::ui::protege(a_.prompt, [&] {
        if (o == edtservico_) {
            if (enterServico()) {
                edtvalor_->setFocus();
                edtvalor_->selectAll();
            }
        } else if (o == edtdescricao_) {
            edtvalor_->setFocus();
        } else if (o == edtvalor_) {
            edtfuncionario_->setFocus();
        } else if (o == edtfuncionario_) {
            // Enter on the employee both checks the employee and saves, so code, value, employee
            // and Enter add one line. An empty employee whose search returns nothing saves
            // nothing.
            if (enterFuncionario()) ok();
        }
    });
    // Enter is consumed in every field, so it never also reaches QDialog's own Enter handling.
    return true;
}

}  // namespace balcora::os::ui
