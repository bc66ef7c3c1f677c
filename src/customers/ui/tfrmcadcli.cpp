/*
 * Edits one customer or supplier record in a dialog. The constructor builds the register page, the
 * observations page, the contacts page and, when telas_ supplies it, the images page, then loads
 * the record through cadastro_.carrega and shows it with mostra. mostra keeps the loaded
 * FichaCliente in ficha_; leCampos starts from that copy and overwrites only the fields on screen,
 * so values without a widget survive a save. The dialog filters its own fields' events: leaving a
 * field in ordem_ runs saiDe's rule, Enter and the arrows walk ordem_ or start lookups, and F keys
 * toggle the check boxes. salva writes through cadastro_, and a new record stays open on its
 * contacts page.
 */
#include "customers/ui/tfrmcadcli.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "data/database.h"
#include "data/textos.h"
#include "data/valores.h"
#include "ui/botao.h"

namespace balcora::customers {

namespace {

const QString kSemLinha = QStringLiteral("* * *");

QString textoData(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(); }
QDate leData(const QString& t) { return QDate::fromString(t.trimmed(), QStringLiteral("dd/MM/yyyy")); }
// A code of 0 or less shows as an empty field; leCampos turns the empty text back into 0 through
// toInt.
QString textoCodigo(int c) { return c > 0 ? QString::number(c) : QString(); }

// Fields where only digits go.
bool soDigitos(const QLineEdit* e) {
    // eventFilter drops printable non-digit keys typed into these fields.
    static const QStringList nomes = {"edtnumero", "edtservico", "edtrepresentante"};
    return nomes.contains(e->objectName());
}

}  // namespace

QLineEdit* Tfrmcadcli::novoCampo(const char* nome, int largura, bool minusculas) {
    auto* e = new QLineEdit(this);
    e->setObjectName(QString::fromLatin1(nome));
    if (largura > 0) e->setMaxLength(largura);
    // The dialog filters every field it creates; that is how saiDe, the Enter lookups and the
    // arrow keys reach them.
    e->installEventFilter(this);
    // textEdited fires only on the user's edits, not on the setText below, so the rewrite does not
    // loop. Example: typing "rua" in an uppercase field leaves "RUA"; pasted double quotes are
    // removed, and the cursor is clamped when that makes the text shorter.
    connect(e, &QLineEdit::textEdited, this, [e, minusculas](const QString& t) {
        QString certo = minusculas ? t.toLower() : t.toUpper();
        certo.remove(u'"');
        if (certo == t) return;
        const int cursor = e->cursorPosition();
        e->setText(certo);
        e->setCursorPosition(qMin(cursor, int(certo.size())));
    });
    return e;
}

// Fields are found by object name, which returns null for a name that does not exist, so every
// name used must match one given to novoCampo.
QLineEdit* Tfrmcadcli::campo(const char* nome) const { return findChild<QLineEdit*>(QString::fromLatin1(nome)); }

Tfrmcadcli::Tfrmcadcli(data::Database& banco, data::OperatorPrompt& prompt, data::Operador& operador,
                       const platform::Relogio& relogio, TelasCadastro telas, int codigo, QWidget* parent)
    : QDialog(parent),
      banco_(banco),
      prompt_(prompt),
      operador_(operador),
      relogio_(relogio),
      telas_(std::move(telas)),
      cadastro_(banco, prompt, relogio, telas_.ligacao) {
    setObjectName("frmcadcli");
    setWindowTitle(QStringLiteral("Cadastro de Cliente / Fornecedor"));
    resize(900, 620);
    auto* layout = new QVBoxLayout(this);
    auto* titulo = new QLabel(QStringLiteral("Edição de cadastro de Cliente / Fornecedor"), this);
    titulo->setObjectName("lbtitulo");
    layout->addWidget(titulo);
    paginas_ = new QTabWidget(this);
    paginas_->setObjectName("pgcadastro");
    layout->addWidget(paginas_);

    // --- the register page -------------------------------------------------------
    auto* pagina = new QWidget(paginas_);
    auto* g = new QGridLayout(pagina);
    int linha = 0;
    // The label goes in column 2·coluna and the widget in the next column, spanning vao columns.
    // linha is captured by reference, so each call lands on the current row.
    const auto par = [&](const QString& legenda, QWidget* w, int coluna, int vao = 1) {
        g->addWidget(new QLabel(legenda, pagina), linha, coluna * 2);
        g->addWidget(w, linha, coluna * 2 + 1, 1, vao);
    };
    // The code and the ID are shown only; the operator cannot change them.
    edtcodigo_ = novoCampo("edtcodigo", 0);
    edtcodigo_->setReadOnly(true);
    edtcodigo_->setFocusPolicy(Qt::NoFocus);
    edtid_ = novoCampo("edtid", 13);
    edtid_->setReadOnly(true);
    edtid_->setFocusPolicy(Qt::NoFocus);
    edtprocura_ = novoCampo("edtprocuracnpj", 20);
    auto* btprocura = ui::botao(QStringLiteral("Procurar"), "btprocurar", pagina);
    par(QStringLiteral("Código"), edtcodigo_, 0);
    par(QStringLiteral("ID - Código EAN13"), edtid_, 1);
    par(QStringLiteral("Procurar CNPJ / CPF"), edtprocura_, 2);
    g->addWidget(btprocura, linha, 6);
    ++linha;

    QLineEdit* nome = novoCampo("edtnome", 80);
    QLineEdit* fantasia = novoCampo("edtfantasia", 60);
    par(QStringLiteral("Nome"), nome, 0, 3);
    par(QStringLiteral("Nome fantasia / Apelido"), fantasia, 2, 3);
    ++linha;
    QLineEdit* cnpj = novoCampo("edtcnpj", 20);
    QLineEdit* ie = novoCampo("edtie", 20);
    par(QStringLiteral("CPF/CNPJ"), cnpj, 0);
    par(QStringLiteral("RG/Insc.Estadual"), ie, 1);
    ++linha;
    QLineEdit* cep = novoCampo("edtcep", 9);
    auto* btcep = ui::botao(QStringLiteral("..."), "btcep", pagina);
    QLineEdit* endereco = novoCampo("edtendereco", 50);
    QLineEdit* numero = novoCampo("edtnumero", 8);
    par(QStringLiteral("CEP"), cep, 0);
    g->addWidget(btcep, linha, 2);
    par(QStringLiteral("Endereço"), endereco, 2, 3);
    ++linha;
    QLineEdit* complemento = novoCampo("edtcomplemento", 10);
    QLineEdit* bairro = novoCampo("edtbairro", 30);
    par(QStringLiteral("Número"), numero, 0);
    par(QStringLiteral("Complemento"), complemento, 1);
    par(QStringLiteral("Bairro"), bairro, 2);
    ++linha;
    QLineEdit* cidade = novoCampo("edtcidade", 30);
    auto* btcidade = ui::botao(QStringLiteral("..."), "btcidade", pagina);
    QLineEdit* uf = novoCampo("edtuf", 2);
    QLineEdit* referencia = novoCampo("edtreferencia", 40);
    par(QStringLiteral("Cidade"), cidade, 0);
    g->addWidget(btcidade, linha, 2);
    par(QStringLiteral("UF"), uf, 2);
    ++linha;
    par(QStringLiteral("Referência  do endereço"), referencia, 0, 5);
    ++linha;
    QLineEdit* fone = novoCampo("edtfone", 40);
    QLineEdit* contato = novoCampo("edtcontato", 40);
    par(QStringLiteral("Telefone(s)"), fone, 0, 3);
    par(QStringLiteral("Contato"), contato, 2);
    ++linha;
    QLineEdit* email = novoCampo("edtemail", 60, true);
    QLineEdit* emailnfe = novoCampo("edtemailnfe", 60, true);
    par(QStringLiteral("E-mail"), email, 0, 3);
    par(QStringLiteral("E-mail para receber XML da NFE"), emailnfe, 2);
    ++linha;
    QLineEdit* emailfin = novoCampo("edtemailfinanceiro", 60, true);
    QLineEdit* pagweb = novoCampo("edtpagina", 40, true);
    par(QStringLiteral("E-mail de cobrança"), emailfin, 0, 3);
    par(QStringLiteral("Página da internet"), pagweb, 2);
    ++linha;
    QLineEdit* datacad = novoCampo("edtdatacadastro", 10);
    QLineEdit* dtnascim = novoCampo("edtdtnascim", 10);
    datacad->setInputMask(QStringLiteral("99/99/9999;_"));
    dtnascim->setInputMask(QStringLiteral("99/99/9999;_"));
    QLineEdit* naturalidade = novoCampo("edtnaturalidade", 40);
    par(QStringLiteral("Dt. Cadastro"), datacad, 0);
    par(QStringLiteral("Dt. Nascim."), dtnascim, 1);
    par(QString(), naturalidade, 2);
    ++linha;
    QLineEdit* limite = novoCampo("edtlimite", 14);
    par(QStringLiteral("Limite de Crédito R$"), limite, 0);
    cblimitar_ = new QCheckBox(QStringLiteral("F2 - Limitar crédito"), pagina);
    cblimitar_->setObjectName("cblimitar");
    cbbloqueio_ = new QCheckBox(QStringLiteral("F3 - Bloquear crédito"), pagina);
    cbbloqueio_->setObjectName("cbbloqueio");
    g->addWidget(cblimitar_, linha, 2, 1, 2);
    g->addWidget(cbbloqueio_, linha, 4, 1, 2);
    ++linha;
    cbcliente_ = new QCheckBox(QStringLiteral("F5 - Cliente"), pagina);
    cbcliente_->setObjectName("cbcliente");
    cbfornecedor_ = new QCheckBox(QStringLiteral("F6 - Fornecedor"), pagina);
    cbfornecedor_->setObjectName("cbfornecedor");
    cbalerta_ = new QCheckBox(QStringLiteral("CTRL+A - Lembrete"), pagina);
    cbalerta_->setObjectName("cbalerta");
    g->addWidget(cbcliente_, linha, 0, 1, 2);
    g->addWidget(cbfornecedor_, linha, 2, 1, 2);
    g->addWidget(cbalerta_, linha, 4, 1, 2);
    ++linha;
    QLineEdit* servico = novoCampo("edtservico", 9);
    edtservdesc_ = novoCampo("edtservicodescricao", 0);
    edtservvalor_ = novoCampo("edtservicovalor", 0);
    for (QLineEdit* e : {edtservdesc_, edtservvalor_}) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
    }
    g->addWidget(new QLabel(QStringLiteral("Serviço pré definido para este cliente ( Frete / Taxa de Tele entrega )"),
                            pagina),
                 linha++, 0, 1, 6);
    g->addWidget(servico, linha, 1);
    g->addWidget(edtservdesc_, linha, 2, 1, 2);
    g->addWidget(edtservvalor_, linha, 4);
    cbtaxa_ = new QCheckBox(QStringLiteral("F7 - Adicionar taxa na venda."), pagina);
    cbtaxa_->setObjectName("cbtaxa");
    g->addWidget(cbtaxa_, linha, 5, 1, 2);
    ++linha;
    QLineEdit* representante = novoCampo("edtrepresentante", 9);
    edtrepnome_ = novoCampo("edtrepresentantenome", 0);
    edtrepnome_->setReadOnly(true);
    edtrepnome_->setFocusPolicy(Qt::NoFocus);
    par(QStringLiteral("Representante"), representante, 0);
    g->addWidget(edtrepnome_, linha, 2, 1, 3);
    for (QCheckBox* c : {cblimitar_, cbbloqueio_, cbcliente_, cbfornecedor_, cbalerta_, cbtaxa_})
        c->setFocusPolicy(Qt::NoFocus);
    // Only the widget columns 1, 3 and 5 stretch; the label columns keep their width.
    for (int c = 1; c < 7; c += 2) g->setColumnStretch(c, 1);
    paginas_->addTab(pagina, QStringLiteral("Cadastro"));

