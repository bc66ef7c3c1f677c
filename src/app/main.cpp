// Balcora: the counter-sale terminal. Started in its working folder; reads
// no argument: where the shop's database is comes from the local `path`.

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QMessageBox>

#include "app/tdm.h"
#include "sale/ui/tfrmprinc.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Balcora e Vendas");
    QApplication::setApplicationVersion(QStringLiteral(BALCORA_VERSION));
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));

    balcora::sale::Tfrmprinc frmprinc;
    std::unique_ptr<balcora::app::Tdm> dm;
    try {
        dm = balcora::app::Tdm::open(QDir::currentPath());
    } catch (const balcora::data::DatabaseError& e) {
        QMessageBox::critical(nullptr, "Balcora e Vendas",
                              "Não foi possível abrir o banco de dados:\n" + e.message());
        return 1;
    }
    frmprinc.show();
    return app.exec();
}
