/*
 * Reads the checkout scale's settings from the terminal's `path` row and runs one request/answer
 * exchange at a time on its serial port. doPath fills a ConfigBalanca and keeps the defaults for
 * missing or out-of-range indexes; ativa turns it into an open QSerialPort plus the model's
 * protocol; pedePeso writes the protocol's request and starts the single-shot `espera_` timer;
 * chegou feeds the arriving bytes to the protocol until a frame reads. The running timer is what
 * marks a request as pending, and stopping it (a frame, a timeout, a failed write or a failed
 * port) is what lets the next request in.
 */
#include "devices/leitorbalanca.h"

#include <QRegularExpression>

namespace balcora::devices {

namespace {

// The column as an index when it lies in 0..maximo; a missing row, a null value or an out-of-range
// value gives `padrao`. For example, a stored baud of 9 with maximo 8 keeps the default 2 (9600).
// A non-numeric text converts to 0, which is in range and so taken as index 0.
int indice(const std::optional<data::Row>& r, const char* coluna, int padrao, int maximo) {
    if (!r) return padrao;
    const QVariant v = r->value(QString::fromLatin1(coluna));
    if (v.isNull()) return padrao;
    const int i = v.toInt();
    return i < 0 || i > maximo ? padrao : i;
}

}  // namespace

ConfigBalanca ConfigBalanca::doPath(data::Database& dblocal) {
    const auto r = dblocal.selectOne(
        "SELECT Balanca_Checkout_modelo, Balanca_Checkout_porta, Balanca_Checkout_porta_Baud, "
        "Balanca_Checkout_Data_bits, Balanca_Checkout_Paridade, Balanca_Checkout_Stop_bits, "
        "Balanca_Checkout_Handshack, Balanca_Checkout_intervalo FROM path");
    ConfigBalanca c;
    // Without a `path` row every setting keeps its default, including modelo 0, which ativa
    // refuses.
    if (!r) return c;
    // The model is taken as stored; ativa refuses 0 or less and any model without a protocol.
    c.modelo = r->value("Balanca_Checkout_modelo").toInt();
    const QString porta = r->value("Balanca_Checkout_porta").toString().trimmed();
    if (!porta.isEmpty()) c.porta = porta;
    c.baud = indice(r, "Balanca_Checkout_porta_Baud", c.baud, 8);
    c.databits = indice(r, "Balanca_Checkout_Data_bits", c.databits, 3);
    c.paridade = indice(r, "Balanca_Checkout_Paridade", c.paridade, 4);
    c.stopbits = indice(r, "Balanca_Checkout_Stop_bits", c.stopbits, 2);
    c.handshake = indice(r, "Balanca_Checkout_Handshack", c.handshake, 3);
    const int intervalo = r->value("Balanca_Checkout_intervalo").toInt();
    // A stored interval of 0, a negative one or a non-numeric one keeps the default 300 ms.
    if (intervalo > 0) c.intervalo = intervalo;
    return c;
}

QString ConfigBalanca::dispositivo() const {
    // " com3" trims and matches, giving "/dev/ttyS2"; "COM0" fails the >= 1 test and is returned
    // unchanged as a device name.
    static const QRegularExpression com(QStringLiteral("^COM(\\d+)$"), QRegularExpression::CaseInsensitiveOption);
    const auto m = com.match(porta.trimmed());
    if (m.hasMatch() && m.captured(1).toInt() >= 1)
        return QStringLiteral("/dev/ttyS%1").arg(m.captured(1).toInt() - 1);
    return porta.trimmed();
}

LeitorBalanca::LeitorBalanca(QObject* parent) : QObject(parent) {
    espera_.setSingleShot(true);
    // A timeout becomes `falha`; termina also clears the partial frame, so the next request starts
    // from nothing.
    connect(&espera_, &QTimer::timeout, this, [this] { termina(QStringLiteral("A balança não respondeu")); });
}

LeitorBalanca::~LeitorBalanca() { desativa(); }

bool LeitorBalanca::ativa(const ConfigBalanca& c) {
    // Closing first means that re-activating drops the old port, any pending request and the
    // messages of the earlier attempt.
    desativa();
    erro_.clear();
    avisos_.clear();
    if (c.modelo <= 0) {
        erro_ = QStringLiteral("Nenhume modelo de balança de checkout selecionado !");
        return false;
    }
    protocolo_ = protocoloDoModelo(c.modelo);
    if (!protocolo_) {
        erro_ = QStringLiteral("O protocolo da balança %1 não está disponível neste terminal")
                    .arg(nomeModeloBalanca(c.modelo).isEmpty() ? QString::number(c.modelo)
                                                                : nomeModeloBalanca(c.modelo));
        return false;
    }
    // Each table follows the order of its ConfigBalanca field. Index 3 of the flow controls
    // (DTR/DSR) maps to RTS/CTS, and the warning below reports it.
    static const int velocidades[] = {2400, 4800, 9600, 14400, 19200, 38400, 56000, 57600, 115200};
    static const QSerialPort::DataBits bits[] = {QSerialPort::Data5, QSerialPort::Data6, QSerialPort::Data7,
                                                 QSerialPort::Data8};
    static const QSerialPort::Parity paridades[] = {QSerialPort::NoParity, QSerialPort::OddParity,
                                                    QSerialPort::EvenParity, QSerialPort::MarkParity,
                                                    QSerialPort::SpaceParity};
    static const QSerialPort::FlowControl fluxos[] = {QSerialPort::NoFlowControl, QSerialPort::SoftwareControl,
                                                      QSerialPort::HardwareControl, QSerialPort::HardwareControl};
    porta_ = std::make_unique<QSerialPort>();
    porta_->setPortName(c.dispositivo());
    if (!porta_->open(QIODevice::ReadWrite)) {
        erro_ = QStringLiteral("Não foi possível abrir a porta %1: %2").arg(c.porta, porta_->errorString());
        porta_.reset();
        return false;
    }
    // The && chain stops at the first setting the port refuses, and errorString then describes
    // that one.
    bool ok = porta_->setBaudRate(velocidades[c.baud]) && porta_->setDataBits(bits[c.databits]) &&
              porta_->setParity(paridades[c.paridade]) && porta_->setFlowControl(fluxos[c.handshake]);
    // Serial lines here know one or two stop bits only. Reading is not
    // affected (a receiver checks the first stop bit); sending two is the
    // nearest the scale still understands.
    if (c.stopbits == 1) {
        avisos_ << QStringLiteral("1,5 bit de parada não é possível nesta porta: usando 2");
        ok = ok && porta_->setStopBits(QSerialPort::TwoStop);
    } else {
        ok = ok && porta_->setStopBits(c.stopbits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop);
    }
    if (c.handshake == 3)
        avisos_ << QStringLiteral("DTR/DSR não é possível nesta porta: usando RTS/CTS");
    if (!ok) {
        erro_ = QStringLiteral("A porta %1 não aceitou a configuração: %2").arg(c.porta, porta_->errorString());
        porta_.reset();
        return false;
    }
    // The signals are connected only after every check has passed, so a failed activation leaves
    // no connection behind.
    connect(porta_.get(), &QSerialPort::readyRead, this, &LeitorBalanca::chegou);
    connect(porta_.get(), &QSerialPort::errorOccurred, this, &LeitorBalanca::erroPorta);
    return true;
}

void LeitorBalanca::desativa() {
    espera_.stop();
    buffer_.clear();
    if (porta_) {
        // Disconnecting before close keeps anything the closing port emits from reaching chegou or
        // erroPorta.
        porta_->disconnect(this);
        porta_->close();
        porta_.reset();
    }
}

bool LeitorBalanca::pedePeso(int esperaMs) {
    if (!ativo() || esperando()) return false;
    // What the scale sent unasked (an answer that came too late) is not the
    // answer to this request.
    porta_->readAll();
    buffer_.clear();
    // The timer starts before the write, so a failed write can go through termina, which stops it
    // and emits `falha`. True is returned because a signal did follow.
    espera_.start(esperaMs);
    if (porta_->write(protocolo_->pedido()) < 0) {
        termina(QStringLiteral("Falha ao escrever na porta: ") + porta_->errorString());
        return true;
    }
    return true;
}

void LeitorBalanca::chegou() {
    if (!porta_) return;
    // The port is drained even when nothing was asked, so unrequested bytes never pile up in it.
    const QByteArray bytes = porta_->readAll();
    if (!esperando()) return;  // nobody asked: dropped
    buffer_ += bytes;
    // interpreta removes the frame it reads from `buffer_`; nullopt leaves the partial bytes there
    // to wait for more until the timer ends the wait.
    if (auto l = protocolo_->interpreta(buffer_)) {
        espera_.stop();
        buffer_.clear();
        emit leitura(*l);
    }
}

void LeitorBalanca::termina(const QString& motivo) {
    espera_.stop();
    buffer_.clear();
    emit falha(motivo);
}

void LeitorBalanca::erroPorta(QSerialPort::SerialPortError e) {
    // A port timeout is ignored; the reader's own `espera_` decides when an answer is late.
    if (e == QSerialPort::NoError || e == QSerialPort::TimeoutError) return;
    const QString motivo = QStringLiteral("Falha na porta da balança: ") + (porta_ ? porta_->errorString() : QString());
    // A device that went away (a USB adapter pulled out) is closed; the next
    // activation opens it again.
    if (e == QSerialPort::ResourceError && porta_) {
        porta_->disconnect(this);
        porta_->close();
    }
    // Only a pending request gets `falha`; an error while idle just closes the port on
    // ResourceError.
    if (esperando()) termina(motivo);
}

}  // namespace balcora::devices