    memoobs_ = new QPlainTextEdit(paginas_);
    memoobs_->setObjectName("memoobs");
    paginas_->addTab(memoobs_, QStringLiteral("F2 - Observações e informações complementares"));

    // --- contacts ------------------------------------------------------------------
    auto* contatos = new QWidget(paginas_);
    auto* lc = new QVBoxLayout(contatos);
    // The grid is read-only; contacts are added and changed only through the edit panel below it.
    gridcontatos_ = new QTableWidget(0, 4, contatos);
    gridcontatos_->setObjectName("gridcontatos");
    gridcontatos_->setHorizontalHeaderLabels({QStringLiteral("Nome do contato"), QStringLiteral("Telefone"),
                                              QStringLiteral("Email"), QStringLiteral("Descrição")});
    gridcontatos_->setSelectionBehavior(QAbstractItemView::SelectRows);
    gridcontatos_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridcontatos_->horizontalHeader()->setStretchLastSection(true);
    gridcontatos_->installEventFilter(this);
    lc->addWidget(gridcontatos_);
    auto* bcont = new QHBoxLayout;
    auto* btnovocontato = ui::botao(QStringLiteral("INS - Novo"), "btnovocontato", contatos);
    auto* btaltcontato = ui::botao(QStringLiteral("ENTER - Alterar"), "btalteracontato", contatos);
    auto* btapagacontato = ui::botao(QStringLiteral("DEL - Apagar"), "btapagacontato", contatos);
    for (auto* b : {btnovocontato, btaltcontato, btapagacontato}) bcont->addWidget(b);
    lc->addLayout(bcont);
    edicaoContato_ = new QWidget(contatos);
    edicaoContato_->setObjectName("pnedicaocontato");
    auto* le = new QGridLayout(edicaoContato_);
    le->addWidget(new QLabel(QStringLiteral("Edição de Contato"), edicaoContato_), 0, 0, 1, 2);
    edtcontatonome_ = novoCampo("edtcontatonome", 80);
    edtcontatodescricao_ = novoCampo("edtcontatodescricao", 40);
    edtcontatofone_ = novoCampo("edtcontatotelefone", 15);
    edtcontatoemail_ = novoCampo("edtcontatoemail", 60, true);
    le->addWidget(new QLabel(QStringLiteral("Nome"), edicaoContato_), 1, 0);
    le->addWidget(edtcontatonome_, 1, 1);
    le->addWidget(new QLabel(QStringLiteral("Descrição do contato"), edicaoContato_), 2, 0);
    le->addWidget(edtcontatodescricao_, 2, 1);
    le->addWidget(new QLabel(QStringLiteral("Telefone"), edicaoContato_), 3, 0);
    le->addWidget(edtcontatofone_, 3, 1);
    le->addWidget(new QLabel(QStringLiteral("Email"), edicaoContato_), 4, 0);
    le->addWidget(edtcontatoemail_, 4, 1);
    auto* btsalvacontato = ui::botao(QStringLiteral("&Salvar"), "btsalvacontato", edicaoContato_);
    auto* btcancelacontato = ui::botao(QStringLiteral("ESC - Cancelar"), "btcancelacontato", edicaoContato_);
    le->addWidget(btsalvacontato, 5, 0);
    le->addWidget(btcancelacontato, 5, 1);
    edicaoContato_->hide();
    lc->addWidget(edicaoContato_);
    paginas_->addTab(contatos, QStringLiteral("Contatos"));
    // The images page is added as tab 3 only when a factory is given; later setTabVisible(3) calls
    // are guarded by imagens_.
    if (telas_.paginaImagens) {
        imagens_ = telas_.paginaImagens(paginas_);
        paginas_->addTab(imagens_, QStringLiteral("Imagens"));
    }

