/*
 * Shows a pre-sale or quote record (`a_.registro`) as a printed text, a page, a PDF or an email
 * attachment. TelaDocumento keeps a column of buttons, each bound to an action and optionally to a
 * key in `teclas_`; the subclasses install its event filter on every child widget, so the shortcut
 * keys work whichever button has focus. Page, PDF and email all build their document through
 * `relatorio`. Tfrmprevenda serves pre-sales and also draws the record's EAN-13. Tfrmfimo serves
 * quotes, and in any other mode its page, PDF and email buttons only warn.
 */
#include "presale/ui/documentospre.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QStandardPaths>
#include <QVBoxLayout>

#include "presale/ui/relatorioprevenda.h"
#include "ui/botao.h"

namespace balcora::presale::ui {

namespace {

// The page documents show the text document's lines without the printer's
// bar-code command (the page draws its own).
QStringList semCodigos(const QStringList& linhas) {
    // A line is kept only when it has no NUL character, and the kept lines stay in their order; an
    // empty input gives an empty list.
    QStringList r;
    for (const QString& l : linhas)
        if (!l.contains(QChar(u'\0'))) r << l;
    return r;
}

}  // namespace

TelaDocumento::TelaDocumento(AmbienteDocumento ambiente, QWidget* parent)
    : QDialog(parent), a_(std::move(ambiente)) {
    // `botoes_` gets its own zero-margin vertical layout here because `botao` adds every button to
    // that layout; each subclass then places `botoes_` inside its own layout.
    botoes_ = new QWidget(this);
    auto* v = new QVBoxLayout(botoes_);
    v->setContentsMargins(0, 0, 0, 0);
    // Escape is bound through `teclas_`, so it also reaches the dialog when a child widget has
    // focus.
    teclas_.liga(Qt::Key_Escape, [this](QObject*) { reject(); });
}

// A `tecla` of 0 gives the button no shortcut key. `faz` is copied into both the click handler and
// the key handler, so both run the same action.
void TelaDocumento::botao(const QString& texto, const QString& nome, int tecla, std::function<void()> faz) {
    QPushButton* b = balcora::ui::botao(texto, nome, botoes_);
    botoes_->layout()->addWidget(b);
    connect(b, &QPushButton::clicked, this, [faz] { faz(); });
    if (tecla) teclas_.liga(tecla, [faz](QObject*) { faz(); });
}

void TelaDocumento::avisa(const QString& texto) {
    // Without a prompt, warnings are dropped without a beep.
    if (!a_.prompt) return;
    a_.prompt->beep();
    a_.prompt->alerta(texto, data::Mensagem, QStringLiteral("* * *"));
}

RelatorioPre TelaDocumento::relatorio(const QString& titulo, const QStringList& corpo) const {
    RelatorioPre r;
    r.titulo = titulo;
    r.linhas = semCodigos(corpo);
    // The bar code is set only when `a_.codigoBarras` is on, and it is the record's
    // `identificador`.
    if (a_.codigoBarras) r.codigoBarras = a_.registro.pre.value("identificador").toString();
    const QString logo = QDir(a_.pastaTrabalho).filePath("logo.bmp");
    // The logo is attached only when `logo.bmp` exists in the working folder.
    if (QFileInfo::exists(logo)) r.logo = logo;
    return r;
}

void TelaDocumento::pagina(const QString& titulo, const QStringList& corpo) {
    // `imprimerelatorio` returns an error text, and an empty text means the page was printed.
    const QString erro = imprimerelatorio(relatorio(titulo, corpo), a_.previa, this);
    if (!erro.isEmpty()) avisa(erro);
}

void TelaDocumento::pdf(const QString& titulo, const QStringList& corpo, const QString& nome) {
    const QString sugerido =
        QDir(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation)).filePath(nome);
    // When `a_.arquivoPdf` is set, it replaces the save dialog and receives the suggested desktop
    // path. An empty answer from either means the operator cancelled, so nothing is written.
    const QString arquivo = a_.arquivoPdf
                                ? a_.arquivoPdf(sugerido)
                                : QFileDialog::getSaveFileName(this, QStringLiteral("Salvar PDF"), sugerido,
                                                               QStringLiteral("PDF (*.pdf)"));
    if (arquivo.isEmpty()) return;
    if (!gravarelatoriopdf(relatorio(titulo, corpo), arquivo))
        avisa(QStringLiteral("Não foi possível gravar o arquivo ") + arquivo);
}

