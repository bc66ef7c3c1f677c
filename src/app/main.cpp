// Balcora: the counter-sale terminal. Started in its working folder; reads
// no argument: where the shop's database is comes from the local `path`.

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QMessageBox>

#include "app/terminal.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Balcora e Vendas");
    QApplication::setApplicationVersion(QStringLiteral(BALCORA_VERSION));
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));

    std::unique_ptr<balcora::app::Terminal> terminal;
    try {
        terminal = std::make_unique<balcora::app::Terminal>(QDir::currentPath());
    } catch (const balcora::data::DatabaseError& e) {
        QMessageBox::critical(nullptr, QApplication::applicationName(),
                              "Não foi possível abrir o banco de dados:\n" + e.message());
        return 1;
    }
    terminal->tela().show();
    return app.exec();
}
