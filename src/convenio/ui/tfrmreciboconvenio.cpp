/*
 * Shows the receipt of an agreement payment and sends it to the page printer, the receipt printer
 * or a PDF file. `mostra` builds the receipt from the movement and opens the dialog modally only
 * when `reciboDoMovimento` returns one. The buttons and the keys 1, 2 and 4 both go through
 * `pressiona`, which picks one output. The page printer and the PDF share one report from
 * `relatorio`, while the receipt printer gets plain text from `textoRecibo`; both take the time
 * from the `agora` clock when the output is made.
 */
#include "convenio/ui/tfrmreciboconvenio.h"

#include <QDir>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

#include "convenio/ui/relatorio.h"
#include "data/valores.h"
#include "ui/botao.h"
#include "ui/protege.h"

namespace balcora::convenio::ui {

namespace {

// Built anew for each output, so the date and time printed are those of the moment of printing,
// not of opening the dialog. Each payment line is the form padded or cut to exactly 20 characters,
// because `leftJustified` is given truncate true, then a space and the value.
Relatorio relatorio(const AmbienteRecibo& a, const ReciboConvenio& r) {
    const QDateTime agora = a.agora();
    Relatorio rel;
    rel.titulo = "RECIBO";
    rel.loja = lojaDoSistema(*a.banco);
    rel.logo = QDir(a.pasta).filePath("logo.bmp");
    rel.cabecalho = {"Data: " + agora.date().toString("dd/MM/yyyy") + "   Hora: " + agora.time().toString("HH:mm:ss"),
                     "Recebemos de: " + QString::number(r.codigo) + " " + r.nome,
                     "A importância de R$ " + data::Valor2d(r.total).trimmed(), "(" + extenso(r.total) + ")",
                     linhaRecibo(r.tipo_documento)};
    for (const auto& p : r.pagamentos) rel.corpo << p.forma.leftJustified(20, ' ', true) + " " + data::Valor2d(p.valor);
    rel.rodape = {"Total R$ " + data::Valor2d(r.total).trimmed(), " ", "_____________________________________",
                  "Assinatura"};
    return rel;
}

}  // namespace

void Tfrmreciboconvenio::mostra(const AmbienteRecibo& a, double movimento, int tipo_documento, QWidget* parent) {
    const auto r = reciboDoMovimento(*a.banco, movimento, tipo_documento);
    // No receipt, no dialog: the caller gets no sign of it.
    if (!r) return;
    Tfrmreciboconvenio(a, *r, parent).exec();
}

Tfrmreciboconvenio::Tfrmreciboconvenio(AmbienteRecibo a, ReciboConvenio r, QWidget* parent)
    : QDialog(parent), a_(std::move(a)), r_(std::move(r)) {
    setObjectName("frmreciboconvenio");
    setWindowTitle("Impressão de recibo");
    auto* raiz = new QVBoxLayout(this);
    const std::pair<char, const char*> botoes[] = {{'1', "1 - Gráfico padrão"},
                                                   {'2', "2 - Mini Impressora 80 mm"},
                                                   {'4', "4 - Salvar PDF"}};
    for (const auto& [tecla, texto] : botoes) {
        auto* b = balcora::ui::botao(QString::fromUtf8(texto), QString("bt%1").arg(tecla), this);
        // The key is copied into the lambda as a `QChar`, so the connection does not refer to the
        // loop's binding once the loop ends.
        connect(b, &QPushButton::clicked, this, [this, t = QChar(tecla)] { pressiona(t); });
        raiz->addWidget(b);
    }
    // The terminal has no e-mail screen: the receipt goes by PDF instead.
    auto* email = balcora::ui::botao("5 - Enviar email", "bt5", this);
    email->setEnabled(false);
    raiz->addWidget(email);
    auto* volta = balcora::ui::botao("ESC - Voltar", "btvolta", this);
    connect(volta, &QPushButton::clicked, this, &QDialog::reject);
    raiz->addWidget(volta);
}

void Tfrmreciboconvenio::pressiona(QChar tecla) {
    // Each output runs inside `protege` with the operator prompt; only one of the three branches
    // matches a given key.
    balcora::ui::protege(*a_.prompt, [&] {
        if (tecla == '1') grafico();
        if (tecla == '2') mini();
        if (tecla == '4') pdf();
    });
}

void Tfrmreciboconvenio::grafico() {
    // An empty text from `imprime` means the report went out; any other text is shown to the
    // operator after a beep.
    const QString erro = imprime(relatorio(a_, r_), a_.previa, this);
    if (!erro.isEmpty()) {
        a_.prompt->beep();
        a_.prompt->alerta(erro, data::Mensagem, "* * *");
    }
}

void Tfrmreciboconvenio::mini() {
    // Without a receipt-printer service this does nothing and shows no message.
    if (a_.impressao) a_.impressao->imprimetexto(textoRecibo(r_, a_.agora()));
}

void Tfrmreciboconvenio::pdf() {
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    const QString arquivo =
        QFileDialog::getSaveFileName(this, "Salvar PDF", QDir(desktop).filePath("RECIBO.pdf"), "Arquivos PDF (*.pdf)");
    // An empty name means the operator cancelled the save dialog, so nothing is written.
    if (arquivo.isEmpty()) return;
    if (!gravaPdf(relatorio(a_, r_), arquivo)) {
        a_.prompt->beep();
        a_.prompt->alerta("Não foi possível gravar " + arquivo, data::Mensagem, "* * *");
    }
}

void Tfrmreciboconvenio::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) return reject();
    const QString t = e->text();
    // Only the typed text "1", "2" or "4" triggers an output; "5" falls through to the default
    // handling, like its disabled button.
    if (t == "1" || t == "2" || t == "4") return pressiona(t[0]);
    QDialog::keyPressEvent(e);
}

}  // namespace balcora::convenio::ui
