#include "sale/etiquetabalanca.h"

#include "data/textos.h"

namespace balcora::sale {

bool ehEtiquetaBalanca(const QString& codigo) {
    return codigo.size() == 13 && codigo.startsWith('2') && data::validagtin(codigo);
}

namespace {

// The part of `etiqueta` under the letters `letra` of the mask: from the
// first such letter, as many digits as the mask has letters. An absent
// letter gives an empty part.
bool parte(const QString& mascara, const QString& etiqueta, QChar letra, QString* texto) {
    const QString m = mascara.toUpper();
    const int inicio = m.indexOf(letra);
    texto->clear();
    if (inicio < 0) return true;
    *texto = etiqueta.mid(inicio, m.count(letra));
    if (texto->isEmpty()) return false;
    for (QChar c : *texto)
        if (!c.isDigit()) return false;
    return true;
}

}  // namespace

std::optional<EtiquetaBalanca> decodificaEtiqueta(const QString& mascara, const QString& etiqueta,
                                                  QString* erro) {
    QString codigo, peso, total;
    if (mascara.size() >= 13 && etiqueta.size() >= 13 && parte(mascara, etiqueta, 'C', &codigo) &&
        parte(mascara, etiqueta, 'P', &peso) && parte(mascara, etiqueta, 'T', &total)) {
        EtiquetaBalanca e;
        e.textoCodigo = codigo;
        e.codigo = codigo.toInt();
        e.peso = peso.isEmpty() ? 0 : peso.toLongLong() / 1000.0;
        e.total = total.isEmpty() ? 0 : total.toLongLong() / 100.0;
        return e;
    }
    if (erro) *erro = QString::fromUtf8(kCodificacaoInvalida);
    return std::nullopt;
}

}  // namespace balcora::sale