    auto* botoes = new QHBoxLayout;
    auto* btsalvar = ui::botao(QStringLiteral("&Salvar"), "btsalvar", this);
    auto* btcancelar = ui::botao(QStringLiteral("ESC - Cancelar"), "btcancelar", this);
    botoes->addStretch();
    botoes->addWidget(btsalvar);
    botoes->addWidget(btcancelar);
    layout->addLayout(botoes);

    // ordem_ sets the order for Enter and the arrow keys, and lists the fields whose focus loss
    // runs saiDe. edtprocura_ and the contact fields are outside it.
    ordem_ = {nome, fantasia, cnpj, ie, cep, endereco, numero, complemento, bairro, cidade, uf, referencia, fone,
              contato, email, emailnfe, emailfin, pagweb, datacad, dtnascim, naturalidade, limite, servico,
              representante};

    connect(btprocura, &QPushButton::clicked, this, [this] { procuraDocumento(); });
    connect(btcep, &QPushButton::clicked, this, [this] { consultaCep(); });
    connect(btcidade, &QPushButton::clicked, this, [this] { procuraCidade(true); });
    connect(btsalvar, &QPushButton::clicked, this, [this] { salva(); });
    connect(btcancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnovocontato, &QPushButton::clicked, this, [this] { editaContato(true); });
    connect(btaltcontato, &QPushButton::clicked, this, [this] { editaContato(false); });
    connect(btapagacontato, &QPushButton::clicked, this, [this] { apagaContato(); });
    connect(btsalvacontato, &QPushButton::clicked, this, [this] { salvaContato(); });
    connect(btcancelacontato, &QPushButton::clicked, this, [this] {
        edicaoContato_->hide();
        gridcontatos_->setFocus();
    });

