#pragma once
// The checkout scale on its serial port: the settings of the terminal's
// `path` row, and a reader that asks for one weight at a time without ever
// blocking the screen.
//
// A request goes out, the answer is read as it arrives (the event loop runs
// meanwhile) and exactly one of `leitura` or `falha` follows: a complete
// frame, or no frame within the wait (a scale switched off, a cable pulled
// in the middle of a frame), or a port that failed. A request made while
// another is still waiting is refused, so the port carries one exchange at
// a time.
//
// Thread: the thread that created it (the user-interface thread).

#include <QObject>
#include <QSerialPort>
#include <QStringList>
#include <QTimer>
#include <memory>

#include "data/database.h"
#include "devices/protocolobalanca.h"

namespace balcora::devices {

// `path`'s scale settings, each an index into its list (see the schema).
struct ConfigBalanca {
    int modelo = 0;  // Balanca_Checkout_modelo; 0 or less: none
    QString porta = QStringLiteral("COM1");
    int baud = 2;       // 2400 4800 9600 14400 19200 38400 56000 57600 115200
    int databits = 3;   // 5 6 7 8
    int paridade = 0;   // none odd even mark space
    int stopbits = 0;   // 1 1.5 2
    int handshake = 0;  // none XON/XOFF RTS/CTS DTR/DSR
    int intervalo = 300;  // ms between readings
    // The terminal's settings (defaults where `path` has none).
    static ConfigBalanca doPath(data::Database& dblocal);
    // The port's device: "COM1".."COMn" are the workstation's first serial
    // ports (/dev/ttyS0..), anything else is a device name or path as given
    // ("ttyUSB0", "/dev/ttyACM0").
    QString dispositivo() const;
};

class LeitorBalanca : public QObject {
    Q_OBJECT
public:
    explicit LeitorBalanca(QObject* parent = nullptr);
    ~LeitorBalanca() override;

    // Opens the port with `config` for its model's protocol. False, with
    // erro() saying why, when the model has no protocol here or the port
    // cannot be opened. A setting the port cannot honour exactly is
    // replaced by the nearest one and told in avisos().
    bool ativa(const ConfigBalanca& config);
    void desativa();
    bool ativo() const { return porta_ && porta_->isOpen(); }
    QString erro() const { return erro_; }
    QStringList avisos() const { return avisos_; }

    // Asks for a weight: `leitura` or `falha` within `esperaMs`. False (and
    // nothing follows) while an earlier request still waits or the reader
    // is not active.
    bool pedePeso(int esperaMs);
    bool esperando() const { return espera_.isActive(); }

signals:
    void leitura(const devices::LeituraPeso& l);
    void falha(const QString& motivo);

private:
    void chegou();
    void termina(const QString& motivo);
    void erroPorta(QSerialPort::SerialPortError e);

    std::unique_ptr<QSerialPort> porta_;
    std::unique_ptr<ProtocoloBalanca> protocolo_;
    QByteArray buffer_;
    QTimer espera_;
    QString erro_;
    QStringList avisos_;
};

}  // namespace balcora::devices
