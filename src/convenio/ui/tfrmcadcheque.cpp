/*
 * Records cheques from a third-party issuer as abatements on a customer's agreement account, one
 * after another. Enter on the CPF/CNPJ field loads that issuer's earlier cheques into the grid and
 * fills in the registered issuer details. Fields are normalised by formata whenever they lose
 * focus. Save builds a Cheque and hands it to CadastroCheque::grava. On success it keeps the
 * returned movement in ultimo_ and clears the form for the next cheque. Keys are handled in one
 * event filter installed on every field and on Save, and the grid's column layout is loaded from
 * the working folder here and saved back in done.
 */
#include "convenio/ui/tfrmcadcheque.h"

#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableView>
#include <QVBoxLayout>

#include "busca/tabelalinhas.h"
#include "closing/ui/campos.h"
#include "data/datas.h"
#include "data/valores.h"
#include "ui/botao.h"
#include "ui/grade.h"
#include "ui/protege.h"

namespace balcora::convenio::ui {

namespace {
QString dia(const QDate& d) { return d.toString("dd/MM/yyyy"); }
}  // namespace

Tfrmcadcheque::Tfrmcadcheque(CadastroCheque& cadastro, data::OperatorPrompt& prompt, const platform::Relogio& relogio,
                             std::function<QString()> buscaForma, QString pasta, QWidget* parent)
    : QDialog(parent), cadastro_(cadastro), prompt_(prompt), relogio_(relogio), buscaForma_(std::move(buscaForma)),
      pasta_(std::move(pasta)) {
    setObjectName("frmcadcheque");
    setWindowTitle("Cadastramento de Cheques");
    resize(900, 640);
    auto* raiz = new QVBoxLayout(this);
    auto* titulo = new QLabel("Controle de convênio - Abatimento com cheque de terceiros", this);
    titulo->setStyleSheet("font-size: 16px; font-weight: bold; color: navy;");
    raiz->addWidget(titulo);
    for (const char* nota :
         {"Esta operação realiza um lançamento de abatimento para o cliente e efetiva um cadastro de cheque de "
          "terceiros.",
          "Deve ser usado no caso de recebimento parcial em cheque de terceiros.",
          "A marcação de lançamento com um dia de retardo no convênio, realiza a entrada de valor no caixa no dia do "
          "lançamento e com um dia anterior para crédito do cliente."}) {
        auto* l = new QLabel(QString::fromUtf8(nota), this);
        l->setWordWrap(true);
        raiz->addWidget(l);
    }
    auto* g = new QGridLayout;
    int linha = 0;
    // Adds a labelled field on the next grid row and installs this dialog's filter on it. A length
    // of 0 sets no maximum length. Upper-casing reacts only to typing (textEdited), not to
    // setText, and restores the cursor: typing "abc" shows "ABC" with the cursor still at 3.
    const auto novo = [&](const QString& legenda, const QString& nome, int tamanho, bool maiusculas = true) {
        auto* e = new QLineEdit(this);
        e->setObjectName(nome);
        if (tamanho) e->setMaxLength(tamanho);
        e->installEventFilter(this);
        if (maiusculas)
            connect(e, &QLineEdit::textEdited, this, [e](const QString& t) {
                if (t != t.toUpper()) {
                    const int c = e->cursorPosition();
                    e->setText(t.toUpper());
                    e->setCursorPosition(c);
                }
            });
        g->addWidget(new QLabel(legenda, this), linha, 0);
        g->addWidget(e, linha++, 1);
        return e;
    };
    // The payment form is not upper-cased, because it is filled from the forms search.
    edtforma_ = novo("F5 - Forma de Pgto.", "edtforma", 20, false);
    edtcnpj_ = novo("CIC/CNPJ", "edtcnpj", 20);
    edtie_ = novo("RG/Insc.Estadual", "edtie", 20);
    edtnome_ = novo("Nome do titular", "edtnome", 60);
    edtendereco_ = novo("Endereço", "edtendereco", 60);
    edtbairro_ = novo("Bairro", "edtbairro", 30);
    edtcidade_ = novo("Cidade", "edtcidade", 30);
    edtfone_ = novo("Telefone", "edtfone", 40);
    edtdata_ = novo("Data", "edtdata", 0);
    edtdescricao_ = novo("Descrição", "edtdescricao", 60);
    edtdocumento_ = novo("Documento", "edtdocumento", 12);
    edtvalor_ = novo("Valor", "edtvalor", 10);
    edtvencimento_ = novo("Vencim.", "edtvencimento", 0);
    edtcodigobanco_ = novo("Banco", "edtcodigobanco", 3);
    // The bank name shares the row of the bank code (`linha - 1`, column 2), because novo already
    // moved `linha` on.
    edtbanco_ = new QLineEdit(this);
    edtbanco_->setObjectName("edtbanco");
    edtbanco_->setMaxLength(20);
    edtbanco_->installEventFilter(this);
    g->addWidget(edtbanco_, linha - 1, 2);
    // The masks bound the two dates, which is why novo got length 0 for them.
    for (QLineEdit* e : {edtdata_, edtvencimento_}) e->setInputMask("99/99/9999");
    edtvalor_->setAlignment(Qt::AlignRight);
    // Allows up to three digits, including none, so the bank code may be left empty.
    edtcodigobanco_->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,3}"), edtcodigobanco_));
    cbdata_ = new QCheckBox("F2 - Lançar no convênio com um dia de retardo", this);
    cbdata_->setObjectName("cbdata");
    // The checkbox takes no focus; F2 or a click toggles it.
    cbdata_->setFocusPolicy(Qt::NoFocus);
    g->addWidget(cbdata_, linha++, 0, 1, 3);
    raiz->addLayout(g);