    // The check boxes take no focus, so these keys are how they are toggled from the keyboard.
    const auto alterna = [](QCheckBox* c) { return [c](QObject*) { c->toggle(); }; };
    teclas_.liga(Qt::Key_F2, alterna(cblimitar_))
        .liga(Qt::Key_F3, alterna(cbbloqueio_))
        .liga(Qt::Key_F5, alterna(cbcliente_))
        .liga(Qt::Key_F6, alterna(cbfornecedor_))
        .liga(Qt::Key_F7, alterna(cbtaxa_))
        .liga(Qt::Key_A, Qt::ControlModifier, alterna(cbalerta_));

    // --- what it opens on ------------------------------------------------------------
    FichaCliente f;
    // A code that carrega does not find leaves f at its defaults with code 0, so the screen opens
    // as a new record dated today.
    if (codigo > 0) {
        if (auto carregada = cadastro_.carrega(codigo)) f = *carregada;
    }
    if (f.codigo == 0) f.datacadastro = relogio_.hoje();
    mostra(f);
    const bool novo = f.codigo == 0;
    // Tab 2 (contacts) is hidden for a new record, which has no code to attach contacts to yet.
    paginas_->setTabVisible(2, !novo);
    if (imagens_) paginas_->setTabVisible(3, !novo);
    // The document search is enabled only for a new record.
    edtprocura_->setEnabled(novo);
    (novo ? edtprocura_ : nome)->setFocus();
}

int Tfrmcadcli::abre(data::Database& banco, data::OperatorPrompt& prompt, data::Operador& operador,
                     const platform::Relogio& relogio, TelasCadastro telas, int codigo, QWidget* parent) {
    Tfrmcadcli tela(banco, prompt, operador, relogio, std::move(telas), codigo, parent);
    tela.exec();
    // Returns the code salva stored in gravado_, read after exec() returns.
    return tela.gravado();
}

void Tfrmcadcli::avisa(const QString& mensagem) {
    prompt_.beep();
    prompt_.alerta(mensagem, data::Mensagem, kSemLinha);
}

