#include "danfcenotas.h"

#include "../fiscal/notateste.h"
#include "fiscal/lenota.h"
#include "fiscal/qrcode.h"

namespace danfceteste {

using namespace balcora::fiscal;

Nota nota(int tpEmis, int tpAmb, int itens) {
    Nota n = leNota(fiscalteste::notaMinima(tpEmis).xml).nota;
    n.ide.tpAmb = tpAmb;
    const Det item = n.det.first();
    for (int i = 2; i <= itens; ++i) {
        Det d = item;
        d.nItem = i;
        d.prod.cProd = QString::number(i);
        n.det << d;
    }
    DadosQrCode dados;
    dados.chave = n.chave;
    dados.tpAmb = tpAmb;
    dados.diaEmissao = 15;
    dados.vNF = QStringLiteral("150.00");
    dados.digestValue = QStringLiteral("m9ZrQTKMxv7A1Blnf/nmNGVX+N8=");
    n.qrCode = textoQrCode(
        QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode"), dados,
        Csc{QStringLiteral("000001"), QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ")});
    n.urlChave = QString::fromLatin1(kUrlChave);
    if (tpEmis == 1) {
        n.prot.tpAmb = tpAmb;
        n.prot.chNFe = n.chave;
        n.prot.nProt = QStringLiteral("135250000000001");
        n.prot.cStat = 100;
        n.prot.dhRecbto =
            QDateTime::fromString(QStringLiteral("2025-01-15T10:30:05-03:00"), Qt::ISODate);
    }
    return n;
}

}  // namespace danfceteste
