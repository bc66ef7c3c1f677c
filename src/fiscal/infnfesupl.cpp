#include "fiscal/infnfesupl.h"

#include <libxml/tree.h>

#include "fiscal/xmlcomum.h"

namespace balcora::fiscal {

ResultadoSupl adicionaInfNFeSupl(const QByteArray& entrada, const QString& urlQrCode,
                                 const QString& urlChave, const Csc& csc) {
    ResultadoSupl r;
    if (csc.vazio()) {
        r.erro = QStringLiteral("CSC ou identificador do CSC não configurado.");
        return r;
    }
    xml::inicia();
    xml::Doc doc = xml::le(entrada, false, &r.erro);
    if (!doc) return r;
    xmlNode* nfe = xmlDocGetRootElement(doc.get());
    xmlNode* infNFe = xml::filho(nfe, "infNFe", xml::kNsNFe);
    xmlNode* sig = xml::filho(nfe, "Signature", xml::kNsDsig);
    if (!xml::eh(nfe, "NFe", xml::kNsNFe) || !infNFe || !sig) {
        r.erro = QStringLiteral("O XML não é uma NFC-e assinada.");
        return r;
    }
    xmlNode* ide = xml::filho(infNFe, "ide", xml::kNsNFe);
    DadosQrCode d;
    d.chave = xml::atributo(infNFe, "Id").mid(3);
    d.tpAmb = xml::texto(xml::filho(ide, "tpAmb", xml::kNsNFe)).toInt();
    d.diaEmissao = xml::texto(xml::filho(ide, "dhEmi", xml::kNsNFe)).mid(8, 2).toInt();
    d.vNF = xml::texto(xml::procura(xml::filho(infNFe, "total", xml::kNsNFe), "vNF", xml::kNsNFe));
    d.digestValue = xml::texto(xml::procura(sig, "DigestValue", xml::kNsDsig)).trimmed();
    r.qrCode = textoQrCode(urlQrCode, d, csc);
    if (r.qrCode.isEmpty()) {
        r.erro = QStringLiteral("Dados insuficientes para o QR Code da NFC-e %1.").arg(d.chave);
        return r;
    }

    while (xmlNode* antigo = xml::filho(nfe, "infNFeSupl", xml::kNsNFe)) {
        xmlUnlinkNode(antigo);
        xmlFreeNode(antigo);
    }
    xmlNode* supl = xmlNewDocNode(doc.get(), infNFe->ns, BAD_CAST "infNFeSupl", nullptr);
    xmlNewTextChild(supl, infNFe->ns, BAD_CAST "qrCode", BAD_CAST r.qrCode.toUtf8().constData());
    xmlNewTextChild(supl, infNFe->ns, BAD_CAST "urlChave",
                    BAD_CAST urlChave.trimmed().toUtf8().constData());
    xmlAddNextSibling(infNFe, supl);
    r.xml = xml::grava(doc.get());
    return r;
}

}  // namespace balcora::fiscal
