// The SEFAZ simulator: each service's round trip through the transport,
// state that keeps consult, cancellation and voiding in agreement, the
// request checks and the scenario codes. Every answer is checked against its
// own schema by the simulator (errosInternos) and here once more.

#include <gtest/gtest.h>

#include "fiscal/chave.h"
#include "fiscal/esquemas.h"
#include "fiscal/mensagens.h"
#include "fiscal/notateste.h"
#include "fiscal/assinatura.h"
#include "sefazteste.h"

using namespace balcora;
using namespace balcora::sefaz;
using sefazfalsa::Cenario;
using sefazteste::Ambiente;

namespace {

// Each test gets a new simulator and a transport aimed at it, so authorised, cancelled and voided
// notes never carry over from one test to another.
class Simulador : public ::testing::Test {
protected:
    void SetUp() override {
        // Without schema folders no answer can be validated, so the test is skipped before any
        // simulator starts; amb stays null, which TearDown checks.
        if (sefazteste::esquemas().isEmpty()) GTEST_SKIP() << "no NF-e schemas";
        // opcoes() is virtual, so a derived fixture's options reach the simulator here.
        amb = std::make_unique<Ambiente>(opcoes());
        canal = std::make_unique<TransporteSefaz>(amb->transporte());
    }
    void TearDown() override {
        if (amb) {
            // The simulator validates its own answers; any error it collected fails the test after
            // the body has run.
            EXPECT_TRUE(amb->sefaz->errosInternos().isEmpty())
                << qPrintable(amb->sefaz->errosInternos().join('\n'));
        }
    }
    virtual sefazfalsa::Opcoes opcoes() const { return {}; }

    // Sends and reads the answer, checking it against its schema.
    fiscal::RetornoSefaz envia(Servico s, const QByteArray& msg, TransporteSefaz* t = nullptr) {
        // A test may pass a transport built with another certificate; null means the fixture's
        // canal.
        const Resposta r = (t ? t : canal.get())->envia(s, msg);
        EXPECT_TRUE(r.respondida()) << qPrintable(r.erro);
        // RecepcaoEvento answers are checked against the cancellation event schema, since
        // cancellation is the only event these tests send.
        static const QHash<Servico, QString> xsd = {
            {Servico::Autorizacao, "retEnviNFe_v4.00.xsd"},
            {Servico::RetAutorizacao, "retConsReciNFe_v4.00.xsd"},
            {Servico::ConsultaProtocolo, "retConsSitNFe_v4.00.xsd"},
            {Servico::StatusServico, "retConsStatServ_v4.00.xsd"},
            {Servico::Inutilizacao, "retInutNFe_v4.00.xsd"},
            {Servico::RecepcaoEvento, "retEnvEventoCancNFe_v1.00.xsd"}};
        // Validated against the first schema folder only.
        const auto v = fiscal::validaEsquemaArquivo(r.conteudo, sefazteste::esquemas().first(), xsd[s]);
        EXPECT_TRUE(v.valido) << qPrintable(v.texto()) << r.conteudo.constData();
        // The answer is parsed even when a check above failed, so the caller's expectations still
        // report their own mismatch.
        return fiscal::leRetorno(r.conteudo);
    }
    // Signs minimal note nNF with the shop's certificate unless another is given, and sends it in
    // a batch whose idLote is also nNF.
    fiscal::RetornoSefaz autoriza(qint64 nNF, TransporteSefaz* t = nullptr,
                                  const fiscal::CertificadoLoja* cert = nullptr) {
        return envia(Servico::Autorizacao,
                     fiscal::enviNFe(sefazteste::notaAssinada(nNF, cert ? *cert : *sefazteste::certificados().loja), nNF),
                     t);
    }
    QByteArray cancelamento(const QString& chave, const QString& nProt,
                            const fiscal::CertificadoLoja* cert = nullptr) {
        // The CNPJ is always the shop's, whichever certificate signs, which is what the CNPJ
        // checks below rely on.
        fiscal::EventoCancelamento e;
        e.idLote = 1;
        e.cOrgao = 35;
        e.CNPJ = sefazteste::kCnpjLoja;
        e.chNFe = chave;
        e.dhEvento = QDateTime::currentDateTime();
        e.nProt = nProt;
        e.xJust = "Cliente desistiu da compra";
        const auto m = fiscal::envEventoCancelamento(e, cert ? *cert : *sefazteste::certificados().loja);
        EXPECT_TRUE(m.ok()) << qPrintable(m.erro);
        return m.xml;
    }
    // The voiding request always carries year 25 and the shop's CNPJ; only the range and the
    // signing certificate vary.
    QByteArray inutilizacao(qint64 ini, qint64 fim, const fiscal::CertificadoLoja* cert = nullptr) {
        fiscal::PedidoInutilizacao p;
        p.cUF = 35;
        p.ano = 25;
        p.CNPJ = sefazteste::kCnpjLoja;
        p.nNFIni = ini;
        p.nNFFin = fim;
        p.xJust = "Numeros pulados por falha do sistema";
        const auto m = fiscal::inutNFe(p, cert ? *cert : *sefazteste::certificados().loja);
        EXPECT_TRUE(m.ok()) << qPrintable(m.erro);
        return m.xml;
    }

