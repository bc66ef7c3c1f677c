/*
 * Shows one stored picture with an editable description. The picture is fetched through baixa on
 * the first show. Enter or "ENTER - Salvar" stores the description through FotosCadastro, and
 * Escape cancels. imagem_tipo must be set before exec, because showEvent reads it for the length
 * limit and salvar reads it to decide whether to save.
 */
#include "devices/ui/tfrmedtfoto.h"

#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPixmap>
#include <QVBoxLayout>

#include "ui/botao.h"
#include "ui/protege.h"

namespace balcora::devices::ui {

Tfrmedtfoto::Tfrmedtfoto(FotosCadastro& fotos, data::OperatorPrompt& prompt, int codigo, QString arquivo,
                         const QString& descricao, std::function<QString(const QString&)> baixa, QWidget* parent)
    : QDialog(parent), fotos_(fotos), prompt_(prompt), codigo_(codigo), arquivo_(std::move(arquivo)),
      baixa_(std::move(baixa)) {
    setObjectName("frmedtfoto");
    setWindowTitle(QStringLiteral("Visualização e edição de foto"));
    auto* layout = new QVBoxLayout(this);
    auto* titulo = new QLabel(QStringLiteral("Visualização e informação da imagem"), this);
    titulo->setAlignment(Qt::AlignCenter);
    titulo->setStyleSheet("font-weight: bold;");
    layout->addWidget(titulo);
    foto_ = new QLabel(this);
    foto_->setObjectName("foto");
    foto_->setFixedSize(480, 360);
    foto_->setAlignment(Qt::AlignCenter);
    layout->addWidget(foto_);
    layout->addWidget(new QLabel(QStringLiteral("Descrição"), this));
    edtdescricao_ = new QLineEdit(descricao, this);
    edtdescricao_->setObjectName("edtdescricao");
    edtdescricao_->installEventFilter(this);
    layout->addWidget(edtdescricao_);
    auto* botoes = new QHBoxLayout;
    layout->addLayout(botoes);
    auto* btsalvar = balcora::ui::botao(QStringLiteral("ENTER - Salvar"), "btsalvar", this);
    auto* btvoltar = balcora::ui::botao(QStringLiteral("ESC - Cancelar"), "btvoltar", this);
    botoes->addStretch();
    botoes->addWidget(btsalvar);
    botoes->addWidget(btvoltar);
    connect(btsalvar, &QPushButton::clicked, this, [this] { balcora::ui::protege(prompt_, [this] { salvar(); }); });
    connect(btvoltar, &QPushButton::clicked, this, &QDialog::reject);
}

void Tfrmedtfoto::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // mostrada_ makes the length limit and the picture load happen on the first show only.
    if (mostrada_) return;
    mostrada_ = true;
    // Product descriptions take up to 40 characters; any other type takes 60.
    edtdescricao_->setMaxLength(imagem_tipo == FotosCadastro::Produto ? 40 : 60);
    // A picture that cannot be fetched or read leaves the frame empty; the
    // description can still be edited.
    if (!arquivo_.trimmed().isEmpty() && baixa_) {
        const QString local = baixa_(arquivo_);
        if (!local.isEmpty()) {
            QPixmap p;
            // The picture is tried as JPG first, then by detected format; the local copy is
            // deleted whatever happened.
            if (p.load(local, "JPG") || p.load(local))
                foto_->setPixmap(p.scaled(foto_->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
            QFile::remove(local);
        }
    }
    // The text is selected so that typing replaces it.
    edtdescricao_->selectAll();
    edtdescricao_->setFocus();
}

void Tfrmedtfoto::salvar() {
    // Only the Cliente and Produto types are saved; any other type just closes as accepted.
    if (imagem_tipo == FotosCadastro::Cliente || imagem_tipo == FotosCadastro::Produto)
        fotos_.salvaDescricao(FotosCadastro::Tipo(imagem_tipo), codigo_, arquivo_, edtdescricao_->text());
    accept();
}

bool Tfrmedtfoto::eventFilter(QObject* o, QEvent* e) {
    // Only Enter and Escape in the description field are taken here; every other key goes on
    // normally.
    if (o == edtdescricao_ && e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            balcora::ui::protege(prompt_, [this] { salvar(); });
            return true;
        }
        if (k == Qt::Key_Escape) {
            reject();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

}  // namespace balcora::devices::ui