void TelaDocumento::email(const QString& titulo, const QStringList& corpo, const QString& nome,
                          const QString& rotulo, const QString& assunto) {
    if (!a_.email) {
        avisa(QStringLiteral("O envio de email não está configurado neste terminal !"));
        return;
    }
    const data::Row& p = a_.registro.pre;
    // The attachment is written under `nome` in the working folder, or in the process's current
    // folder when none is set.
    const QString arquivo = QDir(a_.pastaTrabalho.isEmpty() ? QDir::currentPath() : a_.pastaTrabalho).filePath(nome);
    if (!gravarelatoriopdf(relatorio(titulo, corpo), arquivo)) {
        avisa(QStringLiteral("Não foi possível gravar o arquivo ") + arquivo);
        return;
    }
    QStringList linhas{rotulo + p.value("numero").toString(),
                       QStringLiteral("Data.:") + p.value("data").toDate().toString("dd/MM/yyyy") +
                           QStringLiteral("  Hora.:") + p.value("hora").toTime().toString("HH:mm:ss")};
    // Customer code 1 leaves the name line out, so the message then has only the number and date
    // lines.
    if (p.value("codigo").toInt() != 1) linhas << QStringLiteral("Nome.:") + a_.registro.nomeCliente;
    a_.email(arquivo, linhas, assunto);
    QFile::remove(arquivo);  // it only carried the document to the message
}

bool TelaDocumento::eventFilter(QObject* o, QEvent* e) {
    // A key press on any filtered widget goes to `teclas_` first, and a handled key is consumed so
    // the widget never sees it.
    if (e->type() == QEvent::KeyPress && teclas_.trata(o, *static_cast<QKeyEvent*>(e))) return true;
    return QDialog::eventFilter(o, e);
}

void TelaDocumento::keyPressEvent(QKeyEvent* e) {
    // Keys that reach the dialog itself take the same bindings, and any unbound key falls back to
    // the normal dialog handling.
    if (!teclas_.trata(this, *e)) QDialog::keyPressEvent(e);
}

// ----- Tfrmprevenda -----

Tfrmprevenda::Tfrmprevenda(AmbienteDocumento ambiente, QWidget* parent)
    : TelaDocumento(std::move(ambiente), parent) {
    setObjectName("frmprevenda");
    setWindowTitle(QStringLiteral("Pré Venda"));
    const data::Row& p = a_.registro.pre;
    const QString numero = p.value("numero").toString();
    auto* titulo = new QLabel(QStringLiteral("Pré Venda Nr.: ") + numero, this);
    titulo->setObjectName("lbtitulo");
    titulo->setStyleSheet("font-size: 18px; font-weight: bold;");
    barras_ = new QLabel(this);
    barras_->setObjectName("codigobarras");
    const QString identificador = p.value("identificador").toString();
    // An EAN-13 has 95 modules, so a width of 95 * 3 gives each module 3 pixels, with a height of
    // 70.
    barras_->setPixmap(QPixmap::fromImage(desenhaEan13(identificador, 95 * 3, 70)));
    barras_->setToolTip(identificador);
    auto* lbid = new QLabel(identificador, this);
    lbid->setAlignment(Qt::AlignCenter);

    const QString tituloPagina = QStringLiteral("Pré Venda Nro: ") + numero;
    // This button has no shortcut key and is reached only by clicking; it produces the same page
    // as button 3.
    botao(QStringLiteral("1 - Gráfico A4 - 1º modelo"), "btgrafico1", 0, [this, tituloPagina] { pagina(tituloPagina, corpo()); });
    botao(QStringLiteral("2 - Mini Impressora 80 mm"), "btmini", Qt::Key_2, [this] {
        // The mini-printer text uses the terminal's printer model `a_.modelo`. Nothing happens
        // when `a_.imprime` is not set.
        if (a_.imprime) a_.imprime(documentoPreVenda(a_.registro, a_.modelo));
    });
    botao(QStringLiteral("3 - Gráfico A4"), "btgrafico", Qt::Key_3, [this, tituloPagina] { pagina(tituloPagina, corpo()); });
    botao(QStringLiteral("5 - TICKET 80 mm"), "btticket", Qt::Key_5, [this] {
        if (a_.imprime) a_.imprime(ticketPreVenda(a_.registro, a_.modelo));
    });
    botao(QStringLiteral("6 - Salvar PDF"), "btpdf", Qt::Key_6, [this, numero] {
        pdf(QStringLiteral("PRÉ-VENDA Nr.: ") + numero, corpo(), "PRE-" + numero + ".pdf");
    });
    botao(QStringLiteral("7 - Enviar email"), "btemail", Qt::Key_7, [this, numero] {
        email(QStringLiteral("PRÉ-VENDA Nr.: ") + numero, corpo(), "PRE-" + numero + ".pdf",
              QStringLiteral("PRÉ-Venda Nr.:"), QStringLiteral("PRÉ Venda "));
    });
    botao(QStringLiteral("ESC - Voltar"), "btvoltar", 0, [this] { reject(); });

    auto* v = new QVBoxLayout(this);
    v->addWidget(titulo);
    v->addWidget(barras_, 0, Qt::AlignCenter);
    v->addWidget(lbid);
    v->addWidget(botoes_);
    // Only the widgets that exist at this point are filtered, so any widget added later would not
    // route shortcut keys.
    for (QObject* o : findChildren<QWidget*>()) o->installEventFilter(this);
    resize(380, 460);
}