    // Declared before canal, so canal is destroyed first and amb, which stops the simulator, is
    // destroyed last.
    std::unique_ptr<Ambiente> amb;
    std::unique_ptr<TransporteSefaz> canal;
};

}  // namespace

// One note's whole life: authorisation of number 10, consult, voiding around it, a rejected and an
// accepted cancellation, then consult again.
TEST_F(Simulador, AutorizaConsultaCancelaEInutilizaDeAcordo) {
    const fiscal::RetornoSefaz aut = autoriza(10);
    EXPECT_EQ(aut.cStat, 104);
    ASSERT_EQ(aut.prot.cStat, 100);
    const QString chave = aut.prot.chNFe;
    ASSERT_TRUE(fiscal::chaveValida(chave));
    // The protocol number is 15 characters long.
    EXPECT_EQ(aut.prot.nProt.size(), 15);
    EXPECT_FALSE(aut.prot.digVal.isEmpty());

    fiscal::RetornoSefaz cons = envia(Servico::ConsultaProtocolo, fiscal::consSitNFe(2, chave));
    EXPECT_EQ(cons.cStat, 100);
    EXPECT_EQ(cons.prot.nProt, aut.prot.nProt);

    // 241: a number of the range was used; a free range is voided once.
    EXPECT_EQ(envia(Servico::Inutilizacao, inutilizacao(9, 11)).cStat, 241);
    // 12..13 holds no authorised number, so it is voided with 102.
    const fiscal::RetornoSefaz inut = envia(Servico::Inutilizacao, inutilizacao(12, 13));
    EXPECT_EQ(inut.cStat, 102);
    EXPECT_EQ(inut.nProt.size(), 15);
    // The same range sent again gets 563; a range overlapping it at 13 gets 256.
    EXPECT_EQ(envia(Servico::Inutilizacao, inutilizacao(12, 13)).cStat, 563);
    EXPECT_EQ(envia(Servico::Inutilizacao, inutilizacao(13, 14)).cStat, 256);
    // Only the 102 answer recorded a range.
    ASSERT_EQ(amb->sefaz->inutilizadas().size(), 1);
    EXPECT_EQ(amb->sefaz->inutilizadas().first().nNFIni, 12);
    // A voided number cannot be authorised afterwards.
    EXPECT_EQ(autoriza(12).prot.cStat, 206);

    // Cancellation: wrong protocol, then right, then again.
    EXPECT_EQ(envia(Servico::RecepcaoEvento, cancelamento(chave, "135250000009999")).eventoCStat, 222);
    // With the right protocol the batch answer is 128 and the event's own status is 135; the
    // simulator then stores the cancellation under the event's protocol.
    const fiscal::RetornoSefaz canc = envia(Servico::RecepcaoEvento, cancelamento(chave, aut.prot.nProt));
    EXPECT_EQ(canc.cStat, 128);
    EXPECT_EQ(canc.eventoCStat, 135);
    ASSERT_TRUE(amb->sefaz->cancelada(chave));
    EXPECT_EQ(amb->sefaz->cancelada(chave)->nProt, canc.eventoNProt);
    // A second cancellation of the same key gets 573.
    EXPECT_EQ(envia(Servico::RecepcaoEvento, cancelamento(chave, aut.prot.nProt)).eventoCStat, 573);

    cons = envia(Servico::ConsultaProtocolo, fiscal::consSitNFe(2, chave));
    // After the cancellation, consult answers 101 and includes the event.
    EXPECT_EQ(cons.cStat, 101);
    EXPECT_TRUE(cons.xml.contains("<procEventoNFe")) << cons.xml.constData();
    // Unknown note: consult 217, cancellation 494.
    const QString outra = fiscalteste::notaMinima(1, 77).chave;
    EXPECT_EQ(envia(Servico::ConsultaProtocolo, fiscal::consSitNFe(2, outra)).cStat, 217);
    EXPECT_EQ(envia(Servico::RecepcaoEvento, cancelamento(outra, aut.prot.nProt)).eventoCStat, 494);
    // The request names environment 2, the one the transport is set up for.
    EXPECT_EQ(envia(Servico::StatusServico, fiscal::consStatServ(2, 35)).cStat, 107);
}

