#include "sale/ui/tfrmfiltro.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "ui/botao.h"
#include "ui/topobusca.h"

namespace balcora::sale {

namespace {

// The fields in screen order: caption, object name, and whether the text
// is lower case (e-mail) rather than upper case.
struct CampoFiltro {
    const char* legenda;
    const char* nome;
    bool minusculas;
};
const CampoFiltro kCampos[] = {
    {"Nome/Razão Social", "edtnome", false},
    {"Nome Fantasia", "edtfantasia", false},
    {"Contato", "edtcontato", false},
    {"Profissão / Atividade", "edtprofissao", false},
    {"Bairro", "edtbairro", false},
    {"Cidade", "edtcidade", false},
    {"UF", "edtuf", false},
    {"E-mail", "edtemail", true},
    {"Telefone", "edtfone", false},
    {"Observação", "edtobs", false},
    {"Expressão contida em um ou mais campos do cadastro", "edtexpressao", false},
};

}  // namespace

Tfrmfiltro::Tfrmfiltro(QWidget* parent) : QDialog(parent) {
    setObjectName("frmfiltro");
    setWindowTitle(QStringLiteral("Filtragem de Cadastros"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    for (const CampoFiltro& c : kCampos) {
        QLineEdit* e = campo(QString::fromLatin1(c.nome));
        const bool minusculas = c.minusculas;
        // textEdited fires only on user edits, not on setText, so rewriting the text here does not
        // call the handler again. The cursor is saved and restored because setText moves it to the
        // end: typing "a" between "A" and "B" gives "AaB", which becomes "AAB" with the cursor
        // still after the new letter.
        connect(e, &QLineEdit::textEdited, this, [e, minusculas](const QString& t) {
            const QString certo = minusculas ? t.toLower() : t.toUpper();
            // Text already in the right case is left untouched, so the cursor and the undo history
            // are not disturbed.
            if (certo == t) return;
            const int cursor = e->cursorPosition();
            e->setText(certo);
            e->setCursorPosition(cursor);
        });
        form->addRow(QString::fromUtf8(c.legenda), e);
        campos_ << e;
    }
    // Position 6 is UF in kCampos, so at most two letters can be typed there.
    campos_.at(6)->setMaxLength(2);  // UF
    layout->addLayout(form);

    auto* grupos = new QHBoxLayout;
    auto* gbclientes = new QGroupBox(QStringLiteral("Cadastro de Clientes"), this);
    gbclientes->setObjectName("rgclientes");
    auto* lc = new QVBoxLayout(gbclientes);
    rbclientes_ = ui::opcao(QStringLiteral("F2 - Clientes"), "rbclientes", gbclientes);
    rbnaoclientes_ = ui::opcao(QStringLiteral("F3 - Não clientes"), "rbnaoclientes", gbclientes);
    rbtodosclientes_ = ui::opcao(QStringLiteral("F5 - Todos"), "rbtodosclientes", gbclientes);
    for (QRadioButton* r : {rbclientes_, rbnaoclientes_, rbtodosclientes_}) lc->addWidget(r);
    rbtodosclientes_->setChecked(true);
    auto* gbfornecedores = new QGroupBox(QStringLiteral("Cadastro de Fornecedores"), this);
    gbfornecedores->setObjectName("rgfornecedores");
    auto* lf = new QVBoxLayout(gbfornecedores);
    rbfornecedores_ = ui::opcao(QStringLiteral("F6 - Fornecedores"), "rbfornecedores", gbfornecedores);
    rbnaofornecedores_ = ui::opcao(QStringLiteral("F7 - Não fornecedores"), "rbnaofornecedores", gbfornecedores);
    rbtodosfornecedores_ = ui::opcao(QStringLiteral("F8 - Todos"), "rbtodosfornecedores", gbfornecedores);
    for (QRadioButton* r : {rbfornecedores_, rbnaofornecedores_, rbtodosfornecedores_}) lf->addWidget(r);
    rbtodosfornecedores_->setChecked(true);
    grupos->addWidget(gbclientes);
    grupos->addWidget(gbfornecedores);
    layout->addLayout(grupos);

    auto* btaplicar = ui::botao(QStringLiteral("&Aplicar"), "btaplicar", this);
    auto* btlimpar = ui::botao(QStringLiteral("&Limpar"), "btlimpar", this);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btaplicar);
    botoes->addWidget(btlimpar);
    layout->addLayout(botoes);
    connect(btaplicar, &QPushButton::clicked, this, [this] {
        acao_ = Acao::Aplicar;
        accept();
    });
    connect(btlimpar, &QPushButton::clicked, this, [this] {
        acao_ = Acao::Limpar;
        accept();
    });

    // marca returns a key action that checks the given button; the QObject argument (the field
    // that had focus) is not used.
    const auto marca = [](QRadioButton* r) { return [r](QObject*) { r->setChecked(true); }; };
    teclas_.liga(Qt::Key_F2, marca(rbclientes_))
        .liga(Qt::Key_F3, marca(rbnaoclientes_))
        .liga(Qt::Key_F5, marca(rbtodosclientes_))
        .liga(Qt::Key_F6, marca(rbfornecedores_))
        .liga(Qt::Key_F7, marca(rbnaofornecedores_))
        .liga(Qt::Key_F8, marca(rbtodosfornecedores_));
    campos_.first()->setFocus();
}

QLineEdit* Tfrmfiltro::campo(const QString& nome) {
    auto* e = new QLineEdit(this);
    e->setObjectName(nome);
    // Every field sends its events to the dialog's eventFilter, so F2 to F8 reach teclas_
    // whichever field has focus.
    e->installEventFilter(this);
    return e;
}

FiltroCadastro Tfrmfiltro::filtro() const {
    // Each value is trimmed, so a field holding only spaces gives an empty condition.
    const auto t = [this](int i) { return campos_.at(i)->text().trimmed(); };
    FiltroCadastro f{.nome = t(0), .fantasia = t(1), .contato = t(2), .profissao = t(3), .bairro = t(4),
                     .cidade = t(5), .uf = t(6), .email = t(7), .fone = t(8), .obs = t(9), .expressao = t(10)};
    f.clientes = rbclientes_->isChecked()      ? Escolha::Sim
                 : rbnaoclientes_->isChecked() ? Escolha::Nao
                                               : Escolha::Todos;
    f.fornecedores = rbfornecedores_->isChecked()      ? Escolha::Sim
                     : rbnaofornecedores_->isChecked() ? Escolha::Nao
                                                       : Escolha::Todos;
    return f;
}

bool Tfrmfiltro::eventFilter(QObject* obj, QEvent* e) {
    // Only key presses that the table handles are consumed; typing and every other event carry on
    // to the line edit.
    if (e->type() == QEvent::KeyPress && teclas_.trata(obj, *static_cast<QKeyEvent*>(e))) return true;
    return QDialog::eventFilter(obj, e);
}

}  // namespace balcora::sale
