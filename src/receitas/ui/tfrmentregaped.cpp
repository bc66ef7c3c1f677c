/*
 * Sets up a list screen over the delivery orders supplied by Entregas, declaring its columns,
 * commands and keys to TelaLista through one DeclaracaoLista. Each command that changes orders
 * calls le(), which reloads the whole row set from logica_.pedidos() and puts the cursor back on
 * an order number. Digits typed in the grid build up a ticket number in a read-only field through
 * digita(); enter() then asks Entregas to mark that ticket's order and clears the field only on
 * success.
 */
#include "receitas/ui/tfrmentregaped.h"

#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace balcora::receitas::ui {

using busca::Formato;

Tfrmentregaped::Tfrmentregaped(Entregas& logica, data::OperatorPrompt& prompt,
                               std::function<void(int)> documentos, const QString& pasta, QWidget* parent)
    : TelaLista(&prompt, parent), logica_(logica), prompt_(prompt), documentos_(std::move(documentos)) {
    auto* titulo = new QLabel(QStringLiteral("CONTROLE DE ENTREGA DE PEDIDO"), this);
    titulo->setObjectName("titulo");
    titulo->setStyleSheet("font-size: 16px; font-weight: bold; color: navy;");
    edtticket_ = new QLineEdit(this);
    edtticket_->setObjectName("edtticket");
    // Read-only and unfocusable so that keystrokes stay in the grid and reach digita() through
    // outraTecla; the field changes only by code.
    edtticket_->setReadOnly(true);
    edtticket_->setFocusPolicy(Qt::NoFocus);

    balcora::ui::DeclaracaoLista d;
    d.nome = "frmentregaped";
    d.titulo = QStringLiteral("Controle de entrega de pedidos");
    d.tamanho = {1000, 600};
    d.grade = "dbgridentregas";
    // Display formatters: the boolean marcado shows as X or blank, hora is cut to its first 8
    // characters (for example 14:05:33.120 becomes 14:05:33), and the status column shows the name
    // from nomeStatusEntrega.
    d.colunas = {{"marcado", QStringLiteral("Marcado"), Formato::Texto,
                  [](const data::Row& r) { return r.value("marcado").toBool() ? QStringLiteral("X") : QString(); }},
                 {"numero", QStringLiteral("Pedido"), Formato::Inteiro},
                 {"data", QStringLiteral("Data"), Formato::Data},
                 {"hora", QStringLiteral("Hora"), Formato::Texto,
                  [](const data::Row& r) { return r.value("hora").toString().left(8); }},
                 {"situacao", QStringLiteral("Status"), Formato::Texto,
                  [](const data::Row& r) { return nomeStatusEntrega(r.value("status")); }},
                 {"cliente", QStringLiteral("Cliente"), Formato::Inteiro},
                 {"nome", QStringLiteral("Nome")},
                 {"endereco", QStringLiteral("Endereço")},
                 {"numerocli", QStringLiteral("Número")},
                 {"complemento", QStringLiteral("Complemento")},
                 {"bairro", QStringLiteral("Bairro")},
                 {"cep", QStringLiteral("CEP")},
                 {"cidade", QStringLiteral("Cidade")},
                 {"uf", QStringLiteral("UF")},
                 {"fone", QStringLiteral("Fone")},
                 {"email", QStringLiteral("E-mail")},
                 {"valor", QStringLiteral("Valor R$"), Formato::Valor2d},
                 {"entregador", QStringLiteral("Entregador")},
                 {"id", QStringLiteral("Ticket")},
                 {"data_hora_saida", QStringLiteral("Saída"), Formato::Texto,
                  [](const data::Row& r) { return r.value("data_hora_saida").toDateTime().toString("dd/MM/yyyy HH:mm"); }},
                 {"data_hora_entrega", QStringLiteral("Entrega"), Formato::Texto, [](const data::Row& r) {
                      // A null or empty timestamp converts to an invalid QDateTime and prints as
                      // an empty cell, so orders not yet dispatched or delivered show blank here.
                      return r.value("data_hora_entrega").toDateTime().toString("dd/MM/yyyy HH:mm");
                  }}};
    // Only the first load; every later refresh goes through le().
    d.linhas = logica_.pedidos();
    // The grid layout is kept per working folder, in gridentregaped.cnf.
    d.layout = QDir(pasta).filePath("gridentregaped.cnf");
    d.falha = QStringLiteral("Falha ao ler os pedidos de entrega.");
    // The commands treat a result of zero or less as no current order and skip the work that needs
    // one.
    const auto atual = [this] { return TelaLista::atual(); };
    d.comandos = {
        {QStringLiteral("Marcar / Desmarcar"), "btmarcar", Qt::Key_Space, Qt::NoModifier,
         [this, atual] {
             if (const int n = atual(); n > 0) {
                 // Toggles only the current order; le(n) then reloads and reselects it.
                 logica_.inverteMarca(n);
                 le(n);
             }
         }},
        {QStringLiteral("Marcar tudo"), "btmarcartudo", 0, Qt::NoModifier,
         [this, atual] {
             logica_.marcaTodos(true);
             // atual() is evaluated before le() replaces the rows, so the cursor returns to the
             // order it was on before the bulk change.
             le(atual());
         }},
        {QStringLiteral("Desmarcar tudo"), "btdesmarcartudo", 0, Qt::NoModifier,
         [this, atual] {
             logica_.marcaTodos(false);
             le(atual());
         }},
        {QStringLiteral("F2 - Expedir entregas"), "btexpedir", Qt::Key_F2, Qt::NoModifier,
         [this, atual] {
             // Same reselect pattern as the bulk marks: the current order number is read, then the
             // rows are reloaded around it.
             logica_.expede();
             le(atual());
         }},
        {QStringLiteral("F3 - Concluir entregas"), "btconcluir", Qt::Key_F3, Qt::NoModifier,
         [this, atual] {
             logica_.conclui();
             le(atual());
         }},
        {QStringLiteral("CTRL+P - Ticket entrega"), "btticket", Qt::Key_P, Qt::ControlModifier,
         [this, atual] {
             // imprimeTicket is a callable member that may be empty; it is called only when set
             // and an order is current, and no reload follows.
             if (const int n = atual(); n > 0 && logica_.imprimeTicket) logica_.imprimeTicket(n);
         }},
        {QStringLiteral("F5 - Documentos"), "btdocumentos", Qt::Key_F5, Qt::NoModifier,
         [this, atual] {
             // documentos_ may be an empty function; after it returns the list is reloaded on the
             // same order, since that screen works on the sale.
             if (const int n = atual(); n > 0 && documentos_) {
                 documentos_(n);
                 le(n);
             }
         }},
        // Receiving orders is the back office's: the key is there and does nothing.
        {QStringLiteral("F6 - Receber pedidos"), "btreceber", Qt::Key_F6, Qt::NoModifier, [] {}},
    };
    // Digits typed in the grid build a ticket number; Enter marks its order.
    d.outraTecla = [this](const QKeyEvent& e) { return digita(e); };
    // Choosing a row runs the ticket confirmation instead of opening the row, and returns an empty
    // optional.
    d.aoEscolher = [this](const data::Row&) {
        enter();
        return std::optional<int>();
    };
    d.semLinha = QString();
    // The title and the ticket field sit above the grid.
    d.acima = {titulo, edtticket_};
    declara(std::move(d));
}

