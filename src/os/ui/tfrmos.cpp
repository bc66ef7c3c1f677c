/*
 * Builds the dialog that opens a new service order: one grid of customer, contact, object,
 * order-type identifiers, responsible employee and the requested service, with the combo boxes
 * filled from entradasCombo. The customer comes from the typed CPF/CNPJ, from the lookup button,
 * or from the owner of an object found by its first identifier; the object and contact come from
 * the list screens in buscas.h. Every line edit shares one event filter, which turns Enter into
 * that field's action (document lookup, employee check) or a move to the next field. "&Salvar"
 * builds a NovaOS from the fields and hands it to salvaOS; a positive number is kept in `numero_`
 * and the dialog is accepted.
 */
#include "os/ui/tfrmos.h"

#include <QGridLayout>
#include <QKeyEvent>

#include "os/ordemservico.h"
#include "os/ui/buscas.h"
#include "ui/botao.h"
#include "ui/protege.h"

namespace balcora::os::ui {

Tfrmos::Tfrmos(Ambiente a, QWidget* parent) : QDialog(parent), a_(std::move(a)) {
    setObjectName("frmos");
    setWindowTitle(QStringLiteral("Ordem de Serviço"));
    auto* g = new QGridLayout(this);
    auto* titulo = new QLabel(QStringLiteral("Abertura de Ordem de Serviço"), this);
    titulo->setObjectName("lbtitulo");
    titulo->setStyleSheet("font-size: 18px; font-weight: bold;");
    g->addWidget(titulo, 0, 0, 1, 6);
    // Every line edit gets this dialog as its event filter, so Enter in any of them goes through
    // `eventFilter`.
    const auto campo = [this](const QString& nome, bool leitura = false) {
        auto* e = new QLineEdit(this);
        e->setObjectName(nome);
        e->setReadOnly(leitura);
        e->installEventFilter(this);
        return e;
    };
    const auto rotulo = [this](const QString& t) { return new QLabel(t, this); };
    const auto combo = [this](const QString& nome, const QStringList& itens) {
        auto* c = new QComboBox(this);
        c->setObjectName(nome);
        c->addItems(itens);
        return c;
    };
    int l = 1;
    edtdata_ = campo("edtdata", true);
    // The date is only shown: `salva` writes `a_.hoje`, not this text.
    edtdata_->setText(a_.hoje.toString("dd/MM/yyyy"));
    cbsituacao_ = combo("cbsituacao", entradasCombo(a_.banco, Lista::Situacoes));
    cbtipoos_ = combo("cbtipoos", entradasCombo(a_.banco, Lista::TiposOS));
    cbtipoobjeto_ = combo("cbtipoobjeto", entradasCombo(a_.banco, Lista::TiposObjeto));
    g->addWidget(rotulo("Data"), l, 0);
    g->addWidget(edtdata_, l, 1);
    g->addWidget(rotulo(QStringLiteral("Situação")), l, 2);
    g->addWidget(cbsituacao_, l, 3);
    g->addWidget(rotulo("Tipo de OS"), l, 4);
    g->addWidget(cbtipoos_, l++, 5);

    // The customer.
    edtcnpj_ = campo("edtcnpj");
    auto* btcliente = balcora::ui::botao("...", "btcliente", this);
    edtcodigo_ = campo("edtcodigo", true);
    edtnome_ = campo("edtnome", true);
    edtie_ = campo("edtie", true);
    edtfone_ = campo("edtfone", true);
    edtcep_ = campo("edtcep", true);
    edtendereco_ = campo("edtendereco", true);
    edtnumero_ = campo("edtnumero", true);
    edtcomplemento_ = campo("edtcomplemento", true);
    edtbairro_ = campo("edtbairro", true);
    edtcidade_ = campo("edtcidade", true);
    edtuf_ = campo("edtuf", true);
    edtemail_ = campo("edtemail", true);
    g->addWidget(rotulo("CPF/CNPJ"), l, 0);
    g->addWidget(edtcnpj_, l, 1);
    g->addWidget(btcliente, l, 2);
    g->addWidget(rotulo("Codigo"), l, 3);
    g->addWidget(edtcodigo_, l++, 4);
    g->addWidget(rotulo("Nome do Cliente / Razão Social"), l, 0);
    g->addWidget(edtnome_, l, 1, 1, 3);
    g->addWidget(rotulo("RG/Insc.Est."), l, 4);
    g->addWidget(edtie_, l++, 5);
    g->addWidget(rotulo(QStringLiteral("Endereço")), l, 0);
    g->addWidget(edtendereco_, l, 1, 1, 3);
    g->addWidget(rotulo("Nro."), l, 4);
    g->addWidget(edtnumero_, l++, 5);
    g->addWidget(rotulo("Complemento"), l, 0);
    g->addWidget(edtcomplemento_, l, 1);
    g->addWidget(rotulo("Bairro"), l, 2);
    g->addWidget(edtbairro_, l, 3);
    g->addWidget(rotulo("CEP"), l, 4);
    g->addWidget(edtcep_, l++, 5);
    g->addWidget(rotulo("Cidade"), l, 0);
    g->addWidget(edtcidade_, l, 1);
    g->addWidget(rotulo("UF"), l, 2);
    g->addWidget(edtuf_, l, 3);
    g->addWidget(rotulo("Telefone"), l, 4);
    g->addWidget(edtfone_, l++, 5);
    g->addWidget(rotulo("Email"), l, 0);
    g->addWidget(edtemail_, l++, 1, 1, 3);

    // The contact.
    edtnomecontato_ = campo("edtnomecontato");
    edtfonecontato_ = campo("edtfonecontato");
    edtemailcontato_ = campo("edtemailcontato");
    auto* btcontato = balcora::ui::botao("...", "btcontato", this);
    g->addWidget(rotulo("Contato"), l, 0);
    g->addWidget(edtnomecontato_, l, 1);
    g->addWidget(btcontato, l, 2);
    g->addWidget(rotulo("Fone de Contato"), l, 3);
    g->addWidget(edtfonecontato_, l++, 4);
    g->addWidget(rotulo("Email de Contato"), l, 0);
    g->addWidget(edtemailcontato_, l++, 1, 1, 3);

    // The object.
    g->addWidget(rotulo("Tipo do Objeto"), l, 0);
    g->addWidget(cbtipoobjeto_, l++, 1, 1, 2);
    auto* btobjeto = balcora::ui::botao("...", "btobjeto", this);
    for (int i = 0; i < 5; ++i) {
        lbid_[i] = new QLabel(this);
        lbid_[i]->setObjectName(QString("lbid%1").arg(i + 1));
        edtid_[i] = campo(QString("edtid%1").arg(i + 1));
        edtid_[i]->setMaxLength(40);
        g->addWidget(lbid_[i], l, 0);
        g->addWidget(edtid_[i], l, 1, 1, 2);
        if (i == 0) g->addWidget(btobjeto, l, 3);
        ++l;
    }
    // The order type's identifiers.
    for (int i = 0; i < 3; ++i) {
        lbidcl_[i] = new QLabel(this);
        lbidcl_[i]->setObjectName(QString("lbidcl%1").arg(i + 1));
        edtidcl_[i] = campo(QString("edtidcl%1").arg(i + 1));
        edtidcl_[i]->setMaxLength(40);
        // After the object loop `l` stands five rows past the first identifier row, so `l - 5 + i`
        // puts the three order-type identifiers in columns 4 and 5 beside the first three object
        // identifiers; e.g. object rows 12 to 16 leave `l` at 17 and the order-type fields on rows
        // 12, 13 and 14.
        g->addWidget(lbidcl_[i], l - 5 + i, 4);
        g->addWidget(edtidcl_[i], l - 5 + i, 5);
    }
    edtfuncion_ = campo("edtfuncion");
    lbfuncion_ = new QLabel(this);
    lbfuncion_->setObjectName("lbfuncion");
    g->addWidget(rotulo(QStringLiteral("Responsável")), l, 0);
    g->addWidget(edtfuncion_, l, 1);
    g->addWidget(lbfuncion_, l++, 2, 1, 2);
    edtobs_ = new QPlainTextEdit(this);
    edtobs_->setObjectName("edtobs");
    edtobs_->setMaximumHeight(80);
    g->addWidget(rotulo(QStringLiteral("Serviço Solicitado")), l, 0);
    g->addWidget(edtobs_, l++, 1, 1, 5);

    auto* btsalvar = balcora::ui::botao(QStringLiteral("&Salvar"), "btsalvar", this);
    auto* btcancelar = balcora::ui::botao(QStringLiteral("Cancelar"), "btcancelar", this);
    g->addWidget(btsalvar, l, 4);
    g->addWidget(btcancelar, l, 5);
    btsalvar->setShortcut(QKeySequence(Qt::ALT | Qt::Key_S));

    // Each button slot runs through `ui::protege` with the operator prompt, so a database error
    // during save or lookup is handled there instead of leaving the slot.
    const auto guarda = [this](std::function<void()> f) {
        return [this, f] { balcora::ui::protege(a_.prompt, f); };
    };
    connect(btsalvar, &QPushButton::clicked, this, guarda([this] { salva(); }));
    connect(btcancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(btobjeto, &QPushButton::clicked, this, guarda([this] { buscaObjeto(); }));
    connect(btcontato, &QPushButton::clicked, this, guarda([this] { buscaContato(); }));
    connect(btcliente, &QPushButton::clicked, this, guarda([this] {
                // The customer lookup is optional in `Ambiente`; only a positive code fills the
                // customer fields.
                if (a_.buscaCliente)
                    if (const int c = a_.buscaCliente(); c > 0) defineCliente(c);
            }));
    connect(cbtipoobjeto_, &QComboBox::currentIndexChanged, this, [this] { mostraLegendasObjeto(); });
    connect(cbtipoos_, &QComboBox::currentIndexChanged, this, [this] { mostraLegendasTipoOS(); });
    // The shop's default object type first.
    escolheNoCombo(cbtipoobjeto_, a_.banco.scalar("SELECT tipo_objeto FROM configos").toInt());
    // Called again explicitly because the combo box emits no change signal when the index does not
    // move, e.g. when the configured type is already the first entry.
    mostraLegendasObjeto();
    mostraLegendasTipoOS();
    resize(900, 640);
    edtcnpj_->setFocus();
}

void Tfrmos::escolheNoCombo(QComboBox* c, int codigo) {
    // Every entry is checked, so with duplicate codes the last match wins; with no match the
    // current index is left unchanged.
    for (int i = 0; i < c->count(); ++i)
        if (codigoCombo(c->itemText(i)) == codigo) c->setCurrentIndex(i);
}

void Tfrmos::mostraLegendasObjeto() {
    const auto l = legendasObjeto(a_.banco, codigoCombo(cbtipoobjeto_->currentText()));
    for (int i = 0; i < 5; ++i) lbid_[i]->setText(l[i]);
}

void Tfrmos::mostraLegendasTipoOS() {
    const auto l = legendasTipoOS(a_.banco, codigoCombo(cbtipoos_->currentText()));
    for (int i = 0; i < 3; ++i) lbidcl_[i]->setText(l[i]);
}

void Tfrmos::defineCliente(int codigo) {
    const auto c = a_.banco.selectOne("SELECT * FROM cliente WHERE codigo=?", {codigo});
    // An unknown code changes nothing, not even `cliente_`, so the previous customer stays on
    // screen and is the one saved.
    if (!c) return;
    cliente_ = codigo;
    edtcodigo_->setText(QString::number(codigo));
    edtcnpj_->setText(c->value("cnpj").toString());
    edtie_->setText(c->value("ie").toString());
    edtnome_->setText(c->value("nome").toString());
    edtfone_->setText(c->value("fone").toString());
    edtcep_->setText(c->value("cep").toString());
    edtendereco_->setText(c->value("endereco").toString());
    edtnumero_->setText(c->value("numero").toString());
    edtcomplemento_->setText(c->value("complemento").toString());
    edtbairro_->setText(c->value("bairro").toString());
    edtcidade_->setText(c->value("cidade").toString());
    edtuf_->setText(c->value("uf").toString());
    edtemail_->setText(c->value("email").toString());
}

void Tfrmos::enterDocumento() {
    // An empty document skips the lookup and goes straight to the contact; the customer already
    // shown, if any, is kept.
    if (edtcnpj_->text().trimmed().isEmpty()) {
        edtnomecontato_->setFocus();
        return;
    }
    if (const auto c = clientePorDocumento(a_.banco, edtcnpj_->text())) {
        defineCliente(c->value("codigo").toInt());
        edtnomecontato_->setFocus();
        return;
    }
    // When the document is not found, the operator is asked whether to continue; answering no
    // leaves focus on the document to retype it.
    a_.prompt.beep();
    if (a_.prompt.alerta(QStringLiteral("O cadastro solicitado não foi encontrado. Continuar ?"), data::Pergunta,
                         "* * *"))
        edtnomecontato_->setFocus();
}

void Tfrmos::buscaObjeto() {
    data::Rows objetos = objetosPorId1(a_.banco, edtid_[0]->text().trimmed());
    std::optional<data::Row> objeto;
    // A single match is taken at once, several open the object list to choose from, and none
    // leaves `objeto` empty.
    if (objetos.size() == 1) {
        objeto = objetos.front();
    } else if (objetos.size() > 1) {
        Tfrmbuscaobjeto t(a_.banco, a_.prompt, a_.pastaTrabalho, std::move(objetos), this);
        t.exec();
        activateWindow();
        objeto = t.escolhida();
    }
    if (!objeto) {
        edtcnpj_->setFocus();
        return;
    }
    // The object's own type shows the captions its identifiers were kept with.
    escolheNoCombo(cbtipoobjeto_, objeto->value("tipo").toInt());
    mostraLegendasObjeto();
    for (int i = 0; i < 5; ++i) edtid_[i]->setText(objeto->value(QString("id%1").arg(i + 1)).toString());
    const int dono = objeto->value("cliente").toInt();
    // The owner is taken only when that customer row exists, so an object left with a deleted
    // customer does not clear or replace the fields.
    if (dono > 0 && a_.banco.selectOne("SELECT codigo FROM cliente WHERE codigo=?", {dono})) {
        defineCliente(dono);
        edtnomecontato_->setFocus();
    } else {
        edtcnpj_->setFocus();
    }
}

void Tfrmos::buscaContato() {
    Tfrmbuscacontatos t(a_.banco, a_.prompt, cliente_, this);
    t.exec();
    activateWindow();
    const auto& c = t.escolhida();
    // Esc on the contact list leaves the three contact fields as they were.
    if (!c) return;
    edtnomecontato_->setText(c->value("nome").toString());
    edtfonecontato_->setText(c->value("telefone").toString());
    edtemailcontato_->setText(c->value("email").toString());
}

void Tfrmos::salva() {
    NovaOS os;
    os.data = a_.hoje;
    // An empty combo box gives code 0 (none chosen); salvaOS then tells the operator and saves
    // nothing when object types or order types are missing.
    os.tipoobjeto = cbtipoobjeto_->count() ? codigoCombo(cbtipoobjeto_->currentText()) : 0;
    os.tipoos = cbtipoos_->count() ? codigoCombo(cbtipoos_->currentText()) : 0;
    os.situacao = cbsituacao_->count() ? codigoCombo(cbsituacao_->currentText()) : 0;
    for (int i = 0; i < 5; ++i) os.id[i] = edtid_[i]->text().trimmed();
    for (int i = 0; i < 3; ++i) os.idcl[i] = edtidcl_[i]->text().trimmed();
    os.codigo = cliente_;
    // A non-numeric or empty employee field gives 0, meaning no responsible employee.
    os.funcion = edtfuncion_->text().trimmed().toInt();
    os.nomecontato = edtnomecontato_->text().trimmed();
    os.fonecontato = edtfonecontato_->text().trimmed();
    os.emailcontato = edtemailcontato_->text().trimmed();
    os.obs = edtobs_->toPlainText();
    const int n = salvaOS(a_.banco, a_.prompt, os);
    // With 0 the dialog stays open so the operator can correct the fields and save again.
    if (n <= 0) return;
    numero_ = n;
    a_.prompt.alerta(QStringLiteral("Ordem de Serviço Nro. %1").arg(n), data::Mensagem, "* * *");
    accept();
}

bool Tfrmos::eventFilter(QObject* o, QEvent* e) {
    if (e->type() != QEvent::KeyPress) return QDialog::eventFilter(o, e);
    const int k = static_cast<QKeyEvent*>(e)->key();
    // Only Return and Enter are taken here; every other key event goes on to the normal handling.
    if (k != Qt::Key_Return && k != Qt::Key_Enter) return QDialog::eventFilter(o, e);
    balcora::ui::protege(a_.prompt, [&] {
        if (o == edtcnpj_) {
            enterDocumento();
        } else if (o == edtfuncion_) {
            int codigo = edtfuncion_->text().trimmed().toInt();
            // An empty employee field opens the employee lookup when one is given;
            // `activateWindow` brings this dialog back to the front after it closes.
            if (edtfuncion_->text().trimmed().isEmpty() && a_.buscaFuncionario) {
                codigo = a_.buscaFuncionario();
                activateWindow();
            }
            const auto f = a_.banco.selectOne("SELECT nome FROM funcion WHERE codigo=?", {codigo});
            // A code not in `funcion` clears both the field and the name, so only a registered
            // employee stays shown.
            edtfuncion_->setText(f ? QString::number(codigo) : QString());
            lbfuncion_->setText(f ? f->value("nome").toString() : QString());
            edtobs_->setFocus();
        } else {
            // In every other field Enter acts like Tab and moves to the next field.
            focusNextChild();
        }
    });
    // Enter in a watched field is always consumed, so it never reaches the dialog's default
    // button.
    return true;
}

}  // namespace balcora::os::ui
