#include "tef/ui/tfrmpos.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "data/textos.h"
#include "data/valores.h"
#include "ui/botao.h"

namespace balcora::tef::ui {

namespace {

const QColor kCorAtiva(Qt::white);
const QColor kCorInativa(0xF4, 0xF7, 0xFC);  // the inactive-border grey

QLineEdit* campo(const QString& nome, QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(nome);
    return e;
}

bool ehEnter(int k) { return k == Qt::Key_Return || k == Qt::Key_Enter; }

}  // namespace

Tfrmpos::Tfrmpos(data::OperatorPrompt& prompt, QWidget* parent) : QDialog(parent), prompt_(prompt) {
    setObjectName("frmpos");
    setWindowTitle(QStringLiteral("Digitação dos dados da transação por cartão"));

    auto* titulo = new QLabel(QStringLiteral("Dados do TEF/POS"), this);
    titulo->setObjectName("lbtitulo");
    QFont f = titulo->font();
    f.setBold(true);
    titulo->setFont(f);

    edtforma_ = campo("edtforma", this);
    edtpgto_ = campo("edtpgto", this);
    for (QLineEdit* e : {edtforma_, edtpgto_}) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
    }
    auto* digitos = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this);
    edtcnpj_ = campo("edtcnpj", this);
    edtcnpj_->setValidator(digitos);
    edtcnpj_->setMaxLength(14);
    edtautorizacao_ = campo("edtautorizacao", this);
    edtautorizacao_->setValidator(digitos);
    edtautorizacao_->setMaxLength(10);  // venda1.cAut
    cbcartao_ = new QComboBox(this);
    cbcartao_->setObjectName("cbcartao");
    cbcartao_->addItems(bandeirasCartao());
    cbcartao_->setEditable(false);

    auto* rgtipo = new QGroupBox(QStringLiteral("Forma de integração"), this);
    rgtipo->setObjectName("rgtipo");
    rbtef_ = new QRadioButton(QStringLiteral("F2 - TEF"), rgtipo);
    rbtef_->setObjectName("rgtipo_tef");
    rbpos_ = new QRadioButton(QStringLiteral("F3 - POS"), rgtipo);
    rbpos_->setObjectName("rgtipo_pos");
    for (QRadioButton* r : {rbtef_, rbpos_}) r->setFocusPolicy(Qt::NoFocus);
    rbpos_->setChecked(true);
    auto* tipos = new QHBoxLayout(rgtipo);
    tipos->addWidget(rbtef_);
    tipos->addWidget(rbpos_);

    btok_ = balcora::ui::botao(QStringLiteral("OK"), "btok", this);
    btcancela_ = balcora::ui::botao(QStringLiteral("ESC - Cancelar"), "btcancela", this);
    connect(btok_, &QPushButton::clicked, this, &Tfrmpos::ok);
    connect(btcancela_, &QPushButton::clicked, this, &Tfrmpos::cancela);

    auto* campos = new QFormLayout;
    campos->addRow(QStringLiteral("Forma"), edtforma_);
    campos->addRow(QStringLiteral("Valor do Pgto R$"), edtpgto_);
    campos->addRow(QStringLiteral("CNPJ da Integradora"), edtcnpj_);
    campos->addRow(QStringLiteral("Bandeira do cartão"), cbcartao_);
    campos->addRow(QStringLiteral("Nro.Autorização"), edtautorizacao_);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btok_);
    botoes->addWidget(btcancela_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(titulo);
    layout->addLayout(campos);
    layout->addWidget(rgtipo);
    layout->addLayout(botoes);

    for (QWidget* w : {static_cast<QWidget*>(edtcnpj_), static_cast<QWidget*>(cbcartao_),
                       static_cast<QWidget*>(edtautorizacao_)}) {
        w->installEventFilter(this);
        w->setAutoFillBackground(true);
        realca(w, false);
    }
    cbcartao_->view()->installEventFilter(this);
    setMinimumWidth(420);
}