TEST_F(Simulador, MesmoNumeroComOutraChaveEDuplicidade) {
    ASSERT_EQ(autoriza(20).prot.cStat, 100);
    // Sending the very same note again gives 204.
    EXPECT_EQ(autoriza(20).prot.cStat, 204);
    // Same number, another key (another cNF): 539.
    const QByteArray outra =
        fiscal::assinaNFe(fiscalteste::notaMinima(1, 20, 999).xml, *sefazteste::certificados().loja).xml;
    // Sent with idLote 2; only the number matches the note authorised above.
    EXPECT_EQ(envia(Servico::Autorizacao, fiscal::enviNFe(outra, 2)).prot.cStat, 539);
}

namespace {
// Changes only the assincrono option; every test in this file still runs on the base fixture.
class SimuladorAssincrono : public Simulador {
    sefazfalsa::Opcoes opcoes() const override {
        sefazfalsa::Opcoes o;
        o.assincrono = true;
        return o;
    }
};
}  // namespace

TEST_F(SimuladorAssincrono, ReciboDepoisConsultaDoRecibo) {
    // In this mode authorisation answers 103 with a 15-character receipt and no protocol; the
    // note's result comes from RetAutorizacao.
    const fiscal::RetornoSefaz rec = autoriza(30);
    EXPECT_EQ(rec.cStat, 103);
    ASSERT_EQ(rec.nRec.size(), 15);
    EXPECT_TRUE(rec.prot.vazio());
    const fiscal::RetornoSefaz ret = envia(Servico::RetAutorizacao, fiscal::consReciNFe(2, rec.nRec));
    EXPECT_EQ(ret.cStat, 104);
    EXPECT_EQ(ret.prot.cStat, 100);
    // A receipt the simulator never issued gets 106.
    EXPECT_EQ(envia(Servico::RetAutorizacao, fiscal::consReciNFe(2, "431234567890123")).cStat, 106);
    // A queued scenario overrides the next RetAutorizacao answer even for a valid receipt.
    amb->sefaz->enfileira(Cenario::codigo(105, Servico::RetAutorizacao));
    EXPECT_EQ(envia(Servico::RetAutorizacao, fiscal::consReciNFe(2, rec.nRec)).cStat, 105);
}

