// The NFC-e at the simulated authority: the libcurl transport over HTTPS
// with the shop's certificate, every request checked by the simulator
// (schemas, signatures, key, CNPJ) and its state compared with the shop's
// rows. Both backends.
#include <gtest/gtest.h>

#include <QFile>

#include "../sefaz/sefazteste.h"
#include "nfce/geranfce.h"
#include "nfce/lojanfce.h"
#include "sefaz/transporte.h"

using namespace balcora;
using namespace balcora::nfce;
using namespace balcora::nfcetest;
using sefaz::Servico;
using sefazfalsa::Cenario;

namespace {

// The scripted channel and the probe of LojaNfce are replaced with a live simulator reached over
// the real transport, and TearDown also fails the test on any error the simulator logged
// internally.
class TransmissaoSimulador : public LojaNfce {
  protected:
    void SetUp() override {
        LojaNfce::SetUp();
        // The base SetUp may have skipped or failed, and then there is no database to send from.
        if (IsSkipped() || HasFatalFailure()) return;
        if (sefazteste::esquemas().isEmpty()) GTEST_SKIP() << "no NF-e schemas";
        ambiente = std::make_unique<sefazteste::Ambiente>();
        ASSERT_TRUE(ambiente->sefaz->ativa());
        // The certificate the simulator knows, with the shop's CNPJ.
        config.certificado = sefazteste::certificados().loja;
        // The transport is owned by this fixture, while the base only keeps a raw pointer. It
        // therefore lives exactly as long as the test does.
        transporte = std::make_unique<sefaz::TransporteSefaz>(ambiente->transporte());
        LojaNfce::canal = transporte.get();
        // The real probe, pointed at the simulator by the setting.
        sonda = nullptr;
        // The real probe is aimed at the simulator's own port, so stopping the simulator with
        // para() makes the shop see it as unreachable.
        alvoSonda = QStringLiteral("127.0.0.1:%1").arg(ambiente->sefaz->porta());
    }
    void TearDown() override {
        // ambiente is null when SetUp skipped early, so the guard keeps TearDown from
        // dereferencing it.
        if (ambiente) {
            EXPECT_TRUE(ambiente->sefaz->errosInternos().isEmpty())
                << qPrintable(ambiente->sefaz->errosInternos().join('\n'));
        }
        // The simulator is checked first, then the base is torn down after it.
        LojaNfce::TearDown();
    }
    sefazfalsa::SefazFalsa& sefaz() { return *ambiente->sefaz; }
    // This generates and sends the note for kVenda directly, bypassing EmissaoVenda, so no print
    // hook or finished-sale prompt is involved. A failed generation is only expected, so the send
    // still runs and reports its own result.
    TRetorno_NFe_Sefaz transmite() {
        GeradorNfce g(db(), relogio);
        const ResultadoGeracao gerada = g.geranfce(0, QString::number(kVenda));
        EXPECT_TRUE(gerada.ok()) << qPrintable(gerada.erro);
        return novaTransmissao()->transmitenfce(gerada.nota, {kVenda, 2});
    }

