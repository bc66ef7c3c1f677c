#pragma once
// A shop that emits NFC-e, for the tests of the notes at the authority: the
// shop's rows (São Paulo, Simples Nacional, series 1, last number 9), one
// sale of 100,00 paid 50,00 in cash and 60,00 by card to a registered
// customer, the store with its copies in local folders, and the test
// certificate. The channel and the reachability probe are the test's.

#include <QDateTime>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "fiscal/certificado.h"
#include "link/retaguarda.h"
#include "nfce/emissaovenda.h"
#include "nfce/transmissao.h"
#include "support/ambienteteste.h"
#include "support/scriptedprompt.h"
#include "support/testdb.h"

namespace balcora::nfcetest {

inline constexpr int kVenda = 500;
inline const QDateTime kAgora(QDate(2025, 1, 15), QTime(10, 30, 0), Qt::OffsetFromUTC, -3 * 3600);

class LojaNfce : public testsupport::BothBackends {
  protected:
    void SetUp() override;

    // A transmission over `canal`; the probe is `sonda` when set, else a
    // real connection to `alvoSonda`.
    std::unique_ptr<nfce::TransmissaoNfce> novaTransmissao();
    // Keys N (imprimir) and I of the finished-sale screen on the sale.
    nfce::ResultadoEmissao emissao(bool imprimir = true);
    bool emite(bool imprimir = true) { return emissao(imprimir).emitida(); }

    data::Row linhaNfce(qint64 nNF);
    // "cStat obs protocolo" of the note's events, in order.
    QStringList eventos(qint64 nNF);
    // A file of the back office's xml/nfce folder.
    QByteArray arquivo(const QString& nome);

    QTemporaryDir trabalho, dados;
    std::shared_ptr<const fiscal::CertificadoLoja> certificado;
    std::unique_ptr<link::Retaguarda> retaguarda;
    std::unique_ptr<nfce::GravacaoNfce> gravacao;
    nfce::ConfiguracaoNfce config;
    sefaz::CanalSefaz* canal = nullptr;
    testsupport::ScriptedPrompt prompt;
    testsupport::AmbienteTeste relogio{kAgora};  // waits take no time
    bool online = true;
    std::function<bool()> sonda = [this] { return online; };
    QString alvoSonda = QStringLiteral("127.0.0.1:9");
    QList<qint64> impressas;
    QStringList qrCodesImpressos;  // the QR code text each printed DANFCe carried
};

}  // namespace balcora::nfcetest