// Each row queues a code for one service and reads it back at the level where that service reports
// it.
TEST_F(Simulador, CodigosDeCenario) {
    struct Caso {
        Servico servico;
        int cStat;
        int esperado;  // status read (note's, event's or the answer's own)
    } casos[] = {
        {Servico::Autorizacao, 150, 150}, {Servico::Autorizacao, 110, 110},
        {Servico::Autorizacao, 105, 105}, {Servico::Autorizacao, 204, 204},
        {Servico::ConsultaProtocolo, 217, 217}, {Servico::Inutilizacao, 241, 241},
        {Servico::Inutilizacao, 256, 256}, {Servico::Inutilizacao, 563, 563},
        {Servico::RecepcaoEvento, 501, 501}, {Servico::RecepcaoEvento, 135, 135},
        {Servico::StatusServico, 108, 108},
    };
    // n only ever grows, so no two requests in the loop share a number and none trips the
    // duplicate checks.
    qint64 n = 100;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.cStat);
        // A note authorised first, for the services that work on one.
        const fiscal::RetornoSefaz base = autoriza(++n);
        ASSERT_EQ(base.prot.cStat, 100);
        amb->sefaz->enfileira(Cenario::codigo(c.cStat, c.servico));
        fiscal::RetornoSefaz r;
        switch (c.servico) {
        case Servico::Autorizacao:
            r = autoriza(++n);
            // 105 is a batch-level code with no protocol; the others sit on the note's protocol.
            EXPECT_EQ(c.cStat == 105 ? r.cStat : r.prot.cStat, c.esperado);
            // 150 and 110 still carry a protocol; consult afterwards gives 110 for 110 and 100 for
            // 150.
            if (c.cStat == 150 || c.cStat == 110) {
                EXPECT_EQ(r.prot.nProt.size(), 15);
                EXPECT_EQ(envia(Servico::ConsultaProtocolo, fiscal::consSitNFe(2, r.prot.chNFe)).cStat,
                          c.cStat == 110 ? 110 : 100);
            }
            break;
        case Servico::ConsultaProtocolo:
            EXPECT_EQ(envia(c.servico, fiscal::consSitNFe(2, base.prot.chNFe)).cStat, c.esperado);
            break;
        case Servico::Inutilizacao:
            // 900 + n keeps the voided number clear of every number authorised in this loop.
            EXPECT_EQ(envia(c.servico, inutilizacao(900 + n, 900 + n)).cStat, c.esperado);
            // No row queues 102, so the voided list stays empty.
            EXPECT_TRUE(amb->sefaz->inutilizadas().isEmpty());  // only 102 voids
            break;
        case Servico::RecepcaoEvento:
            r = envia(c.servico, cancelamento(base.prot.chNFe, base.prot.nProt));
            EXPECT_EQ(r.eventoCStat, c.esperado);
            // Only the 135 code records the cancellation.
            EXPECT_EQ(amb->sefaz->cancelada(base.prot.chNFe).has_value(), c.cStat == 135);
            break;
        default:
            // The remaining row is StatusServico.
            EXPECT_EQ(envia(c.servico, fiscal::consStatServ(2, 35)).cStat, c.esperado);
        }
    }
}

TEST_F(Simulador, RegraPorChaveERepeticao) {
    const QString chave = fiscalteste::notaMinima(1, 40).chave;
    // regraChave binds a code to one key and applies it on every send, not once; other keys stay
    // unaffected until limpaCenarios clears the rule.
    amb->sefaz->regraChave(chave, Cenario::codigo(301));  // uso denegado por irregularidade do destinatário
    EXPECT_EQ(autoriza(40).prot.cStat, 301);
    EXPECT_EQ(autoriza(40).prot.cStat, 301);
    EXPECT_EQ(autoriza(41).prot.cStat, 100);
    amb->sefaz->limpaCenarios();
    EXPECT_EQ(autoriza(40).prot.cStat, 100);

    // repetindo() keeps the queued code for every following authorisation instead of one; after
    // three tries note 42 is still not authorised.
    amb->sefaz->enfileira(Cenario::codigo(105, Servico::Autorizacao).repetindo());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(autoriza(42).cStat, 105);
    EXPECT_FALSE(amb->sefaz->autorizada(fiscalteste::notaMinima(1, 42).chave));
}

