// The offline contingency: a note issued while the authority cannot be
// reached, and its send once it can.
#include <QLoggingCategory>

#include "data/contadores.h"
#include "fiscal/chave.h"
#include "fiscal/xmlnota.h"
#include "nfce/transmissao.h"

namespace balcora::nfce {

void convertecontingencia(fiscal::Nota& nota, const QDateTime& quando) {
    nota.ide.tpEmis = 9;
    // In the shop's legal time, as dhEmi; the note entered contingency no
    // later than it was issued (the authority refuses a dhCont after dhEmi).
    const QString uf = fiscal::siglaUF(nota.ide.cUF);
    QDateTime entrada = fiscal::horaLegal(quando.addMSecs(-quando.time().msec()), uf);
    if (nota.ide.dhEmi.isValid() && entrada > nota.ide.dhEmi) entrada = nota.ide.dhEmi;
    nota.ide.dhCont = entrada;
    nota.ide.xJust = QStringLiteral("FALHA NA COMUNICACAO COM A SEFAZ");
    // The consumer the operator identified stays in the note (and on the
    // DANFCe): the offline layout keeps dest like the online one.
    fiscal::atualizaChave(nota);
}

bool TransmissaoNfce::emiteContingencia(fiscal::Nota& nota, const VendaDaNota& venda,
                                        TRetorno_NFe_Sefaz& r) {
    // A number stored before as a normal note may have reached the
    // authority: issuing it again offline could make two notes of one
    // number. That row is left to the pending treatment (consult, then
    // cancel or void) and the offline note takes a new number.
    if (const auto linha = gravacao_.linhaDoNumero(nota.ide.nNF)) {
        const auto r0 = banco_.selectOne(
            QStringLiteral("SELECT NFCE_Emitida_em_Contingencia FROM nfce WHERE numero=?"),
            {*linha});
        if (!r0 || !r0->at(0).toBool()) {
            const qint64 anterior = nota.ide.nNF;
            nota.ide.nNF = data::proximonumero_nfce(banco_, true);
            nota.ide.cNF = fiscal::codigoNumerico(venda.numero, nota.ide.nNF);
            r.mensagem
                << QStringLiteral(
                       "A NFC-e nº %1 pode ter sido recebida pela SEFAZ; a nota em contingência "
                       "recebeu o nº %2.")
                       .arg(anterior)
                       .arg(nota.ide.nNF);
        }
    }
    convertecontingencia(nota, agora());
    const QStringList aviso = r.mensagem;
    if (!prepara(nota, r)) return false;
    r.retorno = 1;
    r.cStat = 9999;
    r.xMotivo = QString::fromUtf8(kContingenciaTransmitirDepois);
    r.nProt.clear();
    r.mensagem = aviso;
    gravacao_.gravanfce(nota_, xml_, venda);
    evento(9999, r.xMotivo, kObsContingencia, {});
    return true;
}

bool TransmissaoNfce::transmitecontingencia() {
    erro_.clear();
    if (!sefazonline()) return false;
    const int linha = gravacao_.atual();
    if (!carreganfce(linha)) return false;
    const Envio e = enviaNota(xml_);
    if (!e.resposta.respondida() || !e.retorno.ok()) {
        erro_ = e.resposta.respondida() ? e.retorno.erro : e.resposta.erro;
        evento(9999, erro_, kObsTransmissaoContingencia, {});
        return false;
    }
    const QString xMotivo = e.retorno.prot.cStat ? e.retorno.prot.xMotivo : e.retorno.xMotivo;
    evento(e.cStat, xMotivo, kObsTransmissaoContingencia, e.retorno.prot.nProt);
    // Sent only when the note itself is authorised: a batch received (103)
    // or processed (104) says nothing about the note.
    if ((e.cStat == 100 || e.cStat == 150) && !e.retorno.protXml.isEmpty()) {
        autorizadaNaLinha(linha, e.retorno.protXml, e.retorno.prot);
        gravacao_.posiciona(linha);
        return true;
    }
    erro_ = QStringLiteral("%1 %2").arg(e.cStat).arg(xMotivo);
    if (e.cStat == 204 || e.cStat == 539) {
        // Sent before and the answer lost: the consult records it.
        consultanfce();
        gravacao_.posiciona(linha);
        return banco_
            .scalar(QStringLiteral("SELECT NFCe_Transmitida FROM nfce WHERE numero=?"), {linha})
            .toBool();
    }
    return false;
}

}  // namespace balcora::nfce