void Tfrmcadcli::mostra(const FichaCliente& f) {
    // ficha_ must be set first: leCampos copies it to keep the values that have no widget.
    ficha_ = f;
    const auto poe = [this](const char* n, const QString& t) { campo(n)->setText(t); };
    edtcodigo_->setText(textoCodigo(f.codigo));
    edtid_->setText(f.id);
    poe("edtnome", f.nome);
    poe("edtfantasia", f.fantasia);
    poe("edtendereco", f.endereco);
    poe("edtnumero", f.numero);
    poe("edtcomplemento", f.complemento);
    poe("edtbairro", f.bairro);
    poe("edtreferencia", f.referencia);
    poe("edtcep", f.cep);
    poe("edtcidade", f.cidade);
    poe("edtuf", f.uf);
    poe("edtcnpj", f.cnpj);
    poe("edtie", f.ie);
    poe("edtfone", f.fone);
    poe("edtemail", f.email);
    poe("edtemailnfe", f.email_nfe);
    poe("edtemailfinanceiro", f.email_financeiro);
    poe("edtcontato", f.contato);
    poe("edtpagina", f.pagina);
    poe("edtdatacadastro", textoData(f.datacadastro));
    poe("edtdtnascim", textoData(f.dtnascim));
    poe("edtnaturalidade", f.naturalidade);
    poe("edtlimite", data::Valor2d(f.limite).trimmed());
    poe("edtservico", textoCodigo(f.servico_codigo));
    poe("edtrepresentante", textoCodigo(f.codigo_representante));
    cblimitar_->setChecked(f.limitar);
    cbbloqueio_->setChecked(f.bloqueio);
    cbcliente_->setChecked(f.cliente);
    cbfornecedor_->setChecked(f.fornecedor);
    cbalerta_->setChecked(f.alerta);
    cbtaxa_->setChecked(f.servico_cobrar_taxa);
    memoobs_->setPlainText(f.nota);
    edtservdesc_->clear();
    edtservvalor_->clear();
    // The service's description and value are looked up; both stay empty when the code is not
    // found.
    if (f.servico_codigo > 0)
        if (const auto s = banco_.selectOne("SELECT descricao, valor FROM servicos WHERE codigo = ?", {f.servico_codigo})) {
            edtservdesc_->setText(s->value("descricao").toString().trimmed());
            edtservvalor_->setText(data::Valor2d(s->value("valor").toDouble()).trimmed());
        }
    edtrepnome_->clear();
    if (f.codigo_representante > 0)
        edtrepnome_->setText(
            banco_.scalar("SELECT nome FROM funcion WHERE codigo = ?", {f.codigo_representante}).toString().trimmed());
    // Contacts are read only for a record that already has a code.
    if (f.codigo > 0) carregaContatos();
    if (imagens_ && telas_.mostraImagens) telas_.mostraImagens(imagens_, f.codigo);
}

FichaCliente Tfrmcadcli::leCampos() const {
    FichaCliente f = ficha_;  // the hidden fields as they were
    const auto t = [this](const char* n) { return campo(n)->text().trimmed(); };
    f.nome = t("edtnome");
    f.fantasia = t("edtfantasia");
    f.endereco = t("edtendereco");
    f.numero = t("edtnumero");
    f.complemento = t("edtcomplemento");
    f.bairro = t("edtbairro");
    f.referencia = t("edtreferencia");
    f.cep = t("edtcep");
    f.cidade = t("edtcidade");
    f.uf = t("edtuf");
    f.cnpj = t("edtcnpj");
    f.ie = t("edtie");
    f.fone = t("edtfone");
    f.email = t("edtemail");
    f.email_nfe = t("edtemailnfe");
    f.email_financeiro = t("edtemailfinanceiro");
    f.contato = t("edtcontato");
    f.pagina = t("edtpagina");
    // Unparseable dates become invalid QDates; non-numeric codes become 0 through toInt.
    f.datacadastro = leData(t("edtdatacadastro"));
    f.dtnascim = leData(t("edtdtnascim"));
    f.naturalidade = t("edtnaturalidade");
    f.limite = data::LeValor(t("edtlimite"));
    f.servico_codigo = t("edtservico").toInt();
    f.codigo_representante = t("edtrepresentante").toInt();
    f.limitar = cblimitar_->isChecked();
    f.bloqueio = cbbloqueio_->isChecked();
    f.cliente = cbcliente_->isChecked();
    f.fornecedor = cbfornecedor_->isChecked();
    f.alerta = cbalerta_->isChecked();
    f.servico_cobrar_taxa = cbtaxa_->isChecked();
    f.nota = memoobs_->toPlainText();
    return f;
}

