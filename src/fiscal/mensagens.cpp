#include "fiscal/mensagens.h"

#include <libxml/tree.h>

#include <QXmlStreamWriter>

#include "data/textos.h"
#include "fiscal/assinatura.h"
#include "fiscal/xmlcomum.h"
#include "fiscal/xmlnota.h"

namespace balcora::fiscal {

namespace {

const QByteArray kDeclaracao = QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");

// A compact writer: no declaration, no indentation, the NF-e namespace as
// the default one of the root.
struct Escritor {
    QByteArray saida;
    QXmlStreamWriter w{&saida};
    Escritor() { w.setAutoFormatting(false); }
    void raiz(const char* nome, const char* versao) {
        w.writeStartElement(QString::fromLatin1(nome));
        w.writeDefaultNamespace(QString::fromLatin1(xml::kNsNFe));
        w.writeAttribute(QStringLiteral("versao"), QString::fromLatin1(versao));
    }
    // The root, and the group to be signed with its Id.
    void grupoAssinado(const char* nomeRaiz, const char* versao, const char* grupo,
                       const QString& id) {
        raiz(nomeRaiz, versao);
        w.writeStartElement(QString::fromLatin1(grupo));
        w.writeAttribute(QStringLiteral("Id"), id);
    }
    void campo(const char* nome, const QString& valor) {
        w.writeTextElement(QString::fromLatin1(nome), valor);
    }
    void campo(const char* nome, qint64 valor) { campo(nome, QString::number(valor)); }
    QByteArray fim() {
        w.writeEndDocument();  // closes what is open, and adds a line feed
        while (saida.endsWith('\n')) saida.chop(1);
        return saida;
    }
};

QString texto(xmlNode* pai, const char* nome) {
    return xml::texto(xml::filho(pai, nome, xml::kNsNFe)).trimmed();
}
int numero(xmlNode* pai, const char* nome) { return texto(pai, nome).toInt(); }

// An element of a parsed answer written out alone, as it came. A group
// that uses a namespace prefix gets its declaration, so it stands alone.
QByteArray elementoBruto(xmlDoc* doc, xmlNode* no) {
    xmlBuffer* b = xmlBufferCreate();
    if (no->ns && no->ns->prefix) {
        xml::Doc copia(xmlNewDoc(BAD_CAST "1.0"));
        xmlNode* c = xmlDocCopyNode(no, copia.get(), 1);
        xmlDocSetRootElement(copia.get(), c);
        xmlReconciliateNs(copia.get(), c);
        xmlNodeDump(b, copia.get(), c, 0, 0);
    } else {
        xmlNodeDump(b, doc, no, 0, 0);
    }
    QByteArray r(reinterpret_cast<const char*>(xmlBufferContent(b)), xmlBufferLength(b));
    xmlBufferFree(b);
    return r;
}

MensagemAssinada assinaGrupo(const QByteArray& documento, const char* grupo, const QString& id,
                             const CertificadoLoja& certificado) {
    MensagemAssinada m;
    m.id = id;
    const ResultadoAssinatura a = assinaXml(documento, grupo, certificado);
    if (!a.ok()) {
        m.erro = QStringLiteral("Falha ao assinar %1: %2").arg(QString::fromLatin1(grupo), a.erro);
        return m;
    }
    m.assinado = semDeclaracao(a.xml);
    return m;
}

// `conteudo` inside the root `raiz` of the NF-e namespace. Signed groups
// are kept byte for byte: only numbers and names of our own go around
// them, so plain text is safe.
QByteArray envolve(const char* raiz, const char* versao, const QByteArray& conteudo) {
    return QByteArray("<") + raiz + " xmlns=\"" + xml::kNsNFe + "\" versao=\"" + versao + "\">" +
           conteudo + "</" + raiz + '>';
}

QByteArray processado(const char* raiz, const char* versao, const QByteArray& enviado,
                      const QByteArray& resposta) {
    return kDeclaracao + envolve(raiz, versao, semDeclaracao(enviado) + semDeclaracao(resposta));
}

// A batch of one signed group.
QByteArray lote(const char* raiz, const char* versao, qint64 idLote, const char* extra,
                const QByteArray& assinado) {
    return envolve(raiz, versao,
                   "<idLote>" + QByteArray::number(idLote) + "</idLote>" + extra + assinado);
}

}  // namespace

QByteArray semDeclaracao(const QByteArray& xml) {
    QByteArray r = xml.trimmed();
    if (r.startsWith("<?xml")) {
        const qsizetype fim = r.indexOf("?>");
        r = fim < 0 ? QByteArray() : r.mid(fim + 2).trimmed();
    }
    return r;
}

QByteArray enviNFe(const QByteArray& nfeAssinada, qint64 idLote) {
    return lote("enviNFe", "4.00", idLote, "<indSinc>1</indSinc>", semDeclaracao(nfeAssinada));
}

QByteArray consReciNFe(int tpAmb, const QString& nRec) {
    Escritor e;
    e.raiz("consReciNFe", "4.00");
    e.campo("tpAmb", tpAmb);
    e.campo("nRec", nRec);
    return e.fim();
}

QByteArray consSitNFe(int tpAmb, const QString& chNFe) {
    Escritor e;
    e.raiz("consSitNFe", "4.00");
    e.campo("tpAmb", tpAmb);
    e.campo("xServ", QStringLiteral("CONSULTAR"));
    e.campo("chNFe", chNFe);
    return e.fim();
}

QByteArray consStatServ(int tpAmb, int cUF) {
    Escritor e;
    e.raiz("consStatServ", "4.00");
    e.campo("tpAmb", tpAmb);
    e.campo("cUF", cUF);
    e.campo("xServ", QStringLiteral("STATUS"));
    return e.fim();
}

QString idInutilizacao(const PedidoInutilizacao& p) {
    return QStringLiteral("ID%1%2%3%4%5%6%7")
        .arg(p.cUF, 2, 10, QLatin1Char('0'))
        .arg(p.ano % 100, 2, 10, QLatin1Char('0'))
        .arg(data::somentenumeros(p.CNPJ).rightJustified(14, QLatin1Char('0')))
        .arg(p.mod, 2, 10, QLatin1Char('0'))
        .arg(p.serie, 3, 10, QLatin1Char('0'))
        .arg(p.nNFIni, 9, 10, QLatin1Char('0'))
        .arg(p.nNFFin, 9, 10, QLatin1Char('0'));
}

MensagemAssinada inutNFe(const PedidoInutilizacao& p, const CertificadoLoja& certificado) {
    const QString id = idInutilizacao(p);
    Escritor e;
    e.grupoAssinado("inutNFe", "4.00", "infInut", id);
    e.campo("tpAmb", p.tpAmb);
    e.campo("xServ", QStringLiteral("INUTILIZAR"));
    e.campo("cUF", p.cUF);
    e.campo("ano", QStringLiteral("%1").arg(p.ano % 100, 2, 10, QLatin1Char('0')));
    e.campo("CNPJ", data::somentenumeros(p.CNPJ));
    e.campo("mod", p.mod);
    e.campo("serie", p.serie);
    e.campo("nNFIni", p.nNFIni);
    e.campo("nNFFin", p.nNFFin);
    e.campo("xJust", textoFiscal(p.xJust, 255));
    MensagemAssinada m = assinaGrupo(e.fim(), "infInut", id, certificado);
    if (m.ok()) m.xml = m.assinado;
    return m;
}

QString idEventoCancelamento(const EventoCancelamento& e) {
    return QStringLiteral("ID110111") + e.chNFe +
           QStringLiteral("%1").arg(e.nSeqEvento, 2, 10, QLatin1Char('0'));
}

MensagemAssinada envEventoCancelamento(const EventoCancelamento& ev,
                                       const CertificadoLoja& certificado) {
    const QString id = idEventoCancelamento(ev);
    Escritor e;
    e.grupoAssinado("evento", "1.00", "infEvento", id);
    e.campo("cOrgao", ev.cOrgao);
    e.campo("tpAmb", ev.tpAmb);
    e.campo("CNPJ", data::somentenumeros(ev.CNPJ));
    e.campo("chNFe", ev.chNFe);
    e.campo("dhEvento", dataHoraFiscal(ev.dhEvento));
    e.campo("tpEvento", QStringLiteral("110111"));
    e.campo("nSeqEvento", ev.nSeqEvento);
    e.campo("verEvento", QStringLiteral("1.00"));
    e.w.writeStartElement(QStringLiteral("detEvento"));
    e.w.writeAttribute(QStringLiteral("versao"), QStringLiteral("1.00"));
    e.campo("descEvento", QStringLiteral("Cancelamento"));
    e.campo("nProt", ev.nProt);
    e.campo("xJust", textoFiscal(ev.xJust, 255));
    MensagemAssinada m = assinaGrupo(e.fim(), "infEvento", id, certificado);
    if (!m.ok()) return m;
    m.xml = lote("envEvento", "1.00", ev.idLote, "", m.assinado);
    return m;
}

RetornoSefaz leRetorno(const QByteArray& conteudo) {
    RetornoSefaz r;
    r.xml = conteudo;
    xml::inicia();
    QString erro;
    xml::Doc doc = xml::le(conteudo, false, &erro);
    xmlNode* raiz = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    if (!raiz || !raiz->ns || !xmlStrEqual(raiz->ns->href, BAD_CAST xml::kNsNFe)) {
        r.erro = erro.isEmpty() ? QStringLiteral("Resposta da SEFAZ fora do leiaute") : erro;
        return r;
    }
    r.raiz = QString::fromUtf8(reinterpret_cast<const char*>(raiz->name));
    // retInutNFe keeps its status inside infInut.
    xmlNode* status = xml::filho(raiz, "infInut", xml::kNsNFe);
    if (!status) status = raiz;
    r.tpAmb = numero(status, "tpAmb");
    r.verAplic = texto(status, "verAplic");
    r.cStat = numero(status, "cStat");
    r.xMotivo = texto(status, "xMotivo");
    r.cUF = numero(status, "cUF");
    r.dhRecbto = QDateTime::fromString(texto(status, "dhRecbto"), Qt::ISODate);
    r.nProt = texto(status, "nProt");
    if (xmlNode* infRec = xml::filho(raiz, "infRec", xml::kNsNFe)) {
        r.nRec = texto(infRec, "nRec");
        r.tMed = numero(infRec, "tMed");
    }
    if (xmlNode* prot = xml::procura(raiz, "protNFe", xml::kNsNFe)) {
        r.protXml = elementoBruto(doc.get(), prot);
        if (xmlNode* inf = xml::filho(prot, "infProt", xml::kNsNFe)) {
            r.prot.tpAmb = numero(inf, "tpAmb");
            r.prot.verAplic = texto(inf, "verAplic");
            r.prot.chNFe = texto(inf, "chNFe");
            r.prot.dhRecbto = QDateTime::fromString(texto(inf, "dhRecbto"), Qt::ISODate);
            r.prot.nProt = texto(inf, "nProt");
            r.prot.digVal = texto(inf, "digVal");
            r.prot.cStat = numero(inf, "cStat");
            r.prot.xMotivo = texto(inf, "xMotivo");
            r.xMsg = texto(inf, "xMsg");
        }
    }
    if (xmlNode* ret = xml::filho(raiz, "retEvento", xml::kNsNFe)) {
        r.retEventoXml = elementoBruto(doc.get(), ret);
        if (xmlNode* inf = xml::filho(ret, "infEvento", xml::kNsNFe)) {
            r.eventoCStat = numero(inf, "cStat");
            r.eventoXMotivo = texto(inf, "xMotivo");
            r.eventoNProt = texto(inf, "nProt");
        }
    }
    return r;
}

QByteArray procNFe(const QByteArray& nfeAssinada, const QByteArray& protNFe) {
    return processado("nfeProc", "4.00", nfeAssinada, protNFe);
}

QByteArray procEventoNFe(const QByteArray& evento, const QByteArray& retEvento) {
    return processado("procEventoNFe", "1.00", evento, retEvento);
}

QByteArray procInutNFe(const QByteArray& inutNFe, const QByteArray& retInutNFe) {
    return processado("ProcInutNFe", "4.00", inutNFe, retInutNFe);
}

}  // namespace balcora::fiscal