void Tfrmpos::carrega(const QString& forma, double valor, const DadosPos& inicial) {
    edtforma_->setText(forma);
    edtpgto_->setText(data::Valor2d(valor).trimmed());
    edtcnpj_->setText(data::somentenumeros(inicial.cnpj).left(14));
    cbcartao_->setCurrentIndex(bandeiraValida(inicial.bandeira) ? inicial.bandeira : -1);
    edtautorizacao_->setText(inicial.autorizacao);
    (inicial.tipo_integracao == IntegracaoTef ? rbtef_ : rbpos_)->setChecked(true);
}

DadosPos Tfrmpos::dados() const {
    DadosPos d;
    d.cnpj = edtcnpj_->text();
    d.bandeira = cbcartao_->currentIndex();
    d.autorizacao = edtautorizacao_->text();
    d.tipo_integracao = rbtef_->isChecked() ? IntegracaoTef : IntegracaoPos;
    return d;
}

void Tfrmpos::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    edtcnpj_->setFocus();
}

void Tfrmpos::realca(QWidget* campo, bool ativo) {
    QPalette p = campo->palette();
    p.setColor(QPalette::Base, ativo ? kCorAtiva : kCorInativa);
    p.setColor(QPalette::Button, ativo ? kCorAtiva : kCorInativa);
    campo->setPalette(p);
}

bool Tfrmpos::eventFilter(QObject* obj, QEvent* e) {
    const bool lista = obj == cbcartao_->view();
    if (!lista && (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut)) {
        auto* w = static_cast<QWidget*>(obj);
        realca(w, e->type() == QEvent::FocusIn);
        if (obj == cbcartao_ && e->type() == QEvent::FocusIn &&
            static_cast<QFocusEvent*>(e)->reason() != Qt::PopupFocusReason)
            abreLista();
        return false;
    }
    if (e->type() != QEvent::KeyPress) return QDialog::eventFilter(obj, e);
    auto* k = static_cast<QKeyEvent*>(e);
    switch (k->key()) {
        case Qt::Key_Escape:
            if (lista) cbcartao_->hidePopup();
            cancela();
            return true;
        case Qt::Key_F2:
        case Qt::Key_F3:
            (k->key() == Qt::Key_F2 ? rbtef_ : rbpos_)->setChecked(true);
            return true;
        default: break;
    }
    if (ehEnter(k->key())) {
        if (lista) {
            const QModelIndex i = cbcartao_->view()->currentIndex();
            if (i.isValid()) cbcartao_->setCurrentIndex(i.row());
            cbcartao_->hidePopup();
            edtautorizacao_->setFocus();
        } else if (obj == edtcnpj_) {
            cbcartao_->setFocus();
            abreLista();  // also when the window is not the active one (no focus event then)
        } else if (obj == cbcartao_) {
            edtautorizacao_->setFocus();
        } else {
            ok();
        }
        return true;
    }
    // The brand is chosen from the list only: typed letters do nothing.
    if ((obj == cbcartao_ || lista) && !k->text().isEmpty() && k->text().front().isPrint()) return true;
    return QDialog::eventFilter(obj, e);
}

void Tfrmpos::abreLista() {
    if (!cbcartao_->view()->isVisible()) cbcartao_->showPopup();
}

void Tfrmpos::ok() {
    const QStringList erros = validaPos(dados());
    if (erros.isEmpty()) {
        definido_ = true;
        accept();
        return;
    }
    prompt_.beep();
    for (const QString& erro : erros) prompt_.alerta(erro, data::Mensagem, QStringLiteral("* * *"));
    edtcnpj_->setFocus();
}

void Tfrmpos::cancela() {
    definido_ = false;
    reject();
}

std::optional<DadosPos> digitapos(data::Database& banco, data::Database& dblocal,
                                  data::OperatorPrompt& prompt, const QString& forma, double valor,
                                  QWidget* parent, const QDate& hoje) {
    Tfrmpos dlg(prompt, parent);
    dlg.carrega(forma, valor, DadosPos::daForma(banco, forma));
    dlg.exec();
    if (!dlg.definido()) return std::nullopt;
    DadosPos d = dlg.dados();
    lancaPos(dblocal, forma, valor, d, hoje);
    return d;
}

}  // namespace balcora::tef::ui
