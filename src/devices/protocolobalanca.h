#pragma once
// The byte protocols of the checkout scales: what the terminal sends to ask
// for a weight and how the scale's answer frame reads.
//
// Every protocol here is request/answer: the terminal sends one request and
// the scale answers with one frame. A frame states one of: a stable weight,
// an unstable weight (still moving), an overload, a negative weight (below
// the tare), or something that cannot be read (noise on the line, another
// device on the port).
//
// - Toledo (Prix and compatible "P03" mode) and Filizola: request ENQ (05h);
//   answer STX (02h), five or six ASCII digits of the weight in grams, ETX
//   (03h). In place of the digits "IIIII" says unstable, "NNNNN" negative,
//   "SSSSS" overload.
// - Urano (and the generic text mode of many indicators): request ENQ; the
//   answer is a line of text, optionally after STX, ended by ETX, CR or LF,
//   that holds the weight with a decimal comma or point ("PESO:  0,350 kg");
//   "I" in place of the digits (or "INSTAVEL") says unstable, "S" (or
//   "SOBRECARGA") overload, a minus sign negative.
//
// Pure functions and value types; any thread.

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>

namespace balcora::devices {

enum class EstadoPeso { Estavel, Instavel, Sobrecarga, Negativo, Ilegivel };

struct LeituraPeso {
    EstadoPeso estado = EstadoPeso::Ilegivel;
    double kg = 0;        // the weight of a stable reading (0 otherwise)
    QByteArray resposta;  // the frame as it arrived
};

class ProtocoloBalanca {
public:
    virtual ~ProtocoloBalanca() = default;
    virtual QByteArray pedido() const = 0;
    // Takes the bytes received so far from `buffer`: a complete frame comes
    // back as a reading and leaves the buffer (with whatever came before
    // it); nullopt while the frame is still incomplete. Bytes that can never
    // begin a frame are dropped, and a buffer that grows beyond any frame's
    // length without one reads as Ilegivel, so noise never blocks the line.
    virtual std::optional<LeituraPeso> interpreta(QByteArray& buffer) const = 0;
};

// The protocol of `Balanca_Checkout_modelo` (1 Filizola, 2 Toledo, 3 Toledo
// 2090, 4 Toledo 2180, 5 Urano, 10 Urano POP, 16 generic); null for a model
// this terminal cannot speak to (0 none included).
std::unique_ptr<ProtocoloBalanca> protocoloDoModelo(int modelo);

// The model's name as the scale screen shows it ("Toledo", "Urano POP"...);
// empty outside the list.
QString nomeModeloBalanca(int modelo);

}  // namespace balcora::devices