// A default printer model is used here, so the page, PDF and email text does not depend on the
// terminal's printer.
QStringList Tfrmprevenda::corpo() const { return documentoPreVenda(a_.registro, printing::ModeloImpressora{}); }

// ----- Tfrmfimo -----

Tfrmfimo::Tfrmfimo(AmbienteDocumento ambiente, int Tipo_de_Operacao, QWidget* parent)
    : TelaDocumento(std::move(ambiente), parent), tipo_(Tipo_de_Operacao) {
    setObjectName("frmfimo");
    // `Tipo_de_Operacao` 0 is the quote mode, and any other value is titled as returns.
    setWindowTitle(tipo_ == 0 ? QStringLiteral("Orçamrnto") : QStringLiteral("Devoluções"));
    const QString numero = a_.registro.pre.value("numero").toString();
    auto* titulo = new QLabel(tipo_ == 0 ? QStringLiteral("Orçamento") : QStringLiteral("Devolução"), this);
    titulo->setObjectName("lbtitulo");
    titulo->setStyleSheet("font-size: 18px; font-weight: bold;");
    const QString tituloPagina = "ORCAMENTO Nr.: " + numero;
    botao(QStringLiteral("1 - Gráfico padrão"), "btgrafico", Qt::Key_1, [this, tituloPagina] {
        if (modoQuote()) pagina(tituloPagina, corpo());
    });
    botao(QStringLiteral("2 - Mini Impressora 80 mm"), "btmini", Qt::Key_2, [this] {
        // In a mode other than quotes, this button does nothing and shows no warning, unlike the
        // other buttons, which call `modoQuote`.
        if (tipo_ == 0 && a_.imprime) a_.imprime(documentoOrcamento(a_.registro, a_.modelo));
    });
    botao(QStringLiteral("4 - Salvar PDF"), "btpdf", Qt::Key_4, [this, tituloPagina, numero] {
        if (modoQuote()) pdf(tituloPagina, corpo(), "ORC-" + numero + ".pdf");
    });
    botao(QStringLiteral("5 - Enviar email"), "btemail", Qt::Key_5, [this, tituloPagina, numero] {
        if (modoQuote())
            email(tituloPagina, corpo(), "ORC-" + numero + ".pdf", QStringLiteral("Orcamento Nr.:"),
                  QStringLiteral("Orcamento "));
    });
    botao(QStringLiteral("ESC - Voltar"), "btvoltar", 0, [this] { reject(); });
    auto* v = new QVBoxLayout(this);
    v->addWidget(titulo);
    v->addWidget(botoes_);
    for (QObject* o : findChildren<QWidget*>()) o->installEventFilter(this);
    resize(340, 300);
}

bool Tfrmfimo::modoQuote() {
    // Only `tipo_` 0 passes. Any other mode warns through `avisa` and returns false.
    if (tipo_ == 0) return true;
    avisa(QStringLiteral("O recurso não está disponível pra esse modo de operação !"));
    return false;
}

QStringList Tfrmfimo::corpo() const {
    QStringList c = documentoOrcamento(a_.registro, printing::ModeloImpressora{});
    // Only a leading empty line is dropped, and an empty list is returned unchanged.
    if (!c.isEmpty() && c.first().isEmpty()) c.removeFirst();  // the printer's reset
    return c;
}

}  // namespace balcora::presale::ui
