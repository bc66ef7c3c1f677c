// The NFC-e at the authority on both backends, against a scripted channel:
// a sale sent and authorised, the offline contingency and its later send,
// the retries, a lost answer, the gap scan and voiding, consult and
// cancellation, and the pending treatment.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <deque>

#include "fiscal/assinatura.h"
#include "nfce/geranfce.h"
#include "nfce/lojanfce.h"
#include "closing/vendagravada.h"
#include "fiscal/notateste.h"

using namespace balcora;
using namespace balcora::nfce;
using namespace balcora::nfcetest;
using sefaz::Resposta;
using sefaz::Servico;

namespace {

// Each scripted answer puts this namespace on its root element.
const char* const kNs = "xmlns=\"http://www.portalfiscal.inf.br/nfe\"";

// This takes the first 44 digits after either a note's Id="NFe prefix or a chNFe element, so it
// works for authorisation, consult and event requests alike. With no match it gives an empty key.
QString chaveDo(const QByteArray& pedido) {
    const auto m = QRegularExpression(QStringLiteral("(?:Id=\"NFe|<chNFe>)(\\d{44})"))
                       .match(QString::fromUtf8(pedido));
    return m.hasMatch() ? m.captured(1) : QString();
}

// Chained arg() calls fill the lowest remaining placeholder first, so the arguments go in the
// order %1, %2, %3 whatever their place in the text. xMotivo stays "Autorizado" whatever cStat is.
QByteArray protNFe(const QString& chave, int cStat, const QString& nProt) {
    return QStringLiteral(
               "<protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>SIM</verAplic>"
               "<chNFe>%1</chNFe><dhRecbto>2025-01-15T10:30:01-03:00</dhRecbto><nProt>%3</nProt>"
               "<digVal>abc=</digVal><cStat>%2</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo>"
               "</infProt></protNFe>")
        .arg(chave)
        .arg(cStat)
        .arg(nProt)
        .toUtf8();
}

// The signed group `elemento` of a processed file, as a document of its own.
QByteArray trecho(const QByteArray& xml, const char* elemento) {
    // The trailing space stops a longer tag that starts the same way from matching. The length
    // runs from the opening tag to the end of the first closing tag after it. An absent opening
    // tag gives an empty array.
    const qsizetype i = xml.indexOf(QByteArray("<") + elemento + " ");
    const QByteArray fim = QByteArray("</") + elemento + ">";
    return i < 0 ? QByteArray() : xml.mid(i, xml.indexOf(fim, i) + fim.size() - i);
}

// Every scripted answer arrives as a reply with HTTP status 200.
Resposta respondida(const QByteArray& xml) { return {Resposta::Respondida, 200, xml, {}}; }

// Answers of the authority, built from the request.
Resposta retEnviNFe(const QByteArray& pedido, int cStat, const QString& xMotivo = "Rejeicao") {
    QByteArray r = QByteArray("<retEnviNFe ") + kNs +
                   " versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>SIM</verAplic>";
    // For 100 or 150, the batch is processed (104) and carries a protocol numbered
    // 135250000000001. Any other cStat becomes a rejection at batch level with no protocol.
    if (cStat == 100 || cStat == 150)
        r += "<cStat>104</cStat><xMotivo>Lote processado</xMotivo><cUF>35</cUF>"
             "<dhRecbto>2025-01-15T10:30:01-03:00</dhRecbto>" +
             protNFe(chaveDo(pedido), cStat, "135250000000001");
    else
        r += QStringLiteral("<cStat>%1</cStat><xMotivo>%2</xMotivo><cUF>35</cUF>")
                 .arg(cStat)
                 .arg(xMotivo)
                 .toUtf8();
    return respondida(r + "</retEnviNFe>");
}
Resposta retConsSitNFe(const QByteArray& pedido, int cStat) {
    QByteArray r = QByteArray("<retConsSitNFe ") + kNs +
                   QStringLiteral(
                       " versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>SIM</verAplic><cStat>%1</cStat>"
                       "<xMotivo>Consulta</xMotivo><cUF>35</cUF><chNFe>%2</chNFe>")
                       .arg(cStat)
                       .arg(chaveDo(pedido))
                       .toUtf8();
    // Both 100 and 101 add a protocol with cStat 100 and number 135250000000007, which lets tests
    // tell a consult's protocol from one sent directly.
    if (cStat == 100 || cStat == 101) r += protNFe(chaveDo(pedido), 100, "135250000000007");
    return respondida(r + "</retConsSitNFe>");
}
// The batch always answers 128, while the event itself answers with the given cStat and protocol
// 135250000000099.
Resposta retEnvEvento(int cStat) {
    return respondida(
        QByteArray("<retEnvEvento ") + kNs +
        QStringLiteral(
            " versao=\"1.00\"><idLote>1</idLote><tpAmb>2</tpAmb><verAplic>SIM</verAplic>"
            "<cOrgao>35</cOrgao><cStat>128</cStat><xMotivo>Lote processado</xMotivo>"
            "<retEvento versao=\"1.00\"><infEvento><tpAmb>2</tpAmb><verAplic>SIM</verAplic>"
            "<cOrgao>35</cOrgao><cStat>%1</cStat><xMotivo>Evento %1</xMotivo>"
            "<nProt>135250000000099</nProt></infEvento></retEvento></retEnvEvento>")
            .arg(cStat)
            .toUtf8());
}
Resposta retInutNFe(int cStat, const QString& xMotivo) {
    return respondida(
        QByteArray("<retInutNFe ") + kNs +
        QStringLiteral(" versao=\"4.00\"><infInut><tpAmb>2</tpAmb><verAplic>SIM</verAplic>"
                       "<cStat>%1</cStat><xMotivo>%2</xMotivo><cUF>35</cUF>"
                       "<nProt>135250000000055</nProt></infInut></retInutNFe>")
            .arg(cStat)
            .arg(xMotivo)
            .toUtf8());
}

// The authority as the test scripts it: one handler per service, every
// request kept.
struct CanalRoteirizado : sefaz::CanalSefaz {
    // This holds one handler per service. A service with no handler is refused as not sent, with
    // "sem rota".
    std::map<Servico, std::function<Resposta(const QByteArray&)>> trata;
    std::vector<std::pair<Servico, QByteArray>> pedidos;
    Resposta envia(Servico s, const QByteArray& m) override {
        // Every request is recorded before routing, including unrouted ones, so quantos also
        // counts those.
        pedidos.emplace_back(s, m);
        auto i = trata.find(s);
        if (i == trata.end()) return {Resposta::NaoEnviada, 0, {}, QStringLiteral("sem rota")};
        return i->second(m);
    }
    int quantos(Servico s) const {
        return int(std::count_if(pedidos.begin(), pedidos.end(),
                                 [s](const auto& p) { return p.first == s; }));
    }
    // The list is scanned from the end to get the latest request of the service, with an empty
    // array when there is none.
    QByteArray ultimo(Servico s) const {
        for (auto i = pedidos.rbegin(); i != pedidos.rend(); ++i)
            if (i->first == s) return i->second;
        return {};
    }
};

class Transmissao : public LojaNfce {
  protected:
    void SetUp() override {
        LojaNfce::SetUp();
        // The base fixture only holds a pointer, so it is aimed at this member, which lives as
        // long as the test.
        LojaNfce::canal = &canal;
    }
    void autorizaSempre() {
        // Every authorisation gets 100 with protocol 135250000000001, however many times it is
        // sent.
        canal.trata[Servico::Autorizacao] = [](const QByteArray& p) { return retEnviNFe(p, 100); };
    }

