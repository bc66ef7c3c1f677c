/*
 * Builds a printer model from its row in the local table `iescpos`, and forms the model's bar-code
 * command. A number of 0 or less, or a number with no row, returns the defaults untouched.
 */
#include "printing/modelo.h"

#include "printing/comandos.h"

namespace balcora::printing {

QString ModeloImpressora::codigoDeBarras(const QString& texto) const {
    // Only the first 12 characters are sent. A 13-character code loses its last character, and a
    // shorter text is sent whole, with the NUL still appended.
    return barras + texto.left(12) + QChar(u'\0');
}

ModeloImpressora ModeloImpressora::carrega(data::Database& dblocal, int numero) {
    ModeloImpressora m;
    if (numero <= 0) return m;
    const auto row = dblocal.selectOne("select * from iescpos where codigo = ?", {numero});
    if (!row) return m;
    // Each command column goes through `comando` from comandos.h before it is kept.
    const auto texto = [&](const char* coluna) { return comando(row->value(coluna).toString()); };
    m.numero = numero;
    // A width that is 0, negative or null keeps the default of 40. The condensed width below
    // follows the same rule.
    if (const int w = row->value("largura").toInt(); w > 0) m.largura = w;
    if (const int w = row->value("largura_comprimido").toInt(); w > 0) m.larguraComprimido = w;
    // A negative feed is stored as 0.
    m.avanco = qMax(0, row->value("avanco").toInt());
    m.inicializar = texto("inicializar");
    m.guilhotina = texto("guilhotina");
    m.gaveta = texto("gaveta");
    m.barras = texto("barras");
    m.beep = texto("beep");
    m.negritoLiga = texto("ativa_negrito");
    m.negritoDesliga = texto("desativa_negrito");
    m.comprimidoLiga = texto("ativa_comprimido");
    m.comprimidoDesliga = texto("desativa_comprimido");
    m.expandidoLiga = texto("ativa_expandido");
    m.expandidoDesliga = texto("desativa_expandido");
    return m;
}

}  // namespace balcora::printing