    raiz->addWidget(new QLabel("CHEQUES JÁ CADASTRADOS DESTE EMITENTE", this));
    modelo_ = new busca::TabelaLinhas({{"bom", "Status", busca::Formato::Texto,
                                        [](const data::Row& r) { return r.value("bom").toBool() ? "OK" : "DEVOLVIDO"; }},
                                       {"banco", "Banco"},
                                       {"valor", "Valor R$", busca::Formato::Valor2d},
                                       {"data", "Data", busca::Formato::Data},
                                       {"vencimento", "Vencimento", busca::Formato::Data},
                                       {"descricao", "Descrição"},
                                       {"nome", "Nome do Titular"},
                                       {"endereco", "Endereço"},
                                       {"bairro", "Bairro"},
                                       {"cidade", "Cidade"},
                                       {"fone", "Telefone(s)"},
                                       {"documento", "Cheque Nro."},
                                       {"cnpj", "CPF/CNPJ"},
                                       {"ie", "RG/Insc.Est."}},
                                      this);
    grade_ = balcora::ui::criaGrade(modelo_, "gridcheque", false, this);
    grade_->setFocusPolicy(Qt::NoFocus);
    raiz->addWidget(grade_, 1);
    // The same file is written back in done, so column changes persist between openings.
    balcora::ui::aplicaLayout(grade_, QDir(pasta_).filePath("gridchequeconvwq.cnf"));

    auto* botoes = new QHBoxLayout;
    auto* salvar = balcora::ui::botao("Salvar", "btsalvar", this);
    salvar->setFocusPolicy(Qt::StrongFocus);
    salvar->installEventFilter(this);
    btsalvar_ = salvar;
    auto* cancela = balcora::ui::botao("ESC - Cancelar", "btcancelar", this);
    // The button's click runs salva inside protege, the same way the Enter key on the button does
    // through eventFilter.
    connect(salvar, &QPushButton::clicked, this, [this] { balcora::ui::protege(prompt_, [this] { salva(); }); });
    connect(cancela, &QPushButton::clicked, this, &QDialog::reject);
    botoes->addWidget(salvar);
    botoes->addWidget(cancela);
    raiz->addLayout(botoes);

    // On activation: no payment form, today's date.
    edtdata_->setText(dia(relogio_.hoje()));
    // The due date is set only here. limpa resets the date but not the due date, so it carries
    // over to the next cheque.
    edtvencimento_->setText(dia(relogio_.hoje()));
    edtvalor_->setText("0,00");
    edtcnpj_->setFocus();
}

// Looks a field up by object name among this dialog's children, giving nullptr when no QLineEdit
// has that name.
QLineEdit* Tfrmcadcheque::campo(const QString& nome) const { return findChild<QLineEdit*>(nome); }

// Replaces any invalid date with today. It rewrites the value in Valor2d form and turns text that
// LeValor refuses into "0,00", so the value field always holds parseable text afterwards.
void Tfrmcadcheque::formata() {
    for (QLineEdit* e : {edtdata_, edtvencimento_})
        if (!data::datavalida(e->text())) e->setText(dia(relogio_.hoje()));
    try {
        edtvalor_->setText(data::Valor2d(data::LeValor(edtvalor_->text())).trimmed());
    } catch (const data::ValorInvalido&) {
        edtvalor_->setText("0,00");
    }
}

// With an empty CPF/CNPJ it only moves focus. Otherwise the grid is replaced with that issuer's
// cheques even when no issuer record exists. The detail fields are overwritten only when one does,
// so text already typed stays for a new issuer.
void Tfrmcadcheque::emitente() {
    const QString cnpj = edtcnpj_->text().trimmed();
    if (!cnpj.isEmpty()) {
        modelo_->setRows(cadastro_.chequesDoEmitente(cnpj));
        if (const auto c = cadastro_.emitente(cnpj)) {
            edtie_->setText(c->ie);
            edtnome_->setText(c->nome);
            edtendereco_->setText(c->endereco);
            edtbairro_->setText(c->bairro);
            edtcidade_->setText(c->cidade);
            edtfone_->setText(c->fone);
        }
    }
    edtie_->setFocus();
}

// An empty result from the search (or no search at all) keeps the current form. Focus moves to
// Save only once the field has text.
void Tfrmcadcheque::forma() {
    const QString f = buscaForma_ ? buscaForma_() : QString();
    if (!f.isEmpty()) edtforma_->setText(f);
    if (!edtforma_->text().isEmpty()) btsalvar_->setFocus();
}

