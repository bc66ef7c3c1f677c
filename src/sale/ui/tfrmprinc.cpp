#include "sale/ui/tfrmprinc.h"

#include <QCoreApplication>
#include <QVBoxLayout>

namespace balcora::sale {

Tfrmprinc::Tfrmprinc(QWidget* parent) : QMainWindow(parent) {
    setObjectName("frmprinc");
    setWindowTitle("Balcora e vendas - v." + QCoreApplication::applicationVersion());
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    placatitulo_ = new QWidget(central);
    placatitulo_->setObjectName("placatitulo");
    placatitulo_->setAutoFillBackground(true);
    placatitulo_->setStyleSheet("background-color: #1f3b5a;");
    auto* plateLayout = new QVBoxLayout(placatitulo_);
    titulo_ = new QLabel("Balcora", placatitulo_);
    titulo_->setObjectName("titulo");
    titulo_->setStyleSheet("color: white; font-size: 28px; font-weight: bold;");
    plateLayout->addWidget(titulo_);
    layout->addWidget(placatitulo_);
    layout->addStretch(1);
    setCentralWidget(central);
    resize(1024, 700);
}

}  // namespace balcora::sale