// Leaving a field: its rule.
void Tfrmcadcli::saiDe(QLineEdit* e) {
    // checando_ keeps a second saiDe from running while one is in progress, as avisa's alert and
    // the setText calls can move the focus.
    if (checando_) return;
    checando_ = true;
    const QString n = e->objectName();
    if (n == "edtcnpj") {
        // A valid document is rewritten as documentoDigitado returns it; an invalid one is
        // cleared, with a warning.
        if (const auto d = documentoDigitado(e->text())) {
            e->setText(*d);
        } else {
            e->clear();
            avisa(QStringLiteral("CNPJ / CPF inválido !!"));
        }
    } else if (n == "edtie") {
        // The registration is checked against the CPF/CNPJ and UF fields as they stand at this
        // moment.
        if (const auto i = inscricaoDigitada(e->text(), campo("edtcnpj")->text(), campo("edtuf")->text())) {
            e->setText(*i);
        } else {
            e->clear();
            avisa(QStringLiteral("Inscrição estadual inválida para a UF !"));
        }
    } else if (n == "edtdtnascim") {
        // The birth date may be left empty; an unreadable register date falls back to today's
        // date.
        if (!leData(e->text()).isValid()) e->clear();
    } else if (n == "edtdatacadastro") {
        if (!leData(e->text()).isValid()) e->setText(textoData(relogio_.hoje()));
    } else if (n == "edtlimite") {
        const double limite = data::LeValor(e->text());
        e->setText(data::Valor2d(limite).trimmed());
        // A limit above 0 checks "Limitar crédito"; 0 or less unchecks it.
        cblimitar_->setChecked(limite > 0);
    } else if (n == "edtemail" && !e->text().trimmed().isEmpty()) {
        // The main e-mail fills the NFe and billing e-mail fields only where they are empty; it
        // never overwrites them.
        for (const char* outro : {"edtemailnfe", "edtemailfinanceiro"})
            if (campo(outro)->text().trimmed().isEmpty()) campo(outro)->setText(e->text().trimmed());
    }
    checando_ = false;
}

void Tfrmcadcli::proximo(QObject* de, bool frente) {
    // Fields outside ordem_ are ignored; the first and last fields do not wrap around.
    const int i = ordem_.indexOf(qobject_cast<QLineEdit*>(de));
    if (i < 0) return;
    const int j = frente ? i + 1 : i - 1;
    if (j >= 0 && j < ordem_.size()) ordem_.at(j)->setFocus();
}

void Tfrmcadcli::procuraDocumento() {
    FichaCliente f = leCampos();
    // f starts from the screen's current values and is shown again after the search, whatever it
    // holds.
    const Procura p = cadastro_.procuraDocumento(edtprocura_->text(), f);
    if (p == Procura::Invalido) {
        avisa(QStringLiteral("O conteúdo digitado não é um CNPJ ou CPF válido !"));
        edtprocura_->clear();
        edtprocura_->setFocus();
        return;
    }
    mostra(f);
    // Registrado switches the screen to editing an existing record.
    if (p == Procura::Registrado) {
        // From now on the screen edits the customer found.
        paginas_->setTabVisible(2, true);
        if (imagens_) paginas_->setTabVisible(3, true);
        edtprocura_->setEnabled(false);
    }
    campo("edtnome")->setFocus();
}

void Tfrmcadcli::consultaCep() {
    const QString cep = campo("edtcep")->text().trimmed();
    // Nothing happens without a callback or with other than 8 digits.
    if (!telas_.consultacep || data::somentenumeros(cep).size() != 8) return;
    const link::TEndereco e = telas_.consultacep(cep, campo("edtuf")->text().trimmed());
    if (!e.definido) return;
    campo("edtcep")->setText(e.cep);
    campo("edtendereco")->setText(e.logradouro.toUpper());
    // Only the digits of the number are kept, matching the digits-only rule of edtnumero.
    campo("edtnumero")->setText(data::somentenumeros(e.numero));
    campo("edtcomplemento")->setText(e.complemento.toUpper());
    campo("edtbairro")->setText(e.bairro.toUpper());
    campo("edtcidade")->setText(e.cidade.toUpper());
    campo("edtuf")->setText(e.uf.toUpper());
    campo("edtendereco")->setFocus();
}

void Tfrmcadcli::procuraCidade(bool lista) {
    QLineEdit* cidade = campo("edtcidade");
    std::optional<std::pair<QString, QString>> escolhida;
    if (lista) {
        // The button always opens the whole list, with no name filter.
        escolhida = telas_.cidades ? telas_.cidades(QString()) : std::nullopt;
    } else {
        const QString nome = cidade->text().trimmed();
        if (nome.isEmpty()) return;
        // LIMIT 2 is enough to tell no match, one match and several matches apart.
        const data::Rows r = banco_.select("SELECT cidade, uf FROM cidades WHERE upper(cidade) = ? LIMIT 2",
                                           {nome.toUpper()});
        // An unknown city keeps its text, and focus moves to the next field.
        if (r.empty()) return proximo(cidade, true);
        if (r.size() == 1)
            escolhida = std::pair{r.front().value("cidade").toString().trimmed(), r.front().value("uf").toString().trimmed()};
        else if (telas_.cidades)
            escolhida = telas_.cidades(nome);
    }
    // Esc in the city list leaves both fields as they were.
    if (!escolhida) return;
    cidade->setText(escolhida->first.toUpper());
    campo("edtuf")->setText(escolhida->second.toUpper());
    // Focus jumps to CPF/CNPJ, past the UF that has just been filled.
    campo("edtcnpj")->setFocus();
}

