/*
 * Shows and manages the pictures stored for one record, in the table that FotosCadastro::tabela
 * gives for the page's type. defineCodigo sets the record and reloads the grid from the database.
 * Each command then works on the row under the cursor, read back through arquivoAtual. Capturing,
 * fetching, viewing and choosing an export target come from the LigacaoImagens callbacks. The page
 * itself only reads and deletes table rows and hands new pictures to FotosCadastro. Buttons and
 * grid keys both run their command through protege.
 */
#include "devices/ui/paginaimagens.h"

#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "data/transaction.h"
#include "devices/ui/tfrmedtfoto.h"
#include "ui/botao.h"
#include "ui/protege.h"

namespace balcora::devices::ui {

PaginaImagens::PaginaImagens(data::Database& banco, data::OperatorPrompt& prompt, std::shared_ptr<FotosCadastro> fotos,
                             FotosCadastro::Tipo tipo, LigacaoImagens ligacao, QWidget* parent)
    : QWidget(parent), banco_(banco), prompt_(prompt), fotos_(std::move(fotos)), tipo_(tipo), ligacao_(std::move(ligacao)) {
    setObjectName("paginaimagens");
    auto* layout = new QVBoxLayout(this);
    // Column 0 holds the description and column 1 the file name; the other methods read cells by
    // these indexes.
    grade_ = new QTableWidget(0, 2, this);
    grade_->setObjectName("gridimagens");
    grade_->setHorizontalHeaderLabels({QStringLiteral("Descrição da imagem"), QStringLiteral("Nome do arquivo")});
    grade_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade_->setSelectionMode(QAbstractItemView::SingleSelection);
    grade_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade_->horizontalHeader()->setStretchLastSection(true);
    grade_->setColumnWidth(0, 360);
    // The page filters the grid's keys so that INS, DEL, ENTER and F2 reach the commands before
    // the table acts on them.
    grade_->installEventFilter(this);
    layout->addWidget(grade_);
    auto* botoes = new QHBoxLayout;
    layout->addLayout(botoes);
    // Each entry pairs a caption and an object name with a member function pointer, so the loop
    // below creates and wires every button in one place.
    const struct {
        const char* texto;
        const char* nome;
        void (PaginaImagens::*acao)();
    } comandos[] = {
        {"INS - Nova imagem", "btnovaimagem", &PaginaImagens::nova},
        {"DEL - Apagar imagem", "btapagaimagem", &PaginaImagens::apaga},
        {"ENTER - Ver imagem", "btverimagem", &PaginaImagens::ver},
        {"Exportar imagem", "btexportaimagem", &PaginaImagens::exporta},
        {"F2 - Editar descrição", "bteditaimagem", &PaginaImagens::editaDescricao},
    };
    for (const auto& c : comandos) {
        auto* b = balcora::ui::botao(QString::fromUtf8(c.texto), QString::fromLatin1(c.nome), this);
        botoes->addWidget(b);
        // The member pointer is copied into the lambda by value, because the local comandos array
        // is gone once the constructor returns.
        connect(b, &QPushButton::clicked, this, [this, f = c.acao] { protege([this, f] { (this->*f)(); }); });
    }
}

void PaginaImagens::protege(const std::function<void()>& acao) { balcora::ui::protege(prompt_, acao); }

// Passing 0 empties the grid, because carrega then runs no query.
void PaginaImagens::defineCodigo(int codigo) {
    codigo_ = codigo;
    carrega();
}

void PaginaImagens::carrega() {
    // Without a positive record code no query is run and the grid is cleared; otherwise rows come
    // ordered by file name.
    const auto linhas = codigo_ > 0 ? banco_.select(QStringLiteral("SELECT descricao, arquivo FROM ") +
                                                        FotosCadastro::tabela(tipo_) +
                                                        QStringLiteral(" WHERE codigo=? ORDER BY arquivo"),
                                                    {codigo_})
                                    : data::Rows{};
    // setRowCount drops any rows past the new count, and every remaining cell then gets a fresh
    // item.
    grade_->setRowCount(int(linhas.size()));
    for (int i = 0; i < int(linhas.size()); ++i) {
        grade_->setItem(i, 0, new QTableWidgetItem(linhas[size_t(i)].value("descricao").toString()));
        grade_->setItem(i, 1, new QTableWidgetItem(linhas[size_t(i)].value("arquivo").toString()));
    }
    // An existing current row is kept after a reload; otherwise the first row is selected so the
    // commands have a target.
    if (!linhas.empty() && grade_->currentRow() < 0) grade_->selectRow(0);
}

// Gives the trimmed file name of the current row, or empty when no row is current or the cell has
// no item; callers treat empty as no picture.
QString PaginaImagens::arquivoAtual() const {
    const int l = grade_->currentRow();
    return l >= 0 && grade_->item(l, 1) ? grade_->item(l, 1)->text().trimmed() : QString();
}

void PaginaImagens::nova() {
    // Without a record or a capture callback, the command quietly does nothing.
    if (codigo_ <= 0 || !ligacao_.captura) return;
    const QString capturada = ligacao_.captura();
    if (capturada.isEmpty()) return;
    // An empty result means the picture was not stored, and the grid is left unchanged.
    const auto arquivo = fotos_->gravaCapturada(tipo_, codigo_, capturada);
    if (!arquivo) return;
    carrega();
    // After the reload, the row holding the newly stored file becomes current, so editaDescricao
    // opens on the new picture.
    for (int i = 0; i < grade_->rowCount(); ++i)
        if (grade_->item(i, 1)->text() == *arquivo) grade_->selectRow(i);
    editaDescricao();
}

void PaginaImagens::apaga() {
    // Only the table row for this record and file is deleted; an empty selection beeps and alerts
    // instead, and the operator must confirm.
    const QString arquivo = arquivoAtual();
    if (arquivo.isEmpty()) {
        prompt_.beep();
        prompt_.alerta(QStringLiteral("Não existe imagem para excluir !"), data::Mensagem, QStringLiteral("* * *"));
        return;
    }
    if (!prompt_.alerta(QStringLiteral("A imagem selecionada será excluída ?!"), data::Pergunta,
                        QStringLiteral("Confirma ?")))
        return;
    // The delete runs inside a Transaction committed right after it; the reload then removes the
    // row from the grid.
    data::Transaction t(banco_);
    banco_.exec(QStringLiteral("DELETE FROM ") + FotosCadastro::tabela(tipo_) +
                    QStringLiteral(" WHERE codigo=? AND arquivo=?"),
                {codigo_, arquivo});
    t.commit();
    carrega();
}

void PaginaImagens::ver() {
    const QString arquivo = arquivoAtual();
    if (arquivo.isEmpty()) {
        prompt_.beep();
        prompt_.alerta(QStringLiteral("Não existe imagem para visualizar !"), data::Mensagem, QStringLiteral("* * *"));
        return;
    }
    // A missing baixa callback is treated the same as a failed fetch.
    const QString local = ligacao_.baixa ? ligacao_.baixa(arquivo) : QString();
    if (local.isEmpty()) {
        prompt_.alerta(QStringLiteral("A imagem ") + arquivo + QStringLiteral(" não foi encontrada !"),
                       data::Mensagem, QStringLiteral("* * *"));
        return;
    }
    // The title joins description and file name; for example, "Fachada" and "12.jpg" give "Fachada
    // 12.jpg".
    const QString titulo = grade_->item(grade_->currentRow(), 0)->text() + u' ' + arquivo;
    const bool mostrou = ligacao_.mostra && ligacao_.mostra(local, titulo);
    // The local copy is deleted as soon as mostra returns, whether or not it was shown.
    QFile::remove(local);
    if (!mostrou)
        prompt_.alerta(QStringLiteral("Foto inexistente ou corrompida !"), data::Mensagem, QStringLiteral("* * *"));
}

void PaginaImagens::exporta() {
    const QString arquivo = arquivoAtual();
    // With no selection, no export callback, or no destination chosen, the export silently does
    // nothing.
    if (arquivo.isEmpty() || !ligacao_.destinoExportacao) return;
    const QString destino = ligacao_.destinoExportacao(arquivo);
    if (destino.isEmpty()) return;
    const QString local = ligacao_.baixa ? ligacao_.baixa(arquivo) : QString();
    if (local.isEmpty()) {
        prompt_.alerta(QStringLiteral("A imagem ") + arquivo + QStringLiteral(" não foi encontrada !"),
                       data::Mensagem, QStringLiteral("* * *"));
        return;
    }
    // Any existing file at the destination is removed first because QFile::copy does not
    // overwrite; the fetched copy is then deleted.
    QFile::remove(destino);
    QFile::copy(local, destino);
    QFile::remove(local);
}

// Opens the editor modally on the current row, then reloads and reselects the same index. Rows are
// ordered by file name and only the description changes, so that index still holds the edited
// picture.
void PaginaImagens::editaDescricao() {
    const int l = grade_->currentRow();
    if (l < 0) return;
    Tfrmedtfoto editor(*fotos_, prompt_, codigo_, grade_->item(l, 1)->text(), grade_->item(l, 0)->text(),
                       ligacao_.baixa, this);
    // The type sets the editor's description length and whether it saves.
    editor.imagem_tipo = tipo_;
    editor.exec();
    carrega();
    grade_->selectRow(l);
}

// Handled keys return true, so the table does not also act on them; for example, Enter would
// otherwise move the current row.
bool PaginaImagens::eventFilter(QObject* o, QEvent* e) {
    if (o == grade_ && e->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent*>(e)->key()) {
        case Qt::Key_Insert: protege([this] { nova(); }); return true;
        case Qt::Key_Delete: protege([this] { apaga(); }); return true;
        case Qt::Key_Return:
        case Qt::Key_Enter: protege([this] { ver(); }); return true;
        case Qt::Key_F2: protege([this] { editaDescricao(); }); return true;
        default: break;
        }
    }
    return QWidget::eventFilter(o, e);
}

}  // namespace balcora::devices::ui