void Tfrmentregaped::le(int numero) {
    // Rebuilds the model from scratch, then selects the row whose code equals numero; with no
    // match (numero 0, or an order that left the list) the cursor stays where the reset put it.
    modelo()->setRows(logica_.pedidos());
    for (int i = 0; i < modelo()->rowCount(); ++i)
        if (modelo()->codigo(i) == numero) grade()->setCurrentIndex(modelo()->index(i, 0));
}

bool Tfrmentregaped::digita(const QKeyEvent& e) {
    if (e.key() == Qt::Key_Backspace) {
        // chopped() with a count above the length is not allowed, so the count is capped at the
        // text size; Backspace on an empty field does nothing and is still consumed.
        edtticket_->setText(edtticket_->text().chopped(std::min<qsizetype>(1, edtticket_->text().size())));
        return true;
    }
    // With an empty grid Enter is taken here and runs enter(); with rows it falls through
    // unhandled, to the grid.
    if ((e.key() == Qt::Key_Return || e.key() == Qt::Key_Enter) && modelo()->rowCount() == 0) {
        enter();
        return true;
    }
    const QString t = e.text();
    // One digit character per key, keypad included; typing 1, 2, 3 gives 123. Any other key
    // returns false and is not consumed.
    if (t.size() == 1 && t[0].isDigit()) {
        edtticket_->setText(edtticket_->text() + t);
        return true;
    }
    return false;
}

void Tfrmentregaped::enter() {
    const QString id = edtticket_->text();
    // An empty ticket does nothing; when marcaTicket fails the digits stay in the field so the
    // operator can correct them.
    if (id.isEmpty()) return;
    if (logica_.marcaTicket(id)) {
        edtticket_->clear();
        le(TelaLista::atual());
    }
}

}  // namespace balcora::receitas::ui