void Tfrmcadcli::procuraServico() {
    QLineEdit* e = campo("edtservico");
    const QString texto = e->text().trimmed();
    // An empty field just moves on.
    if (texto.isEmpty()) return proximo(e, true);
    int codigo = texto.toInt();
    // Non-numeric text or 0 opens the service search.
    if (codigo == 0) codigo = telas_.servicos ? telas_.servicos() : 0;
    const auto s = codigo > 0 ? banco_.selectOne("SELECT descricao, valor FROM servicos WHERE codigo = ?", {codigo})
                              : std::nullopt;
    if (!s) {
        e->clear();
        edtservdesc_->clear();
        edtservvalor_->clear();
        cbtaxa_->setChecked(false);
        // The warning appears only for a code that was typed or picked; a cancelled search clears
        // the fields quietly.
        if (codigo != 0) avisa(QStringLiteral("O cadastro solicitado não foi encontrado !"));
        return;
    }
    e->setText(QString::number(codigo));
    edtservdesc_->setText(s->value("descricao").toString().trimmed());
    edtservvalor_->setText(data::Valor2d(s->value("valor").toDouble()).trimmed());
    // A service found checks the fee box by default.
    cbtaxa_->setChecked(true);
    proximo(e, true);
}

void Tfrmcadcli::procuraRepresentante() {
    QLineEdit* e = campo("edtrepresentante");
    const QString texto = e->text().trimmed();
    if (texto.isEmpty()) return;
    int codigo = texto.toInt();
    // Non-numeric text or 0 opens the employee search; the caller then moves on whatever the
    // result.
    if (codigo == 0) codigo = telas_.funcionarios ? telas_.funcionarios() : 0;
    const QVariant nome = codigo > 0 ? banco_.scalar("SELECT nome FROM funcion WHERE codigo = ?", {codigo}) : QVariant();
    if (!nome.isValid() || nome.isNull()) {
        e->clear();
        edtrepnome_->clear();
        if (codigo != 0) avisa(QStringLiteral("O cadastro solicitado não foi encontrado !"));
        return;
    }
    e->setText(QString::number(codigo));
    edtrepnome_->setText(nome.toString().trimmed());
}

void Tfrmcadcli::salva() {
    // The field being left is checked first, as when it loses the focus.
    if (auto* e = qobject_cast<QLineEdit*>(focusWidget())) saiDe(e);
    FichaCliente f = leCampos();
    const bool novo = f.codigo == 0;
    try {
        // When salva returns false the dialog stays open, with focus on the name.
        if (!cadastro_.salva(f)) {
            campo("edtnome")->setFocus();
            return;
        }
    } catch (const data::DatabaseError& erro) {
        prompt_.beep();
        prompt_.alerta(QStringLiteral("Não foi possível gravar o cadastro !"), data::Mensagem, erro.message());
        return;
    }
    // gravado_ takes f.codigo as it stands after cadastro_.salva.
    gravado_ = f.codigo;
    if (!novo) {
        // An existing record closes the dialog once it is saved.
        accept();
        return;
    }
    // A new customer stays, now in edit mode, on its contacts.
    if (auto carregada = cadastro_.carrega(f.codigo)) mostra(*carregada);
    // Search is locked and the contacts page opened, as for a record found by its document.
    edtprocura_->setEnabled(false);
    paginas_->setTabVisible(2, true);
    if (imagens_) paginas_->setTabVisible(3, true);
    paginas_->setCurrentIndex(2);
    gridcontatos_->setFocus();
}

// --- contacts ---------------------------------------------------------------------

void Tfrmcadcli::carregaContatos() {
    const auto lista = contatosCliente(banco_, ficha_.codigo);
    gridcontatos_->setRowCount(int(lista.size()));
    for (int i = 0; i < int(lista.size()); ++i) {
        const Contato& c = lista[size_t(i)];
        const QString colunas[] = {c.nome, c.telefone, c.email, c.descricao};
        // The grid columns are name, phone, e-mail and description; Contato is built as name,
        // description, phone, e-mail, hence the reordering in salvaContato and apagaContato.
        for (int j = 0; j < 4; ++j) gridcontatos_->setItem(i, j, new QTableWidgetItem(colunas[j]));
    }
}

void Tfrmcadcli::editaContato(bool novo) {
    const int linha = gridcontatos_->currentRow();
    // Change needs a current row; an empty grid does nothing.
    if (!novo && linha < 0) return;
    // -1 marks a new contact for salvaContato.
    contatoEditado_ = novo ? -1 : linha;
    const auto t = [&](int col) { return novo ? QString() : gridcontatos_->item(linha, col)->text(); };
    edtcontatonome_->setText(t(0));
    edtcontatofone_->setText(t(1));
    edtcontatoemail_->setText(t(2));
    edtcontatodescricao_->setText(t(3));
    edicaoContato_->show();
    edtcontatonome_->setFocus();
}

