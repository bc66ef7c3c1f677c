/*
 * Shows one picture in a dialog. carrega decodes the file with the orientation stored in it
 * applied. It shrinks the picture to fit 90% of the primary screen's available area, then puts it
 * on the label.
 */
#include "sale/ui/tfrmimagem.h"

#include <QGuiApplication>
#include <QImageReader>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

namespace balcora::sale {

Tfrmimagem::Tfrmimagem(QWidget* parent) : QDialog(parent) {
    setObjectName("frmimagem");
    setWindowTitle(QStringLiteral("Visualização de imagem"));
    auto* layout = new QVBoxLayout(this);
    foto_ = new QLabel(this);
    foto_->setObjectName("foto");
    foto_->setAlignment(Qt::AlignCenter);
    foto_->setMinimumSize(320, 240);
    layout->addWidget(foto_);
}

bool Tfrmimagem::carrega(const QString& arquivo) {
    QImageReader leitor(arquivo);
    leitor.setAutoTransform(true);
    const QImage imagem = leitor.read();
    if (imagem.isNull()) return false;
    // A picture larger than the screen is shown whole, scaled down.
    QSize limite(1024, 768);
    if (const QScreen* tela = QGuiApplication::primaryScreen())
        limite = tela->availableSize() * 0.9;
    QPixmap p = QPixmap::fromImage(imagem);
    // Only pictures that exceed the limit in width or height are scaled, keeping their
    // proportions; smaller ones are never enlarged.
    if (p.width() > limite.width() || p.height() > limite.height())
        p = p.scaled(limite, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    foto_->setPixmap(p);
    return true;
}

}  // namespace balcora::sale