void Tfrmcadcheque::salva() {
    // formata runs first, so LeValor below reads text formata has already normalised, and the
    // dates are valid or today.
    formata();
    Cheque c;
    c.forma = edtforma_->text();
    c.cnpj = edtcnpj_->text();
    c.ie = edtie_->text();
    c.nome = edtnome_->text();
    c.endereco = edtendereco_->text();
    c.bairro = edtbairro_->text();
    c.cidade = edtcidade_->text();
    c.fone = edtfone_->text();
    c.data = QDate::fromString(edtdata_->text(), "dd/MM/yyyy");
    c.descricao = edtdescricao_->text();
    c.documento = edtdocumento_->text();
    c.valor = data::LeValor(edtvalor_->text());
    c.vencimento = QDate::fromString(edtvencimento_->text(), "dd/MM/yyyy");
    c.codigobanco = edtcodigobanco_->text();
    c.banco = edtbanco_->text();
    c.retardo = cbdata_->isChecked();
    // An empty result means grava refused the cheque; a value is the movement it recorded.
    const auto n = cadastro_.grava(c);
    if (!n) {
        // A value missing sends the operator back to the start; anything
        // else keeps the field that was refused.
        if (!(c.valor > 0)) edtcnpj_->setFocus();
        else edtfone_->setFocus();
        return;
    }
    // Only the last saved cheque's movement is kept across several saves.
    ultimo_ = *n;
    limpa();
}

// Clears the issuer and cheque fields, resets the date and value, and sets the form to "CHEQUE",
// so after the first save the form no longer starts empty. The due date and the delay checkbox
// keep their values.
void Tfrmcadcheque::limpa() {
    for (QLineEdit* e : {edtcnpj_, edtie_, edtnome_, edtendereco_, edtbairro_, edtcidade_, edtfone_, edtdescricao_,
                         edtdocumento_, edtcodigobanco_, edtbanco_})
        e->clear();
    edtdata_->setText(dia(relogio_.hoje()));
    edtvalor_->setText("0,00");
    edtforma_->setText("CHEQUE");
    modelo_->limpa();
    edtcnpj_->setFocus();
}

bool Tfrmcadcheque::eventFilter(QObject* o, QEvent* e) {
    // Any field losing focus is normalised. The Save button's own focus-out is ignored, since it
    // holds no value.
    if (e->type() == QEvent::FocusOut && o != btsalvar_) formata();
    if (e->type() != QEvent::KeyPress) return QDialog::eventFilter(o, e);
    auto* k = static_cast<QKeyEvent*>(e);
    bool tratada = true;
    // The order matters. Esc, F2 and F5 work on any filtered widget. The Save button keeps only
    // Enter and passes every other key on. In the form field, Enter opens the search when it is
    // empty and otherwise jumps to Save, and a single typed letter opens the search instead of
    // being typed. Enter on a non-empty CPF/CNPJ loads the issuer. Enter or Down then moves
    // forward and Up moves back. The value field hands its remaining keys to filtraValor, which
    // decides whether they are consumed.
    balcora::ui::protege(prompt_, [&] {
        if (k->key() == Qt::Key_Escape) return reject();
        if (k->key() == Qt::Key_F2) return cbdata_->setChecked(!cbdata_->isChecked());
        if (k->key() == Qt::Key_F5) return forma();
        if (o == btsalvar_) {
            if (closing::ui::ehEnter(k)) return salva();
            tratada = false;
            return;
        }
        if (o == edtforma_) {
            if (closing::ui::ehEnter(k)) {
                if (edtforma_->text().isEmpty()) return forma();
                return btsalvar_->setFocus();
            }
            if (k->text().size() == 1 && k->text()[0].isLetter()) return forma();
        }
        if (o == edtcnpj_ && closing::ui::ehEnter(k) && !edtcnpj_->text().trimmed().isEmpty()) return emitente();
        // Enter on an empty CPF/CNPJ falls through to here and just moves on.
        if (closing::ui::ehEnter(k) || k->key() == Qt::Key_Down) return static_cast<void>(focusNextChild());
        if (k->key() == Qt::Key_Up) return static_cast<void>(focusPreviousChild());
        if (o == edtvalor_) {
            tratada = closing::ui::filtraValor(edtvalor_, k);
            return;
        }
        tratada = false;
    });
    // Keys left unhandled reach the base filter and then the widget.
    return tratada || QDialog::eventFilter(o, e);
}

void Tfrmcadcheque::keyPressEvent(QKeyEvent* e) {
    // Covers Esc when the key does not pass through the filter, such as when the dialog itself has
    // focus.
    if (e->key() == Qt::Key_Escape) return reject();
    QDialog::keyPressEvent(e);
}

void Tfrmcadcheque::done(int r) {
    // Runs for every way the dialog closes, including reject from Esc, so the grid layout is
    // always saved.
    balcora::ui::salvaLayout(grade_, QDir(pasta_).filePath("gridchequeconvwq.cnf"));
    QDialog::done(r);
}

}  // namespace balcora::convenio::ui