void Tfrmcadcli::salvaContato() {
    std::optional<Contato> antigo;
    if (contatoEditado_ >= 0) {
        const auto t = [&](int col) { return gridcontatos_->item(contatoEditado_, col)->text(); };
        // The old values, read back from the grid row, identify the record being replaced.
        antigo = Contato{t(0), t(3), t(1), t(2)};
    }
    const Contato novo{edtcontatonome_->text(), edtcontatodescricao_->text(), edtcontatofone_->text(),
                       edtcontatoemail_->text()};
    // When gravaContato returns false, a warning is shown and the panel stays open with what was
    // typed.
    if (!gravaContato(banco_, ficha_.codigo, antigo, novo)) {
        avisa(QStringLiteral("Falta dados para salvar o registro !!"));
        return;
    }
    edicaoContato_->hide();
    carregaContatos();
    gridcontatos_->setFocus();
}

void Tfrmcadcli::apagaContato() {
    const int linha = gridcontatos_->currentRow();
    if (linha < 0) return;
    // The operator's access is checked before the confirmation question is asked.
    if (!data::Acesso(banco_, prompt_, operador_).temacesso(100)) {
        avisa(QStringLiteral("Usuário não autorizado a realizar a operação !!"));
        return;
    }
    if (!prompt_.alerta(QStringLiteral("O cadastro selecionado será excluído ?!"), data::Pergunta, kSemLinha)) return;
    const auto t = [&](int col) { return gridcontatos_->item(linha, col)->text(); };
    // The contact to delete is identified by its four values, as shown in the grid.
    customers::apagaContato(banco_, ficha_.codigo, Contato{t(0), t(3), t(1), t(2)});
    carregaContatos();
}

// --- keys -------------------------------------------------------------------------

bool Tfrmcadcli::eventFilter(QObject* obj, QEvent* e) {
    auto* campo = qobject_cast<QLineEdit*>(obj);
    // Only fields in ordem_ run saiDe; returning false lets the focus change go ahead.
    if (e->type() == QEvent::FocusOut && campo && ordem_.contains(campo)) {
        // Not when the screen closes, nor when an alert takes the window.
        const auto razao = static_cast<QFocusEvent*>(e)->reason();
        if (isVisible() && razao != Qt::ActiveWindowFocusReason && razao != Qt::PopupFocusReason) saiDe(campo);
        return false;
    }
    if (e->type() != QEvent::KeyPress) return QDialog::eventFilter(obj, e);
    auto* k = static_cast<QKeyEvent*>(e);
    if (obj == gridcontatos_) {
        // Ins, Enter and Del on the grid start a new contact, change one or delete one.
        if (k->key() == Qt::Key_Insert) return editaContato(true), true;
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) return editaContato(false), true;
        if (k->key() == Qt::Key_Delete) return apagaContato(), true;
    }
    if (!campo) return QDialog::eventFilter(obj, e);
    const bool contato = edicaoContato_->isAncestorOf(campo);
    // F keys are not passed to teclas_ inside the contact panel, so only the register fields
    // toggle the check boxes.
    if (!contato && teclas_.trata(obj, *k)) return true;
    const int tecla = k->key();
    // Esc closes the contact panel when typing there, and the whole dialog anywhere else.
    if (tecla == Qt::Key_Escape) {
        if (contato) {
            edicaoContato_->hide();
            gridcontatos_->setFocus();
        } else {
            reject();
        }
        return true;
    }
    if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
        const QString n = campo->objectName();
        // Lookup fields run their lookup, the contact panel saves, and any other field moves to
        // the next one in ordem_.
        if (campo == edtprocura_) procuraDocumento();
        else if (n == "edtcep") consultaCep();
        else if (n == "edtcidade") procuraCidade(false);
        else if (n == "edtservico") procuraServico();
        else if (n == "edtrepresentante") {
            procuraRepresentante();
            proximo(campo, true);
        } else if (contato) {
            salvaContato();
        } else {
            proximo(campo, true);
        }
        return true;
    }
    if (tecla == Qt::Key_Down || tecla == Qt::Key_Up) {
        proximo(campo, tecla == Qt::Key_Down);
        return true;
    }
    // The double-quote key is swallowed in every field; novoCampo removes quotes that are pasted.
    if (k->text() == QStringLiteral("\"")) return true;
    if (soDigitos(campo) && !k->text().isEmpty() && k->text().at(0).isPrint() && !k->text().at(0).isDigit())
        return true;
    // In the limit field, '.' is typed as ',' and only digits and commas pass; keys with no
    // printable text, such as Backspace, go through.
    if (campo->objectName() == "edtlimite" && !k->text().isEmpty() && k->text().at(0).isPrint()) {
        const QChar c = k->text().at(0);
        if (c == u'.') {
            campo->insert(QStringLiteral(","));
            return true;
        }
        if (!c.isDigit() && c != u',') return true;
    }
    return QDialog::eventFilter(obj, e);
}

}  // namespace balcora::customers
