#include "relatorios/ui/imprimerelatorio.h"

#include "ui/paginaa4.h"

namespace balcora::relatorios {

QString imprime(const std::vector<Relatorio>& paginas, bool previa, QWidget* pai) {
    if (paginas.empty()) return {};
    return ui::imprimeA4(paginas.front().titulo, QStringLiteral("previarelatorio"), previa, pai,
                         [&paginas](QPainter& p, QPagedPaintDevice& d) { pinta(p, d, paginas); });
}

}  // namespace balcora::relatorios
