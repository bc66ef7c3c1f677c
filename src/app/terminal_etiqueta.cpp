// Product labels in the running terminal: the default data fields of the
// label designs ensured at every activation of the sale screen, and the
// label screen that the product search opens with F3.

#include <QApplication>

#include "app/terminal.h"
#include "etiquetas/etiq2.h"
#include "etiquetas/etiquetadora.h"
#include "etiquetas/ui/tfrmetiquetadora.h"

namespace balcora::app {

void Terminal::ligaEtiquetas() {
    inicio_->hooks().etiquetas = [this] { etiquetas::garanteetiq2(inicio_->tdm().banco()); };
    telas_->ganchos().etiquetas = [this](int codigo, int, const busca::Filtro& filtro, const QString& ordem) {
        Tdm& dm = inicio_->tdm();
        etiquetas::Etiquetadora logica({dm.banco(), *prompt_, ambiente_, saida_, dm.workdir(),
                                        venda_->Venda_Codigo_Cliente},
                                       codigo, {filtro, ordem});
        QWidget* pai = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : tela_.get();
        etiquetas::ui::Tfrmetiquetadora(logica, *prompt_, {}, pai).exec();
    };
}

}  // namespace balcora::app
