/*
 * Edits one account entry for a customer code, or creates one: its date, description, document,
 * debit, discount, credit, agreement id and one of six kinds. edita runs the dialog modally and
 * reports whether salva got through. The constructor fills the fields from an existing row and
 * keeps its ID_Lcto in id_, or for a new entry puts in today's date and zeros. salva normalizes
 * the fields through formata, builds a Lancamento and passes it to ficha_.gravaLancamento with
 * id_. The event filter maps the function keys to a kind, moves focus on Enter and the arrows, and
 * filters keys in the money fields.
 */
#include "convenio/ui/tfrmedtitem.h"

#include <QComboBox>
#include <QDate>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "closing/ui/campos.h"
#include "data/datas.h"
#include "data/valores.h"
#include "ui/botao.h"
#include "ui/protege.h"

namespace balcora::convenio::ui {

namespace {
// The six kinds the dialog offers, with their keys.
const std::pair<int, const char*> kTipos[] = {
    {Qt::Key_F2, "F2 - 0 - Venda de produtos"},
    {Qt::Key_F3, "F3 - 1 - Cheques devolvidos e estornos de pagamentos"},
    {Qt::Key_F5, "F5 - 2 - Devolução de produtos"},
    {Qt::Key_F6, "F6 - 3 - Descontos"},
    {Qt::Key_F7, "F7 - 4 - Abatimento / Pagamentos"},
    {Qt::Key_F8, "F8 - 5 - Lançamentos manuais"}};
}  // namespace

// salvo_ is set only after gravaLancamento returns, so a cancel or a save that did not complete
// gives false.
bool Tfrmedtitem::edita(FichaFinanceira& ficha, int codigo, const data::Row* entrada, QWidget* parent) {
    Tfrmedtitem d(ficha, codigo, entrada, parent);
    d.exec();
    return d.salvo();
}

Tfrmedtitem::Tfrmedtitem(FichaFinanceira& ficha, int codigo, const data::Row* entrada, QWidget* parent)
    : QDialog(parent), ficha_(ficha), codigo_(codigo) {
    setObjectName("frmedtitem");
    setWindowTitle(entrada ? "Alteração de Ítem" : "Controle de convênio - Edição de ítem");
    auto* raiz = new QVBoxLayout(this);
    auto* titulo = new QLabel("Controle de convênio - Edição de ítem", this);
    titulo->setStyleSheet("font-size: 16px; font-weight: bold; color: navy;");
    raiz->addWidget(titulo);
    auto* form = new QFormLayout;
    // A size of 0 leaves the field without a length limit; each field gets this dialog as its
    // event filter.
    const auto campo = [this](const QString& nome, int tamanho) {
        auto* e = new QLineEdit(this);
        e->setObjectName(nome);
        if (tamanho) e->setMaxLength(tamanho);
        e->installEventFilter(this);
        return e;
    };
    edtdata_ = campo("edtdata", 0);
    edtdata_->setInputMask("99/99/9999");
    edtdescricao_ = campo("edtdescricao", 60);
    edtdocumento_ = campo("edtdocumento", 13);
    edtdebito_ = campo("edtdebito", 10);
    edtdesconto_ = campo("edtdesconto", 10);
    edtcredito_ = campo("edtcredito", 10);
    edtid_ = campo("edtid", 13);
    for (QLineEdit* e : {edtdebito_, edtdesconto_, edtcredito_}) e->setAlignment(Qt::AlignRight);
    cbtipo_ = new QComboBox(this);
    cbtipo_->setObjectName("cbtipo");
    for (const auto& t : kTipos) cbtipo_->addItem(QString::fromUtf8(t.second));
    cbtipo_->installEventFilter(this);
    form->addRow("Data", edtdata_);
    form->addRow("Descrição", edtdescricao_);
    form->addRow("Documento", edtdocumento_);
    form->addRow("Valor Devedor R$", edtdebito_);
    form->addRow("Desconto %", edtdesconto_);
    form->addRow("Valor Credor R$", edtcredito_);
    form->addRow("ID do Convênio", edtid_);
    form->addRow("Tipo de lançamento", cbtipo_);
    raiz->addLayout(form);
    auto* botoes = new QHBoxLayout;
    auto* btsalva = balcora::ui::botao("&Salvar", "btsalvar", this);
    auto* cancela = balcora::ui::botao("ESC - Cancelar", "btcancelar", this);
    // The save runs inside protege with the ficha's prompt.
    connect(btsalva, &QPushButton::clicked, this, [this] { balcora::ui::protege(ficha_.prompt(), [this] { salva(); }); });
    connect(cancela, &QPushButton::clicked, this, &QDialog::reject);
    botoes->addWidget(btsalva);
    botoes->addWidget(cancela);
    raiz->addLayout(botoes);

    if (entrada) {
        id_ = entrada->value("ID_Lcto").toLongLong();
        edtdata_->setText(entrada->value("data").toDate().toString("dd/MM/yyyy"));
        edtdescricao_->setText(entrada->value("descricao").toString());
        edtdocumento_->setText(entrada->value("documento").toString());
        edtdebito_->setText(data::Valor2d(entrada->value("debito").toDouble()).trimmed());
        edtdesconto_->setText(data::Valor2d(entrada->value("desconto").toDouble()).trimmed());
        edtcredito_->setText(data::Valor2d(entrada->value("credito").toDouble()).trimmed());
        edtid_->setText(entrada->value("idconvenio").toString());
        const QVariant tipo = entrada->value("tipo_lancamento");
        // A null or out-of-range tipo_lancamento falls back to index 0; a stored 7, for example,
        // shows as "F2 - 0 - Venda de produtos".
        cbtipo_->setCurrentIndex(!tipo.isNull() && tipo.toInt() >= 0 && tipo.toInt() <= 5 ? tipo.toInt() : 0);
    } else {
        edtdata_->setText(ficha_.hoje().toString("dd/MM/yyyy"));
        for (QLineEdit* e : {edtdebito_, edtdesconto_, edtcredito_}) e->setText("0,00");
    }
    edtdata_->setFocus();
}

void Tfrmedtitem::formata() {
    // An invalid date is replaced with today's date, so the QDate parsed in salva is built from a
    // valid date.
    if (!data::datavalida(edtdata_->text())) edtdata_->setText(ficha_.hoje().toString("dd/MM/yyyy"));
    for (QLineEdit* e : {edtdebito_, edtdesconto_, edtcredito_}) {
        try {
            // Text that does not parse becomes "0,00", so the LeValor calls in salva get text that
            // formata has just written.
            e->setText(data::Valor2d(data::LeValor(e->text())).trimmed());
        } catch (const data::ValorInvalido&) {
            e->setText("0,00");
        }
    }
}

void Tfrmedtitem::salva() {
    // formata must run first; salva reads the fields back from the text it normalized.
    formata();
    Lancamento l;
    l.data = QDate::fromString(edtdata_->text(), "dd/MM/yyyy");
    l.descricao = edtdescricao_->text();
    l.documento = edtdocumento_->text();
    l.debito = data::LeValor(edtdebito_->text());
    l.desconto = data::LeValor(edtdesconto_->text());
    l.credito = data::LeValor(edtcredito_->text());
    l.id = edtid_->text();
    // The combo index is the stored kind, from 0 to 5.
    l.tipo = cbtipo_->currentIndex();
    ficha_.gravaLancamento(codigo_, l, id_);
    salvo_ = true;
    accept();
}

bool Tfrmedtitem::eventFilter(QObject* o, QEvent* e) {
    // Any focus leaving a filtered widget, the combo included, reformats all three money fields
    // and the date.
    if (e->type() == QEvent::FocusOut) formata();
    if (e->type() != QEvent::KeyPress) return QDialog::eventFilter(o, e);
    auto* k = static_cast<QKeyEvent*>(e);
    // The kind keys are checked before anything else, so they work from every field and never
    // reach it as input.
    for (int i = 0; i < 6; ++i)
        if (k->key() == kTipos[i].first) {
            cbtipo_->setCurrentIndex(i);
            return true;
        }
    // Enter and Down move focus instead of saving; the "&Salvar" button is the only path to salva.
    if (closing::ui::ehEnter(k) || k->key() == Qt::Key_Down) {
        focusNextChild();
        return true;
    }
    if (k->key() == Qt::Key_Up) {
        focusPreviousChild();
        return true;
    }
    if (o == edtdebito_ || o == edtdesconto_ || o == edtcredito_)
        return closing::ui::filtraValor(static_cast<QLineEdit*>(o), k);
    return QDialog::eventFilter(o, e);
}

void Tfrmedtitem::keyPressEvent(QKeyEvent* e) {
    // Escape rejects, so salvo_ stays false and edita returns false.
    if (e->key() == Qt::Key_Escape) return reject();
    QDialog::keyPressEvent(e);
}

}  // namespace balcora::convenio::ui
