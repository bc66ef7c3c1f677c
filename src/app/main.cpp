// Balcora: the counter-sale terminal. Started in its working folder; reads
// no argument: where the shop's database is comes from the local `path`.

#include <QApplication>
#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPixmap>
#include <QTimer>

#include "app/startup.h"
#include "app/tdm.h"
#include "sale/ui/tfrmprinc.h"
#include "ui/qtprompt.h"

namespace {

using balcora::app::Activation;
using balcora::app::Startup;
using balcora::sale::Tfrmprinc;

constexpr char kTitulo[] = "Balcora e Vendas";

// The dressing of the sale screen that an activation hands back.
void veste(Tfrmprinc& tela, const Activation& a) {
    if (a.primeira) tela.setWindowTitle(a.legenda);
    if (QColor::isValidColor(a.corTituloLetra))
        tela.titulo()->setStyleSheet("color: " + a.corTituloLetra +
                                     "; font-size: 30px; font-weight: bold;");
    if (QColor::isValidColor(a.corTituloFundo))
        tela.placatitulo()->setStyleSheet("#placatitulo { background-color: " + a.corTituloFundo +
                                          "; border-radius: 14px; }");
    if (!a.fundo.isEmpty()) tela.fundo()->setPixmap(QPixmap(a.fundo));
    if (!a.cabecalho.isEmpty()) tela.logo()->setPixmap(QPixmap(a.cabecalho));
    if (!a.titulo.isEmpty()) tela.defineTitulo(a.titulo);
    if (!tela.isMaximized()) tela.showMaximized();
}

// One activation of the sale screen and what its outcome asks for.
void ativa(Tfrmprinc& tela, Startup& inicio) {
    const Activation a = inicio.activate();
    switch (a.outcome) {
        case Activation::Outcome::Proceed: veste(tela, a); break;
        case Activation::Outcome::Quit: QCoreApplication::exit(1); break;
        case Activation::Outcome::Close: tela.close(); break;
        case Activation::Outcome::SecondCopy:
            tela.showMinimized();
            QMessageBox::information(nullptr, kTitulo, balcora::app::kSecondCopyMessage);
            tela.close();
            break;
        case Activation::Outcome::Nothing: break;
    }
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(kTitulo);
    QApplication::setApplicationVersion(QStringLiteral(BALCORA_VERSION));
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));

    Tfrmprinc frmprinc;
    std::unique_ptr<balcora::app::Tdm> dm;
    try {
        dm = balcora::app::Tdm::open(QDir::currentPath());
    } catch (const balcora::data::DatabaseError& e) {
        QMessageBox::critical(nullptr, kTitulo,
                              "Não foi possível abrir o banco de dados:\n" + e.message());
        return 1;
    }
    balcora::ui::QtPrompt prompt(frmprinc.titulo());
    Startup inicio(std::move(dm), prompt,
                   balcora::app::StartupEnvironment::fromWorkstation(
                       QApplication::applicationVersion(),
                       QFileInfo(QApplication::applicationFilePath()).fileName()));

    frmprinc.aoAtivar = [&] { ativa(frmprinc, inicio); };
    frmprinc.aoFechar = [&] { inicio.shutdown(); };
    QTimer faxina;
    QObject::connect(&faxina, &QTimer::timeout, &balcora::app::aliviamemoria);
    faxina.start(3000);

    frmprinc.show();
    return app.exec();
}
