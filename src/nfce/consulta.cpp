// Reading a stored note back and asking the authority about it.
#include <QDir>
#include <QFile>

#include "fiscal/lenota.h"
#include "nfce/transmissao.h"

namespace balcora::nfce {

namespace {

// The signed NFe inside an nfeProc, byte for byte (the note as it was sent).
QByteArray notaEnviada(const QByteArray& xml) {
    const qsizetype inicio = xml.indexOf("<NFe");
    const qsizetype fim = xml.lastIndexOf("</NFe>");
    if (inicio < 0 || fim < inicio) return xml;
    return xml.mid(inicio, fim + 6 - inicio);
}

}  // namespace

std::optional<data::Row> TransmissaoNfce::linha(int numero) {
    return banco_.selectOne(QStringLiteral("SELECT * FROM nfce WHERE numero=?"), {numero});
}

bool TransmissaoNfce::carrega(int numero, bool autorizadaSeHouver) {
    const auto r = linha(numero);
    if (!r) return false;
    gravacao_.posiciona(numero);
    const QString enviado = r->value(QStringLiteral("arquivo_XML_Enviado")).toString().trimmed();
    const QString naoEnviado =
        r->value(QStringLiteral("arquivo_XML_nao_Enviado")).toString().trimmed();
    const QString arquivo = autorizadaSeHouver && !enviado.isEmpty() ? enviado : naoEnviado;
    if (arquivo.isEmpty()) return false;
    QByteArray texto = lig_.leXml ? lig_.leXml(arquivo) : QByteArray();
    if (texto.trimmed().isEmpty()) {
        // The back office may not have it yet (a copy still queued): the
        // working folder keeps every copy this terminal made.
        QFile f(QDir(gravacao_.pastaXmlLocal()).filePath(arquivo));
        if (f.open(QIODevice::ReadOnly)) texto = f.readAll();
    }
    const fiscal::LeituraNota l = fiscal::leNota(texto);
    if (!l.ok()) return false;
    nota_ = l.nota;
    xml_ = notaEnviada(fiscal::semDeclaracao(texto));
    const QVariant cliente = r->value(QStringLiteral("destinatario_codigo"));
    venda_ = {r->value(QStringLiteral("NFCE_Numero_da_Venda")).toInt(),
              cliente.isNull() ? std::nullopt : std::optional<int>(cliente.toInt())};
    return true;
}

bool TransmissaoNfce::carreganfce(int numero) { return carrega(numero, true); }

void TransmissaoNfce::consultanfce(const char* obs) {
    resposta_ = {};
    const int numero = gravacao_.atual();
    if (!carrega(numero, false)) return;
    const auto c = consultaChave(nota_.chave);
    if (!c) return;  // nothing learnt; the next treatment asks again
    // The consult's own status: a cancelled note still carries its
    // authorisation protocol (100) beside the answer 101.
    const int cStat = c->cStat;
    resposta_ = {cStat, c->xMotivo, c->prot.nProt};
    evento(cStat, c->xMotivo, obs, c->prot.nProt);
    try {
        if ((cStat == 100 || cStat == 150) && !c->protXml.isEmpty()) {
            autorizadaNaLinha(numero, c->protXml, c->prot);
        } else if (c->cStat == 101 || c->cStat == 151 || c->cStat == 155) {
            atualiza(QStringLiteral("UPDATE nfce SET nfce_cancelada=?, NFCE_protocolo=?, "
                                    "NFCe_Transmitida=? WHERE numero=?"),
                     {true, c->prot.nProt, true, numero});
        } else if (c->cStat == 217) {
            // A note holding its authorisation protocol is never taken back
            // to "not sent" by an answer that does not know it (another
            // environment, a base being rebuilt): that would open an
            // authorised number to deletion and voiding.
            atualiza(QStringLiteral("UPDATE nfce SET NFCe_Transmitida=? WHERE numero=? AND "
                                    "(NFCE_protocolo IS NULL OR NFCE_protocolo='')"),
                     {false, numero});
        }
    } catch (const data::DatabaseError&) {
        // A consult changes nothing it cannot write; it is asked again later.
    }
    gravacao_.posiciona(numero);
}

}  // namespace balcora::nfce