    std::unique_ptr<sefazteste::Ambiente> ambiente;
    std::unique_ptr<sefaz::TransporteSefaz> transporte;
};

TEST_P(TransmissaoSimulador, AnAuthorisedSaleAgreesWithTheAuthority) {
    // The counter was set to 9, so this first note is number 10.
    ASSERT_TRUE(emite());
    const data::Row r = linhaNfce(10);
    EXPECT_EQ(desc_status_transmissao(r), "Transmitida");
    const QString chave = r["nfce_chave"].toString();
    const auto autorizada = sefaz().autorizada(chave);
    ASSERT_TRUE(autorizada.has_value());
    EXPECT_EQ(r["NFCE_protocolo"].toString(), autorizada->nProt);
    // 50,00 in cash plus 60,00 by card against 100,00 leaves 10.00 of change in the request.
    EXPECT_TRUE(sefaz().ultimaMensagem(Servico::Autorizacao).contains("<vTroco>10.00</vTroco>"));
    EXPECT_TRUE(arquivo(chave + ".xml").contains(autorizada->nProt.toUtf8()));
    EXPECT_TRUE(eventos(10).contains(QStringLiteral("100 TRANSMISSÃO NORMAL DA NFCE ") +
                                     autorizada->nProt));
    EXPECT_EQ(db().scalar("SELECT nfce_numero FROM cupom WHERE numero=?", {kVenda}).toInt(), 10);

    // Cancelled: refused once, then registered.
    gravacao->posiciona(r["numero"].toInt());
    // The scenario is queued once, without repetindo, so only the first cancellation meets the 501
    // refusal and the second reaches the normal path.
    sefaz().enfileira(Cenario::codigo(501, Servico::RecepcaoEvento));
    EXPECT_FALSE(novaTransmissao()->cancelanfce("CLIENTE DESISTIU DA COMPRA"));
    EXPECT_FALSE(sefaz().cancelada(chave).has_value());
    EXPECT_TRUE(novaTransmissao()->cancelanfce("CLIENTE DESISTIU DA COMPRA"));
    EXPECT_TRUE(sefaz().cancelada(chave).has_value());
    EXPECT_EQ(desc_status_transmissao(linhaNfce(10)), "Cancelada");
    EXPECT_TRUE(arquivo("canc-" + chave + ".xml").contains("<cStat>135</cStat>"));
}

// Key N ends in words for the finished-sale screen: authorised with its
// protocol, issued in contingency, refused with the authority's cStat and
// xMotivo, or not sent. A refusal is also told in the alert.
TEST_P(TransmissaoSimulador, TheOutcomeOfKeyNInWords) {
    // This is a single emission whose text carries the simulator's protocol, read back through the
    // stored key.
    ResultadoEmissao r = emissao();
    ASSERT_EQ(r.situacao, ResultadoEmissao::Autorizada) << qPrintable(r.texto);
    const QString nProt = sefaz().autorizada(linhaNfce(10)["nfce_chave"].toString())->nProt;
    EXPECT_EQ(r.texto, "NFC-e nº 10 autorizada - protocolo " + nProt);

    // Already sent: the reprint question, declined.
    prompt.esperaAlerta("Reimprimir DANFCE ?!", false);
    EXPECT_EQ(emissao().situacao, ResultadoEmissao::Nada);

    // Untying the sale makes the next N a new emission rather than a reprint.
    db().exec("UPDATE cupom SET nfce_numero=NULL");
    sefaz().enfileira(Cenario::codigo(215, Servico::Autorizacao));
    prompt.esperaAlerta("Não foi possível transmitir a NFCe");
    r = emissao();
    EXPECT_EQ(r.situacao, ResultadoEmissao::NaoEmitida);
    EXPECT_EQ(r.texto, "NFC-e recusada pela SEFAZ - 215 Rejeição: Falha no schema XML");
    prompt.verify();

    db().exec("UPDATE cupom SET nfce_numero=NULL");
    // Once the simulator is stopped, both the probe and the send fail, which yields the 9999
    // no-communication text.
    sefaz().para();
    prompt.esperaAlerta("Não foi possível transmitir a NFCe");
    r = emissao();
    EXPECT_EQ(r.situacao, ResultadoEmissao::NaoEmitida);
    EXPECT_EQ(r.texto, "NFC-e não enviada - 9999 Nota não enviada - Sem comunicação");
    prompt.verify();

    // The simulator stays stopped. With contingency on, the note is issued offline, and its number
    // is read from the sale because the earlier refusal and untie steps decide which number it
    // got.
    config.confignf.NFCE_Emitir_Contingencia = true;
    r = emissao();
    EXPECT_EQ(r.situacao, ResultadoEmissao::Contingencia);
    const qint64 numero = db().scalar("SELECT nfce_numero FROM cupom WHERE numero=?", {kVenda}).toLongLong();
    EXPECT_EQ(r.texto, QStringLiteral("NFC-e nº %1 emitida em contingência (transmitir depois)").arg(numero));
    EXPECT_TRUE(r.emitida());
}

TEST_P(TransmissaoSimulador, UnreachableThenThePendingTreatmentSendsTheContingencyNote) {
    config.confignf.NFCE_Emitir_Contingencia = true;
    // This happens before transmite, so the probe finds the port closed and the note goes straight
    // into contingency.
    sefaz().para();
    const TRetorno_NFe_Sefaz r = transmite();
    EXPECT_EQ(r.retorno, 1);
    EXPECT_EQ(r.xMotivo, "NFCe emitida em contingência (Transmitir depois)");
    EXPECT_EQ(desc_status_transmissao(linhaNfce(10)), "Contingência p/Transmitir");
    // The 44-digit key is taken from the Id attribute of the stored note, just after the "NFe"
    // prefix.
    const QString chave = QString::fromUtf8(arquivo("nfce-10.xml")).section("Id=\"NFe", 1).left(44);
    // Index 34 of an NF-e access key is its emission-type digit, and 9 marks offline contingency.
    EXPECT_EQ(chave.mid(34, 1), "9");

    ASSERT_TRUE(sefaz().inicia());
    // The clock is moved an hour on, so the pending treatment finds the note old enough to send.
    relogio.defineAgora(kAgora.addSecs(3600));
    novaTransmissao()->tratapendenciasRecentes();
    EXPECT_EQ(desc_status_transmissao(linhaNfce(10)), "Emitida em contingência");
    EXPECT_TRUE(sefaz().autorizada(chave).has_value());
    // The contingency note is sent, not voided, so the simulator has no voidings.
    EXPECT_TRUE(sefaz().inutilizadas().isEmpty());
}

TEST_P(TransmissaoSimulador, RetriesAndNoCommunication) {
    // With repetindo, every authorisation gets 105, so all four sends (one plus three retries) are
    // used up.
    sefaz().enfileira(Cenario::codigo(105, Servico::Autorizacao).repetindo());
    const TRetorno_NFe_Sefaz r = transmite();
    EXPECT_EQ(r.retorno, 6);
    EXPECT_EQ(sefaz().pedidos(Servico::Autorizacao), 4);
    // The scenarios are cleared so that the stopped simulator is the only cause of the next
    // failure.
    sefaz().limpaCenarios();

    // Unreachable and no contingency: nothing stored for the new number.
    db().exec("UPDATE cupom SET nfce_numero=NULL");
    sefaz().para();
    const TRetorno_NFe_Sefaz s = transmite();
    EXPECT_EQ(s.retorno, 6);
    EXPECT_EQ(s.xMotivo, "Nota não enviada - Sem comunicação");
    EXPECT_FALSE(db().selectOne("SELECT numero FROM nfce WHERE nfce_numero=11").has_value());
}

TEST_P(TransmissaoSimulador, ALostAnswerIsSettledByAConsult) {
    // One silent answer. The test expects exactly two authorisation requests, no cancellation
    // event, and the row to end transmitted with the protocol the simulator holds.
    sefaz().enfileira(Cenario::silencio(Servico::Autorizacao));
    prompt.esperaAlerta("Erro !");
    const TRetorno_NFe_Sefaz r = transmite();
    EXPECT_EQ(r.retorno, 0);
    EXPECT_EQ(sefaz().pedidos(Servico::Autorizacao), 2);
    EXPECT_EQ(sefaz().pedidos(Servico::RecepcaoEvento), 0);
    const data::Row linha = linhaNfce(10);
    EXPECT_EQ(desc_status_transmissao(linha), "Transmitida");
    EXPECT_EQ(linha["NFCE_protocolo"].toString(),
              sefaz().autorizada(linha["nfce_chave"].toString())->nProt);
}

TEST_P(TransmissaoSimulador, TheGapScanVoidsTheMissingNumbers) {
    db().update("sistema", {{"numero_nfce", 14}}, "1=1");
    for (int n : {10, 11, 14})
        db().insert("nfce", {{"numero", n},
                             {"nfce_numero", n},
                             {"nfce_data_emissao", kAgora.date()},
                             {"nfce_hora_emissao", QTime(8, 0)},
                             {"NFCe_Transmitida", true}});
    novaTransmissao()->examinasequencia("nfce_data_emissao >= ?", {kAgora.date().addDays(-4)});
    QList<qint64> inutilizados;
    for (const auto& f : sefaz().inutilizadas()) inutilizados << f.nNFIni;
    // There are two entries, one starting at 12 and one at 13, so each missing number is voided on
    // its own.
    EXPECT_EQ(inutilizados, (QList<qint64>{12, 13}));
    // Voiding stores a row of its own for the number, so linhaNfce(13) finds one.
    EXPECT_EQ(desc_status_transmissao(linhaNfce(13)), "Número inutilizado");
    EXPECT_TRUE(arquivo("inut-13.xml").contains("<cStat>102</cStat>"));
}

// This registers the fixture's tests on both database backends.
BALCORA_ON_BOTH_BACKENDS(TransmissaoSimulador);

}  // namespace
