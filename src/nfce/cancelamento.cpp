// The cancellation of an authorised note (event 110111).
#include "fiscal/chave.h"
#include "nfce/transmissao.h"

namespace balcora::nfce {

bool TransmissaoNfce::cancelanfce(const QString& justificativa) {
    erro_.clear();
    resposta_ = {};
    const QString motivo = justificativa.trimmed();
    // The authority refuses a reason outside 15..255 characters; asking
    // would only spend the operator's time.
    if (motivo.size() < 15 || motivo.size() > 255) {
        erro_ = QStringLiteral("A justificativa do cancelamento deve ter de 15 a 255 caracteres.");
        return false;
    }
    const int numero = gravacao_.atual();
    if (!carreganfce(numero)) {
        erro_ = QStringLiteral("XML da NFC-e não encontrado.");
        return false;
    }
    // When the stored row has no authorisation protocol, `consultanfce` runs and both the XML and
    // the row are reloaded before deciding, so a note authorised without its answer being saved
    // can still be cancelled.
    auto r = linha(numero);
    if (r && r->value(QStringLiteral("NFCE_protocolo")).toString().trimmed().isEmpty()) {
        consultanfce();
        carreganfce(numero);
        r = linha(numero);
    }
    if (!r) return false;
    // An already cancelled note counts as success and nothing is sent, so a repeated call is
    // answered from the row alone.
    if (r->value(QStringLiteral("nfce_cancelada")).toBool()) return true;

    // The protocol in the loaded XML wins; the row's column is the fallback.
    QString nProt = nota_.prot.nProt;
    if (nProt.isEmpty()) nProt = r->value(QStringLiteral("NFCE_protocolo")).toString().trimmed();
    if (nProt.isEmpty()) {
        erro_ = QStringLiteral("A NFC-e não tem protocolo de autorização.");
        return false;
    }
    if (!config_.certificado) {
        erro_ =
            config_.ok() ? QStringLiteral("Nenhum certificado digital carregado.") : config_.erro();
        return false;
    }
    const QDateTime dh = agora();
    fiscal::EventoCancelamento ev;
    // The batch id is the time of day as digits, e.g. 14:03:07.250 gives 140307250.
    ev.idLote = dh.time().toString(QStringLiteral("hhmmsszzz")).toLongLong();
    ev.chNFe = !nota_.prot.chNFe.isEmpty() ? nota_.prot.chNFe : nota_.chave;
    ev.cOrgao = nota_.ide.cUF;
    ev.tpAmb = config_.tpAmb;
    ev.CNPJ = nota_.emit.CNPJ;
    // In the shop's state's legal time, like the note's own dates.
    ev.dhEvento = fiscal::horaLegal(dh.addMSecs(-dh.time().msec()), fiscal::siglaUF(nota_.ide.cUF));
    ev.nSeqEvento = 1;
    ev.nProt = nProt;
    ev.xJust = motivo;
    const fiscal::MensagemAssinada m = fiscal::envEventoCancelamento(ev, *config_.certificado);
    if (!m.ok()) {
        erro_ = m.erro;
        return false;
    }
    const sefaz::Resposta resposta = canal_.envia(sefaz::Servico::RecepcaoEvento, m.xml);
    const fiscal::RetornoSefaz ret =
        resposta.respondida() ? fiscal::leRetorno(resposta.conteudo) : fiscal::RetornoSefaz{};
    // A transport failure or an unreadable batch answer is still recorded as an event with status
    // 9999 before returning.
    if (!resposta.respondida() || !ret.ok()) {
        erro_ = resposta.respondida() ? ret.erro : resposta.erro;
        evento(9999, erro_, kObsCancelamento, {});
        return false;
    }
    // The batch's status (128) only says the batch was read; the event's
    // own answer is in retEvento.
    const int cStat = ret.eventoCStat ? ret.eventoCStat : ret.cStat;
    const QString xMotivo = ret.eventoCStat ? ret.eventoXMotivo : ret.xMotivo;
    resposta_ = {cStat, xMotivo, ret.eventoNProt};
    evento(cStat, xMotivo, kObsCancelamento, ret.eventoNProt);
    // Only 135, 151 and 155 are taken as a registered cancellation; any other status is reported
    // with its reason and the row is left unchanged.
    if (cStat != 135 && cStat != 151 && cStat != 155) {
        erro_ = QStringLiteral("%1 %2").arg(cStat).arg(xMotivo);
        return false;
    }
    const QString arquivo = QStringLiteral("canc-") + ev.chNFe + QStringLiteral(".xml");
    // The signed event and the authority's retEvento are saved together under canc-<key>.xml
    // before the row is marked cancelled.
    gravacao_.copiaXml(arquivo, fiscal::procEventoNFe(m.assinado, ret.retEventoXml));
    atualiza(QStringLiteral(
                 "UPDATE nfce SET nfce_cancelada=?, arquivo_XML_Cancelamento=? WHERE numero=?"),
             {true, arquivo, numero});
    gravacao_.posiciona(numero);
    return true;
}

}  // namespace balcora::nfce
