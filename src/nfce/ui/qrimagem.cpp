#include "nfce/ui/qrimagem.h"

#include <qrencode.h>

#include <memory>

namespace balcora::nfce {

MatrizQr matrizQr(const QByteArray& texto) {
    MatrizQr m;
    if (texto.isEmpty()) return m;
    // 8-bit mode keeps the text byte for byte (the URL's lower case and
    // the "|" separators are outside the alphanumeric set anyway).
    std::unique_ptr<QRcode, decltype(&QRcode_free)> qr(
        QRcode_encodeData(int(texto.size()),
                          reinterpret_cast<const unsigned char*>(texto.constData()), 0,
                          QR_ECLEVEL_M),
        &QRcode_free);
    if (!qr) return m;
    m.lado = qr->width;
    m.escuros.resize(qsizetype(m.lado) * m.lado);
    for (int i = 0; i < m.lado * m.lado; ++i) m.escuros[i] = (qr->data[i] & 1) != 0;
    return m;
}

}  // namespace balcora::nfce
