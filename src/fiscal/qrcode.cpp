#include "fiscal/qrcode.h"

#include <QCryptographicHash>

namespace balcora::fiscal {

QString idCscQrCode(const QString& id) {
    QString limpo = id.trimmed();
    while (limpo.size() > 1 && limpo.startsWith(u'0')) limpo.remove(0, 1);
    return limpo;
}

QString digValHex(const QString& digestValue) {
    return QString::fromLatin1(digestValue.trimmed().toLatin1().toHex());
}

QString hashQrCode(const QString& campos, const QString& token) {
    return QString::fromLatin1(
               QCryptographicHash::hash((campos + token).toUtf8(), QCryptographicHash::Sha1).toHex())
        .toUpper();
}

QString parametroQrCode(const DadosQrCode& d, const Csc& csc) {
    if (d.chave.size() != 44 || csc.vazio()) return {};
    const bool offline = d.chave[34] == u'9';
    QString campos = d.chave + QStringLiteral("|2|") + QString::number(d.tpAmb);
    if (offline) {
        if (d.diaEmissao < 1 || d.diaEmissao > 31 || d.vNF.isEmpty() || d.digestValue.isEmpty())
            return {};
        campos += u'|' + QString::number(d.diaEmissao).rightJustified(2, u'0') + u'|' + d.vNF +
                  u'|' + digValHex(d.digestValue);
    }
    campos += u'|' + idCscQrCode(csc.id);
    return campos + u'|' + hashQrCode(campos, csc.token.trimmed());
}

QString camposQrCodeV3(const DadosQrCode& d) {
    if (d.chave.size() != 44) return {};
    QString campos = d.chave + QStringLiteral("|3|") + QString::number(d.tpAmb);
    if (d.chave[34] != u'9') return campos;
    if (d.diaEmissao < 1 || d.diaEmissao > 31 || d.vNF.isEmpty()) return {};
    // A type without a document (or the other way round) is no consumer.
    const bool consumidor = !d.tpIdDest.isEmpty() && !d.idDest.isEmpty();
    return campos + u'|' + QString::number(d.diaEmissao).rightJustified(2, u'0') + u'|' + d.vNF +
           u'|' + (consumidor ? d.tpIdDest : QString()) + u'|' +
           (consumidor ? d.idDest : QString());
}

QString parametroQrCodeV3(const DadosQrCode& d, const QString& assinatura) {
    const QString campos = camposQrCodeV3(d);
    if (campos.isEmpty() || d.chave[34] != u'9') return campos;
    if (assinatura.trimmed().isEmpty()) return {};
    return campos + u'|' + assinatura.trimmed();
}

QString textoQrCode(const QString& urlQrCode, const DadosQrCode& dados, const Csc& csc) {
    return juntaQrCode(urlQrCode, parametroQrCode(dados, csc));
}

QString juntaQrCode(const QString& urlQrCode, const QString& p) {
    if (p.isEmpty()) return {};
    QString url = urlQrCode.trimmed();
    if (url.endsWith(QStringLiteral("?p="))) return url + p;
    if (url.endsWith(u'?')) return url + QStringLiteral("p=") + p;
    return url + QStringLiteral("?p=") + p;
}

}  // namespace balcora::fiscal
