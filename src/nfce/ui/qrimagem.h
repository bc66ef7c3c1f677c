#pragma once
// The modules of a QR code, from libqrencode, for the painted DANFCe forms
// (the ESC/POS form has the printer draw its own).
//
// Any thread.

#include <QByteArray>
#include <QList>

namespace balcora::nfce {

// A square of `lado` × `lado` modules, row by row; empty when the text
// could not be encoded (too long, out of memory).
struct MatrizQr {
    int lado = 0;
    QList<bool> escuros;
    bool vazia() const { return lado == 0; }
    bool escuro(int x, int y) const { return escuros[y * lado + x]; }
};

// `texto` as bytes (8-bit mode), error correction level M, the smallest
// version that holds it.
MatrizQr matrizQr(const QByteArray& texto);

}  // namespace balcora::nfce
