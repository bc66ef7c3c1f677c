/*
 * Adds the infNFeSupl group to a signed note, from bytes or in place on a tree. The byte and CSC
 * overloads parse or wrap their input and end in the tree version. That version reads the key,
 * environment, issue day, total, consumer document and DigestValue, builds a version 2 or 3 QR
 * code, and replaces any existing infNFeSupl with a new one right after infNFe. Version 3 signs
 * its fields with the shop's certificate only when the key marks offline emission.
 */
#include "fiscal/infnfesupl.h"

#include <libxml/tree.h>

#include "fiscal/assinatura.h"
#include "fiscal/xmlcomum.h"

namespace balcora::fiscal {

ResultadoSupl adicionaInfNFeSupl(const QByteArray& entrada, const QString& urlQrCode,
                                 const QString& urlChave, const Csc& csc) {
    OpcoesQrCode o;
    o.csc = csc;
    // OpcoesQrCode defaults to version 2, so this overload yields a CSC-based QR code.
    return adicionaInfNFeSupl(entrada, urlQrCode, urlChave, o);
}

ResultadoSupl adicionaInfNFeSupl(const QByteArray& entrada, const QString& urlQrCode,
                                 const QString& urlChave, const OpcoesQrCode& opcoes) {
    ResultadoSupl r;
    // Checked before parsing, so a missing CSC is reported without reading the document; the tree
    // version repeats it for its own callers.
    if (opcoes.versao != 3 && opcoes.csc.vazio()) {
        r.erro = QStringLiteral("CSC ou identificador do CSC não configurado.");
        return r;
    }
    xml::inicia();
    xml::Doc doc = xml::le(entrada, false, &r.erro);
    if (!doc) return r;
    // Replaces r wholesale; the bytes are written only after the tree holds the new group.
    r = adicionaInfNFeSupl(doc.get(), urlQrCode, urlChave, opcoes);
    if (r.ok()) r.xml = xml::grava(doc.get());
    return r;
}

ResultadoSupl adicionaInfNFeSupl(xmlDoc* doc, const QString& urlQrCode, const QString& urlChave,
                                 const OpcoesQrCode& opcoes) {
    ResultadoSupl r;
    const bool v3 = opcoes.versao == 3;
    if (!v3 && opcoes.csc.vazio()) {
        r.erro = QStringLiteral("CSC ou identificador do CSC não configurado.");
        return r;
    }
    xmlNode* nfe = xmlDocGetRootElement(doc);
    xmlNode* infNFe = xml::filho(nfe, "infNFe", xml::kNsNFe);
    xmlNode* sig = xml::filho(nfe, "Signature", xml::kNsDsig);
    if (!xml::eh(nfe, "NFe", xml::kNsNFe) || !infNFe || !sig) {
        r.erro = QStringLiteral("O XML não é uma NFC-e assinada.");
        return r;
    }
    xmlNode* ide = xml::filho(infNFe, "ide", xml::kNsNFe);
    DadosQrCode d;
    // mid(3) drops the "NFe" that idNFe puts before the 44 digits.
    d.chave = xml::atributo(infNFe, "Id").mid(3);
    d.tpAmb = xml::texto(xml::filho(ide, "tpAmb", xml::kNsNFe)).toInt();
    // In a stamp like YYYY-MM-DDThh:mm:ss, indices 8 and 9 hold the day, so "…-07T…" gives 7.
    d.diaEmissao = xml::texto(xml::filho(ide, "dhEmi", xml::kNsNFe)).mid(8, 2).toInt();
    d.vNF = xml::texto(xml::procura(xml::filho(infNFe, "total", xml::kNsNFe), "vNF", xml::kNsNFe));
    d.digestValue = xml::texto(xml::procura(sig, "DigestValue", xml::kNsDsig)).trimmed();
    if (xmlNode* dest = xml::filho(infNFe, "dest", xml::kNsNFe)) {
        const char* const tipos[] = {"CNPJ", "CPF", "idEstrangeiro"};
        // The first non-empty of CNPJ, CPF, idEstrangeiro wins, and its position sets tpIdDest: a
        // CPF alone gives "2".
        for (int i = 0; i < 3 && d.idDest.isEmpty(); ++i) {
            d.idDest = xml::texto(xml::filho(dest, tipos[i], xml::kNsNFe)).trimmed();
            if (!d.idDest.isEmpty()) d.tpIdDest = QString::number(i + 1);
        }
    }
    if (!v3) {
        r.qrCode = textoQrCode(urlQrCode, d, opcoes.csc);
    } else {
        QString assinatura;
        // Index 34 is tpEmis: cUF 2 + AAMM 4 + CNPJ 14 + mod 2 + serie 3 + nNF 9 = 34 digits
        // precede it. An online version 3 code carries an empty signature.
        const bool offline = d.chave.size() == 44 && d.chave[34] == u'9';
        if (offline) {
            if (!opcoes.certificado) {
                r.erro = QStringLiteral("Nenhum certificado digital para assinar o QR Code.");
                return r;
            }
            assinatura = assinaTexto(camposQrCodeV3(d).toUtf8(), *opcoes.certificado, &r.erro);
            if (assinatura.isEmpty()) return r;
        }
        r.qrCode = juntaQrCode(urlQrCode, parametroQrCodeV3(d, assinatura));
    }
    if (r.qrCode.isEmpty()) {
        r.erro = QStringLiteral("Dados insuficientes para o QR Code da NFC-e %1.").arg(d.chave);
        return r;
    }

    // Removes every earlier group, unlinking before freeing, so a repeated call replaces rather
    // than adds one.
    while (xmlNode* antigo = xml::filho(nfe, "infNFeSupl", xml::kNsNFe)) {
        xmlUnlinkNode(antigo);
        xmlFreeNode(antigo);
    }
    xmlNode* supl = xmlNewDocNode(doc, infNFe->ns, BAD_CAST "infNFeSupl", nullptr);
    // xmlNewTextChild escapes its content, so an '&' in the QR code text is written as &amp;.
    xmlNewTextChild(supl, infNFe->ns, BAD_CAST "qrCode", BAD_CAST r.qrCode.toUtf8().constData());
    xmlNewTextChild(supl, infNFe->ns, BAD_CAST "urlChave",
                    BAD_CAST urlChave.trimmed().toUtf8().constData());
    xmlAddNextSibling(infNFe, supl);
    return r;
}

}  // namespace balcora::fiscal