TEST_F(Simulador, VerificaEsquemaAssinaturaChaveECnpj) {
    const fiscal::CertificadoLoja& loja = *sefazteste::certificados().loja;
    // Schema: a batch without idLote.
    QByteArray lote = fiscal::enviNFe(sefazteste::notaAssinada(50), 1);
    // Without idLote the batch breaks its schema: the batch answer is 215 and no note protocol
    // comes back.
    lote.replace("<idLote>1</idLote>", "");
    const fiscal::RetornoSefaz esquema = envia(Servico::Autorizacao, lote);
    EXPECT_EQ(esquema.cStat, 215);
    EXPECT_TRUE(esquema.prot.vazio());

    // Signature: the note changed after signing.
    QByteArray nota = sefazteste::notaAssinada(51);
    // A value changed after signing no longer matches the signed digest, so the answer is 297.
    nota.replace("<vUnCom>150.00</vUnCom>", "<vUnCom>151.00</vUnCom>");
    EXPECT_EQ(envia(Servico::Autorizacao, fiscal::enviNFe(nota, 1)).prot.cStat, 297);

    // Check digit: Id and cDV agree with each other but not with the key.
    fiscalteste::Nota n = fiscalteste::notaMinima(1, 52);
    const QString dv = n.chave.right(1);
    // The next digit modulo 10 always differs from dv; for example 7 becomes 8, and 9 becomes 0.
    const QString outro = QString::number((dv.toInt() + 1) % 10);
    // Id and cDV are both changed before signing, so the signature is valid and only the check
    // digit's disagreement with the key remains, giving 253.
    n.xml.replace(("NFe" + n.chave).toUtf8(), ("NFe" + n.chave.chopped(1) + outro).toUtf8());
    n.xml.replace(("<cDV>" + dv + "</cDV>").toUtf8(), ("<cDV>" + outro + "</cDV>").toUtf8());
    EXPECT_EQ(envia(Servico::Autorizacao, fiscal::enviNFe(fiscal::assinaNFe(n.xml, loja).xml, 1)).prot.cStat,
              253);

    // CNPJ: signed and sent with another company's certificate.
    TransporteSefaz outra(amb->transporte(sefazteste::certificados().outroCnpj));
    const fiscal::CertificadoLoja& cOutra = *sefazteste::certificados().outroCnpj;
    EXPECT_EQ(autoriza(53, &outra, &cOutra).prot.cStat, 213);
    EXPECT_EQ(envia(Servico::Inutilizacao, inutilizacao(60, 61, &cOutra), &outra).cStat, 213);
    const fiscal::RetornoSefaz aut = autoriza(54);
    ASSERT_EQ(aut.prot.cStat, 100);
    EXPECT_EQ(envia(Servico::RecepcaoEvento, cancelamento(aut.prot.chNFe, aut.prot.nProt, &cOutra), &outra)
                  .eventoCStat,
              213);

    // Voiding and event signatures.
    QByteArray inut = inutilizacao(70, 71);
    // Changing the range end after signing gives 297, and so does the changed justification in the
    // event below.
    inut.replace("<nNFFin>71</nNFFin>", "<nNFFin>72</nNFFin>");
    EXPECT_EQ(envia(Servico::Inutilizacao, inut).cStat, 297);
    QByteArray ev = cancelamento(aut.prot.chNFe, aut.prot.nProt);
    ev.replace("Cliente desistiu da compra", "Cliente desistiu da venda!");
    EXPECT_EQ(envia(Servico::RecepcaoEvento, ev).eventoCStat, 297);
    // Consult of a key with a wrong check digit.
    EXPECT_EQ(envia(Servico::ConsultaProtocolo, fiscal::consSitNFe(2, aut.prot.chNFe.chopped(1) +
                                                                          QString::number((aut.prot.chNFe.right(1).toInt() + 1) % 10)))
                  .cStat,
              236);
    // None of the rejected requests changed the simulator's state.
    EXPECT_FALSE(amb->sefaz->cancelada(aut.prot.chNFe));
    EXPECT_TRUE(amb->sefaz->inutilizadas().isEmpty());
}

TEST_F(Simulador, AmbienteDiferente) {
    // The transport is set up for environment 2, so a status request naming environment 1 gets
    // 252.
    EXPECT_EQ(envia(Servico::StatusServico, fiscal::consStatServ(1, 35)).cStat, 252);
}