    CanalRoteirizado canal;
};

TEST_P(Transmissao, AnAuthorisedSaleIsStoredWithItsProcessedFileAndTiedToItsSale) {
    autorizaSempre();
    ASSERT_TRUE(emite());

    ASSERT_EQ(canal.quantos(Servico::Autorizacao), 1);
    const QByteArray enviado = canal.ultimo(Servico::Autorizacao);
    // indSinc 1 asks for a synchronous answer inside a batch.
    EXPECT_TRUE(enviado.contains("<idLote>") && enviado.contains("<indSinc>1</indSinc>"));
    EXPECT_TRUE(enviado.contains("<vTroco>10.00</vTroco>"));
    const data::Row r = linhaNfce(10);
    // The status is derived from the stored row, not from the return value.
    EXPECT_EQ(desc_status_transmissao(r), "Transmitida");
    EXPECT_EQ(r["NFCE_protocolo"].toString(), "135250000000001");
    const QString chave = r["nfce_chave"].toString();
    EXPECT_EQ(r["arquivo_XML_Enviado"].toString(), chave + ".xml");
    EXPECT_TRUE(
        eventos(10).contains(QStringLiteral("100 TRANSMISSÃO NORMAL DA NFCE 135250000000001")));
    EXPECT_EQ(db().scalar("SELECT nfce_numero FROM cupom WHERE numero=?", {kVenda}).toInt(), 10);
    EXPECT_EQ(impressas, QList<qint64>{10});
    // The change stays off the cash line's net value.
    EXPECT_DOUBLE_EQ(
        db().scalar("SELECT vl_pgto_liquido FROM cupom2 WHERE forma='DINHEIRO'").toDouble(), 40);

    // nfeProc: the note exactly as sent, then the protocol; the signature holds.
    const QByteArray proc = arquivo(chave + ".xml");
    // This cuts the signed NFe element out of the sent batch, from its opening tag to the end of
    // "</NFe>", which is 6 characters.
    const qsizetype i = enviado.indexOf("<NFe ");
    const QByteArray nfe = enviado.mid(i, enviado.indexOf("</NFe>") + 6 - i);
    // The stored file must be byte-equal to the header, the nfeProc root, the note exactly as sent
    // and the protocol, so the signature still holds over the untouched note.
    EXPECT_EQ(proc,
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc "
              "xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
              "versao=\"4.00\">" +
                  nfe + protNFe(chave, 100, "135250000000001") + "</nfeProc>");
    EXPECT_TRUE(fiscal::verificaAssinatura(proc).valida);

    // N again: the note is there, so it offers a reprint.
    prompt.esperaAlerta("Reimprimir DANFCE", true);
    EXPECT_TRUE(emite());
    EXPECT_EQ(canal.quantos(Servico::Autorizacao), 1);
    EXPECT_EQ(impressas.size(), 2);
}

TEST_P(Transmissao, OfflineWithContingencyThenThePendingTreatmentSendsIt) {
    config.confignf.NFCE_Emitir_Contingencia = true;
    // The probe lambda reads online, so the send sees no connection.
    online = false;
    auto t = novaTransmissao();
    GeradorNfce g(db(), relogio);
    const ResultadoGeracao gerada = g.geranfce(0, QString::number(kVenda));
    ASSERT_TRUE(gerada.ok()) << qPrintable(gerada.erro);
    // This sends directly, bypassing EmissaoVenda, so the retorno, the note and its XML can be
    // read from the transmission.
    const TRetorno_NFe_Sefaz r = t->transmitenfce(gerada.nota, {kVenda, 1});
    EXPECT_EQ(r.retorno, 1);
    EXPECT_EQ(r.cStat, 9999u);
    EXPECT_EQ(r.xMotivo, "NFCe emitida em contingência (Transmitir depois)");
    // The probe already said offline, so not even one request reaches the channel.
    EXPECT_TRUE(canal.pedidos.empty());
    const QByteArray xml = t->xml();
    EXPECT_TRUE(xml.contains("<tpEmis>9</tpEmis>"));
    EXPECT_TRUE(xml.contains("<xJust>FALHA NA COMUNICACAO COM A SEFAZ</xJust>"));
    // The consumer the operator identified stays in the offline note, and
    // the contingency began no later than the note was issued.
    EXPECT_TRUE(xml.contains("<dest><CPF>12345678909</CPF><xNome>MARIA DA SILVA</xNome>"));
    EXPECT_FALSE(xml.contains(";12345678909 MARIA DA SILVA;"));
    EXPECT_LE(t->nota().ide.dhCont, t->nota().ide.dhEmi);
    // Index 34 is the key's emission-type digit, 9 for offline contingency.
    EXPECT_EQ(t->nota().chave.mid(34, 1), "9");
    // Day 15 and total 100.00 appear in the offline QR code.
    EXPECT_TRUE(xml.contains("|15|100.00|")) << "offline QR code";
    EXPECT_EQ(desc_status_transmissao(linhaNfce(10)), "Contingência p/Transmitir");
    EXPECT_EQ(eventos(10), QStringList{"9999 EMISSÃO EM CONTINGÊNCIA"});

    // Back online an hour later: the start-up treatment sends it.
    online = true;
    // An hour later is a time at which the pending treatment picks the note up.
    relogio.defineAgora(kAgora.addSecs(3600));
    autorizaSempre();
    novaTransmissao()->tratapendenciasRecentes();
    EXPECT_EQ(canal.quantos(Servico::Autorizacao), 1);
    // The contingency note is sent, not voided.
    EXPECT_EQ(canal.quantos(Servico::Inutilizacao), 0);
    const data::Row depois = linhaNfce(10);
    EXPECT_EQ(desc_status_transmissao(depois), "Emitida em contingência");
    // The processed file keeps the key built offline, so the offline note and the authorised one
    // are the same document.
    EXPECT_EQ(depois["arquivo_XML_Enviado"].toString(), t->nota().chave + ".xml");
    EXPECT_TRUE(arquivo(t->nota().chave + ".xml")
                    .startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc"));
    EXPECT_TRUE(
        eventos(10).contains(QStringLiteral("100 TRANSMISSÃO DE CONTINGÊNCIA 135250000000001")));
    // These progress lines confirm that the treatment both scanned for gaps and processed note 10.
    EXPECT_TRUE(
        prompt.mostrados().contains(QStringLiteral("progresso: Examinando numeros não usados...")));
    EXPECT_TRUE(prompt.mostrados().contains("progresso: Processando NFCe 10"));
}

TEST_P(Transmissao, AContingencyNoteOnlyCountsAsSentWithItsProtocol) {
    config.confignf.NFCE_Emitir_Contingencia = true;
    online = false;
    // The note is issued in contingency, so only the pending treatment can send it.
    ASSERT_TRUE(emite());
    online = true;
    relogio.defineAgora(kAgora.addSecs(3600));
    // "Lote recebido" without a result: not sent.
    canal.trata[Servico::Autorizacao] = [](const QByteArray& p) {
        return retEnviNFe(p, 103, "Lote recebido");
    };
    ResumoPendencias resumo = novaTransmissao()->tratapendenciasRecentes();
    EXPECT_EQ(desc_status_transmissao(linhaNfce(10)), "Contingência p/Transmitir");
    // After 103 the note stays pending and is counted as still pending.
    EXPECT_EQ(resumo.texto(), "1 ainda pendente");
    // A duplicate: consulted, and the authorisation recorded.
    canal.trata[Servico::Autorizacao] = [](const QByteArray& p) {
        return retEnviNFe(p, 204, "Duplicidade");
    };
    canal.trata[Servico::ConsultaProtocolo] = [](const QByteArray& p) {
        return retConsSitNFe(p, 100);
    };
    resumo = novaTransmissao()->tratapendenciasRecentes();
    EXPECT_EQ(desc_status_transmissao(linhaNfce(10)), "Emitida em contingência");
    // A duplicate is settled by consulting, never by cancelling, so no event request goes out.
    EXPECT_EQ(canal.quantos(Servico::RecepcaoEvento), 0);
    EXPECT_EQ(resumo.texto(), "1 enviada");
    // Nothing left: nothing to tell.
    EXPECT_TRUE(novaTransmissao()->tratapendenciasRecentes().vazio());
}

TEST_P(Transmissao, RetriesRunOutAfterFourSendsWhenTheBatchStaysInProcessing) {
    int envios = 0;
    // Every send gets 105, and envios counts them outside the channel's own record.
    canal.trata[Servico::Autorizacao] = [&](const QByteArray& p) {
        ++envios;
        return retEnviNFe(p, 105, "Lote em processamento");
    };
    GeradorNfce g(db(), relogio);
    const TRetorno_NFe_Sefaz r =
        novaTransmissao()->transmitenfce(g.geranfce(0, "500").nota, {kVenda, 1});
    // One send plus three retries, with retentativas 3.
    EXPECT_EQ(envios, 4);
    EXPECT_EQ(r.retorno, 6);
    EXPECT_EQ(r.cStat, 105u);
    // The note's row is stored even though no answer ever settled it.
    EXPECT_EQ(desc_status_transmissao(linhaNfce(10)), "Não enviada");
}

TEST_P(Transmissao, OfflineWithoutContingencyStoresNothing) {
    online = false;
    // The alert must be queued before emite, since the scripted prompt checks alerts as they come.
    prompt.esperaAlerta("Não foi possível transmitir a NFCe");
    EXPECT_FALSE(emite());
    EXPECT_TRUE(prompt.mostrados().last().contains("9999 Nota não enviada - Sem comunicação"))
        << qPrintable(prompt.mostrados().join('\n'));
    // Without contingency, an offline send leaves no note row behind.
    EXPECT_EQ(db().scalar("SELECT count(*) FROM nfce").toInt(), 0);
    EXPECT_TRUE(canal.pedidos.empty());
}

TEST_P(Transmissao, ADatabaseFailureDuringTheEmissionIsToldAndTheSaleCanBeEmittedAgain) {
    config.confignf.NFCE_Emitir_Contingencia = true;
    online = false;
    // The extra statement fails, and the test expects it to take the note's row with it, so
    // nothing about note 10 is stored.
    gravacao->antesDeGravar = [](data::StatementBatch& lote) {
        lote.add("INSERT INTO tabela_que_nao_existe (x) VALUES (1)");
    };
    prompt.esperaAlerta("Não foi possível transmitir a NFCe");
    bool emitida = true;
    // The failure must come back as a result and an alert, not as an exception.
    EXPECT_NO_THROW(emitida = emite());
    EXPECT_FALSE(emitida);
    EXPECT_EQ(db().scalar("SELECT count(*) FROM nfce").toInt(), 0);
    EXPECT_TRUE(impressas.isEmpty());
    // The database back: the same key issues the note under the sale's number.
    gravacao->antesDeGravar = nullptr;
    ASSERT_TRUE(emite());
    EXPECT_EQ(desc_status_transmissao(linhaNfce(10)), "Contingência p/Transmitir");
    EXPECT_EQ(impressas, QList<qint64>{10});
}

TEST_P(Transmissao, ALostAnswerThenADuplicateIsSettledByAConsultNeverCancelled) {
    int envios = 0;
    canal.trata[Servico::Autorizacao] = [&](const QByteArray& p) {
        // Only the first send is lost; the second is answered 204, which leads to the consult.
        return ++envios == 1 ? Resposta{Resposta::SemResposta, 0, {}, "tempo esgotado"}
                             : retEnviNFe(p, 204, "Duplicidade de NF-e");
    };
    canal.trata[Servico::ConsultaProtocolo] = [](const QByteArray& p) {
        return retConsSitNFe(p, 100);
    };
    prompt.esperaAlerta("Erro !");
    ASSERT_TRUE(emite());
    EXPECT_EQ(envios, 2);
    EXPECT_EQ(canal.quantos(Servico::RecepcaoEvento), 0);
    const data::Row r = linhaNfce(10);
    EXPECT_EQ(desc_status_transmissao(r), "Transmitida");
    // This is the consult's protocol (…007), not the direct-send one.
    EXPECT_EQ(r["NFCE_protocolo"].toString(), "135250000000007");
    EXPECT_EQ(db().scalar("SELECT nfce_numero FROM cupom WHERE numero=?", {kVenda}).toInt(), 10);
}

TEST_P(Transmissao, OfflineAfterAPossibleNormalSendTakesANewNumber) {
    // The first try went out and no answer came; then the authority is gone.
    config.confignf.NFCE_Emitir_Contingencia = true;
    // No retries, so the lost answer ends the first emission after a single send.
    config.retentativas = 0;
    canal.trata[Servico::Autorizacao] = [](const QByteArray&) {
        return Resposta{Resposta::SemResposta, 0, {}, "tempo esgotado"};
    };
    // The two alerts are queued in the order they are raised.
    prompt.esperaAlerta("Erro !").esperaAlerta("Não foi possível transmitir a NFCe");
    EXPECT_FALSE(emite());
    online = false;
    ASSERT_TRUE(emite());
    // Note 10 may have reached the authority, so the offline emission draws 11 instead of reusing
    // it.
    EXPECT_EQ(db().scalar("SELECT nfce_numero FROM cupom WHERE numero=?", {kVenda}).toInt(), 11);
    EXPECT_EQ(desc_status_transmissao(linhaNfce(10)), "Não enviada");
    EXPECT_EQ(desc_status_transmissao(linhaNfce(11)), "Contingência p/Transmitir");
}

TEST_P(Transmissao, TheGapScanVoidsOnlyNumbersNobodyHolds) {
    db().update("sistema", {{"numero_nfce", 20}}, "1=1");
    const QTime cedo(8, 0);
    // 18 is stamped 10:25, five minutes before kAgora, while the others are at 08:00.
    for (int n : {10, 11, 14, 18})
        db().insert("nfce", {{"numero", n},
                             {"nfce_numero", n},
                             {"nfce_data_emissao", kAgora.date()},
                             {"nfce_hora_emissao", n == 18 ? QTime(10, 25) : cedo},
                             {"NFCe_Transmitida", true}});
    // Sale 501 holds 13 and 502 holds 16, with no nfce rows for either.
    db().insert("cupom", {{"numero", 501}, {"data", kAgora.date()}, {"nfce_numero", 13}});
    db().insert("cupom", {{"numero", 502}, {"data", kAgora.date()}, {"nfce_numero", 16}});
    QList<qint64> pedidos;
    canal.trata[Servico::Inutilizacao] = [&](const QByteArray& p) {
        // This records the starting number of each voiding request.
        pedidos << QRegularExpression("<nNFIni>(\\d+)</nNFIni>")
                       .match(QString::fromUtf8(p))
                       .captured(1)
                       .toLongLong();
        return retInutNFe(102, "Inutilizacao de numero homologado");
    };
    novaTransmissao()->examinasequencia("nfce_data_emissao >= ?", {kAgora.date().addDays(-4)});
    // 13 is tied to a sale whose note was never stored: voided all the same,
    // and the sale untied so that its next emission draws a number of its
    // own. 15 to 17 lie below a note issued five minutes ago: 16's sale may
    // still be sending it.
    EXPECT_EQ(pedidos, (QList<qint64>{12, 13}));
    EXPECT_TRUE(db().scalar("SELECT nfce_numero FROM cupom WHERE numero=501").isNull());
    EXPECT_EQ(db().scalar("SELECT nfce_numero FROM cupom WHERE numero=502").toInt(), 16);
    const data::Row r = linhaNfce(12);
    EXPECT_EQ(desc_status_transmissao(r), "Número inutilizado");
    EXPECT_EQ(r["arquivo_XML_Inutilizacao"].toString(), "inut-12.xml");
    // The event row for a voiding has the form "cStat obs protocol".
    EXPECT_EQ(eventos(12), QStringList{"102 INUTILIZACAO 135250000000055"});
    const QByteArray proc = arquivo("inut-12.xml");
    EXPECT_TRUE(proc.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?><ProcInutNFe"));
    // Only the signed inutNFe part is checked, against its infInut group.
    EXPECT_TRUE(fiscal::verificaAssinaturaDe(trecho(proc, "inutNFe"), "infInut").valida);
}

TEST_P(Transmissao, VoidingAnswersAndLimits) {
    db().update("sistema", {{"numero_nfce", 20}}, "1=1");
    struct Caso {
        qint64 numero;
        Resposta resposta;
        bool esperado;
        const char* obs;  // of the event row; null: no row
    };
    // 256 and 563 mean the number is already voided or requested, so they count as done and store
    // a row. 241 fails without a row.
    const std::vector<Caso> casos = {
        {12,
         retInutNFe(256,
                    "Rejeicao: Uma NF-e da faixa ja esta inutilizada na Base de dados da SEFAZ"),
         true, "Consulta de inutilização realizada anteriormente"},
        {13, retInutNFe(241, "Rejeicao: Um numero da faixa ja foi utilizado"), false, nullptr},
        {14, retInutNFe(563, "Rejeicao: Ja existe pedido de Inutilizacao com a mesma faixa"), true,
         "Consulta de inutilização realizada anteriormente"},
        {21, retInutNFe(102, "Homologado"), false, nullptr},  // above the counter: not even asked
    };
    for (const Caso& c : casos) {
        // The record is cleared per case so each count covers only that case.
        canal.pedidos.clear();
        // The lambda captures c by reference. It is replaced and called within the same iteration,
        // so the reference is always to the current case.
        canal.trata[Servico::Inutilizacao] = [&](const QByteArray&) { return c.resposta; };
        EXPECT_EQ(novaTransmissao()->inutilizanfce(c.numero), c.esperado) << c.numero;
        // Only numbers up to the counter of 20 are sent at all.
        EXPECT_EQ(canal.quantos(Servico::Inutilizacao), c.numero > 20 ? 0 : 1) << c.numero;
        const auto r = db().selectOne("SELECT * FROM nfce WHERE nfce_numero=?", {c.numero});
        // A row is expected only for cases that give an obs.
        EXPECT_EQ(r.has_value(), c.obs != nullptr) << c.numero;
        if (c.obs) {
            EXPECT_TRUE(eventos(c.numero).value(0).contains(QString::fromUtf8(c.obs))) << c.numero;
        }
    }
}

TEST_P(Transmissao, CancellationReadsTheEventsOwnAnswer) {
    autorizaSempre();
    ASSERT_TRUE(emite());
    const int linha = linhaNfce(10)["numero"].toInt();
    auto t = novaTransmissao();
    gravacao->posiciona(linha);

    EXPECT_FALSE(t->cancelanfce("CURTO DEMAIS"));  // under 15 characters: nothing sent
    EXPECT_EQ(canal.quantos(Servico::RecepcaoEvento), 0);

    canal.trata[Servico::RecepcaoEvento] = [](const QByteArray&) { return retEnvEvento(501); };
    // The event itself answers 501, even though its batch answers 128. The note stays transmitted.
    EXPECT_FALSE(t->cancelanfce("CLIENTE DESISTIU DA COMPRA"));
    EXPECT_EQ(desc_status_transmissao(linhaNfce(10)), "Transmitida");

    canal.trata[Servico::RecepcaoEvento] = [](const QByteArray&) { return retEnvEvento(135); };
    EXPECT_TRUE(t->cancelanfce("CLIENTE DESISTIU DA COMPRA"));
    const data::Row r = linhaNfce(10);
    EXPECT_EQ(desc_status_transmissao(r), "Cancelada");
    const QString chave = r["nfce_chave"].toString();
    EXPECT_EQ(r["arquivo_XML_Cancelamento"].toString(), "canc-" + chave + ".xml");
    const QByteArray pedido = canal.ultimo(Servico::RecepcaoEvento);
    // 110111 is the cancellation event type, and the protocol is the authorisation's. The Id joins
    // "ID", the event type, the key and sequence 01.
    EXPECT_TRUE(pedido.contains("<tpEvento>110111</tpEvento>") &&
                pedido.contains("<nProt>135250000000001</nProt>") &&
                pedido.contains("Id=\"ID110111" + chave.toUtf8() + "01\""));
    const QByteArray proc = arquivo("canc-" + chave + ".xml");
    EXPECT_TRUE(proc.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?><procEventoNFe"));
    EXPECT_TRUE(proc.contains("<cStat>135</cStat>"));
    EXPECT_TRUE(fiscal::verificaAssinaturaDe(trecho(proc, "evento"), "infEvento").valida);
    // The event row keeps the event's own protocol, …099.
    EXPECT_TRUE(eventos(10).contains(QStringLiteral("135 PEDIDO DE CANCELAMENTO 135250000000099")));
}

TEST_P(Transmissao, APendingNoteFoundAuthorisedIsCancelledAndOneNotFoundIsVoided) {
    // Two notes stored and never answered: 10 reached the authority, 11 did not.
    canal.trata[Servico::Autorizacao] = [](const QByteArray&) {
        return Resposta{Resposta::NaoEnviada, 0, {}, "recusada"};
    };
    config.retentativas = 0;
    // Each round fails without retries and then unties the sale, so the two rounds store notes 10
    // and 11.
    for (int i = 0; i < 2; ++i) {
        prompt.esperaAlerta("Erro !").esperaAlerta("Não foi possível transmitir a NFCe");
        EXPECT_FALSE(emite());
        db().exec("UPDATE cupom SET nfce_numero=NULL");
    }
    relogio.defineAgora(kAgora.addSecs(3600));
    canal.trata[Servico::ConsultaProtocolo] = [](const QByteArray& p) {
        // Digits 25 to 33 of the key are its note number. 10 is reported as authorised (100) and
        // any other as 217.
        return retConsSitNFe(p, chaveDo(p).mid(25, 9).toInt() == 10 ? 100 : 217);
    };
    canal.trata[Servico::RecepcaoEvento] = [](const QByteArray&) { return retEnvEvento(135); };
    canal.trata[Servico::Inutilizacao] = [](const QByteArray&) {
        return retInutNFe(102, "Homologado");
    };
    const ResumoPendencias resumo = novaTransmissao()->tratapendenciasRecentes();
    EXPECT_EQ(resumo.texto(), "1 cancelada, 1 inutilizada");
    EXPECT_EQ(desc_status_transmissao(linhaNfce(10)), "Cancelada");
    // The cancellation reason comes from config.confignf.NFCE_Motivo_Cancelamento.
    EXPECT_TRUE(canal.ultimo(Servico::RecepcaoEvento)
                    .contains("<xJust>VENDA NAO CONCLUIDA PELO CLIENTE</xJust>"));
    EXPECT_EQ(desc_status_transmissao(linhaNfce(11)), "Número inutilizado");
    EXPECT_EQ(canal.quantos(Servico::Inutilizacao), 1);
}

TEST_P(Transmissao, KeyIEmitsWithoutPrintingAndTheResetUntiesTheSale) {
    autorizaSempre();
    ASSERT_TRUE(emite(false));
    EXPECT_TRUE(impressas.isEmpty());
    EXPECT_EQ(
        db().scalar("SELECT nfce_numero FROM cupom1 WHERE numero=? AND tem_nfce IS TRUE", {kVenda})
            .toInt(),
        10);
    prompt.esperaAlerta("Já foi emitida NFCe para esta receita !");
    EXPECT_FALSE(emite(false));

    // No hooks are needed, since the reset neither sends nor prints.
    EmissaoVenda reset(db(), prompt, {}, {}, relogio);
    prompt.esperaAlerta("(246) Não autorizado !");
    // With false as its second argument the reset is refused with code 246; with true it asks for
    // confirmation and unties the sale.
    EXPECT_FALSE(reset.resetanfce(kVenda, false));
    prompt.esperaAlerta("A NFCe definida para esta receita será resetada !", true);
    EXPECT_TRUE(reset.resetanfce(kVenda, true));
    EXPECT_TRUE(db().scalar("SELECT nfce_numero FROM cupom WHERE numero=?", {kVenda}).isNull());
    EXPECT_EQ(desc_status_transmissao(linhaNfce(10)), "Transmitida");  // the note keeps its row
    // A later N builds a note with a new number.
    ASSERT_TRUE(emite());
    EXPECT_EQ(db().scalar("SELECT nfce_numero FROM cupom WHERE numero=?", {kVenda}).toInt(), 11);
}

// QR code version 3, chosen for the state: no CSC at all; online the key,
// the version and the environment; offline also the day, the total, the
// consumer's document and the shop's signature of those fields, which an
// outsider checks with the certificate's public key. The DANFCe prints the
// very text of infNFeSupl.
TEST_P(Transmissao, QrCodeVersion3OnlineAndOfflineGoldenNotes) {
    const QString url = QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode?p=");
    const auto qrDoXml = [](const QByteArray& xml) {
        const auto m = QRegularExpression(QStringLiteral("<qrCode>([^<]*)</qrCode>"))
                           .match(QString::fromUtf8(xml));
        return m.captured(1);
    };
    // QR code version 3 works without any CSC.
    config.csc = {};
    usaQrCode(config, 3);
    ASSERT_TRUE(config.ok()) << qPrintable(config.erro());

    // Online and authorised.
    autorizaSempre();
    ASSERT_TRUE(emite());
    const QString chave = linhaNfce(10)["nfce_chave"].toString();
    // The online QR code is the address, the key, version 3 and environment 2.
    const QString qrOnline = url + chave + QStringLiteral("|3|2");
    EXPECT_EQ(qrDoXml(arquivo(chave + ".xml")), qrOnline);
    EXPECT_EQ(qrCodesImpressos, QStringList{qrOnline});

    // Offline, another sale of the same customer (CPF 12345678909).
    testsupport::VendaParaGravar venda;
    venda.numero = kVenda + 1;
    venda.quando = kAgora;
    venda.dados.Venda_Codigo_Cliente = 2;
    venda.dados.Venda_Nome_Cliente = "MARIA DA SILVA";
    venda.dados.Venda_Vendedor_Codigo = venda.dados.Venda_Atendente_Codigo = 1;
    venda.itens = {{7, 4.0, 25.0}};
    venda.pagamentos = {{"DINHEIRO", 0, 100.0}};
    // This is a second sale paid 100,00 in cash, so there is no change.
    ASSERT_EQ(testsupport::gravaVenda(db(), venda), kVenda + 1);
    config.confignf.NFCE_Emitir_Contingencia = true;
    online = false;
    auto t = novaTransmissao();
    GeradorNfce g(db(), relogio);
    const ResultadoGeracao gerada = g.geranfce(0, QString::number(kVenda + 1));
    ASSERT_TRUE(gerada.ok()) << qPrintable(gerada.erro);
    ASSERT_EQ(t->transmitenfce(gerada.nota, {kVenda + 1, 2}).retorno, 1);
    const QString chave9 = t->nota().chave;
    // Index 34 of the key is the contingency emission digit, 9.
    ASSERT_EQ(chave9.mid(34, 1), "9");
    const QString assinado = chave9 + QStringLiteral("|3|2|15|100.00|2|12345678909");
    const QString qr = qrDoXml(t->xml());
    // The QR code is the address, the signed fields, a "|" and then the signature.
    ASSERT_TRUE(qr.startsWith(url + assinado + u'|')) << qPrintable(qr);
    EXPECT_EQ(t->nota().qrCode, qr);
    // The stored file is nfce-11.xml, because note 10 went to the first sale.
    EXPECT_EQ(qrDoXml(arquivo("nfce-11.xml")), qr);

    // The signature, checked by the openssl tool with the public key alone.
    QTemporaryDir pasta;
    // The ASSERT inside the lambda only returns from the lambda, not from the test.
    const auto grava = [&](const char* nome, const QByteArray& dados) {
        QFile f(pasta.filePath(nome));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(dados);
    };
    grava("campos.txt", assinado.toUtf8());
    // The signature is the Base64 text after the last "|".
    grava("assinatura.bin", QByteArray::fromBase64(qr.mid(qr.lastIndexOf(u'|') + 1).toLatin1()));
    // folha.pem is read from the folder that holds the test certificate's pfx file.
    const QString pem = QFileInfo(fiscalteste::certificados().pfxModerno).dir().filePath("folha.pem");
    QString saida;
    // This extracts the public key alone from the certificate, so verification uses nothing
    // private.
    ASSERT_EQ(fiscalteste::roda("openssl", {"x509", "-in", pem, "-pubkey", "-noout", "-out",
                                            pasta.filePath("publica.pem")}, &saida), 0)
        << qPrintable(saida);
    const QStringList verifica = {"dgst", "-sha1", "-verify", pasta.filePath("publica.pem"),
                                  "-signature", pasta.filePath("assinatura.bin"),
                                  pasta.filePath("campos.txt")};
    EXPECT_EQ(fiscalteste::roda("openssl", verifica, &saida), 0) << qPrintable(saida);
    // Another total under the same signature does not hold.
    grava("campos.txt", QString(assinado).replace("|100.00|", "|10.00|").toUtf8());
    EXPECT_NE(fiscalteste::roda("openssl", verifica, &saida), 0);
}

// A note that the schemas refuse (here a CEST of three digits) is refused
// before its number is drawn: the counter stays, the sale holds no number
// and nothing is stored or sent. Mended, the sale's next emission takes
// the next number.
TEST_P(Transmissao, ANoteRefusedByTheSchemasDrawsNoNumber) {
    autorizaSempre();
    // With these tax settings and a three-digit CEST, the product's note fails schema validation
    // before a number is drawn.
    db().update("confignf", {{"NFCE_ST_Cst", "500"}, {"NFCE_ST_Cfop", "405"}}, "1=1");
    db().update("produtos", {{"CEST", "123"}}, "codigo=7");
    prompt.esperaAlerta("Não foi possível transmitir a NFCe");
    const ResultadoEmissao r = emissao();
    EXPECT_EQ(r.situacao, ResultadoEmissao::NaoEmitida);
    EXPECT_TRUE(r.texto.startsWith("NFC-e não gerada - 9999 A NFC-e não passou na validação"))
        << qPrintable(r.texto);
    // The counter is unchanged at 9.
    EXPECT_EQ(db().scalar("SELECT numero_nfce FROM sistema").toInt(), 9);
    EXPECT_TRUE(db().scalar("SELECT nfce_numero FROM cupom WHERE numero=?", {kVenda}).isNull());
    EXPECT_EQ(db().scalar("SELECT count(*) FROM nfce").toInt(), 0);
    EXPECT_TRUE(canal.pedidos.empty());

    // A seven-digit CEST lets the note pass, and it takes 10.
    db().update("produtos", {{"CEST", "1234567"}}, "codigo=7");
    ASSERT_TRUE(emite());
    EXPECT_EQ(db().scalar("SELECT nfce_numero FROM cupom WHERE numero=?", {kVenda}).toInt(), 10);
    EXPECT_EQ(db().scalar("SELECT numero_nfce FROM sistema").toInt(), 10);
}

// A number already tied to the sale (a send refused by the authority) is
// the number of its next emission: no second number is drawn.
TEST_P(Transmissao, ASaleRefusedByTheAuthorityKeepsItsNumberForTheNextEmission) {
    // The authority refuses with 225 after the number is tied to the sale.
    canal.trata[Servico::Autorizacao] = [](const QByteArray& p) { return retEnviNFe(p, 225); };
    prompt.esperaAlerta("Não foi possível transmitir a NFCe");
    EXPECT_FALSE(emite());
    EXPECT_EQ(db().scalar("SELECT nfce_numero FROM cupom WHERE numero=?", {kVenda}).toInt(), 10);
    autorizaSempre();
    ASSERT_TRUE(emite());
    // The counter only moved once, to 10.
    EXPECT_EQ(db().scalar("SELECT numero_nfce FROM sistema").toInt(), 10);
    EXPECT_EQ(desc_status_transmissao(linhaNfce(10)), "Transmitida");
}

BALCORA_ON_BOTH_BACKENDS(Transmissao);

TEST(SondaSefaz, TheProbeTargetIsASettingOfConfnf) {
    QTemporaryDir pasta;
    // With no confnf.xml in the folder, the default target is used.
    EXPECT_EQ(alvoSonda(pasta.path()), "www.nfe.fazenda.gov.br:80");
    QFile f(pasta.filePath("confnf.xml"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><confnf><TimeOut>5000</TimeOut>"
        "<EnderecoTesteSefaz>10.0.0.9:8080</EnderecoTesteSefaz></confnf>");
    f.close();
    // EnderecoTesteSefaz overrides the default target; TimeOut does not change it.
    EXPECT_EQ(alvoSonda(pasta.path()), "10.0.0.9:8080");
    EXPECT_FALSE(conectaTcp("127.0.0.1:9", 500));  // discard port: nobody listens
}

}  // namespace
